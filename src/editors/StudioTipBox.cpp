#include "editors/StudioTipBox.h"

#include "hud/TipBox.h"
#include "hud/Tutorial.h"

namespace {
// The studio's boxes are as wide as the world's.
constexpr int kBoxWidth = 400;
}

StudioTipBox::~StudioTipBox()
{
    clear();
}

void StudioTipBox::replace(TipBox* next, glm::vec2 pos)
{
    delete box;
    box = next;
    box->setPos(pos);
}

void StudioTipBox::show(const std::string& text, bool message, glm::vec2 pos)
{
    // A message box shows even where tips are turned off.
    replace(new TipBox(text, kBoxWidth, message), pos);
}

void StudioTipBox::showTutorial(Tutorial* tut, glm::vec2 pos)
{
    if (tut)
        replace(new TipBox(tut, kBoxWidth), pos);
}

void StudioTipBox::tellTutorial(Tutorial* tut, int carbon, int hydrogen, const std::string& name)
{
    if (!tut)
        return;
    tut->setResources(carbon, hydrogen);
    tut->setSaved(name);
}

void StudioTipBox::clear()
{
    delete box;
    box = nullptr;
}

bool StudioTipBox::input(SDL_Event& event)
{
    return box && box->input(event);
}

void StudioTipBox::render()
{
    if (box)
        box->render();
}
