#pragma once

#include <functional>
#include <string>

#include <glm/glm.hpp>

#include "engine/RenText.h"
#include "ui/Draw.h"

/**
 * One row of a drop-down list, `sizeY` pixels high. A row draws itself with
 * its top-left corner at the origin of the model matrix it is given, under
 * the caller's "ui" program, projection and framebuffer.
 */
class MenuItem {
public:
    explicit MenuItem(int height) : sizeY(height) {}
    virtual ~MenuItem() = default;
    MenuItem(const MenuItem&) = delete;
    MenuItem& operator=(const MenuItem&) = delete;

    virtual void render(const glm::mat4& at) const = 0;
    int getSizeY() const { return sizeY; }

protected:
    int sizeY;
};

/**
 * A line of text in one colour at font size `sizeY` - 5, its baseline 0.9 of
 * that below the row's top; a list may fit the text to its room (`fitTo`),
 * the baseline staying. The row's text is the whole one, whatever it shows.
 */
class TextItem : public MenuItem {
public:
    TextItem(int sizeX, int sizeY, const std::string& text, glm::vec3 colour);

    // Draws the text (texture mode).
    void render(const glm::mat4& at) const override;
    // Shows the text as `ui::fitRowText` fits it to `fits`, which takes an
    // image's width and foot (pixels below the row's top): smaller, down to
    // a size that reads, then cut with "...". A text that fits at once
    // keeps its size.
    void fitTo(const std::function<bool(float width, float foot)>& fits);
    const std::string& getText() const { return value; }
    // What the row draws: the text, or its start and "...".
    const std::string& getShownText() const { return text.getText(); }
    float getFontSize() const { return text.getFontSize(); }
    int getSizeX() const { return sizeX; }
    glm::vec3 getColor() const { return color; }
    // Where the text's image starts below the row's top, and its size.
    float getTextTop() const { return dy; }
    glm::ivec2 getTextSize() const { return text.getSize(); }

private:
    std::string value;
    RenText text;
    int sizeX;  // kept from construction; the text is not fitted to it
    glm::vec3 color;
    float baseline;
    float dy;
};

/** A colour swatch: a blue-to-grey rim around the colour, inset by a tenth on each side. */
class ColorItem : public MenuItem {
public:
    ColorItem(int sizeX, int sizeY, glm::vec3 colour);

    // Draws the rim, then the swatch (vertex-colour mode).
    void render(const glm::mat4& at) const override;
    glm::vec3 getColor() const { return color; }

private:
    ui::ColorMesh mesh;
    int sizeX;
    glm::vec3 color;
};
