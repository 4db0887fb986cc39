#include "editors/Studio.h"

Studio* theStudio = nullptr;
