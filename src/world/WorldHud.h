#pragma once

#include <memory>
#include <string>

#include <glm/glm.hpp>

class BluePrint;
class World;
union SDL_Event;

/**
 * The in-game HUD as the world sees it: the world forwards the game input's
 * and the selection's calls here and asks it to draw and to read the frame's
 * events while its menu is open. Everything but `render` and `menuInput`
 * works without an OpenGL context, so a headless world keeps one too.
 * Main thread only.
 */
class HudView {
public:
    virtual ~HudView() = default;

    // Rebuilds the command card for the design (null: an empty card).
    virtual void setCC(BluePrint* print) = 0;
    // The tool-text column's lines.
    virtual void setTTip(const std::string& text) = 0;
    // Opens (on the game page) or closes the in-game menu.
    virtual void toggleMenu() = 0;
    // Opens the chat bar, or closes it and sends the typed line.
    virtual void toggleChatbar() = 0;
    // Cycles the chat mode, 0 (everyone) and 1 (team).
    virtual void incChatMode() = 0;
    // The drag rectangle's corners in window pixels; (0, 0) as the end hides it.
    virtual void setDrag(glm::vec2 start, glm::vec2 stop) = 0;
    // An event of the game input meant for the HUD (chat typing, card clicks).
    virtual void input(const SDL_Event& e) = 0;
    // Reads the frame's events while the menu is open.
    virtual void menuInput() = 0;
    // 0 while the menu is closed, else its slide-in distance in pixels.
    virtual float getMenuDrop() const = 0;
    // The menu's panel lay under the window pixel on the frame on screen or
    // the one before it: a press read now may have been made over it, also
    // when the menu has closed since.
    virtual bool menuSeenAt(glm::ivec2 window) const = 0;
    // Draws the panel and card (`show`), then the open menu and chat bar.
    virtual void render(bool show) = 0;
};

// The game's HUD for the world; made with every world (it builds no OpenGL
// object until its first draw).
std::unique_ptr<HudView> makeGameHud(World* world);
