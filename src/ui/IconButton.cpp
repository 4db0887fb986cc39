/*
 * Holds the tooltip hook and the picture button that uses it. A press records which SDL button is
 * held on the button, and only the release of that same button calls back, through ui::later, so
 * the callback runs after routing. Losing the focus lets go of the press. update counts the
 * updates spent under the pointer, places the tip on each one, and redraws the picture only when
 * the held state changed.
 */
#include "ui/IconButton.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/NumericSettings.h"
#include "ui/Deferred.h"
#include "ui/Draw.h"
#include "ui/Shapes.h"

namespace {
ui::TooltipHook tooltipHook = nullptr;
}

namespace ui {
void setTooltipHook(TooltipHook hook)
{
    tooltipHook = hook;
}
TooltipHook getTooltipHook()
{
    return tooltipHook;
}
} // namespace ui

IconButton::IconButton(int w, int h, ButtonCallback fn, GLuint texture, const std::string& tipText)
    : Component(w, h, false), tex(texture), tip(tipText), callback(fn)
{
    const float fw = float(w), fh = float(h);
    // The corners of a quad in widget pixels, drawn as a fan. Texture coordinate (0, 0) lands on
    // the widget's top-left corner under beginDraw's projection.
    const float positions[] = {0, 0, 0, 0, fh, 0, fw, fh, 0, fw, 0, 0};
    const float texCoords[] = {0, 0, 0, 1, 1, 1, 1, 0};
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glGenBuffers(2, vbo);
    glBindBuffer(GL_ARRAY_BUFFER, vbo[0]);
    glBufferData(GL_ARRAY_BUFFER, sizeof(positions), positions, GL_STATIC_DRAW);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
    glEnableVertexAttribArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, vbo[1]);
    glBufferData(GL_ARRAY_BUFFER, sizeof(texCoords), texCoords, GL_STATIC_DRAW);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glEnableVertexAttribArray(2);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindVertexArray(0);
}

IconButton::~IconButton()
{
    glBindVertexArray(0);
    glDeleteVertexArrays(1, &vao);
    glDeleteBuffers(2, vbo);
}

void IconButton::handleEvent(SDL_Event& e)
{
    if (e.type == SDL_MOUSEBUTTONDOWN) {
        // A press of another button replaces the first, so only the last pressed button's release
        // calls back.
        heldBy = e.button.button;
        needsUpdate = true;
    } else if (e.type == SDL_MOUSEBUTTONUP) {
        // Read before letGo clears heldBy.
        const bool ownPress = heldBy == e.button.button;
        letGo();
        // The callback and its argument are copied into the closure, so a later setArg does not
        // change the argument this click passes.
        if (ownPress && callback)
            ui::later(*this, [fn = callback, a = arg] { fn(a); });
    }
}

void IconButton::setLastClick(bool value)
{
    lastClick = value;
    if (!value)
        letGo();
}

void IconButton::letGo()
{
    if (heldBy == 0)
        return;
    heldBy = 0;
    needsUpdate = true;
}

bool IconButton::update()
{
    if (tooltipHook) {
        if (hover) {
            ++hoverTime;
            glm::ivec2 pointer;
            SDL_GetMouseState(&pointer.x, &pointer.y);
            const glm::ivec2 at = ui::tooltipPlace(pointer, tip.size(), intSetting(Setting::YRes));
            tooltipHook(at.x, at.y, tip);
        } else {
            // The hook is called to hide the tip only on the first update after the pointer
            // leaves, so buttons the pointer never rested on do not hide another button's tip on
            // every update.
            if (hoverTime != 0)
                tooltipHook(0, 0, "");
            hoverTime = 0;
        }
    }
    if (!needsUpdate)
        return false;
    ui::beginDraw(*this);
    // A held press widens the projection by two pixels: a 40×40 quad is mapped into a 42×42 view,
    // so the picture shows two pixels smaller, pinned at the corner.
    const float k = isClicked() ? 2.0f : 0.0f;
    ui::setProjection(glm::ortho(0.0f, width + k, 0.0f, height + k, -50.0f, 50.0f));
    ui::setMode(0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, tex);
    glBindVertexArray(vao);
    glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
    glBindVertexArray(0);
    glBindTexture(GL_TEXTURE_2D, 0);
    ui::endDraw();
    // Returning true tells the container that this button changed.
    needsUpdate = false;
    return true;
}
