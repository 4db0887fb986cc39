#pragma once

#include <SDL.h>
#include <glm/glm.hpp>

class Ability;

// True while a Shift key is held: orders queue behind the existing ones (an
// unforced clear of a unit's queue does nothing) and targeting keeps the
// waiting ability. Written by the input handlers, read by the simulation on
// the same (main) thread.
extern bool shiftMod;

/**
 * What the game input asks of the running game, one call per world
 * operation it names. `theWorld` answers in the game; tests record.
 */
class GameInputTarget {
public:
    virtual ~GameInputTarget() = default;

    virtual void toggleMenu() = 0;
    virtual void hudIncChat() = 0;
    virtual void hudChat() = 0;
    // The HUD takes the event (chat typing, clicks on the strip, motion).
    virtual void hudInput(const SDL_Event& event) = 0;
    virtual void setPathing(int player, bool on) = 0;
    virtual void toggleUI() = 0;
    virtual void selectMask(int mask) = 0;
    virtual void activateHotkey(int type, int index) = 0;
    virtual void togPause() = 0;
    virtual void setCtrlGroup(int group) = 0;
    virtual void useCtrlGroup(int group) = 0;
    // Arms or (null) disarms the ability waiting for its target.
    virtual void setCallback(Ability* ability) = 0;
    // Picking along a unit direction from the eye.
    virtual void preSelect(glm::vec3 dir) = 0;
    virtual bool hasPreselect() = 0;
    // The drag box between two window points; (0, 0) as the end clears it.
    virtual void setMDrag(glm::vec2 start, glm::vec2 stop) = 0;
    virtual void select(glm::vec3 dir) = 0;
    // Selections inside four planes through the eye, given by their normals.
    virtual void selectType(glm::vec3 right, glm::vec3 top, glm::vec3 bottom, glm::vec3 left) = 0;
    virtual void groupSelect(glm::vec3 right, glm::vec3 top, glm::vec3 bottom, glm::vec3 left) = 0;
    virtual void sendAA(glm::vec3 dir) = 0;
    virtual void adjustHeightOff(int steps) = 0;
    // The tip box over the game, when there is one, is offered the event;
    // true when one of its widgets took it.
    virtual bool tipBoxInput(const SDL_Event& event) = 0;
    // The in-game menu may have been on screen under the window pixel when
    // this frame's events were made (`HudView::menuSeenAt`).
    virtual bool menuSeenAt(glm::ivec2 window) = 0;
};

// The running world as the target; calls nothing without one.
GameInputTarget& worldInputTarget();

// The four plane normals of a window rectangle, (x0, y0) top left and
// (x1, y1) bottom right, in the order the selection takes them.
struct SelectionPlanes {
    glm::vec3 right, top, bottom, left;
};
SelectionPlanes selectionPlanes(int x0, int y0, int x1, int y1);

// The HUD strip: window rows (y down) below YRES - HUD_HEIGHT x XRES.
bool inHudStrip(float y);
// A press and a drag end under 10 pixels apart on both axes.
bool isClick(glm::vec2 press, glm::vec2 end);

// One event of a battle: keys, text, pointer and wheel to the camera, the
// drag state and the target. Quitting sets `quit`. Window focus is left to
// `checkGlobalEvents`.
void handleGameEvent(const SDL_Event& event, GameInputTarget& target, bool& quit);

// The game's input for one frame: every pending window event, first to
// `checkGlobalEvents`, then to `handleGameEvent` with the running world.
void gameInput(bool& quit);
