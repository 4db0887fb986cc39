#pragma once

#include <GL/glew.h>

// The overlays over a game (HUD, tip box, chat lines, tooltip) share the
// "hud" program and one projection: window pixels from the settings "XRES"
// and "YRES" (defaults 800, 600), the origin at the bottom-left corner, y up,
// depth -50..50. Makes the program current with that projection and returns
// it; read at each call, so a changed window size takes effect at once.
GLuint useOverlay();
