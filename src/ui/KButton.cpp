/*
 * Draws the menu push button: a bevel frame rebuilt from hoverTime, with its label on top. update
 * steps hoverTime toward 60 while the button is hovered and editable, and back toward 0 while it
 * is not hovered, rebuilding the frame at each step. setText and setEditable only mark a refresh,
 * which the next update carries out. A press resets the fade and queues the callback through
 * ui::later.
 */
#include "ui/KButton.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/NumericSettings.h"
#include "ui/Deferred.h"
#include "ui/Shapes.h"
#include "ui/TextRules.h"

KButton::KButton(int w, int h, ButtonCallback fn, const std::string& value, void* a)
    : Component(w, h, true), text(value), callback(fn), arg(a),
      rText(value, ui::buttonFontSize(float(w), float(h), value, floatSetting(Setting::FontRatio)))
{
    rText.setColors({glm::vec3(0.3f, 0.6f, 1.0f)});
    refreshVAO();
}

void KButton::refreshVAO()
{
    if (rText.getText() != text)
        rText.setText(text);
    const ui::FrameShape f = ui::bevelFrame(width, height, hoverTime, ui::buttonColor(hoverTime, editable));
    mesh.upload(f.pos.data(), f.color.data(), 8, GL_STREAM_DRAW);
    refreshPending = false;
}

void KButton::setText(const std::string& value)
{
    text = value;
    hoverTime = std::min(hoverTime + 1, 60);
    refreshPending = true;
}

void KButton::setEditable(bool value)
{
    editable = value;
    hoverTime = 1;
    refreshPending = true;
}

void KButton::handleEvent(SDL_Event& e)
{
    if (e.type != SDL_MOUSEBUTTONDOWN)
        return;
    hoverTime = 0;
    refreshPending = true;
    if (callback && editable)
        ui::later(*this, [fn = callback, a = arg] { fn(a); });
}

bool KButton::update()
{
    // The branches exclude one another. A hovered button that is not editable neither fades in nor
    // out; it only refreshes when a refresh is pending. From 0, an editable hovered button reaches
    // 60 after 60 updates.
    if (editable && hover && hoverTime < 60) {
        ++hoverTime;
        refreshVAO();
    } else if (!hover && hoverTime > 0) {
        --hoverTime;
        refreshVAO();
    } else if (refreshPending) {
        refreshVAO();
    }
    ui::beginDraw(*this);
    ui::setMode(1);
    mesh.drawFan(0);
    mesh.drawFan(4);
    ui::setMode(0);
    // The label starts at 10% of the width, at 60% of the height less the text's bearing.
    ui::setModel(ui::placed(0.1f * width, 0.6f * height - rText.getBearing(), 10.0f, rText.getSize()));
    rText.render();
    ui::endDraw();
    return true;
}
