/*
 * Sizes, wraps, splits and edits widget text held as UTF-8 bytes. Code points are counted with
 * `toUTFstr` and stepped through with `decodeUTFPoint`, which returns the next byte position and a
 * code point; `splitChat` counts a code point only when it is not negative. Each font-size rule
 * takes the smaller of a height cap and a per-code-point width cap. `fitRowText` shrinks the text
 * first, then hands it to `cutWithDots`. `wrapLines` turns a pixel width into a byte count for
 * `wrapBytes`.
 */
#include "ui/TextRules.h"

#include <algorithm>

#include "engine/FontText.h"
#include "engine/Utf8.h"

namespace ui {

namespace {

float sizeFor(float height, float ratio, float bySize, bool hasPoints)
{
    const float byHeight = height * ratio;
    return hasPoints ? std::min(byHeight, bySize) : byHeight;
}

// The position of the cut for a line that holds no space: the step boundary
// (as the decoder steps) at or before `limit`, or the end of the first step
// when that boundary is `pos` itself.
size_t hardCut(const std::string& text, size_t pos, size_t limit)
{
    size_t at = pos;
    while (at < text.size()) {
        int cp;
        const size_t next = decodeUTFPoint(text, at, cp);
        // Example: "aé" from 0 with limit 2: 'a' ends at 1 and é would end at 3, so the cut is at
        // 1. On "éa" with limit 1 the first step already passes the limit, so its end, 2, is
        // returned.
        if (next > limit)
            return at > pos ? at : next;
        at = next;
    }
    return at;
}

} // namespace

float labelFontSize(float width, float height, const std::string& text, float size, float ratio)
{
    const size_t points = toUTFstr(text).size();
    // A given size ignores the width. Example: width 100, height 40, ratio 0.5, five code points:
    // 30 by width and 20 by height, so 20.
    if (size != 0.0f)
        return std::min(height * ratio, size);
    return sizeFor(height, ratio, points ? width / float(points) * 1.5f : 0.0f, points != 0);
}

float linesFontSize(float width, float height, const std::vector<std::string>& lines, float ratio)
{
    float size = height * ratio;
    for (const std::string& line : lines)
        size = std::min(size, labelFontSize(width, height, line, 0.0f, ratio));
    return size;
}

float buttonFontSize(float width, float height, const std::string& text, float ratio)
{
    const size_t points = toUTFstr(text).size();
    // Example: width 100 and five code points give 17 by width, against 30 for a label.
    return sizeFor(height, ratio, points ? width / float(points) * 0.85f : 0.0f, points != 0);
}

FittedText fitRowText(const std::string& text, float size,
                      const std::function<bool(const std::string& text, float size)>& fits)
{
    // Example: size 20 stops at 15, size 8 stops at 7, and size 5 is never made smaller.
    const float least = std::min(size, std::max(kLeastRowSize, 0.75f * size));
    bool whole = fits(text, size);
    while (!whole && size - 0.5f >= least) {
        size -= 0.5f;
        whole = fits(text, size);
    }
    if (whole)
        return {text, size};
    // The cut is judged at the last size tried.
    return {cutWithDots(text, [&](const std::string& shown) { return fits(shown, size); }), size};
}

std::string cutWithDots(const std::string& text, const std::function<bool(const std::string& text)>& fits)
{
    if (fits(text))
        return text;
    // The ends of the characters, as the rasteriser steps through them.
    std::vector<size_t> ends;
    // Stray bytes are steps too, so each end is a byte position the decoder reaches.
    for (size_t at = 0; at < text.size();) {
        int cp;
        at = decodeUTFPoint(text, at, cp);
        ends.push_back(at);
    }
    const auto cut = [&](size_t characters) {
        std::string shown = text.substr(0, characters ? ends[characters - 1] : 0);
        while (!shown.empty() && shown.back() == ' ')
            shown.pop_back();
        return shown + "...";
    };
    // More characters never fit where fewer do not: the most that fit lie
    // in [lo, hi).
    size_t lo = 0, hi = ends.size();
    // Example: "Hello world" where at most eight characters fit with the dots: mid 5 fits, 8 fits
    // and 9 does not, giving "Hello wo...". A cut after six would drop the space and give
    // "Hello...".
    while (lo + 1 < hi) {
        const size_t mid = (lo + hi) / 2;
        if (fits(cut(mid)))
            lo = mid;
        else
            hi = mid;
    }
    return cut(lo);
}

std::vector<Span> wrapLines(const std::string& text, float width, float size)
{
    // Example: width 100 at size 15 gives 10 bytes a line.
    const float perLine = width / size * 1.5f;
    // A non-finite or tiny width still advances one byte at a time.
    return wrapBytes(text, perLine >= 1.0f && perLine < 1e9f ? size_t(perLine) : 1);
}

std::vector<Span> wrapBytes(const std::string& text, size_t perLine)
{
    const size_t n = std::max<size_t>(perLine, 1);
    std::vector<Span> lines;
    size_t pos = 0;
    const size_t length = text.size();
    while (pos < length) {
        size_t b = length;
        bool atSpace = false;
        if (pos + n < length) {
            const size_t space = text.rfind(' ', pos + n);
            // A space at pos itself would make an empty line, so the word is cut hard instead.
            // Example: "the quick fox" at 5 bytes a line gives "the", "quick" (the space right at
            // the reach is found) and "fox".
            if (space != std::string::npos && space > pos) {
                b = space;
                atSpace = true;
            } else {
                b = hardCut(text, pos, pos + n);
            }
        }
        lines.emplace_back(pos, b);
        pos = atSpace ? b + 1 : b;
    }
    return lines;
}

std::vector<std::string> splitChat(const std::string& message, int perLine)
{
    const int m = std::max(1, perLine);
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < message.size()) {
        size_t pos = start, lineEnd = start;
        int counted = 0;
        while (counted < m && pos < message.size()) {
            int cp;
            pos = decodeUTFPoint(message, pos, cp);
            // Stray bytes are taken into the line but not counted. The line ends after its last
            // character, so stray bytes that follow it start the next line.
            if (cp >= 0) {
                ++counted;
                lineEnd = pos;
            }
        }
        if (counted == 0)
            break;  // stray bytes only: no character to show
        lines.push_back(message.substr(start, lineEnd - start));
        start = lineEnd;
    }
    return lines;
}

std::string dropLastPoint(const std::string& text)
{
    if (text.size() <= 1)
        return std::string();
    size_t at = text.size();
    while (at > 0) {
        --at;
        // A byte of the form 10xxxxxx continues a character, so the first byte from the end that
        // is not one is where the last character starts. Example: "aé" becomes "a".
        if ((static_cast<unsigned char>(text[at]) & 0xC0) != 0x80)
            return text.substr(0, at);
    }
    return text;
}

std::string maskText(const std::string& text, const std::string& mask)
{
    std::string out;
    const size_t points = toUTFstr(text).size();
    out.reserve(points * mask.size());
    for (size_t i = 0; i < points; ++i)
        out += mask;
    return out;
}

std::vector<std::string> splitLines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    // Example: "a\n\nb\n" gives "a", "" and "b".
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

void appendWithin(std::string& text, std::string_view more, size_t cap)
{
    if (text.size() >= cap)
        return;
    size_t take = std::min(more.size(), cap - text.size());
    // Never end on a lead byte whose continuation bytes were left out.
    if (take < more.size())
        while (take > 0 && (static_cast<unsigned char>(more[take]) & 0xC0) == 0x80)
            --take;
    text.append(more.substr(0, take));
}

} // namespace ui
