/*
 * Sets up a name menu's frame colours and fade. The fade stands at one end until the first update
 * marks the menu drawn; after that, setReady only stores the flag that fadeOpen reports.
 */
#include "ui/KNameMenu.h"

namespace {

// The drop menu's fade: 0 at the closed (ready) colour, 60 at the open one.
constexpr int kFadeEnd = 60;

} // namespace

KNameMenu::KNameMenu(int w, int h, DropCallback fn) : KDropMenu(w, h, fn)
{
    color1 = glm::vec3(0.0f, 0.2f, 0.0f);
    color2 = glm::vec3(0.2f, 0.0f, 0.0f);
    hoverTime = kFadeEnd;
    refreshVAO(true);
}

void KNameMenu::setReady(bool value)
{
    ready = value;
    if (drawn)
        return;
    // Not yet drawn: ready jumps the fade to 0 (the closed, green end) and not ready to 60 (the
    // open, red end), then the frame is rebuilt at that point.
    hoverTime = value ? 0 : kFadeEnd;
    refreshVAO(true);
}

bool KNameMenu::update()
{
    drawn = true;
    return KDropMenu::update();
}

void KNameMenu::setEditable(bool value)
{
    editable = value;
}

std::string KNameMenu::getName() const
{
    if (const auto* row = dynamic_cast<const TextItem*>(getItem()))
        return row->getText();
    return "";
}
