#pragma once

#include <string>

#include <glm/glm.hpp>

#include "engine/RenText.h"
#include "ui/Component.h"
#include "ui/Draw.h"
#include "ui/Textable.h"

class KTextField;
// A field's callback: the field and the argument given to it.
using FieldCallback = void (*)(KTextField*, void*);

/**
 * The one-line entry field: a prompt and the typed text in a bevelled frame
 * that turns from blue to red over 60 updates while the field has the focus,
 * a caret blinking 20 updates on and 20 off, and a callback on Return. A
 * text longer than the face shows its end while it is typed into and its
 * start otherwise. A masked field shows one mask character per typed
 * character. Multisampled when "MSAA" allows; redraws on every update.
 */
class KTextField : public Component, public Textable {
public:
    KTextField(int width, int height, FieldCallback callback, const std::string& prompt);

    bool update() override;
    // Focused and editable: typing, then Return calls back (the text stays).
    void handleEvent(SDL_Event& e) override;
    // Losing the focus calls back when `callOnChange` is set, ahead of the
    // callbacks of the press that took the focus (`ui::laterOnFocusLoss`).
    void setLastClick(bool value) override;
    // True while the field has the focus, or has lost it and its callback
    // for that has still to run: what it shows is the player's typing, which
    // a refresh from the model must leave alone.
    bool isEditing() const { return lastClick || leaving; }
    void setEditable(bool value) override;
    virtual void refreshVAO();

    void setArg(void* value) { arg = value; }
    void setCallOnChange(bool value) { callOnChange = value; }
    void setColors(glm::vec3 unfocused, glm::vec3 focused);
    // Shows a mask in place of every character; `getText` stays the typed text.
    void setMasked(bool value) { masked = value; }
    bool isMasked() const { return masked; }
    // Calls back when a callback is set and the field is editable.
    void trigger();

    int getHoverTime() const { return hoverTime; }
    int getBlink() const { return blink; }
    // The shown text (the mask when masked), as last drawn.
    const RenText& shownText() const { return rText; }
    const RenText& promptText() const { return prompt; }

protected:
    ui::ColorMesh mesh;
    RenText prompt;
    void* arg = nullptr;
    FieldCallback callback = nullptr;
    int hoverTime = 0;  // the focus fade, 0 to 60
    int blink = 0;      // updates since the field took the focus
    bool callOnChange = false;
    bool leaving = false;  // the callback of a focus loss is queued
    bool masked = false;
    glm::vec3 color1{0.0f, 0.1f, 0.2f};
    glm::vec3 color2{0.2f, 0.0f, 0.0f};
    RenText rText;

    // Uploads the frame and the caret.
    void uploadFrame(bool bevelled, bool greyWhenLocked);
};

/** The same field with a square frame, coloured also when not editable (the chat bar). */
class CTextField : public KTextField {
public:
    CTextField(int width, int height, FieldCallback callback, const std::string& prompt);
    void refreshVAO() override;
};
