// The running world as the game input's target.
#include "hud/GameInput.h"

#include "hud/TipBox.h"
#include "world/World.h"
#include "world/WorldHud.h"

namespace {

// Runs `call` on the world while one exists.
template <class Call>
void onWorld(Call call)
{
    // With no world, the forwarded call is dropped without effect.
    if (theWorld)
        call(*theWorld);
}

// Each override hands its arguments to the World method of the same name through onWorld. The
// lambdas capture by reference because they run before the override returns.
class WorldInputTarget final : public GameInputTarget {
public:
    void toggleMenu() override { onWorld([](World& w) { w.toggleMenu(); }); }
    void hudIncChat() override { onWorld([](World& w) { w.hudIncChat(); }); }
    void hudChat() override { onWorld([](World& w) { w.hudChat(); }); }
    void hudInput(const SDL_Event& e) override { onWorld([&](World& w) { w.hudInput(e); }); }
    void setPathing(int player, bool on) override { onWorld([&](World& w) { w.setPathing(player, on); }); }
    void toggleUI() override { onWorld([](World& w) { w.toggleUI(); }); }
    void selectMask(int mask) override { onWorld([&](World& w) { w.selectMask(mask); }); }
    void activateHotkey(int type, int index) override { onWorld([&](World& w) { w.activateHotkey(type, index); }); }
    void togPause() override { onWorld([](World& w) { w.togPause(); }); }
    void setCtrlGroup(int group) override { onWorld([&](World& w) { w.setCtrlGroup(group); }); }
    void useCtrlGroup(int group) override { onWorld([&](World& w) { w.useCtrlGroup(group); }); }
    void setCallback(Ability* ability) override { onWorld([&](World& w) { w.setCallback(ability); }); }
    void preSelect(glm::vec3 dir) override { onWorld([&](World& w) { w.preSelect(dir); }); }
    // The queries return false when there is no world.
    bool hasPreselect() override { return theWorld && theWorld->hasPreselect(); }
    void setMDrag(glm::vec2 start, glm::vec2 stop) override { onWorld([&](World& w) { w.setMDrag(start, stop); }); }
    void select(glm::vec3 dir) override { onWorld([&](World& w) { w.select(dir); }); }
    void selectType(glm::vec3 right, glm::vec3 top, glm::vec3 bottom, glm::vec3 left) override
    {
        onWorld([&](World& w) { w.selectType(right, top, bottom, left); });
    }
    void groupSelect(glm::vec3 right, glm::vec3 top, glm::vec3 bottom, glm::vec3 left) override
    {
        onWorld([&](World& w) { w.groupSelect(right, top, bottom, left); });
    }
    void sendAA(glm::vec3 dir) override { onWorld([&](World& w) { w.sendAA(dir); }); }
    void adjustHeightOff(int steps) override { onWorld([&](World& w) { w.adjustHeightOff(steps); }); }
    bool tipBoxInput(const SDL_Event& e) override
    {
        TipBox* box = theWorld ? theWorld->getTipBox() : nullptr;
        // True only when the world has a tip box that is shown, already built, and takes the
        // event.
        return box && box->input(e);
    }
    // Asks the world's HUD whether a menu is seen at that window point.
    bool menuSeenAt(glm::ivec2 window) override { return theWorld && theWorld->getHud().menuSeenAt(window); }
};

} // namespace

GameInputTarget& worldInputTarget()
{
    // One function-local instance, built on the first call and shared by every caller.
    static WorldInputTarget target;
    return target;
}
