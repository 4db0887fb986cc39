/*
 * Turns window size and settings into the HUD's pixel layout, and uses that layout to place the
 * sliding in-game menu, map window pixels onto its page, wrap the tool text and chat into rows,
 * lay out the command card and build the panel strip's text rows. Nearly every function takes a
 * `Geometry` made by `geometry` (or `currentGeometry` from the settings), so drawing and
 * hit-testing derive from the same numbers. `panelSelection` and `panelView` copy units and
 * players into plain structs, which `panelRows` then lays out without touching the world.
 * `panelRows` is the only one with state: each call advances the caller's two blink counters.
 */
#include "hud/HudRules.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/NumericSettings.h"
#include "ui/Layout.h"
#include "ui/TextRules.h"
#include "units/Ability.h"
#include "units/BluePrint.h"
#include "units/Unit.h"
#include "world/World.h"

namespace hud {

namespace {

// A shown number as an integer: truncated, 0 for what is not a number or
// lies beyond an int (a design without hit points, a unit without blocks).
long long shownInt(double v)
{
    // The bound lies under 2^53 (about 9.007e15), so the cast stays inside long long, and NaN or
    // infinity are turned away before a cast that would be undefined for them.
    if (!std::isfinite(v) || std::fabs(v) >= 9.0e15)
        return 0;
    return static_cast<long long>(v);
}

// Brought to the nearest integer, halves away from zero; 0 when not finite.
double nearest(double v)
{
    // Halves go away from zero: 2.5 gives 3, -2.5 gives -3.
    return std::isfinite(v) ? std::round(v) : 0.0;
}

} // namespace

Geometry geometry(int xres, int yres, float hudFrac, int studioWidth)
{
    Geometry g;
    g.xres = xres;
    g.yres = yres;
    g.hudFrac = hudFrac;
    // The strip's height is a fraction of the width, not the height: xres 1600 and hudFrac 0.15
    // give 240.
    g.hudHeight = int(hudFrac * float(xres));
    g.menuWidth = std::max(studioWidth, 200);
    // For yres 900: (900 - 30) / 25 = 34; any yres under 780 gets the floor of 30.
    g.rowHeight = std::max((yres - 30) / 25, 30);
    // The card is 8.5% of the width by 85% of the strip: 1600 and 240 give (136, 204), and
    // `button` below is a quarter of that width (34).
    g.card = glm::ivec2(int(float(xres) * 0.085f), int(float(g.hudHeight) * 0.85f));
    g.button = int(float(xres) * 0.085f / 4.0f);
    // For 1600 x 900 with a 240 strip the corner is (1448, 684), in window pixels with y down.
    g.cardCorner = glm::vec2(0.905f * float(xres), float(yres) - 0.9f * float(g.hudHeight));
    g.sliderHeight = yres / 21;
    // A 240 strip gives 20; text height stays between 10 and 20 however large or small the strip.
    g.textHeight = std::clamp(g.hudHeight / 12, 10, 20);
    g.textSep = g.textHeight + 2;
    g.glyphWidth = float(g.textHeight) * 0.6666f;
    // The first text row's y, measured upward, as `panelRows` steps down from it by `textSep`: 0.9
    // x 240 - 5 = 211.
    g.y0 = 0.9f * float(g.hudHeight) - 5.0f;
    const float at[5] = {0.02f, 0.22f, 0.37f, 0.62f, 0.77f};
    // The panel texture's dividers ("hud": 0.21, 0.36, 0.61, 0.76, 0.895 of
    // its width), each 2 of its 512 texels wide, so XRES / 512 each side of
    // its centre on the window.
    const float ends[5] = {0.21f, 0.36f, 0.61f, 0.76f, 0.895f};
    const float half = float(xres) / 512.0f;
    for (int i = 0; i < 5; ++i) {
        // Column 0 at 1600 wide runs from 0.02 x 1600 + 10 = 42 to 0.21 x 1600 - 3.125 = 332.875.
        g.columns[i] = at[i] * float(xres) + 10.0f;
        g.columnEnds[i] = ends[i] * float(xres) - half;
    }
    return g;
}

Geometry currentGeometry()
{
    return geometry(intSetting(Setting::XRes), intSetting(Setting::YRes),
                    floatSetting(Setting::HudHeight), intSetting(Setting::StudioWidth));
}

glm::ivec2 toCard(const Geometry& g, glm::vec2 window)
{
    const glm::vec2 p = window - g.cardCorner;
    // Truncation goes toward zero, so a point half a pixel left of the corner still maps to column
    // 0.
    return glm::ivec2(int(shownInt(p.x)), int(shownInt(p.y)));
}

float slideIn(float drop, float height)
{
    // Each call closes 10% of the remaining gap: with height 500, drops of 0, 50, 95 follow one
    // another; a drop at or past the height stays as it is.
    return drop < height ? 0.9f * drop + 0.1f * height : drop;
}

MenuPanel menuPanel(const Geometry& g, float width, float contentBottom)
{
    MenuPanel p;
    // Integer division: a row height of 34 gives a margin of 8.
    p.margin = float(g.rowHeight / 4);
    p.size = glm::vec2(width, contentBottom + 2.0f * p.margin);
    return p;
}

MenuPlace menuPlace(const Geometry& g, float drop, const MenuPanel& panel)
{
    MenuPlace p;
    // With y up, a drop of 0 puts the panel's top a whole window above the screen; at drop = yres
    // (900) its top is the window's top.
    p.panelTop = 2.0f * float(g.yres) - drop;
    // The page's origin in y-down window pixels, one margin under the panel's top: panelTop 900,
    // margin 8 give y = 8.
    p.page = glm::vec2(0.0f, float(g.yres) - (p.panelTop - panel.margin));
    return p;
}

glm::ivec2 toMenuPage(const MenuPlace& place, glm::ivec2 window)
{
    // Works from the pixel's centre, so a page origin at a fractional y mid-slide still maps each
    // pixel to one page pixel: window y 20 with page y 8.25 gives floor(12.25) = 12.
    const glm::vec2 p = glm::floor(glm::vec2(window) + 0.5f - place.page);
    return glm::ivec2(int(shownInt(p.x)), int(shownInt(p.y)));
}

bool onMenuPanel(const Geometry& g, const MenuPlace& place, const MenuPanel& panel, glm::ivec2 window)
{
    const glm::vec2 centre = glm::vec2(window) + 0.5f;
    const float top = float(g.yres) - place.panelTop;
    // The rectangle is half-open, so a pixel whose centre lies on the right or bottom edge is off
    // the panel.
    return centre.x >= 0.0f && centre.x < panel.size.x && centre.y >= top && centre.y < top + panel.size.y;
}

namespace {

// The first of the page's children a frame drew under the window pixel; -1
// for none, -2 where the frame did not draw the page.
int childUnder(const DrawnMenu& frame, const std::vector<ui::ChildBox>& children, glm::ivec2 window)
{
    // -2 stays apart from -1 so that a frame without the menu never agrees with one that drew it
    // with nothing under the point.
    if (!frame.shown)
        return -2;
    const ui::MouseRoute route = ui::routeMouse(children, glm::vec2(toMenuPage(frame.place, window)), 0.0f);
    const auto hit = std::find(route.under.begin(), route.under.end(), true);
    return hit == route.under.end() ? -1 : int(hit - route.under.begin());
}

} // namespace

std::optional<glm::ivec2> menuPress(const DrawnMenu& before, const DrawnMenu& onScreen,
                                    const std::vector<ui::ChildBox>& children, glm::ivec2 window)
{
    const int seen = childUnder(onScreen, children, window);
    // If the page slid between frames and the press falls on a button in one but on bare page in
    // the other (0 against -1), the press reaches nothing.
    if (seen == -2 || seen != childUnder(before, children, window))
        return std::nullopt;
    // When both frames had no child under the point, the press still gets its page pixel, in the
    // on-screen frame's place.
    return toMenuPage(onScreen.place, window);
}

std::string generalForm(double v)
{
    char text[32];
    // %g keeps six significant digits and picks fixed or exponent form: 12.5 gives "12.5", 1234567
    // gives "1.23457e+06".
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

int columnChars(const Geometry& g, int column)
{
    // Two pixels stay clear of the divider or the card's edge.
    return std::max(int((g.columnEnds[column] - g.columns[column] - 2.0f) / g.glyphWidth), 1);
}

int toolTextChars(const Geometry& g)
{
    return columnChars(g, 4);
}

int stripRows(const Geometry& g)
{
    // With y0 211, text 20, sep 22: (211 - 20) / 22 = 8, plus the first row, gives 9 rows.
    return std::max(int((g.y0 - float(g.textHeight)) / float(g.textSep)) + 1, 1);
}

std::vector<std::string> splitTip(const std::string& s, int perLine)
{
    std::vector<std::string> pieces;
    // Each newline-separated line wraps on its own; a width of at least 1 keeps the wrap moving
    // forward.
    for (const std::string& line : ui::splitLines(s))
        for (const auto& [begin, end] : ui::wrapBytes(line, size_t(std::max(perLine, 1))))
            pieces.push_back(line.substr(begin, end - begin));
    return pieces;
}

namespace {

// How far the tool text is lifted so that its last line stands on the
// strip's last row.
float toolTextLift(const Geometry& g, size_t lines)
{
    // 12 lines on 9 rows lift the text by 3 x 22 = 66 pixels; lines that fit are not lifted.
    const int over = int(lines) - stripRows(g);
    return over > 0 ? float(g.textSep) * float(over) : 0.0f;
}

} // namespace

glm::vec4 toolTextBox(const Geometry& g, size_t lines)
{
    const float lift = toolTextLift(g, lines);
    if (lift <= 0.0f)
        return glm::vec4(g.columns[4], float(g.hudHeight), g.columnEnds[4] - g.columns[4], 0.0f);
    // The lines: from the first's top (y0 lifted) to the foot of the last,
    // which stands on the strip's last row.
    const float top = g.y0 + lift;
    const float bottom = top - float(g.textSep) * float(lines - 1) - float(g.textHeight);
    const glm::vec2 text(g.columnEnds[4] - g.columns[4], top - bottom);
    // A margin m leaves 2 pixels inside a rim of (text + 2m) / 32.
    const float m = (2.0f + std::max(text.x, text.y) / 32.0f) * 16.0f / 15.0f;
    return glm::vec4(g.columns[4] - m, bottom - m, text.x + 2.0f * m, text.y + 2.0f * m);
}

ChatArea chatArea(const Geometry& g, float top)
{
    ChatArea a;
    a.top = std::min(top, float(g.yres));
    // The characters per line come from the width less a left margin on each side, never fewer
    // than 1.
    a.perLine = std::max(int((float(g.xres) - 2.0f * a.left) / a.cell.x), 1);
    const float bottom = float(g.hudHeight + g.rowHeight);
    const float room = a.top - bottom - a.cell.y;
    // One row for the first cell's height and one per pitch after it; a top too low for a single
    // cell gives 0 rows.
    a.rows = room < 0.0f ? 0 : int(room / a.pitch) + 1;
    return a;
}

std::vector<std::string> chatRows(const std::list<std::string>& newestFirst, const ChatArea& area)
{
    std::vector<std::string> rows;
    // Oldest message first, so the newest ends at the bottom; cutting from the front drops the
    // oldest wrapped pieces first.
    for (auto m = newestFirst.rbegin(); m != newestFirst.rend(); ++m)
        for (const std::string& piece : splitTip(*m, area.perLine))
            rows.push_back(piece);
    const size_t keep = size_t(std::max(area.rows, 0));
    if (rows.size() > keep)
        rows.erase(rows.begin(), rows.end() - std::ptrdiff_t(keep));
    return rows;
}

std::vector<CardEntry> cardOffer(const BluePrint* print, const Geometry& g)
{
    std::vector<CardEntry> entries;
    if (!print)
        return entries;
    const std::vector<Ability*>& ables = print->getAbles();
    std::vector<ui::ChildBox> boxes(ables.size());
    for (ui::ChildBox& b : boxes)
        b.size = glm::vec2(float(g.button));
    const std::vector<glm::vec2> cells = ui::layoutChildren(0, float(g.card.x), boxes);
    for (size_t i = 0; i < ables.size(); ++i) {
        CardEntry e;
        e.ability = ables[i];
        e.tip = ables[i]->getTip();
        e.cell = glm::ivec2(cells[i]);
        // A cell the layout puts past the card's right or bottom edge stays in the list, only
        // marked as not inside.
        e.inside = e.cell.x + g.button <= g.card.x && e.cell.y + g.button <= g.card.y;
        entries.push_back(std::move(e));
    }
    return entries;
}

PanelUnit panelUnit(const Unit& u)
{
    PanelUnit p;
    if (const BluePrint* b = u.getPrint()) {
        p.hasPrint = true;
        p.name = b->getName();
        p.maxHP = b->getMaxHP();
    }
    p.numBlocks = u.getNumBlocks();
    p.faction = u.getFaction();
    p.stats = u.getStats();
    // The build queue is copied only for units whose speed is 0, the only ones `panelRows` lists a
    // queue for.
    if (p.stats.speed == 0.0f)
        p.queue = u.getBuildQueue();
    return p;
}

int blinkStep(int counter, float stock)
{
    // While the stock is 2 or less the counter runs 0 to 59 and wraps; above 2 it resets, and
    // `panelRows` uses the alarm colour while it is past 29, half of each cycle.
    return stock > 2.0f ? 0 : (counter + 1) % 60;
}

std::vector<std::string> statisticRows(const Geometry& g, const PanelUnit& u)
{
    const UnitStats& s = u.stats;
    // Speed per block, times 1000; a unit with no blocks shows 0.
    const double speed = u.numBlocks != 0 ? double(s.speed) * 1000.0 / double(u.numBlocks) : 0.0;
    const std::string sp = std::to_string(shownInt(speed));
    const std::string repair = std::to_string(shownInt(double(s.repairRate) * 100.0));
    const std::string cmine = std::to_string(shownInt(double(s.cmine) * 100.0));
    const std::string hmine = std::to_string(shownInt(double(s.hmine) * 100.0));
    const std::string hp = generalForm(nearest(double(s.hp))) + "/" + std::to_string(u.hasPrint ? u.maxHP : 0);
    // Truncated to one decimal: 12.37 becomes 123, then 12.3.
    const std::string light = generalForm(double(shownInt(double(s.ldps) * 10.0)) / 10.0);
    const std::string heavy = generalForm(double(shownInt(double(s.hdps) * 10.0)) / 10.0);
    const size_t chars = size_t(columnChars(g, 1));
    const size_t rows = size_t(stripRows(g));
    std::vector<std::string> out = {"Speed " + sp,       "Repair Rate " + repair, "Carbon Mine " + cmine,
                                    "Hydrogen Mine " + hmine, "HP " + hp,      "Light DPS " + light,
                                    "Heavy DPS " + heavy};
    const bool fits = std::all_of(out.begin(), out.end(), [&](const std::string& r) { return r.size() <= chars; });
    // The five shorter rows replace the seven when either the rows or one row's width run out; the
    // cuts below still apply to them.
    if (rows < out.size() || !fits)
        out = {"Speed " + sp, "Repair " + repair, "Mine C" + cmine + " H" + hmine, "HP " + hp,
               "DPS L" + light + " H" + heavy};
    if (out.size() > rows)
        out.resize(rows);
    for (std::string& r : out)
        r.resize(std::min(r.size(), chars));
    return out;
}

std::vector<PanelRow> panelRows(const Geometry& g, const std::vector<PanelUnit>& selection, const PanelView& view,
                                int& cBlink, int& hBlink)
{
    std::vector<PanelRow> rows;
    const float sep = float(g.textSep);
    const auto add = [&](int column, float y, std::string text, glm::vec3 color = kTextColor) {
        rows.push_back({column, glm::vec2(g.columns[column], y), std::move(text), color});
    };

    for (size_t i = 0; i < selection.size(); ++i) {
        const PanelUnit& u = selection[i];
        std::string text = "Bad Print";
        if (u.hasPrint) {
            const double pct = u.maxHP != 0 ? nearest(100.0 * double(u.stats.hp) / double(u.maxHP)) : 0.0;
            const std::string health = "  " + generalForm(pct) + "%";
            const size_t room = size_t(columnChars(g, 0));
            // The name is cut so the percentage always fits: 21 characters of room and "  100%"
            // leave 15 for the name.
            text = u.name.substr(0, room > health.size() ? room - health.size() : 0) + health;
        }
        add(0, g.y0 - sep * float(i), std::move(text));
    }

    // Statistics and the queue show only for the first selected unit, and only when it is this
    // player's or the player observes.
    if (!selection.empty() && (selection.front().faction == view.thisPlayer || view.observer)) {
        const PanelUnit& u = selection.front();
        const std::vector<std::string> lines = statisticRows(g, u);
        for (size_t k = 0; k < lines.size(); ++k)
            add(1, g.y0 - sep * float(k), lines[k]);
        if (u.stats.speed == 0.0f) {
            add(2, g.y0, "Queue");
            for (size_t i = 0; i < u.queue.size(); ++i)
                add(2, 0.9f * float(g.hudHeight) - (sep * float(i) + 20.0f), u.queue[i]);
        }
    }

    if (view.stocks.known) {
        cBlink = blinkStep(cBlink, view.stocks.carbon);
        hBlink = blinkStep(hBlink, view.stocks.hydrogen);
        add(3, g.y0, "Carbon: " + std::to_string(shownInt(view.stocks.carbon)),
            cBlink > 29 ? kAlarmColor : kCarbonColor);
        add(3, g.y0 - sep, "Hydrogen: " + std::to_string(shownInt(view.stocks.hydrogen)),
            hBlink > 29 ? kAlarmColor : kHydrogenColor);
    }

    if (view.toolText) {
        // The same lift as `toolTextBox`, so the lines sit inside their box.
        const float top = g.y0 + toolTextLift(g, view.toolText->size());
        for (size_t i = 0; i < view.toolText->size(); ++i)
            add(4, top - sep * float(i), (*view.toolText)[i]);
    }
    return rows;
}

std::vector<PanelUnit> panelSelection(World& w)
{
    std::vector<PanelUnit> units;
    for (const Unit* u : w.getSelected())
        units.push_back(panelUnit(*u));
    return units;
}

PanelView panelView(World& w, const std::vector<std::string>* toolText)
{
    PanelView v;
    v.thisPlayer = thisPlayer;
    const Player* local = w.getPlayer(thisPlayer);
    v.observer = local && local->isObs();
    int rfact = thisPlayer;
    // An observer sees the stocks of the first selected unit's faction; otherwise they are the
    // local player's.
    if (v.observer && !w.getSelected().empty())
        rfact = w.getSelected().front()->getFaction();
    if (const Player* p = w.getPlayer(rfact)) {
        v.stocks.known = true;
        v.stocks.carbon = p->getCarb();
        v.stocks.hydrogen = p->getHydro();
    }
    v.toolText = toolText;
    return v;
}

} // namespace hud
