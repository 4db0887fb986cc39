#include "ui/KComboBox.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "ui/Deferred.h"

KComboBox::KComboBox(int w, int h, DropCallback fn, const std::string& value)
    : KDropMenu(w, h, fn), rText(value, ui::comboFontSize(float(w), float(h), value))
{
    rText.setClipWidth(std::max(1, int(0.9f * float(w))));
    text = value;
}

void KComboBox::setText(const std::string& value)
{
    text = value;
    itemSelected = -1;
}

void KComboBox::setSelection(int index)
{
    if (const auto* row = dynamic_cast<const TextItem*>(getItem(index)))
        text = row->getText();
}

void KComboBox::addItem(MenuItem* item)
{
    KDropMenu::addItem(item);
}

void KComboBox::addItem(TextItem* item)
{
    KDropMenu::addItem(item);
}

void KComboBox::setLastClick(bool value)
{
    lastClick = value;
    if (value)
        return;
    if (dropped)
        shrink();
    leaving = true;
    ui::laterOnFocusLoss(*this, [this] {
        leaving = false;
        call();
    });
}

void KComboBox::handleEvent(SDL_Event& e)
{
    if (lastClick && editable) {
        textEvent(e);
        if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_RETURN) {
            shrink();
            callLater();
            return;
        }
    }
    KDropMenu::handleEvent(e);
}

bool KComboBox::update()
{
    if (rText.getText() != text)
        rText.setText(text);
    animate(dropped);
    blink = lastClick && editable ? blink + 1 : 0;
    drawFrame();
    if (dropped)
        drawList(true);
    ui::setMode(0);
    ui::setModel(ui::placed(0.1f * startSize.x, 0.6f * startSize.y - rText.getBearing(), 10.0f, rText.getSize()));
    rText.render();
    ui::endDraw();
    return true;
}
