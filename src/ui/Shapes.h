#pragma once

#include <array>
#include <string>

#include <glm/glm.hpp>

// The pure geometry of the widgets, in widget pixels with y downward, every
// vertex at depth 0 and every alpha 1. Each shape is drawn as triangle fans of
// four vertices.
namespace ui {

/** Eight vertices: an outer quadrilateral (0-3) and its black inside (4-7). */
struct FrameShape {
    std::array<glm::vec3, 8> pos;
    std::array<glm::vec4, 8> color;
};

// The bevelled frame of the buttons and fields, `w` by `h`, at fade `t` (0 to
// 60): the top edge reaches 0.9w plus up to 0.1w of slide-out; `bevelled`
// slants the right side inward going down by 0.15w, else it is square. The
// outer shape runs from 2 col on the left to col + 0.6 (bottom right) and
// col + 0.7 (top right).
FrameShape bevelFrame(float w, float h, int t, glm::vec3 col, bool bevelled = true);
// The same frame with its top edge `outer` long, the border constants still
// taken from the width `w` (inset w/20 and h/20, slant 0.15w).
FrameShape bevelFrameSpan(float outer, float w, float h, glm::vec3 col, bool bevelled = true);

// Where the black inside of `bevelFrameSpan`(outer, w, h) ends on the right
// at `y` pixels down: its edge slants inward going down, from
// outer - w/20 - bev - 5 at the inside's top (h/20) to
// outer - w/20 - 0.15w + bev - 5 at its foot (h - h/20); y is held to that span.
float frameFaceRightAt(float outer, float w, float h, float y);

// A text button's base colour at fade `t`: (warm, cool / 2, cool) with cool
// falling from 0.2 and warm rising to 0.2; black when not editable.
glm::vec3 buttonColor(int t, bool editable);

// The progress bar's two bands, blue above (rows 0 to 0.7h) and red below
// (rows 0.3h to h, leftward from its anchor at the right edge).
FrameShape progressBands(float w, float h);

/** The chat box: outer frame, log panel, input panel, caret. */
struct ChatShape {
    std::array<glm::vec3, 16> pos;
    std::array<glm::vec4, 16> color;
};
ChatShape chatShape(float w, float h, float textSize, glm::vec3 col);

/** Where the chat box's log lines go: rows from `first` down, `pitch` apart. */
struct ChatLogRows {
    float first = 0.0f;
    float pitch = 0.0f;
    int rows = 0;   // the rows whose text ends above the log panel's bottom edge
};
// For a box of w x h at `textSize` whose lines are `lineHeight` pixels high
// as rasterised: the rows start 0.05 h down, at least 1.1 x `textSize` and a
// line's height apart, and a row is shown only when its text ends within the
// log panel of `chatShape`, above the input panel.
ChatLogRows chatLogRows(float w, float h, float textSize, float lineHeight);

// The caret's quad: white, 2 pixels wide and `height` high.
std::array<glm::vec3, 4> caretQuad(float height);

// The caret shows for 20 updates and hides for 20, counting from the focus.
bool caretShown(int blink);

// Where a field's caret sits: 2 pixels right of the text, after the left
// margin of 0.05w plus the font size, the prompt and the text.
float fieldCaretX(float w, float fontSize, float promptWidth, float textWidth);
// How far a field's prompt, text and caret move left so that the caret stays
// on the frame's face (which ends, halfway down, at 0.775 w - 5): 0 while
// they fit, otherwise the overrun, negative.
float fieldTextShift(float w, float fontSize, float promptWidth, float textWidth);
// How much of a long text a field rasterises, in pixels (see
// `RenText::setClipWidth`): while it is typed into, its end within 0.725 w;
// otherwise its start, as far as the face holds it with the prompt slid
// away (`fieldTextShift` then slides the prompt no further than that), an em
// (4/3 of the font size) spare for the glyph that crosses the clip; at
// least 1.
int fieldClipWidth(float w, float fontSize, bool typing);

// The tooltip's place for a tip of `tipBytes` with the pointer at `pointer`
// (window pixels, y down) and a window `yres` high: left of the pointer by
// 0.9 x (20 bytes + 100) and measured from the bottom.
glm::ivec2 tooltipPlace(glm::ivec2 pointer, size_t tipBytes, int yres);

} // namespace ui
