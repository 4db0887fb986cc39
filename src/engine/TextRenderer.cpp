/*
 * Lays single-byte text out as quads and draws it. `buildString` turns a line into per-character
 * positions and the sheet cells from `getTexCoords`. `renderString` uploads them to one stream
 * vertex array, made on first use, and draws one four-vertex fan per character. `renderToBox`
 * splits text at spaces with `wrapLines` and draws each piece one character height lower. The
 * scratch vectors are members, so repeated draws reuse their capacity.
 */
#include "engine/TextRenderer.h"

#include <algorithm>
#include <cstdint>

#include "engine/Textures.h"
#include "engine/Vao.h"

// A cell is 0.995/30 by 0.995/19 of the sheet. The default drawn size is ten cells' worth, about
// 0.33 by 0.52 model units.
TextRenderer::TextRenderer(const std::string& sheet)
    : charSheet(getTexture(sheet)),
      charWidth(float(0.995 / 30.0)),
      charHeight(float(0.995 / 19.0)),
      renderWidth(charWidth * 10),
      renderHeight(charHeight * 10),
      text(sheet)
{
}

void TextRenderer::setRenderSize(float width, float height)
{
    renderWidth = width;
    renderHeight = height;
}

void TextRenderer::getTexCoords(char c, float out[8]) const
{
    // The character as a signed byte, the cell arithmetic unsigned: code 0 and
    // bytes of 0x80 and above land far outside the sheet, and show nothing.
    const uint32_t k = uint32_t(int32_t(static_cast<signed char>(c)) - 1);
    // Example: 'A' (65) gives k = 64, column 64 % 30 = 4 and row 2, so left = 4 * charWidth and
    // top = 2 * charHeight.
    const uint32_t column = k % uint32_t(charsPerLine);
    const uint32_t row = k / uint32_t(charsPerLine);
    const float left = float(column) * charWidth, right = float(column + 1) * charWidth;
    const float top = float(row) * charHeight, bottom = float(row + 1) * charHeight;
    const float coords[8] = {left, top, left, bottom, right, bottom, right, top};
    for (int i = 0; i < 8; ++i)
        out[i] = coords[i];
}

void TextRenderer::buildString(const std::string& line, float offset, std::vector<float>& positions,
                               std::vector<float>& texCoords) const
{
    positions.clear();
    texCoords.clear();
    positions.reserve(line.size() * 12);
    texCoords.reserve(line.size() * 8);
    for (size_t i = 0; i < line.size(); ++i) {
        // Characters sit side by side from x = 0: with render width 0.1, character 2 spans 0.2 to
        // 0.3.
        const float x0 = float(i) * renderWidth, x1 = float(i + 1) * renderWidth;
        const float y1 = offset - renderHeight;
        const float quad[12] = {x0, offset, -5, x0, y1, -5, x1, y1, -5, x1, offset, -5};
        positions.insert(positions.end(), quad, quad + 12);
        float cell[8];
        getTexCoords(line[i], cell);
        texCoords.insert(texCoords.end(), cell, cell + 8);
    }
}

TextRenderer::~TextRenderer() = default;

void TextRenderer::renderString(const std::string& line, float offset)
{
    // Bound even for an empty line; either way no 2D texture is left bound on the active unit
    // afterwards.
    glBindTexture(GL_TEXTURE_2D, charSheet);
    if (!line.empty()) {
        buildString(line, offset, positions, texCoords);
        if (!quads)
            quads = std::make_unique<vao::StreamQuads>();
        // Four vertices per character, taken from the member vectors `buildString` has just
        // refilled.
        quads->upload(positions.data(), texCoords.data(), int(line.size() * 4));
        firsts.resize(line.size());
        counts.assign(line.size(), 4);
        // Fan i starts at vertex 4i: 0, 4, 8, and so on.
        for (size_t i = 0; i < line.size(); ++i)
            firsts[i] = GLint(i * 4);
        glBindVertexArray(quads->vao);
        glMultiDrawArrays(GL_TRIANGLE_FAN, firsts.data(), counts.data(), GLsizei(line.size()));
        glBindVertexArray(0);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
}

size_t TextRenderer::getNextWord(const std::string& line, size_t pos)
{
    while (pos < line.size() && line[pos] == ' ')
        ++pos;
    while (pos < line.size() && line[pos] != ' ')
        ++pos;
    return pos;
}

std::vector<std::pair<size_t, size_t>> TextRenderer::wrapLines(const std::string& line, float width,
                                                               float height) const
{
    std::vector<std::pair<size_t, size_t>> lines;
    if (!(renderWidth > 0) || !(renderHeight > 0))
        return lines;
    // The character budget comes from the box width: width 1.0 at render width 0.3 gives 3, and a
    // negative width gives 0.
    const size_t maxChars = size_t(std::max(0.0f, width / renderWidth));
    const size_t maxLines = size_t(std::max(0.0f, height / renderHeight)) + 1;
    size_t start = 0, pos = 0;
    while (pos < line.size()) {
        const size_t next = getNextWord(line, pos);
        // `pos > start` keeps a first word longer than the line whole on its own line instead of
        // splitting it.
        if (next - start > maxChars && pos > start) {
            // The word does not fit: the line ends at the space before it.
            lines.emplace_back(start, pos - start);
            // Text past the last allowed line is dropped.
            if (lines.size() >= maxLines)
                return lines;
            // Only one space is skipped. With 5 characters a line, "ab cd ef" gives (0, 5) "ab
            // cd", then the search resumes at the same word from byte 6 and gives (6, 2) "ef".
            start = pos + 1;
            continue;
        }
        pos = next;
    }
    // The tail after the last break; an empty text yields no lines.
    if (start < line.size())
        lines.emplace_back(start, line.size() - start);
    return lines;
}

void TextRenderer::renderToBox(const std::string& line, float width, float height)
{
    const auto lines = wrapLines(line, width, height);
    // Each line starts at x = 0, and line i has its top at -i render heights.
    for (size_t i = 0; i < lines.size(); ++i)
        renderString(line.substr(lines[i].first, lines[i].second), -float(i) * renderHeight);
}
