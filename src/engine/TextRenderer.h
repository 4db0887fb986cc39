#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <GL/glew.h>

namespace vao {
class StreamQuads;
}

/**
 * Fixed-width single-byte text drawn as a row of quads cut from a character
 * sheet of 30 by 19 cells (the HUD's "TextAB"): the character with code c
 * comes from cell c - 1, counted along rows from the top-left. Only 0.995 of
 * the sheet is used, so its right and bottom margins never show. No line
 * breaks, no clipping. The caller selects the program and sets its uniforms.
 * Every text it draws goes through one vertex array and its two buffers,
 * made at the first draw and kept until the renderer goes.
 */
class TextRenderer {
public:
    // The sheet from the texture registry ("dne" when it is missing); a drawn
    // character is 10 cells of texture coordinates wide and high until
    // `setRenderSize`.
    explicit TextRenderer(const std::string& sheet);
    // Deletes the vertex array and buffers, when a draw made them (no GL
    // call otherwise, so text can be laid out without a context).
    ~TextRenderer();
    TextRenderer(const TextRenderer&) = delete;
    TextRenderer& operator=(const TextRenderer&) = delete;

    // The size of one drawn character in model units.
    void setRenderSize(float width, float height);
    // The texture coordinates of the character's cell: (left, top),
    // (left, bottom), (right, bottom), (right, top).
    void getTexCoords(char c, float out[8]) const;
    // The geometry of `text`: per character four vertices of three floats
    // (positions) and of two floats (texture coordinates). Character i runs
    // from x = i * width to (i + 1) * width and from y = offset down to
    // offset - height, at depth -5.
    void buildString(const std::string& text, float offset, std::vector<float>& positions,
                     std::vector<float>& texCoords) const;
    // Binds the sheet, draws the text with `buildString`'s geometry (one fan
    // per character, in one call through the renderer's vertex array) and
    // unbinds the sheet. An empty text draws nothing.
    void renderString(const std::string& text, float offset);
    // Draws the text wrapped at spaces into a box `width` by `height` model
    // units: width / render width characters a line, height / render height
    // + 1 lines at most, each line one render height below the last.
    void renderToBox(const std::string& text, float width, float height);
    // The lines `renderToBox` draws, each as (first byte, length).
    std::vector<std::pair<size_t, size_t>> wrapLines(const std::string& text, float width,
                                                     float height) const;
    // The position after the spaces from `pos` and the word that follows.
    static size_t getNextWord(const std::string& text, size_t pos);

    GLuint charSheet;
    float charWidth;
    float charHeight;
    int charsPerLine = 30;
    int linesPerSheet = 19;
    float renderWidth;
    float renderHeight;
    std::string text;  // the sheet's name

private:
    std::unique_ptr<vao::StreamQuads> quads;   // made at the first draw
    // Kept between draws, so a text no longer than an earlier one allocates nothing.
    std::vector<float> positions, texCoords;
    std::vector<GLint> firsts;
    std::vector<GLsizei> counts;
};

/** Reserved for building text geometry ahead of drawing; holds nothing yet. */
class TextBuilder {
public:
    TextBuilder() {}
    ~TextBuilder() {}
};
