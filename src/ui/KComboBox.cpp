/*
 * A combo box built on the drop-down list, whose head draws `rText` instead of a selected row.
 * Each update `fitShown` derives `rText` from `text` and the focus, caching both so rasterising
 * happens only when one changes. Choosing a row copies its text into `text`. Return while typing
 * closes the list and defers the callback through `callLater`; losing the focus does the same
 * through a focus-loss queue.
 */
#include "ui/KComboBox.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/FontText.h"
#include "ui/Deferred.h"
#include "ui/MenuRules.h"
#include "ui/TextRules.h"

KComboBox::KComboBox(int w, int h, DropCallback fn, const std::string& value)
    : KDropMenu(w, h, fn), rText(value, ui::comboFontSize(float(w), float(h), value))
{
    text = value;
    fitShown();
}

void KComboBox::fitShown()
{
    const bool typing = lastClick && editable;
    // `shownFor` starts empty, so the first call, from the constructor, always fits; after that
    // only a new text or a change of typing state fits again.
    if (shownFor && *shownFor == text && shownTyping == typing)
        return;
    shownFor = text;
    shownTyping = typing;
    const float w = startSize.x, h = startSize.y;
    if (typing) {
        // The end being typed shows, within the room the foot of the head
        // leaves (the least there is).
        rText.setText(text);
        rText.setClipWidth(std::max(1, int(ui::comboHeadRoom(w, h, h))), true);
        return;
    }
    // Measured on the rasteriser alone; the texture is made once, at the end.
    const FT_Face face = pickFace(defaultFont);
    const float size = rText.getFontSize();
    // The room is taken at the candidate's foot, its baseline being at 0.6 of the height: 0.6h
    // minus the bearing plus the glyph height. A null image counts as fitting.
    const auto fits = [&](const std::string& shown) {
        const auto image = rasterizeText(face, shown, size, {});
        return !image || float(image->width) <= ui::comboHeadRoom(w, h, 0.6f * h - float(image->bearing) +
                                                                            float(image->height));
    };
    // The clip goes off first, so the dotted text is rendered whole.
    rText.setClipWidth(0);
    rText.setText(ui::cutWithDots(text, fits));
}

void KComboBox::setText(const std::string& value)
{
    text = value;
    // A typed text matches no row, so the selection becomes -1.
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
    // `leaving` keeps `isEditing` true until the queued callback runs.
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
        // The typed key has already reached `textEvent`; Return then closes the list and defers
        // the callback.
        if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_RETURN) {
            shrink();
            callLater();
            return;
        }
    }
    // Presses and motion still reach the list while typing.
    KDropMenu::handleEvent(e);
}

bool KComboBox::update()
{
    fitShown();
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
