// The world's forwarders to its HUD.
#include "world/WorldHud.h"

#include "world/World.h"

// Each of these forwards to the HUD.
void World::toggleMenu()
{
    hud->toggleMenu();
}

void World::hudChat()
{
    hud->toggleChatbar();
}

void World::hudIncChat()
{
    hud->incChatMode();
}

void World::hudInput(const SDL_Event& e)
{
    hud->input(e);
}

void World::setMDrag(glm::vec2 start, glm::vec2 stop)
{
    hud->setDrag(start, stop);
}

// The pointer position is dropped; only the text reaches the HUD's tool-text column.
void World::setTooltip(int /*x*/, int /*y*/, const std::string& text)
{
    hud->setTTip(text);
}
