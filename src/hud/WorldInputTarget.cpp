// The running world as the game input's target. Operations the world does
// not offer yet do nothing here until it does.
#include "hud/GameInput.h"

#include "world/World.h"

namespace {

class WorldInputTarget final : public GameInputTarget {
public:
    void toggleMenu() override {}
    void hudIncChat() override {}
    void hudChat() override {}
    void hudInput(const SDL_Event&) override {}
    void setPathing(int player, bool on) override
    {
        if (theWorld)
            theWorld->setPathing(player, on);
    }
    void toggleUI() override
    {
        if (theWorld)
            theWorld->toggleUI();
    }
    void selectMask(int) override {}
    void activateHotkey(int, int) override {}
    void togPause() override
    {
        if (theWorld)
            theWorld->togPause();
    }
    void setCtrlGroup(int) override {}
    void useCtrlGroup(int) override {}
    void setCallback(Ability* ability) override
    {
        if (theWorld)
            theWorld->setCallback(ability);
    }
    void preSelect(glm::vec3) override {}
    bool hasPreselect() override { return false; }
    void setMDrag(glm::vec2, glm::vec2) override {}
    void select(glm::vec3) override {}
    void selectType(glm::vec3, glm::vec3, glm::vec3, glm::vec3) override {}
    void groupSelect(glm::vec3, glm::vec3, glm::vec3, glm::vec3) override {}
    void sendAA(glm::vec3) override {}
    void adjustHeightOff(int) override {}
    void tipBoxInput(const SDL_Event&) override {}
};

} // namespace

GameInputTarget& worldInputTarget()
{
    static WorldInputTarget target;
    return target;
}
