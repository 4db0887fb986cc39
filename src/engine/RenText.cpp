/*
 * Keeps one line of text as an OpenGL texture. Each constructor makes the texture once through
 * makeTexture, and the destructor deletes it. Every setter stores its value and calls rerender,
 * which picks the face and narrows the text to shownSpan's span when a clip width is set. It then
 * rasterises the text and uploads the RGBA image, or a 1 by 1 empty image when there is nothing to
 * show. Assignment copies the settings and rasterises into its own texture. render draws that
 * texture on one square shared by all instances.
 */
#include "engine/RenText.h"

#include "engine/Vao.h"

namespace {

// Uploads RGBA rows with no padding, putting the caller's row alignment back
// afterwards so other uploads (padded PNG rows) keep theirs.
void uploadRGBA(GLuint tex, int width, int height, const uint8_t* pixels)
{
    // Read first so the caller's setting can be put back after the upload.
    GLint alignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glBindTexture(GL_TEXTURE_2D, tex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    glBindTexture(GL_TEXTURE_2D, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
}

} // namespace

RenText::RenText()
{
    makeTexture();
}

RenText::RenText(const std::string& text, float size) : font(defaultFont), text(text), size(size)
{
    makeTexture();
    rerender();
}

RenText::RenText(const RenText& other)
    : font(other.font), text(other.text), colors(other.colors), size(other.size), clipWidth(other.clipWidth),
      clipEnd(other.clipEnd)
{
    makeTexture();
    rerender();
}

RenText& RenText::operator=(const RenText& other)
{
    font = other.font;
    size = other.size;
    colors = other.colors;
    clipWidth = other.clipWidth;
    clipEnd = other.clipEnd;
    // Called last, because it rasterises with the fields copied above.
    setText(other.text);
    return *this;
}

RenText::~RenText()
{
    glDeleteTextures(1, &tex);
}

void RenText::makeTexture()
{
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // A null 1 by 1 upload gives the texture storage before any text is rasterised, so a default
    // RenText still has a usable texture.
    uploadRGBA(tex, 1, 1, nullptr);
}

void RenText::setText(const std::string& value)
{
    text = value;
    rerender();
}

void RenText::setFont(const std::string& value)
{
    font = value;
    rerender();
}

void RenText::setColors(const std::vector<glm::vec3>& value)
{
    colors = value;
    rerender();
}

void RenText::setSize(float value)
{
    size = value;
    rerender();
}

void RenText::setClipWidth(int pixels, bool end)
{
    // Unchanged clip settings return early, sparing a rasterise and upload.
    if (pixels == clipWidth && end == clipEnd)
        return;
    clipWidth = pixels;
    clipEnd = end;
    rerender();
}

void RenText::rerender()
{
    const FT_Face face = pickFace(font);
    const auto [first, last] =
        clipWidth > 0 ? shownSpan(face, text, size, clipWidth, clipEnd) : std::pair<size_t, size_t>(0, text.size());
    // The substring is built only when the span is narrower than the text: a 10-character text
    // with span (2, 7) rasterises characters 2 to 6.
    const auto image =
        rasterizeText(face, last - first < text.size() ? text.substr(first, last - first) : text, size, colors);
    if (!image) {
        // No code points: the bearing keeps its value.
        res = {0, 0};
        uploadRGBA(tex, 1, 1, nullptr);
        return;
    }
    res = {image->width, image->height};
    bearing = float(image->bearing);
    if (image->rgba.empty())
        uploadRGBA(tex, 1, 1, nullptr);  // no face loaded
    else
        uploadRGBA(tex, res.x, res.y, image->rgba.data());
}

void RenText::render() const
{
    // One square for every text of the process, made at the first draw.
    static const vao::CornerSquare* square = new vao::CornerSquare;
    glBindVertexArray(square->vao);
    glBindTexture(GL_TEXTURE_2D, tex);
    glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
    glBindVertexArray(0);
}
