#include "hud/GameInput.h"

bool shiftMod = false;
