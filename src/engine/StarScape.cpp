#include "engine/StarScape.h"

StarScape* theStars = nullptr;
