/*
 * Maps pointer positions to list rows, slider values and chooser entries, and maps values back to
 * positions. It also sizes the text room in the widgets' heads. The list functions share one
 * layout: the head, then `kListPad`, then the rows in order. Every slider function takes its span
 * from `slidingPart`, so `sliderKnobX` inverts `sliderValue` within the range.
 */
#include "ui/MenuRules.h"

#include <algorithm>
#include <cmath>
#include <locale>
#include <sstream>

#include "engine/FontText.h"
#include "ui/Shapes.h"

namespace ui {

namespace {

// Clamped as the sliders clamp: up to vMin first, then down to vMax.
float clampRange(float v, float vMin, float vMax)
{
    return std::min(std::max(v, vMin), vMax);
}

// The sliding part of the track: where it starts and how long it is.
void slidingPart(const SliderTrack& t, float& start, float& length)
{
    // Example: w 200, h 20, numeric: track 170, start 40, length 150, so the knob slides over x 40
    // to 190, which are also the bounds of `numSliderPress`'s step zones.
    const float track = t.w - 1.5f * t.h;
    start = 1.5f * t.h + (t.numeric ? t.w / 20.0f : 0.0f);
    length = t.numeric ? track - t.w / 10.0f : track;
}

// The range and the sliding part both have width: a fraction along the track
// means something.
bool measurable(const SliderTrack& t, float length)
{
    // Guards the division in `sliderValue` and `sliderKnobX`; a range whose width overflows to
    // infinity is refused as well.
    return length > 0.0f && t.vMax != t.vMin && std::isfinite(t.vMax - t.vMin);
}

} // namespace

int rowAt(float y, float headHeight, const std::vector<int>& heights, RowWalk walk)
{
    if (walk == RowWalk::Press && !(y > headHeight))
        return kHeadRow;
    // Example: head 30, heights {20, 20}, y 55: d is 21, then 1, then -19, so the row is 1. A y in
    // the pad above the first row is already negative after row 0's height.
    float d = y - headHeight - kListPad;
    for (size_t i = 0; i < heights.size(); ++i) {
        d -= float(heights[i]);
        if (d < 0.0f)
            return int(i);
    }
    return kNoRow;
}

float listRowTop(float headHeight, const std::vector<int>& heights, int index)
{
    float top = headHeight + kListPad;
    for (int i = 0; i < index && i < int(heights.size()); ++i)
        top += float(heights[size_t(i)]);
    return top;
}

float listHeight(const std::vector<int>& heights)
{
    if (heights.empty())
        return 0.0f;
    float h = 2.0f * kListPad;
    for (int rowHeight : heights)
        h += float(rowHeight);
    return h;
}

float sliderValue(const SliderTrack& t, float x, bool intLock)
{
    float start, length;
    slidingPart(t, start, length);
    if (!measurable(t, length))
        return t.vMin;
    const float v = t.vMin + (x - start) / length * (t.vMax - t.vMin);
    if (!intLock)
        return clampRange(v, t.vMin, t.vMax);
    // Example: v 4.6 becomes 5.1 and is cut to 5; v 4.4 becomes 4.9 and is cut to 4. A v at vMax
    // stays vMax after the clamp.
    return std::trunc(clampRange(v + 0.5f, t.vMin, t.vMax));
}

float sliderKnobX(const SliderTrack& t, float value)
{
    float start, length;
    slidingPart(t, start, length);
    if (!measurable(t, length))
        return start;
    return start + (value - t.vMin) / (t.vMax - t.vMin) * length;
}

float numSliderPress(const SliderTrack& t, float value, float x, bool intLock, bool& sliding)
{
    sliding = false;
    float stepped;
    if (x < 1.5f * t.h + t.w / 20.0f)
        stepped = clampRange(value - 1.0f, t.vMin, t.vMax);
    else if (x > 0.95f * t.w)
        stepped = clampRange(value + 1.0f, t.vMin, t.vMax);
    else {
        sliding = true;
        return sliderValue(t, x, intLock);
    }
    return intLock ? std::trunc(stepped) : stepped;
}

std::string sliderReadout(float value)
{
    std::ostringstream out;
    // The classic locale keeps '.' as the decimal point, which the trim below looks for.
    out.imbue(std::locale::classic());
    out << value;
    std::string shown = out.str().substr(0, 4);
    if (shown.size() > 1 && shown.back() == '.')
        shown.pop_back();
    return shown;
}

float dropHeadRoom(float w, float h, float foot)
{
    // Example: w 200, h 40, foot 20: the inner edge runs from 163.5 at y 2 to 136.5 at y 38, which
    // gives 150 at the foot, so the room is 150 - 30 = 120.
    return frameFaceRightAt(0.9f * w, w, h, foot) - 0.15f * w;
}

float comboHeadRoom(float w, float h, float foot)
{
    return frameFaceRightAt(0.9f * w, w, h, foot) - 0.1f * w;
}

float comboFontSize(float width, float height, const std::string& text)
{
    const size_t points = toUTFstr(text).size();
    const float byHeight = 0.45f * height;
    return points ? std::min(byHeight, 0.9f * width / float(points)) : byHeight;
}

int chooserTextRoom(float width)
{
    // Example: width 300 gives 240 - 5 - 30 - 4 = 201. The range test also maps NaN to 1 and keeps
    // the int cast in range.
    const float room = 0.8f * width - 5.0f - 0.1f * width - 4.0f;
    return room >= 1.0f && room < 1e6f ? int(room) : 1;
}

int chooserRowHeight(int height, float rowHeight)
{
    const float h = rowHeight == 0.0f ? std::floor(0.1f * float(height)) : rowHeight;
    // A non-finite or huge row height is as useless as none.
    if (!(h >= 1.0f) || h > 1e6f)
        return 1;
    return int(h);
}

int chooserEntryAt(float y, float scroll, int rowHeight)
{
    // Row 0 is the name field, hence the -1. Working in double and clamping to 1e9 keep the cast
    // in range, and a NaN gives -1. Example: y 70, scroll 0, rows 25 high: floor(2.8) - 1 = 1.
    const double row = std::floor((double(y) - double(scroll)) / double(std::max(rowHeight, 1))) - 1.0;
    if (!(row > -1e9))
        return -1;
    return int(std::min(row, 1e9));
}

float chooserRowTop(int index, int rowHeight, float scroll)
{
    return float(index + 1) * float(rowHeight) + scroll;
}

} // namespace ui
