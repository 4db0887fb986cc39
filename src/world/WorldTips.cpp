// The world's tip box, tutorial and tooltip: the hints shown over a game and
// their drawing in the frame's interface step.
#include <GL/glew.h>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/Local.h"
#include "engine/NumericSettings.h"
#include "engine/ShaderHelp.h"
#include "hud/Overlay.h"
#include "hud/TipBox.h"
#include "hud/Tooltip.h"
#include "hud/Tutorial.h"
#include "world/World.h"

namespace {

// The world's tip box hangs from the top centre of the window.
glm::vec2 tipPlace()
{
    return worldTipPlace(intSetting(Setting::XRes), intSetting(Setting::YRes));
}

} // namespace

void World::setTipBox(const std::string& s, int)
{
    if (tutorial)
        return;
    delete mTipBox;
    mTipBox = new TipBox(s, 400, false);
    mTipBox->setPos(tipPlace());
}

void World::setMessageBox(const std::string& s)
{
    if (tutorial)
        return;
    delete mTipBox;
    mTipBox = new TipBox(s, 400, true);
    mTipBox->setPos(tipPlace());
}

void World::setTipBox(int i)
{
    if (i != 1 || tipRecord.selfBuild)
        return;
    setTipBox(getLocalText("TIP4"), 3);
    tipRecord.selfBuild = true;
}

void World::setTutorial(Tutorial* t)
{
    delete mTipBox;
    mTipBox = nullptr;
    if (t != tutorial)
        delete tutorial;
    tutorial = t;
    if (t) {
        mTipBox = new TipBox(t, 400);
        mTipBox->setPos(tipPlace());
    }
}

std::string World::getTipText() const
{
    return mTipBox ? mTipBox->getText() : std::string();
}

namespace {

// The overlays lie over the scene: window pixels, y up, no depth test.
void beginOverlay()
{
    useOverlay();
    glDisable(GL_DEPTH_TEST);
}

} // namespace

void World::renderTipBox()
{
    if (!mTipBox || !showUI)
        return;
    beginOverlay();
    mTipBox->render();
    glEnable(GL_DEPTH_TEST);
}

void World::renderTooltip()
{
    if (!showUI || tip->getTip().empty())
        return;
    beginOverlay();
    tip->render();
    glEnable(GL_DEPTH_TEST);
}
