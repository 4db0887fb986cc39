#pragma once
// Where the menus' widgets sit on an 800 by 600 window, from the menus' own
// layout, and what a screenshot shows: the end-to-end tests click and look
// at these points.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "frontend/LobbyRules.h"
#include "frontend/MenuLayout.h"
#include "hud/HudRules.h"
#include "support/GameDriver.h"
#include "ui/KDropMenu.h"
#include "ui/Layout.h"
#include "ui/Shapes.h"

namespace menupoints {

inline constexpr int kW = 800, kH = 600;

// The rectangle a widget's band is looked for in.
struct Band {
    int x0, y0, x1, y1;
};
inline Band columnBand(glm::vec2 centre)
{
    const int x0 = int(centre.x) - 165, y0 = int(centre.y) - 6;
    return {x0, y0, x0 + 10, y0 + 12};
}

// A widget's left end at `centre` is drawn: its band is lit.
inline bool litAt(const Frame& f, glm::vec2 centre)
{
    const Band b = columnBand(centre);
    return f.lit(b.x0, b.y0, b.x1, b.y1) > 60;
}

// A button whose left end is `halfWidth` from its centre: the bright edge
// every button begins with is drawn there.
inline Band edgeBand(glm::vec2 centre, float halfWidth)
{
    const int x0 = int(centre.x - halfWidth) + 1, y0 = int(centre.y) - 6;
    return {x0, y0, x0 + 4, y0 + 12};
}

inline bool buttonAt(const Frame& f, glm::vec2 centre, float halfWidth)
{
    const Band b = edgeBand(centre, halfWidth);
    return f.lit(b.x0, b.y0, b.x1, b.y1) > 36;
}

// The black inside of a bevelled frame (`ui::bevelFrame`) whose top left
// corner is at `corner`, a pixel in from its edges and left of where its
// slanted side begins at its foot: only the text of a field or of a drop
// menu's head, and a field's caret, is drawn there, never the frame, whose
// colour fades as the focus comes and goes.
inline Band faceOf(glm::vec2 corner, const ui::FrameShape& frame)
{
    return {int(corner.x + frame.pos[4].x) + 1, int(corner.y + frame.pos[4].y) + 1,
            int(corner.x + frame.pos[6].x) - 1, int(corner.y + frame.pos[5].y) - 1};
}
// The same for a text field or a drop menu `size` big centred at `centre`,
// its frame at its shortest (the fade at 0).
inline Band faceAt(glm::vec2 centre, glm::vec2 size)
{
    return faceOf(centre - size * 0.5f, ui::bevelFrame(size.x, size.y, 0, glm::vec3(0.0f)));
}

// The band shows more than `pixels` pixels unlike `before`, the frame taken
// before the press that is to change it.
inline std::function<bool(const Frame&)> changedIn(Frame before, Band b, int pixels = 20)
{
    return [before = std::move(before), b, pixels](const Frame& f) {
        return f.differing(before, b.x0, b.y0, b.x1, b.y1) > pixels;
    };
}

// A pixel of text or of a caret on a black face: a channel above 100.
inline bool textPixel(const Frame& f, int x, int y)
{
    const glm::ivec3 c = f.at(x, y);
    return std::max({c.x, c.y, c.z}) > 100;
}

// The rightmost column of the band holding a text pixel, b.x0 - 1 when none:
// where the text on a black face ends, or the caret after it, which stands
// 2 pixels past the text and is 2 wide.
inline int textEnd(const Frame& f, Band b)
{
    for (int x = b.x1 - 1; x >= b.x0; --x)
        for (int y = b.y0; y < b.y1; ++y)
            if (textPixel(f, x, y))
                return x;
    return b.x0 - 1;
}

// A field's face (`faceAt`) shows its caret drawn where the frame before
// showed none: `before`, the frame taken before the press that is to give
// the field the focus, then each frame looked at since. While nothing is
// typed only the caret draws text pixels there, and it blinks for as long
// as the field has the focus (which it may have had before the press); a
// caret that goes with the focus draws none.
inline std::function<bool(const Frame&)> caretShownIn(Frame before, Band b)
{
    return [previous = std::move(before), b](const Frame& f) mutable {
        const bool alike = previous.width == f.width && previous.height == f.height;
        int n = 0;
        for (int y = b.y0; y < b.y1; ++y)
            for (int x = b.x0; x < b.x1; ++x)
                n += textPixel(f, x, y) && !(alike && textPixel(previous, x, y)) ? 1 : 0;
        previous = f;
        return n > 8;
    };
}

// The text on the band's face ends further right (`textGrownIn`) or left
// (`textShrunkIn`) than in `before` by more than the caret reaches past it
// (blinking, it may show in one frame and not the other): characters were
// typed, or taken away.
inline constexpr int kCaretReach = 6;
inline std::function<bool(const Frame&)> textGrownIn(const Frame& before, Band b)
{
    const int end = textEnd(before, b);
    return [end, b](const Frame& f) { return textEnd(f, b) > end + kCaretReach; };
}
inline std::function<bool(const Frame&)> textShrunkIn(const Frame& before, Band b)
{
    const int end = textEnd(before, b);
    return [end, b](const Frame& f) { return textEnd(f, b) < end - kCaretReach; };
}

// The drop menu `size` big centred at `head` shows its list open: its first
// `depth` pixels below the head, right of where the rows' texts reach, are
// the list's panel, drawn in the panel's own colour, which no screen behind
// it shows there (the studio's sky moves behind its menus).
inline bool listOpenBelow(const Frame& f, glm::vec2 head, glm::vec2 size, int depth)
{
    const glm::ivec3 fill(glm::round(KDropMenu::kListBackground * 255.0f));
    const int x0 = int(head.x + size.x * 0.25f), x1 = int(head.x + size.x * 0.5f) - 3;
    const int y0 = int(head.y + size.y * 0.5f) + 2, y1 = y0 + depth;
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            n += glm::all(glm::lessThanEqual(glm::abs(f.at(x, y) - fill), glm::ivec3(6))) ? 1 : 0;
    return n > (x1 - x0) * (y1 - y0) * 3 / 4;
}

inline glm::vec2 mainButton(int index)
{
    return menus::columnWidgetCentre(kW, kH, false, menus::mainMenuColumn(kH), index + 2);
}

// Widget `index` of single-player page `page`: page 0 lays its buttons out
// with gaps (layout 4), pages 1 and 2 without (layout 0).
inline glm::vec2 pageWidget(int page, int index)
{
    return menus::nestedWidgetCentre(kW, kH, menus::spColumn(kH), 2, page == 0 ? 4 : 0, menus::spPage0(kH),
                                     index);
}

// Which screen the frame shows: "main", "single 0" to "single 2" or "other";
// "none" for an empty frame (no window to capture).
inline std::string screenOf(const Frame& f)
{
    if (f.width < kW || f.height < kH)
        return "none";
    // Bright bands, all eight: the faint nebulae of a star backdrop light
    // nearly every pixel a little (a disabled button's band is as faint, but
    // the main menu has none).
    bool main = true;
    for (int i = 0; i < 8; ++i) {
        const Band b = columnBand(mainButton(i));
        main = main && f.bright(b.x0, b.y0, b.x1, b.y1) > 60;
    }
    if (main)
        return "main";
    if (litAt(f, mainButton(7)))
        return "other";
    const auto lit = [&](int page, int index) { return litAt(f, pageWidget(page, index)); };
    if (lit(0, 0) && lit(0, 1) && lit(0, 2) && lit(0, 3))
        return "single 0";
    if (!lit(1, 0) && lit(1, 1) && lit(1, 2) && lit(1, 3))
        return "single 1";
    if (lit(2, 1) && lit(2, 2) && !lit(2, 3))
        return "single 2";
    return "other";
}

// The centres of children of these sizes under a container layout, offset
// by the container's corner.
inline std::vector<glm::vec2> laidOut(int layout, float width, const std::vector<glm::vec2>& sizes, glm::vec2 corner = {})
{
    std::vector<ui::ChildBox> boxes;
    for (glm::vec2 size : sizes)
        boxes.push_back({glm::vec2(0.0f), size, false, false});
    std::vector<glm::vec2> at = ui::layoutChildren(layout, width, boxes);
    for (size_t i = 0; i < at.size(); ++i)
        at[i] += corner + sizes[i] * 0.5f;
    return at;
}

// The skirmish lobby's options pane, the screen's left column, top down:
// the tip listener, "WY" and the world types, the size box, "VY" and the
// victory menu, "MXP" and its field, the tip area, then "RA", "AAI", "BG"
// and "QT".
enum LobbyWidget { kAddAI = 10, kBegin = 11, kQuit = 12 };
inline glm::vec2 lobbyWidget(int index, int mode = 0)
{
    const lobby::Sizes s = lobby::sizes(kW, kH, mode);
    const float w = float(s.optionsW), line = float(s.line);
    return laidOut(3, w,
                   {{w, 1}, {w, line}, {w, line}, {w, float(s.swapH)}, {w, line}, {w, line}, {w, line}, {w, line},
                    {w, float(s.tipH)}, {w, line}, {w, line}, {w, line}, {w, line}})[size_t(index)];
}

// The in-game menu, in the window's top left corner once it has slid in,
// its panel's margin below the top edge: "MU", then "ST", "QT" and "BK" rows.
inline glm::vec2 gameMenuWidget(int index)
{
    const hud::Geometry g = hud::geometry(kW, kH, 0.1f, 300);
    const glm::vec2 row(float(g.menuWidth), float(g.rowHeight));
    const float margin = hud::menuPanel(g, row.x, 4.0f * row.y).margin;
    return laidOut(0, row.x, {row, row, row, row}, glm::vec2(0.0f, margin))[size_t(index)];
}

// The in-game menu has slid in over a frame that showed `before` when Escape
// was pressed: the left-edge bands of its "ST", "QT" and "BK" rows stand where
// the layout puts them (a few pixels short of there, a band is not yet lit)
// and were not there before, "ST" and "QT" are black past their labels, and the
// heading's row shows no band (the panel is dark there, not black): the
// rows' bands join into one strip, so a page still short of its place shows
// them where the heading will be, and a press answers where the page is
// drawn. None of these alone tells the page from the world, which goes on
// moving beside it while the opening camera glides: lit crystals or floor at
// the window's left edge change as bands would, a black sky lies where the
// heading's band is not, and a dark sky or the tip box's rows can look much
// like the page's dark rows.
inline std::function<bool(const Frame&)> gameMenuShown(Frame before)
{
    return [before = std::move(before)](const Frame& f) {
        const float half = float(hud::geometry(kW, kH, 0.1f, 300).menuWidth) / 2.0f;
        const Band heading = edgeBand(gameMenuWidget(0), half);
        const int headingArea = (heading.x1 - heading.x0) * (heading.y1 - heading.y0);
        if (f.bright(heading.x0, heading.y0, heading.x1, heading.y1) >= 12 ||
            f.lit(heading.x0, heading.y0, heading.x1, heading.y1) < headingArea * 3 / 4)
            return false;
        for (int row = 1; row <= 3; ++row) {
            const glm::vec2 centre = gameMenuWidget(row);
            const Band b = edgeBand(centre, half);
            if (!buttonAt(f, centre, half) || f.differing(before, b.x0, b.y0, b.x1, b.y1) < 24)
                return false;
            // Past the label, short of the row's slanted end; the console's
            // lines ("... disconnected.") may cross "BK".
            const int x0 = int(centre.x - half * 0.2f), x1 = int(centre.x + half * 0.2f), y = int(centre.y);
            if (row < 3 && f.bright(x0, y - 3, x1, y + 3) > 0)
                return false;
        }
        return true;
    };
}

// The score screen's buttons, "AC" (0) and "SR" (1): below the outcome row,
// after the heading row and the rows of players of the part the score screen
// fills.
inline glm::vec2 scoreButton(int index)
{
    const glm::vec2 outcome(menus::outcomeRowSize(kW, kH));
    const glm::vec2 stats(menus::gameStatSize(kW, kH));
    const glm::vec2 cell(menus::scoreCellSize(kW, kH));
    const glm::vec2 corner = laidOut(3, float(kW), {outcome, stats})[1] - stats * 0.5f;
    return laidOut(0, stats.x, {{float(kW), cell.y}, glm::vec2(menus::scoreRowsSize(kW, kH)), cell, cell},
                   corner)[size_t(2 + index)];
}
inline glm::vec2 acceptButton()
{
    return scoreButton(0);
}
inline glm::vec2 saveReplayPoint()
{
    return scoreButton(1);
}
inline bool saveReplayShown(const Frame& f)
{
    return buttonAt(f, saveReplayPoint(), menus::scoreCellSize(kW, kH).x / 2.0f);
}

// The row of the in-game menu panel's bottom border in a frame: the lowest
// row drawn in the border colour along the panel's width; -1 where none
// shows. The page's rows stand a margin above it.
inline int gameMenuPanelBottom(const Frame& f)
{
    const glm::ivec3 border(glm::round(KDropMenu::kListBorder * 255.0f));
    const int strip = hud::geometry(kW, kH, 0.1f, 300).hudHeight;
    for (int y = std::min(f.height, kH) - strip - 1; y >= 0; --y) {
        int n = 0;
        for (int x = 10; x < 290; ++x)
            n += glm::all(glm::lessThanEqual(glm::abs(f.at(x, y) - border), glm::ivec3(8))) ? 1 : 0;
        if (n > 250)
            return y;
    }
    return -1;
}

inline bool lobbyShown(const Frame& f)
{
    const float half = float(lobby::sizes(kW, kH, 0).optionsW) / 2;
    return buttonAt(f, lobbyWidget(kAddAI), half) && buttonAt(f, lobbyWidget(kBegin), half) &&
           buttonAt(f, lobbyWidget(kQuit), half);
}

// The HUD's panel strip along the bottom edge, drawn over most of its width.
inline bool hudShown(const Frame& f)
{
    const int h = hud::geometry(kW, kH, 0.1f, 300).hudHeight;
    return f.lit(0, kH - h + 4, kW / 2, kH - 4) > (kW / 2) * (h - 8) * 9 / 10;
}

inline bool scoreShown(const Frame& f)
{
    return !hudShown(f) && !lobbyShown(f) && buttonAt(f, acceptButton(), menus::scoreCellSize(kW, kH).x / 2.0f);
}

// The LAN screen's column: its name and address fields, "JLAN", "HLAN", "OM",
// "BK" and the message line, each 350 by H.
enum LanWidget { kName, kAddress, kJoin, kHost, kOnline, kBack, kMessage };
inline glm::vec2 lanWidgetSize()
{
    return {350, float(menus::buttonHeight(kH))};
}
inline glm::vec2 lanWidget(int index)
{
    return menus::columnWidgetCentre(kW, kH, false,
                                     menus::columnSizes(kH, false, std::vector<glm::vec2>(7, lanWidgetSize())),
                                     index + 2);
}

// The replay screen's column: the chooser of "Replays" (450 by YRES / 2,
// rows 50 high below its name field), "WT" and "BK".
enum ReplayWidget { kChooser, kWatch, kReplayBack };
inline glm::vec2 replayWidget(int index)
{
    // The chooser, Watch, Back and the message line under them.
    const glm::vec2 button(350, 50);
    return menus::columnWidgetCentre(kW, kH, true,
                                     menus::columnSizes(kH, true, {{450, float(kH / 2)}, button, button, button}),
                                     index + 2);
}
// The middle of the chooser's listed entry `row` (0 is the first below the
// name field), unscrolled.
inline glm::vec2 replayEntry(int row)
{
    const glm::vec2 top = replayWidget(kChooser) - glm::vec2(0, float(kH / 2) / 2);
    return top + glm::vec2(0, 50.0f * float(row + 1) + 25);
}

inline bool replayScreenShown(const Frame& f)
{
    return buttonAt(f, replayWidget(kWatch), 175) && buttonAt(f, replayWidget(kReplayBack), 175) &&
           screenOf(f) != "main";
}

inline bool lanShown(const Frame& f)
{
    for (int i : {kJoin, kHost, kOnline, kBack})
        if (!buttonAt(f, lanWidget(i), 175))
            return false;
    return !buttonAt(f, mainButton(7), 175);
}

inline bool mainShown(const Frame& f)
{
    return screenOf(f) == "main";
}

// The network lobby with the name cells of its first `rows` rows drawn.
inline std::function<bool(const Frame&)> lobbyWithRows(int rows)
{
    return [rows](const Frame& f) {
        if (!lobbyShown(f))
            return false;
        const lobby::Sizes s = lobby::sizes(kW, kH, 1);
        for (int r = 0; r < rows; ++r)
            if (f.lit(s.optionsW + 4, s.headingH + r * s.rowH + 4, s.optionsW + 40, s.headingH + (r + 1) * s.rowH - 4) <= 40)
                return false;
        return true;
    };
}

// The lobby's second row (a joined client's) changed its name cell since
// `before`: its ready mark shown on the host.
inline std::function<bool(const Frame&)> secondRowChanged(Frame before)
{
    return [before = std::move(before)](const Frame& f) {
        const lobby::Sizes s = lobby::sizes(kW, kH, 1);
        return f.differing(before, s.optionsW, s.headingH + s.rowH, s.optionsW + 100, s.headingH + 2 * s.rowH) > 20;
    };
}

// The reports of walks that give up name the screens they showed.
inline const bool kScreensNamed = (GameDriver::nameScreensWith(screenOf), true);

// Waits for a screen, saves the frame as "<prefix><shot>" for a person to look
// at and reports a screen that did not come; the last frame goes to `f`.
inline std::function<bool(const std::function<bool(const Frame&)>&, const std::string&, walk::Work)>
screenWaiter(GameDriver& game, Frame& f, const std::string& prefix)
{
    return [&game, &f, prefix](const std::function<bool(const Frame&)>& shown, const std::string& shot,
                               walk::Work limit) {
        const testing::AssertionResult ok = game.waitFor(shown, limit, &f, shot);
        game.screenshot(prefix + shot);
        EXPECT_TRUE(ok);
        return bool(ok);
    };
}

// Presses the text field `size` big centred at `centre` until its caret
// shows on its face, so that what is typed next goes into it. `name` names
// the field in reports; the last frame goes to `f`.
inline testing::AssertionResult focusField(GameDriver& game, glm::vec2 centre, glm::vec2 size,
                                           const std::string& name, Frame& f)
{
    const Frame unfocused = game.capture();
    if (!game.click(centre))
        return testing::AssertionFailure() << "the press on " << name << " not sent";
    return game.waitFor(caretShownIn(unfocused, faceAt(centre, size)), walk::kStep, &f, name + "'s caret");
}

// Presses the field until its caret shows, then types `text` into it until
// its text ends further right than before, in a frame drawn after the game
// took every key typed.
inline testing::AssertionResult typeIntoField(GameDriver& game, glm::vec2 centre, glm::vec2 size,
                                              const std::string& text, const std::string& name)
{
    Frame f;
    const testing::AssertionResult focused = focusField(game, centre, size, name, f);
    if (!focused)
        return focused;
    return game.sendUntilShown([&] { return game.type(text); }, textGrownIn(f, faceAt(centre, size)), walk::kStep,
                               "\"" + text + "\" in " + name);
}

// Starts the game and waits for its main menu, saved as "<prefix>main"; the
// last frame goes to `f`.
inline void startAtMainMenu(GameDriver& game, Frame& f, const std::string& prefix)
{
    ASSERT_TRUE(game.display().ok());
    ASSERT_TRUE(game.start());
    ASSERT_TRUE(screenWaiter(game, f, prefix)(mainShown, "main", walk::kStart));
}

} // namespace menupoints
