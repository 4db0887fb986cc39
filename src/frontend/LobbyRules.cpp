#include "frontend/LobbyRules.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace lobby {

namespace {

// A fraction of a screen measure, in floating point, truncated.
int part(double fraction, int measure)
{
    return int(fraction * measure);
}

} // namespace

int tipZone(int x, int y, int xres, int yres)
{
    // Bounds in ten-thousandths of the screen, compared exactly: a pointer
    // on a bound (x = 160 at 800 wide) matches no zone.
    const auto below = [](int v, int tenThousandths, int measure) {
        return int64_t(v) * 10000 < int64_t(tenThousandths) * measure;
    };
    const auto above = [](int v, int tenThousandths, int measure) {
        return int64_t(v) * 10000 > int64_t(tenThousandths) * measure;
    };
    if (below(x, 2000, xres)) {
        if (above(y, 1000, yres) && below(y, 2000, yres))
            return 1;
        if (above(y, 2000, yres) && below(y, 3000, yres))
            return 2;
        return kTipClear;
    }
    // The column bounds, left to right; the last column reaches the edge.
    static constexpr int kBounds[] = {2000, 3230, 5077, 6308, 7538, 9384};
    for (int i = 0; i < 6; ++i)
        if (above(x, kBounds[i], xres) && (i == 5 || below(x, kBounds[i + 1], xres)))
            return 3 + i;
    return kTipNone;
}

const char* tipKey(int zone)
{
    static const char* const kKeys[] = {"WTIP", "VTIP", "DTIP", "BTIP", "PTIP", "CTIP", "TTIP", "OTIP"};
    return zone >= 1 && zone <= 8 ? kKeys[zone - 1] : "";
}

glm::ivec3 worldDims(float value)
{
    // The slider never leaves 7 to 50.1, but a value from elsewhere must
    // not become an integer out of range.
    const int t = std::isfinite(value) && value > 0.0f && value < 1.0e6f ? int(value) : 0;
    return {t, t / 2 + 1, t};
}

std::string mapButtonText(const std::string& fileName)
{
    return fileName.size() < 5 ? fileName : fileName.substr(0, fileName.size() - 5);
}

int leadingNumber(std::string_view text)
{
    int n = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            break;
        n = n * 10 + (c - '0');
        if (n > kMaxPlayersCap)
            n = kMaxPlayersCap + 1;
    }
    return n;
}

int maxPlayersFrom(std::string_view text, int current, int present)
{
    const int n = leadingNumber(text);
    return n > 0 ? std::clamp(n, std::min(present, kMaxPlayersCap), kMaxPlayersCap) : current;
}

bool owns(bool localReady, int rowPid, int localPid, bool rowHasAI, bool joined)
{
    return !localReady && (rowPid == localPid || (rowHasAI && !joined));
}

Sizes sizes(int xres, int yres, int mode)
{
    Sizes s{};
    s.optionsW = part(0.2, xres);
    s.line = yres / 20;
    s.swapH = yres / 10;
    s.tipH = part(0.4, yres);
    s.chooserH = yres / 2;
    s.chooserRow = yres / 25;
    s.menuItemW = part(0.1, xres);
    s.menuItemH = yres / 40;
    s.panelW = part(0.8, xres);
    s.headingH = yres / 21;
    s.tableH = (mode == 0 ? 20 : 16) * yres / 21;
    s.chatH = 4 * yres / 21;
    s.columnH = 4 * yres;
    static constexpr int kThirteenths[6] = {2, 3, 2, 2, 3, 1};
    for (int i = 0; i < 6; ++i)
        s.column[i] = int(0.8 * xres * kThirteenths[i] / 13);
    s.rowH = yres / 22;
    s.rowItemH = yres / 44;
    s.textItemW = int(0.4 * xres * 2 / 13);
    s.startItemW = int(0.4 * xres * 3 / 13);
    s.posItemW = int(0.4 * xres / 13);
    s.colourItemW = int(0.4 * xres * 2 / 12);
    return s;
}

} // namespace lobby
