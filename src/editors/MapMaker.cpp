#include "editors/MapMaker.h"

MapMaker* theMaker = nullptr;
