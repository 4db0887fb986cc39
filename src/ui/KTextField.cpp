#include "ui/KTextField.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "ui/Deferred.h"
#include "ui/Shapes.h"
#include "ui/TextRules.h"

KTextField::KTextField(int w, int h, FieldCallback fn, const std::string& promptText)
    : Component(w, h, true), prompt(promptText, float(h) * ui::fontRatio()), callback(fn),
      rText("", float(h) * ui::fontRatio())
{
    // Only as much of a long text as the face holds is rasterised: its start
    // until the field is typed into (`update`).
    rText.setClipWidth(ui::fieldClipWidth(width, rText.getFontSize(), false), false);
    KTextField::refreshVAO();
}

CTextField::CTextField(int w, int h, FieldCallback fn, const std::string& promptText)
    : KTextField(w, h, fn, promptText)
{
    CTextField::refreshVAO();
}

void KTextField::uploadFrame(bool bevelled, bool greyWhenLocked)
{
    const glm::vec3 col = greyWhenLocked && !editable ? glm::vec3(0.0f)
                                                      : glm::mix(color1, color2, float(hoverTime) / 60.0f);
    const ui::FrameShape f = ui::bevelFrame(width, height, hoverTime, col, bevelled);
    mesh.uploadFrame(f, ui::caretQuad(height * ui::fontRatio()), glm::vec4(1.0f));
}

void KTextField::refreshVAO()
{
    uploadFrame(true, true);
}

void CTextField::refreshVAO()
{
    uploadFrame(false, false);
}

void KTextField::setColors(glm::vec3 unfocused, glm::vec3 focused)
{
    color1 = unfocused;
    color2 = focused;
    refreshVAO();
}

void KTextField::setEditable(bool value)
{
    editable = value;
    refreshVAO();
}

void KTextField::setLastClick(bool value)
{
    lastClick = value;
    if (callOnChange && !value) {
        leaving = true;
        ui::laterOnFocusLoss(*this, [this] {
            leaving = false;
            trigger();
        });
    }
}

void KTextField::trigger()
{
    if (callback && editable)
        callback(this, arg);
}

void KTextField::handleEvent(SDL_Event& e)
{
    if (!lastClick || !editable)
        return;
    textEvent(e);
    if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_RETURN && callback)
        ui::later(*this, [this, fn = callback, a = arg] { fn(this, a); });
}

bool KTextField::update()
{
    const bool active = lastClick && editable;
    // Typed into, a long line shows its end, where the caret is; otherwise
    // its start.
    rText.setClipWidth(ui::fieldClipWidth(width, rText.getFontSize(), active), active);
    const std::string shown = masked ? ui::maskText(text, "*") : text;
    if (rText.getText() != shown)
        rText.setText(shown);
    if (active && hoverTime < 60) {
        ++hoverTime;
        refreshVAO();
    } else if (!lastClick && hoverTime > 0) {
        --hoverTime;
        refreshVAO();
    }
    blink = active ? blink + 1 : 0;

    ui::beginDraw(*this);
    ui::setMode(1);
    mesh.drawFan(0);
    mesh.drawFan(4);
    const float fs = prompt.getText().empty() ? rText.getFontSize() : prompt.getFontSize();
    const float pw = float(prompt.getSize().x), tw = float(rText.getSize().x);
    // A line longer than the face slides left: typed into, so the end being
    // typed shows; otherwise the prompt only, as far as the text's shown
    // start needs. What slides past the face's left edge is cut there.
    const float shift = ui::fieldTextShift(width, fs, pw, tw);
    if (shift < 0.0f) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(int(width / 20.0f), 0, int(width), int(height));
    }
    if (active && ui::caretShown(blink)) {
        ui::setModel(glm::translate(glm::mat4(1.0f),
                                    glm::vec3(ui::fieldCaretX(width, fs, pw, tw) + shift, 0.25f * height, 5.0f)));
        mesh.drawFan(8);
    }
    ui::setMode(0);
    const float x = 0.05f * width + fs + shift;
    ui::setModel(ui::placed(x, 0.6f * height - prompt.getBearing(), 10.0f, prompt.getSize()));
    prompt.render();
    ui::setModel(ui::placed(x + pw, 0.6f * height - rText.getBearing(), 10.0f, rText.getSize()));
    rText.render();
    glDisable(GL_SCISSOR_TEST);
    ui::endDraw();
    return true;
}
