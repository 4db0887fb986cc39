#include "editors/StudioTipBox.h"

#include "editors/StudioLayout.h"
#include "hud/TipBox.h"
#include "hud/Tutorial.h"

namespace {
// As wide as the world's where the window leaves room between the columns.
int boxWidth()
{
    return currentStudioLayout().tipWidth;
}
} // namespace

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
    replace(new TipBox(text, boxWidth(), message), pos);
}

void StudioTipBox::showTutorial(Tutorial* tut, glm::vec2 pos)
{
    if (tut)
        replace(new TipBox(tut, boxWidth()), pos);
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
