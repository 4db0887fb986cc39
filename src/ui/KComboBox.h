#pragma once

#include <optional>
#include <string>

#include "engine/RenText.h"
#include "ui/KDropMenu.h"
#include "ui/Textable.h"

/**
 * A drop-down list of text rows with an editable text in its head: choosing
 * a row copies the row's text into it, and while the box has the focus the
 * text is typed. Return, and every press or release its container routes
 * elsewhere, close the list and call back. The head's font size is fixed at
 * construction.
 */
class KComboBox : public KDropMenu, public Textable {
public:
    KComboBox(int width, int height, DropCallback callback, const std::string& text);

    bool update() override;
    // Focused and editable: typing, and Return closes and calls back. Presses
    // and motion as the drop-down list.
    void handleEvent(SDL_Event& e) override;
    // Losing the focus closes the list without choosing and calls back, ahead
    // of the callbacks of the press that took the focus (`ui::laterOnFocusLoss`).
    void setLastClick(bool value) override;
    // True while the box has the focus, or has lost it and its callback for
    // that has still to run: what it shows is the player's typing, which a
    // refresh from the model must leave alone.
    bool isEditing() const { return lastClick || leaving; }
    // A valid row index copies that row's text; the selection stays. Anything
    // else changes nothing, silently.
    void setSelection(int index) override;
    void addItem(MenuItem* item) override;
    virtual void addItem(TextItem* item);

    // The text becomes `value` and the selection -1.
    void setText(const std::string& value);
    int getBlink() const { return blink; }
    // What the head draws: the whole text, or its start with "..." where it
    // would pass the frame; while it is typed, as much of its end as the
    // head holds.
    const RenText& shownText() const { return rText; }

private:
    // Brings the head's text in line with the text and the focus.
    void fitShown();

    int blink = 0;  // updates with the focus while editable; no caret is drawn from it
    bool leaving = false;  // the callback of a focus loss is queued
    RenText rText;
    std::optional<std::string> shownFor;  // the text `rText` was fitted from
    bool shownTyping = false;             // and whether it was being typed
};
