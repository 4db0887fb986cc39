#include "editors/Studio.h"

#include "hud/TipBox.h"

Studio* theStudio = nullptr;

Studio::~Studio()
{
    delete mTipBox;
}
