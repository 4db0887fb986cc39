#pragma once

#include <string>
#include <vector>

// The pure rules of the value widgets: which row of a drop-down list lies
// under the pointer, the value a slider takes from the pointer and the text it
// shows, and the file chooser's rows and paths. Widget pixels, y downward.
namespace ui {

// What `rowAt` found besides a row index.
constexpr int kNoRow = -1;    // below the last row
constexpr int kHeadRow = -2;  // a press on the head

// How the pointer is walked over a list.
enum class RowWalk {
    Press,   // a closing press: on the head (y up to `headHeight`) it is `kHeadRow`
    Motion,  // hover: over the head the walk starts below 0, so it finds the first row
};

// The open list's panel reaches this far above its first row and below its
// last, so that no row's text meets the panel's border.
inline constexpr float kListPad = 4.0f;

// The row under `y` of a list whose head is `headHeight` high and whose rows,
// in order below it from `kListPad` down, are `heights` high: walking with
// d = y - headHeight - kListPad and taking each row's height off d, the first
// row after which d is below 0. `kNoRow` below every row (and for a list
// without rows).
int rowAt(float y, float headHeight, const std::vector<int>& heights, RowWalk walk);
// Where row `index` of such a list starts, from the widget's top.
float listRowTop(float headHeight, const std::vector<int>& heights, int index);
// The open list's panel's height: its rows and a pad above and below; none
// for a list without rows.
float listHeight(const std::vector<int>& heights);

/** A slider's shape: `w` by `h`, track from x 1.5h to w; a number slider's ends are w/20 wide. */
struct SliderTrack {
    float w = 0.0f, h = 0.0f;
    float vMin = 0.0f, vMax = 0.0f;
    bool numeric = false;  // a number slider: the track's ends step, the knob slides between them
};

// The value of a pointer at `x`: the fraction along the sliding part of the
// track, mapped onto the range and clamped to it; with `intLock`, rounded to
// the nearest whole number (halves up from v + 0.5, cut toward zero). A range
// of no width or a sliding part of no length gives `vMin` everywhere.
float sliderValue(const SliderTrack& t, float x, bool intLock);

// The x at which the knob of `value` stands: the start of the sliding part
// plus the value's fraction of the range along it; the start for a range of
// no width or a sliding part of no length. A value outside the range lies
// outside the track.
float sliderKnobX(const SliderTrack& t, float value);

// A number slider's press: the value after a press at `x` on the minus zone
// (x below 1.5h + w/20) or the plus zone (x above 0.95w), stepped by one,
// clamped and, with `intLock`, cut to its whole part; `sliding` is set when
// the press lies between them, and the value is then the pointer's.
float numSliderPress(const SliderTrack& t, float value, float x, bool intLock, bool& sliding);

// The readout of a slider: the value as a standard stream writes a float (six
// significant digits, no trailing zeros, exponent form when very large or
// small), cut to its first four characters; a cut that would end on the
// decimal point ends before it ("119", not "119.").
std::string sliderReadout(float value);

// The room a drop menu `w` by `h` gives the selected row's text in its
// head, where it starts 0.15w in: up to the closed frame's inside at the
// text's foot, `foot` pixels down, where the slant leaves it least.
float dropHeadRoom(float w, float h, float foot);

// The room a combo box `w` by `h` gives its text in its head, where it
// starts 0.1w in: up to the closed frame's inside at the text's foot, `foot`
// pixels down.
float comboHeadRoom(float w, float h, float foot);

// The combo box's font size: min(0.45 height, 0.9 width / code points); 0.45
// height for a text without code points ("" or stray bytes only).
float comboFontSize(float width, float height, const std::string& text);

// The file chooser's row height: `rowHeight`, or the whole part of a tenth of
// the height when it is 0; at least 1, so that a press is never divided by 0.
int chooserRowHeight(int height, float rowHeight);
// The pixels a file chooser `width` wide gives its name and its entries,
// which start a tenth in: up to the name frame's inner face at the text's
// foot (0.8 width less 5), less 4 for the caret; at least 1.
int chooserTextRoom(float width);

// The entry under a press at `y` (below the name field) with the rows
// scrolled by `scroll`: floor((y - scroll) / rowHeight) - 1, which may lie
// past the listing.
int chooserEntryAt(float y, float scroll, int rowHeight);

// The top of entry i's row: the name field is row 0.
float chooserRowTop(int index, int rowHeight, float scroll);

} // namespace ui
