#pragma once

#include <string>
#include <vector>

#include <GL/glew.h>
#include <glm/glm.hpp>

#include "engine/FontText.h"

/**
 * One line of text rasterised into its own RGBA texture (clamp to edge,
 * nearest texels), coloured per character. Every setter rasterises again at
 * once; drawing is one textured square. Made, used and destroyed on the
 * thread that owns the OpenGL context, after `initRenText`.
 */
class RenText {
public:
    // Empty text, the first face, size 12, a 1 by 1 texture.
    RenText();
    // The text in `defaultFont` at `size` points, white.
    RenText(const std::string& text, float size);
    // A new texture with the other's face, text, size, colours and clip width.
    RenText(const RenText& other);
    // Takes the face, size, colours, clip width and text; keeps its own texture.
    RenText& operator=(const RenText& other);
    ~RenText();

    void setText(const std::string& value);
    void setFont(const std::string& value);
    // Character n takes colour n, later characters the last colour; empty: white.
    void setColors(const std::vector<glm::vec3>& value);
    void setSize(float value);
    // Only the start of the text (with `end`, its end) that shows within
    // `pixels` is rasterised (`shownSpan`); 0 or less rasterises all of it,
    // as at first. The text kept (`getText`) is the whole one.
    void setClipWidth(int pixels, bool end = false);

    // The image in pixels: (0, 0) for an empty text.
    glm::ivec2 getSize() const { return res; }
    GLuint getTexture() const { return tex; }
    const std::string& getText() const { return text; }
    float getFontSize() const { return size; }
    // Pixels from the image's top row to the baseline.
    float getBearing() const { return bearing; }

    // Draws the texture on the shared square (0, 0) to (1, 1) as a fan of four
    // vertices, under the caller's program and matrices (scale it by getSize()).
    void render() const;
    // Rasterises the current text into the texture.
    void rerender();

private:
    void makeTexture();

    GLuint tex = 0;
    std::string font;
    std::string text;
    std::vector<glm::vec3> colors;
    glm::ivec2 res{0, 0};
    float size = 12.0f;
    float bearing = 0.0f;
    int clipWidth = 0;
    bool clipEnd = false;   // the end of a clipped text shows
};
