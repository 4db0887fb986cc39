// Fuzzes the chat box's line split and the labels' word wrap on any bytes and
// widths: both end, lose no byte (but the chat's dropped tail of stray bytes
// and the wrap's break spaces) and keep every line within its limit.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/FontText.h"
#include "engine/Utf8.h"
#include "ui/TextRules.h"

namespace {

void checkChat(const std::string& text, int perLine)
{
    const auto lines = ui::splitChat(text, perLine);
    std::string joined;
    for (const std::string& line : lines) {
        const size_t points = toUTFstr(line).size();
        if (points == 0 || points > size_t(std::max(1, perLine)))
            std::abort();
        joined += line;
    }
    // Only a tail without a character may be left out.
    if (text.compare(0, joined.size(), joined) != 0 || !toUTFstr(text.substr(joined.size())).empty())
        std::abort();
}

void checkWrap(const std::string& text, float width, float size)
{
    const auto spans = ui::wrapLines(text, width, size);
    const float perLine = width / size * 1.5f;
    const size_t limit = perLine >= 1.0f && perLine < 1e9f ? size_t(perLine) : 1;
    size_t pos = 0;
    for (const auto& [begin, end] : spans) {
        // Between lines lies nothing, or the one space broken at.
        if (begin != pos && !(begin == pos + 1 && text[pos] == ' '))
            std::abort();
        if (end <= begin || end > text.size())
            std::abort();
        // Over the limit only by holding a single character.
        if (end - begin > limit) {
            int cp;
            if (decodeUTFPoint(text, begin, cp) != end)
                std::abort();
        }
        pos = end;
    }
    // The text ends with the last line, or with the space broken at before it.
    if (pos != text.size() && !(pos + 1 == text.size() && text[pos] == ' '))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3)
        return 0;
    // Byte 0: chat characters per line; bytes 1 and 2: label width and font size.
    const int perLine = int(data[0]) - 8;  // a few negative widths too
    const float width = float(data[1]) * 2.0f;
    const float fontSize = float(data[2] % 64) + 0.5f;
    const std::string text(reinterpret_cast<const char*>(data + 3), size - 3);
    checkChat(text, perLine);
    checkWrap(text, width, fontSize);
    return 0;
}
