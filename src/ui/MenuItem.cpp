#include "ui/MenuItem.h"

#include <array>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/FontText.h"
#include "ui/TextRules.h"

TextItem::TextItem(int x, int y, const std::string& shown, glm::vec3 colour)
    : MenuItem(y), value(shown), text(shown, float(y - 5)), sizeX(x), color(colour), baseline(float(y - 5) * 0.9f)
{
    text.setColors({colour});
    // dy moves the glyph image so that its baseline lands on the row's baseline, whatever the
    // text's bearing.
    dy = baseline - text.getBearing();
}

void TextItem::fitTo(const std::function<bool(float width, float foot)>& fits)
{
    // Measured on the rasteriser alone; the texture is made once, at the end.
    const FT_Face face = pickFace(defaultFont);
    const auto fitsAt = [&](const std::string& shown, float size) {
        const auto image = rasterizeText(face, shown, size, {});
        // A missing image counts as fitting. The foot is the lowest pixel measured from the row
        // top: baseline minus bearing plus image height.
        return !image || fits(float(image->width), baseline - float(image->bearing) + float(image->height));
    };
    const ui::FittedText fitted = ui::fitRowText(value, text.getFontSize(), fitsAt);
    // The size and text are replaced only when the fitted values differ, so an unchanged row is
    // not rebuilt.
    if (fitted.size != text.getFontSize())
        text.setSize(fitted.size);
    if (fitted.text != text.getText())
        text.setText(fitted.text);
    // Recomputed because a new size or text changes the bearing.
    dy = baseline - text.getBearing();
}

void TextItem::render(const glm::mat4& at) const
{
    ui::setMode(0);
    ui::setModel(ui::onWholePixels(
        glm::scale(glm::translate(at, glm::vec3(0.0f, dy, 0.0f)), glm::vec3(glm::vec2(text.getSize()), 1.0f))));
    text.render();
}

ColorItem::ColorItem(int x, int y, glm::vec3 colour) : MenuItem(y), sizeX(x), color(colour)
{
    const float w = float(x), h = float(y);
    // Builds an eight-vertex mesh: a full-cell quad shaded from dark on the left to light on the
    // right, then a swatch quad inset by a tenth on each side.
    const glm::vec4 left(0.0f, 0.2f, 0.4f, 1.0f), right(0.6f, 0.7f, 0.8f, 1.0f), swatch(colour, 1.0f);
    const std::array<glm::vec3, 8> pos = {
        glm::vec3(0, 0, 0), glm::vec3(0, h, 0), glm::vec3(w, h, 0), glm::vec3(w, 0, 0),
        glm::vec3(0.1f * w, 0.1f * h, 0), glm::vec3(0.1f * w, 0.9f * h, 0), glm::vec3(0.9f * w, 0.9f * h, 0),
        glm::vec3(0.9f * w, 0.1f * h, 0)};
    // For a 100 by 20 row, the swatch runs from (10, 2) to (90, 18) and is drawn over the frame as
    // the second fan.
    const std::array<glm::vec4, 8> colors = {left, left, right, right, swatch, swatch, swatch, swatch};
    mesh.upload(pos.data(), colors.data(), 8, GL_STATIC_DRAW);
}

void ColorItem::render(const glm::mat4& at) const
{
    // Set here too, so that a list mixing text and colour rows still draws both.
    ui::setMode(1);
    ui::setModel(at);
    mesh.drawFan(0);
    mesh.drawFan(4);
}
