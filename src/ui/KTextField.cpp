#include "ui/KTextField.h"

#include <array>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/GameOptions.h"
#include "ui/Shapes.h"
#include "ui/TextRules.h"

namespace {

float fontRatio()
{
    return gameOptions.getFloat("FONT_RATIO", 0.4f);
}

glm::mat4 placed(float x, float y, float z, glm::ivec2 size)
{
    return glm::scale(glm::translate(glm::mat4(1.0f), glm::vec3(x, y, z)), glm::vec3(glm::vec2(size), 1.0f));
}

} // namespace

KTextField::KTextField(int w, int h, FieldCallback fn, const std::string& promptText)
    : Component(w, h, true), prompt(promptText, float(h) * fontRatio()), callback(fn),
      rText("", float(h) * fontRatio())
{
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
    const std::array<glm::vec3, 4> caret = ui::caretQuad(height * fontRatio());
    std::array<glm::vec3, 12> pos;
    std::array<glm::vec4, 12> colors;
    for (size_t i = 0; i < 8; ++i) {
        pos[i] = f.pos[i];
        colors[i] = f.color[i];
    }
    for (size_t i = 0; i < 4; ++i) {
        pos[8 + i] = caret[i];
        colors[8 + i] = glm::vec4(1.0f);
    }
    mesh.upload(pos.data(), colors.data(), 12, GL_STREAM_DRAW);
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
    if (callOnChange && !value)
        trigger();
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
        callback(this, arg);  // last: the callback may delete this field
}

bool KTextField::update()
{
    const std::string shown = masked ? ui::maskText(text, "*") : text;
    if (rText.getText() != shown)
        rText.setText(shown);
    const bool active = lastClick && editable;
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
    if (active && ui::caretShown(blink)) {
        ui::setModel(glm::translate(glm::mat4(1.0f),
                                    glm::vec3(ui::fieldCaretX(width, fs, pw, tw), 0.25f * height, 5.0f)));
        mesh.drawFan(8);
    }
    ui::setMode(0);
    ui::setModel(placed(0.05f * width + fs, 0.6f * height - prompt.getBearing(), 10.0f, prompt.getSize()));
    prompt.render();
    ui::setModel(placed(0.05f * width + fs + pw, 0.6f * height - rText.getBearing(), 10.0f, rText.getSize()));
    rText.render();
    ui::endDraw();
    return true;
}
