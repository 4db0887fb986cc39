/*
 * Works out the studio's panel sizes from the window size and the left column's width, and formats
 * the statistics and command-card contents the HUD shows. studioLayout depends only on its
 * arguments. currentStudioLayout feeds it the resolution and studio-width settings, so each caller
 * sees the settings as they are at that call. The stat helpers turn design and module figures into
 * localized lines. cardEntries turns a module kind, its description and the archive list into
 * entries, and setCC makes the widgets from them.
 */
#include "editors/StudioLayout.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "engine/Local.h"
#include "engine/NumericSettings.h"
#include "frontend/Campaign.h"
#include "units/BluePrint.h"
#include "ui/TextRules.h"
#include "units/Module.h"

namespace {

// The fixed part of the first row: the "View" and "Mode" captions.
constexpr int kCaptions = 300;
// The boxes' widest, the gap left of them and the least room right of them.
constexpr int kTipWidth = 400;
constexpr int kTipGap = 50;
constexpr int kTipMargin = 10;
constexpr int kLeastTipWidth = 150;

// Truncates toward zero: 172.8 gives 172.
int cut(double v)
{
    return int(v);
}

// Truncated to one decimal, toward zero.
double oneDecimal(float v)
{
    // e.g. 2.37 gives 23 tenths, so 2.3, and -2.37 gives -2.3.
    return double(int(v * 10.0f)) / 10.0;
}

} // namespace

// e.g. X = 1920, Y = 1080, w = 400 give r = 43, t = 21, menuWidth = 400, the middle area 1240 by
// 1036, the right column 280 wide, the stat box 280 by 432, browserRow = 42 and tipWidth =
// clamp(1180, 150, 400) = 400.
StudioLayout studioLayout(int X, int Y, int w)
{
    StudioLayout l;
    l.X = X;
    l.Y = Y;
    l.w = w;
    l.r = Y / 25;
    l.t = Y / 50;
    // When the three menus and the captions do not fit, the room left after the captions is split
    // three ways.
    l.menuWidth = X < kCaptions + 3 * w ? (X - kCaptions) / 3 : w;
    l.fillerWidth = X - kCaptions - 3 * l.menuWidth;
    l.column = {w, Y};
    l.middle = {cut(X - 1.7 * w), (24 * Y) / 25};
    l.rightColumn = {cut(0.7 * w), Y};
    l.statBox = {cut(0.7 * w), cut(0.4 * Y)};
    l.constBox = {w, cut(0.16 * Y)};
    l.slider = {cut(0.8 * w), l.r};
    l.card = {w, cut(0.8 * Y)};
    l.browser = {w, cut(0.8 * Y)};
    l.browserRow = (Y - 30) / 25;
    l.tipWidth = std::clamp(X - l.rightColumn.x - (w + kTipGap) - kTipMargin, kLeastTipWidth, kTipWidth);
    return l;
}

StudioLayout currentStudioLayout()
{
    return studioLayout(intSetting(Setting::XRes), intSetting(Setting::YRes),
                        intSetting(Setting::StudioWidth));
}

// Whole figures (costs, hit points, rates) in decimal, however large.
std::string statValue(int value)
{
    return std::to_string(value);
}

std::string statValue(double value)
{
    // Default stream formatting: six significant digits, switching to exponent form for large or
    // tiny values.
    std::ostringstream out;
    out << value;
    const std::string shown = out.str();
    if (shown.find('e') == std::string::npos)
        return shown;
    // Never in exponent form: a figure of a million or more is whole and
    // reads as the design's whole figures do; one below 0.0001 reads as 0.
    if (std::fabs(value) >= 1.0 && std::fabs(value) < 9.0e18)
        return std::to_string(static_cast<long long>(value));
    return "0";
}

std::string statLine(const std::string& key, const std::string& value)
{
    return getLocalText(key) + " " + value;
}

DesignFigures figuresOf(const BluePrint& print)
{
    return {print.getName(), print.getCarbCost(), print.getHydroCost(), print.getMaxHP(), print.getNumBlocks()};
}

