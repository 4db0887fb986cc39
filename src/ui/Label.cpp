/*
 * Draws one centred line of text and rasterises it again only after setText or setBacking flags a
 * change. The font size comes from ui::labelFontSize with the FontRatio setting. The static
 * helpers fill a container with one Label per line, either at one shared fitted size or
 * word-wrapped at a given size.
 */
#include "ui/Label.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/NumericSettings.h"
#include "ui/Container.h"
#include "ui/Draw.h"
#include "ui/TextRules.h"

Label::Label(int w, int h, const std::string& value, float size)
    : Component(w, h, false), text(value), askedSize(size),
      rText(value, ui::labelFontSize(float(w), float(h), value, size, floatSetting(Setting::FontRatio)))
{
}

void Label::setText(const std::string& value)
{
    text = value;
    // Nothing is rasterised here; the flag makes the next update rebuild and draw the text.
    needUpdate = true;
}

void Label::setBacking(glm::vec4 colour)
{
    ownBacking = true;
    backing = colour;
    needUpdate = true;
}

bool Label::update()
{
    // With nothing changed since the last draw, update returns false without drawing.
    if (!needUpdate)
        return false;
    if (ownBacking)
        glClearColor(backing.r, backing.g, backing.b, backing.a);
    if (rText.getText() != text) {
        // A label fitted to its text fits a new text too: a message set into
        // a label made empty would otherwise keep the empty text's size.
        if (askedSize == 0.0f) {
            const float fs = ui::labelFontSize(width, height, text, 0.0f, floatSetting(Setting::FontRatio));
            if (fs != rText.getFontSize())
                rText.setSize(fs);
        }
        rText.setText(text);
    }
    ui::beginDraw(*this);
    ui::setMode(0);
    const glm::ivec2 size = rText.getSize();
    // Centred horizontally: width 100 and a text 40 pixels wide start at x 30.
    ui::setModel(ui::placed((width - float(size.x)) / 2.0f, height * 0.6f - rText.getBearing(), 10.0f, size));
    rText.render();
    ui::endDraw();
    needUpdate = false;
    return true;
}

void Label::addLabels(Container* container, int w, int h, const std::string& text)
{
    const std::vector<std::string> lines = ui::splitLines(text);
    // Every line is measured before any label is made, so each label gets the same size.
    const float size = ui::linesFontSize(float(w), float(h), lines, floatSetting(Setting::FontRatio));
    for (const std::string& line : lines)
        container->add(new Label(w, h, line, size));
}

void Label::addLabels(Container* container, int w, int h, float size, const std::string& text)
{
    const std::vector<ui::Span> lines = ui::wrapLines(text, float(w), size);
    for (const auto& [begin, end] : lines)
        container->add(new Label(w, h, text.substr(begin, end - begin), size));
    // The container's height becomes the number of wrapped lines times h, so an empty wrap leaves
    // it zero tall.
    container->setSize(float(w), float(lines.size()) * float(h));
}
