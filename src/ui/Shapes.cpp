/*
 * Builds the vertex and colour arrays of the frames, the progress bar, the chat box and the caret.
 * It also derives layout numbers from the same geometry, so that text stays on the drawn faces.
 * `frameFaceRightAt` rebuilds a frame to read its inner edge, and `fieldCaretX` feeds both
 * `fieldTextShift` and `fieldClipWidth`.
 */
#include "ui/Shapes.h"

#include <algorithm>

namespace ui {

namespace {

constexpr glm::vec4 kBlack(0.0f, 0.0f, 0.0f, 1.0f);
constexpr glm::vec4 kWhite(1.0f, 1.0f, 1.0f, 1.0f);

glm::vec4 opaque(glm::vec3 c)
{
    return glm::vec4(c, 1.0f);
}

} // namespace

FrameShape bevelFrame(float w, float h, int t, glm::vec3 col, bool bevelled)
{
    // Example: w 200, t 30: 180 + 10 = 190.
    return bevelFrameSpan(0.9f * w + w * 0.1f * float(t) / 60.0f, w, h, col, bevelled);
}

FrameShape bevelFrameSpan(float r, float w, float h, glm::vec3 col, bool bevelled)
{
    const float gx = w / 20.0f, gy = h / 20.0f;
    const float cut = bevelled ? w * 0.15f : 0.0f;
    // bev is cut / 20, the slant's drift over the h/20 inset, so the inside's right edge stays
    // parallel to the outer one. Example: w 200 gives cut 30 and bev 1.5.
    const float bev = bevelled ? (gy / h) * cut : 0.0f;
    FrameShape f;
    // Fan order is top-left, bottom-left, bottom-right (pulled in by the cut), then top-right. The
    // inside sits a further 5 pixels in from the right.
    f.pos = {glm::vec3(0, 0, 0), glm::vec3(0, h, 0), glm::vec3(r - cut, h, 0), glm::vec3(r, 0, 0),
             glm::vec3(gx, gy, 0), glm::vec3(gx, h - gy, 0), glm::vec3(r - gx - cut + bev - 5, h - gy, 0),
             glm::vec3(r - gx - bev - 5, gy, 0)};
    f.color = {opaque(2.0f * col), opaque(2.0f * col), opaque(col + 0.6f), opaque(col + 0.7f),
               kBlack, kBlack, kBlack, kBlack};
    return f;
}

float frameFaceRightAt(float outer, float w, float h, float y)
{
    const FrameShape f = bevelFrameSpan(outer, w, h, glm::vec3(0.0f));
    const glm::vec3 top = f.pos[7], foot = f.pos[6];
    // This happens only when h is not positive; the guard keeps the division below from dividing
    // by 0.
    if (foot.y <= top.y)
        return top.x;
    const float t = std::clamp((y - top.y) / (foot.y - top.y), 0.0f, 1.0f);
    return top.x + (foot.x - top.x) * t;
}

glm::vec3 buttonColor(int t, bool editable)
{
    if (!editable)
        return glm::vec3(0.0f);
    // Example: t 0 gives (0, 0.1, 0.2); t 60 gives (0.2, 0, 0).
    const float cool = (1.0f - float(t) / 60.0f) * 0.2f;
    const float warm = float(t) / 60.0f * 0.2f;
    return glm::vec3(warm, cool / 2.0f, cool);
}

FrameShape progressBands(float w, float h)
{
    const glm::vec4 blueDark(0.1f, 0.2f, 0.3f, 1), blueLight(0.6f, 0.7f, 0.8f, 1);
    const glm::vec4 redDark(0.3f, 0.1f, 0.1f, 1), redLight(0.8f, 0.6f, 0.6f, 1);
    FrameShape f;
    // The red quad runs left from x 0, so a scale about the origin shrinks it toward that point,
    // which the bar then moves to its right edge.
    f.pos = {glm::vec3(0, 0, 0), glm::vec3(0, 0.7f * h, 0), glm::vec3(w, 0.7f * h, 0), glm::vec3(w, 0, 0),
             glm::vec3(0, h, 0), glm::vec3(0, 0.3f * h, 0), glm::vec3(-w, 0.3f * h, 0), glm::vec3(-w, h, 0)};
    f.color = {blueDark, blueDark, blueLight, blueLight, redDark, redDark, redLight, redLight};
    return f;
}

ChatShape chatShape(float w, float h, float textSize, glm::vec3 col)
{
    const float g = std::min(w / 40.0f, h / 40.0f);
    // The input panel is two text sizes tall above the bottom border. Example: w 400, h 200,
    // textSize 10: g is 5, the log panel reaches y 175 and the input panel starts at 180.
    const float cy = h - g - 2.0f * textSize;
    const std::array<glm::vec3, 4> caret = caretQuad(textSize);
    ChatShape s;
    s.pos = {glm::vec3(0, 0, 0), glm::vec3(0, h, 0), glm::vec3(w, h, 0), glm::vec3(w, 0, 0),
             glm::vec3(g, g, 0), glm::vec3(g, cy, 0), glm::vec3(w - g, cy, 0), glm::vec3(w - g, g, 0),
             glm::vec3(g, cy + g, 0), glm::vec3(g, h - g, 0), glm::vec3(w - g, h - g, 0),
             glm::vec3(w - g, cy + g, 0), caret[0], caret[1], caret[2], caret[3]};
    s.color = {opaque(2.0f * col), opaque(2.0f * col), opaque(col + 0.6f), opaque(col + 0.7f),
               kBlack, kBlack, kBlack, kBlack, kBlack, kBlack, kBlack, kBlack,
               kWhite, kWhite, kWhite, kWhite};
    return s;
}

ChatLogRows chatLogRows(float w, float h, float textSize, float lineHeight)
{
    const float g = std::min(w / 40.0f, h / 40.0f);
    const float panelBottom = h - g - 2.0f * textSize;   // cy of `chatShape`
    ChatLogRows r;
    r.first = 0.05f * h;
    r.pitch = std::max(1.1f * textSize, lineHeight);
    const float room = panelBottom - r.first - lineHeight;
    // The +1 counts the row at `first`. Example: the box above with lineHeight 12: pitch 12, room
    // 153, 13 rows, the last one ending at 166.
    r.rows = room < 0.0f || r.pitch <= 0.0f ? 0 : int(room / r.pitch) + 1;
    return r;
}

std::array<glm::vec3, 4> caretQuad(float height)
{
    return {glm::vec3(0, 0, 0), glm::vec3(0, height, 0), glm::vec3(2, height, 0), glm::vec3(2, 0, 0)};
}

bool caretShown(int blink)
{
    // Example: blink 0 to 19 shows the caret, 20 to 39 hides it, and 40 shows it again.
    return (blink / 20) % 2 == 0;
}

float fieldCaretX(float w, float fontSize, float promptWidth, float textWidth)
{
    return 0.05f * w + fontSize + promptWidth + textWidth + 2.0f;
}

float fieldTextShift(float w, float fontSize, float promptWidth, float textWidth)
{
    const float caretEnd = fieldCaretX(w, fontSize, promptWidth, textWidth) + 2.0f;
    // Example: w 200 gives a limit of 150, so a caret ending at 156 shifts the text by -6.
    return std::min(0.0f, 0.775f * w - 5.0f - caretEnd);
}

int fieldClipWidth(float w, float fontSize, bool typing)
{
    if (typing)
        return std::max(1, int(0.725f * w));
    const float room = 0.775f * w - 5.0f - fieldCaretX(w, fontSize, 0.0f, 0.0f) - 2.0f;
    // Example: w 200, font 12: the caret starts at 24, the room is 124, and taking 16 off for the
    // em leaves 108; while typing it is 145.
    return std::max(1, int(room - fontSize * 4.0f / 3.0f));
}

glm::ivec2 tooltipPlace(glm::ivec2 pointer, size_t tipBytes, int yres)
{
    const float left = 0.9f * (20.0f * float(tipBytes) + 100.0f);
    return glm::ivec2(int(float(pointer.x) - left), yres - pointer.y);
}

} // namespace ui