std::vector<std::string> designStatLines(const DesignFigures& d, const UnitStats& s, const Campaign* campaign)
{
    // The budget is appended only for the precursor design in a campaign, e.g. "120/300".
    const bool budget = campaign && d.name == kPrecursorName;
    std::string carbon = statValue(d.carbon), hydrogen = statValue(d.hydrogen);
    if (budget) {
        carbon += "/" + statValue(campaign->getPreCarb());
        hydrogen += "/" + statValue(campaign->getPreHydro());
    }
    // Speed per module, in thousandths: speed 0.5 over 10 modules gives 50. Zero modules gives 0
    // rather than a division.
    const int perModule = d.modules > 0 ? int((s.speed * 1000.0f) / float(d.modules)) : 0;
    return {
        getLocalText("SA"),
        statLine("CC", carbon),
        statLine("HC", hydrogen),
        statLine("HP", statValue(d.hp)),
        statLine("SD", statValue(perModule)),
        statLine("RE", statValue(int(s.repairRate * 100.0f))),
        statLine("CMR", statValue(int(s.cmine * 100.0f))),
        statLine("HMR", statValue(int(s.hmine * 100.0f))),
        statLine("LDPS", statValue(oneDecimal(s.ldps))),
        statLine("HDPS", statValue(oneDecimal(s.hdps))),
    };
}

std::vector<std::string> moduleStatLines(float carbon, float hydrogen, float hp, const UnitStats& u)
{
    std::vector<std::string> lines = {
        getLocalText("MA"),
        statLine("CC", statValue(carbon)),
        statLine("HC", statValue(hydrogen)),
        statLine("HP", statValue(hp)),
    };
    // Only nonzero figures get a line, so a plain armour module shows just the heading, costs and
    // hit points.
    if (u.speed != 0)
        lines.push_back(statLine("SD", statValue(int(u.speed * 1000.0f))));
    if (u.repairRate != 0)
        lines.push_back(statLine("RE", statValue(int(u.repairRate * 100.0f))));
    if (u.cmine != 0)
        lines.push_back(statLine("CMR", statValue(int(u.cmine * 100.0f))));
    if (u.hmine != 0)
        lines.push_back(statLine("HMR", statValue(int(u.hmine * 100.0f))));
    // The two damage lines come and go together with the light damage.
    if (u.ldps != 0) {
        lines.push_back(statLine("LDPS", statValue(oneDecimal(u.ldps))));
        lines.push_back(statLine("HDPS", statValue(oneDecimal(u.hdps))));
    }
    return lines;
}

std::vector<std::string> moduleStatLines(Module& m)
{
    // Applying the module to empty stats leaves just its own contribution in them.
    UnitStats u;
    m.apply(&u);
    return moduleStatLines(m.maxCarb(), m.maxHydro(), m.maxHP(), u);
}

std::vector<CardEntry> cardEntries(int kind, const std::string& description, const std::vector<std::string>& archive,
                                   const std::function<bool(const std::string&)>& exists)
{
    using T = CardEntry::Type;
    std::vector<CardEntry> out;
    // The description's lines come first, each one a caption.
    for (const std::string& line : ui::splitLines(description))
        out.push_back({T::Line, "", line});
    // An empty key gives an empty text, which serves as a blank line.
    auto keyed = [&](T type, const std::string& key) { out.push_back({type, key, key.empty() ? "" : getLocalText(key)}); };
    if (kind == 3 || kind == 19) {
        keyed(T::Line, "");
        keyed(T::Button, "ALI");
        keyed(T::Line, "ADN");
        keyed(T::Field, "");
        keyed(T::Line, "AUL");
        // Each archive name becomes an entry carrying its position, which removeAItem gets back
        // through the drop menu's argument.
        for (size_t i = 0; i < archive.size(); ++i) {
            CardEntry e{T::Entry, "", archive[i], int(i)};
            e.closed = exists(archive[i]) ? glm::vec3(0, 0.2f, 0) : glm::vec3(0.2f, 0, 0);
            e.open = glm::vec3(0, 0.1f, 0.2f);
            out.push_back(e);
        }
    } else if (kind == 1 || kind == 5 || kind == 6 || kind == 14) {
        for (const char* key : {"QW", "QH", "Q4", "QC"})
            keyed(T::Button, key);
    }
    return out;
}

std::string archiveNameOf(const std::string& file)
{
    return designNameOf(file);
}
