#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The pure text rules of the widgets: font sizes, word wrap, the chat box's
// line split and Backspace, on UTF-8 as the engine decodes it (`toUTFstr`).
namespace ui {

// A label's font size: min(height x ratio, size), where size 0 asks for
// width / code points x 1.5. A text without code points ("" or stray bytes
// only) takes height x ratio.
float labelFontSize(float width, float height, const std::string& text, float size, float ratio);
// One font size for the lines of a text set one a label: the smallest of
// their `labelFontSize`s (size 0), so that every line fits and all read alike;
// height x ratio for no lines.
float linesFontSize(float width, float height, const std::vector<std::string>& lines, float ratio);
// A text button's font size: min(height x ratio, width / code points x 0.85),
// height x ratio for a text without code points.
float buttonFontSize(float width, float height, const std::string& text, float ratio);

// The smallest font size a list row is made smaller to: 7 points, 9 pixels
// to the em at 96 dpi, the least that still reads.
inline constexpr float kLeastRowSize = 7.0f;

/** A row's text as shown: the text or its start with "...", at a font size. */
struct FittedText {
    std::string text;
    float size;
};
// A list row's text in its room, `fits` judging a text at a size. The text
// keeps `size` when it fits; else it is made smaller half a point at a time
// until it fits, losing at most a quarter of `size` (so it stays near its
// neighbours' size) and never going below `kLeastRowSize` (a text that
// starts smaller keeps its size); a text that does not fit even then is cut
// after the most whole characters that fit with "..." after them (spaces
// before the dots dropped), "..." alone when none does.
FittedText fitRowText(const std::string& text, float size,
                      const std::function<bool(const std::string& text, float size)>& fits);

// The text as it stands when `fits` takes it; else cut after the most whole
// characters that fit with "..." after them (spaces before the dots
// dropped), "..." alone when none does.
std::string cutWithDots(const std::string& text, const std::function<bool(const std::string& text)>& fits);

/** One line of a wrapped text: the bytes [begin, end). */
using Span = std::pair<size_t, size_t>;

// Word wrap for labels `width` pixels wide at font `size`: at most
// (int)(width / size x 1.5) bytes a line (at least 1), broken at the last
// space within reach, which is dropped. A word longer than a line is cut
// hard, before the character the cut would split, or after it when the line
// would otherwise be empty, so a line can exceed the limit only by holding a
// single character. Every byte but the dropped spaces lands in one line.
std::vector<Span> wrapLines(const std::string& text, float width, float size);
// The same wrap at most `perLine` bytes a line (at least 1), for text drawn
// in cells of one width.
std::vector<Span> wrapBytes(const std::string& text, size_t perLine);

// The chat box's split: lines of at most `perLine` code points (at least 1),
// cut by count only; a line carries the stray bytes before its characters. A
// rest that holds no character (stray bytes only, such as a character cut
// short at the end) is dropped. An empty message gives no line.
std::vector<std::string> splitChat(const std::string& message, int perLine);

// The text without its last character: a text of at most one byte becomes
// empty; otherwise it is cut at the last byte that is not a continuation
// byte. A text of continuation bytes only is returned unchanged.
std::string dropLastPoint(const std::string& text);

// Appends as much of `more` as keeps `text` within `cap` bytes, ending
// before a character it would cut (a lead byte and its continuation bytes
// stay together). A text already at or past the cap takes nothing.
void appendWithin(std::string& text, std::string_view more, size_t cap);

// One `mask` per code point of the text.
std::string maskText(const std::string& text, const std::string& mask);

// The lines of a text separated by "\n": a final "\n" adds no line, an empty
// text none; empty lines between separators are kept.
std::vector<std::string> splitLines(const std::string& text);

} // namespace ui
