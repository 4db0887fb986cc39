#pragma once

#include <SDL.h>
#include <glm/glm.hpp>

// The pointer, camera and drag state the 3D input loops (game, studio, map
// maker) share. Main thread only.

// 0 no drag; 1 a left press is held; 2 and more a right press is held,
// counting 1 + the motion events seen during it in pointer mode.
extern int dragging;
extern glm::vec2 lastRay;  // window pixels (y down) of the last press the game took
extern glm::vec2 dragRay;  // the current end of a left drag; (0, 0) when none
extern bool mousePan;      // panning because the pointer touched a window edge
extern bool hasFocus;      // the window has input focus
extern bool chatBar;       // the game's chat bar is open

// A press and its release belong to what took the press: a panel over a
// 3D view (a HUD, a tip box) keeps the releases of the presses it took,
// wherever they land, and the view acts on none of them. The release of a
// press the running loop never saw (`Unseen`: the press chose a menu button
// that opened this screen, or was made in a loop that has ended) is nobody's:
// it does nothing.
enum class PressOwner { Unseen, View, Hud, TipBox };
// Notes what took the press; true when a panel did.
bool notePress(const SDL_Event& press, PressOwner taker);
// What took the press the release ends (`Unseen` when no press was noted);
// the press is forgotten.
PressOwner releaseOwner(const SDL_Event& release);
// Every press noted is forgotten: their releases are nobody's.
void forgetPresses();

// Back to the state of a fresh game: no chat bar, drag, press noted, edge
// panning or Shift held. The window's focus is kept. The mouse is given back too
// (cursor 0 shown, relative mode off), as the menus need it after a game or
// editor loop; a game sets its own camera's mode right after.
void resetInput();

// The camera keys of `keyBinds` on `mainCam`: a press sets that axis's
// motion (every binding is tested, so a key bound twice does both), the
// camera key toggles the mode (once per press: not on the key's repeats),
// sprint speeds up; a release stops the axis, even while the opposite key
// is held.
void moveKeyDown(const SDL_Event& event);
void moveKeyUp(const SDL_Event& event);
// Edge panning on a motion event, in "XRES" x "YRES": starts (focused only)
// on the outer 5 pixels at the left and top and 4 at the right and bottom,
// and stops, with every other camera motion, only 6 pixels inside each edge.
void checkMousePan(const SDL_Event& event);
// A left press sets `dragging` to 1, a right press to 2.
void doDragDown(const SDL_Event& event);
// Ends the drag; true when the released press turned the camera.
bool doDragUp(const SDL_Event& event);
// Turns the camera on a motion event: in free look always, in pointer mode
// once a right drag has seen 14 motions. "SENSITIVITY" radians per pixel,
// the pitch inverted by "INVERT" and held within +-1.570795.
void doCamMotion(const SDL_Event& event);
// Window focus: losing it stops the camera.
void checkGlobalEvents(const SDL_Event& event);
// The unit direction from the eye of `mainCam` through window pixel (x, y)
// under the camera's projection ("FOV", "XRES", "YRES", near 1, far 5000).
glm::vec3 buildRay(int x, int y);
// The direction `mainCam` looks along.
glm::vec3 cameraForward();
