// The HUD's pure rules: measures, the command card's offer, the tool text,
// the panel's rows and the low-stock blink.
#include <algorithm>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "hud/HudRules.h"
#include "ui/Layout.h"
#include "units/Ability.h"
#include "units/BluePrint.h"
#include "units/Order.h"
#include "units/SimpleAbilities.h"
#include "support/TempDir.h"
#include "support/UnitWorld.h"

using hud::PanelRow;
using hud::PanelUnit;

TEST(HudRules, GeometryFollowsTheWindow)
{
    struct Case {
        int xres, yres;
        int hudHeight;
        glm::ivec2 card;
        int button;
        glm::vec2 corner;
        int row, slider, textHeight;
    } cases[] = {
        {800, 600, 80, {68, 68}, 17, {724.0f, 528.0f}, 30, 28, 10},
        {1024, 768, 102, {87, 86}, 21, {926.72f, 676.2f}, 30, 36, 10},
        {1920, 1080, 192, {163, 163}, 40, {1737.6f, 907.2f}, 42, 51, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.xres));
        const hud::Geometry g = hud::geometry(c.xres, c.yres, 0.1f, 300);
        EXPECT_EQ(g.hudHeight, c.hudHeight);
        EXPECT_EQ(g.card, c.card);
        EXPECT_EQ(g.button, c.button);
        EXPECT_NEAR(g.cardCorner.x, c.corner.x, 1e-3);
        EXPECT_NEAR(g.cardCorner.y, c.corner.y, 1e-3);
        EXPECT_EQ(g.rowHeight, c.row);
        EXPECT_EQ(g.sliderHeight, c.slider);
        EXPECT_EQ(g.textHeight, c.textHeight);
        EXPECT_EQ(g.menuWidth, 300);
    }
    EXPECT_EQ(hud::geometry(600, 600, 0.1f, 300).textHeight, 10);
    EXPECT_EQ(hud::geometry(3000, 600, 0.1f, 300).textHeight, 20);
    EXPECT_EQ(hud::geometry(3000, 600, 0.1f, 300).textSep, 22);
    EXPECT_EQ(hud::geometry(800, 600, 0.1f, 150).menuWidth, 200);

    const hud::Geometry g = hud::geometry(1024, 768, 0.1f, 300);
    EXPECT_EQ(g.textSep, 12);
    EXPECT_NEAR(g.y0, 86.8f, 1e-4);
    const float columns[5] = {30.48f, 235.28f, 388.88f, 644.88f, 798.48f};
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(g.columns[i], columns[i], 1e-3) << i;
    EXPECT_EQ(hud::toCard(g, {930.0f, 680.0f}), glm::ivec2(3, 3));

    const float first = hud::slideIn(1.0f, 600.0f);
    EXPECT_NEAR(first, 60.9f, 1e-4);
    EXPECT_NEAR(hud::slideIn(first, 600.0f), 114.81f, 1e-3);
    EXPECT_EQ(hud::slideIn(600.0f, 600.0f), 600.0f);

    // The menu's panel: the page's width by its widgets and a quarter row of
    // margin above and below them.
    const hud::MenuPanel small = hud::menuPanel(hud::geometry(800, 600, 0.1f, 300), 300.0f, 120.0f);
    EXPECT_EQ(small.margin, 7.0f);
    EXPECT_EQ(small.size, glm::vec2(300.0f, 134.0f));
    EXPECT_EQ(hud::menuPanel(hud::geometry(1920, 1080, 0.1f, 300), 300.0f, 168.0f).margin, 10.0f);
}

// The menu is drawn where its slide has reached, and a pointer reaches the
// page's pixel drawn under it: at 1024 x 768 rows of 30 under a margin of 7.
TEST(HudRules, TheMenuAnswersWhereItIsDrawnThroughItsSlide)
{
    const hud::Geometry g = hud::geometry(1024, 768, 0.1f, 300);
    const hud::MenuPanel panel = hud::menuPanel(g, 300.0f, 120.0f);
    struct Case {
        float drop;
        float panelTop, pageTop;   // y up; window pixels, y down
        glm::ivec2 pointer, onPage;
    };
    const Case cases[] = {
        {1.0f, 1535.0f, -760.0f, {150, 0}, {150, 760}},        // just opened: wholly above
        {674.5f, 861.5f, -86.5f, {150, 20}, {150, 107}},       // "BK" (90..120) drawn at 3.5..33.5
        {674.5f, 861.5f, -86.5f, {10, 3}, {10, 90}},           // its first row: centre 3.5
        {674.5f, 861.5f, -86.5f, {10, 2}, {10, 89}},
        {700.25f, 835.75f, -60.75f, {0, 0}, {0, 61}},
        {767.99994f, 768.00006f, 6.99994f, {150, 7}, {150, 0}},   // where the slide stops short
        {768.0f, 768.0f, 7.0f, {150, 6}, {150, -1}},           // in place: the margin above
        {768.0f, 768.0f, 7.0f, {299, 126}, {299, 119}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.drop);
        const hud::MenuPlace place = hud::menuPlace(g, c.drop, panel);
        EXPECT_NEAR(place.panelTop, c.panelTop, 1e-4);
        EXPECT_NEAR(place.page.y, c.pageTop, 1e-4);
        EXPECT_EQ(place.page.x, 0.0f);
        EXPECT_EQ(hud::toMenuPage(place, c.pointer), c.onPage);
    }
}

// A press on the menu acts on the button drawn under it on the frame the
// player saw, or on nothing, never on its neighbour. A press read after a
// frame was swapped in may have been made over that frame or the one before
// it, and the page moves between the two while it slides in: the first two
// and last two pixel rows of each of the game page's buttons ("ST", "QT",
// "BK" under the heading), as drawn on either frame, at every step of the
// slide (the page between whole pixels), at steps from whole pixels to whole
// pixels, with the page in place, and on the first frame of the menu.
TEST(HudRules, APressOnTheSlidingMenuActsOnTheButtonSeenUnderItOrOnNothing)
{
    for (const glm::ivec2 size : {glm::ivec2(800, 600), glm::ivec2(1024, 768), glm::ivec2(1920, 1080)}) {
        const hud::Geometry g = hud::geometry(size.x, size.y, 0.1f, 300);
        const int R = g.rowHeight;
        std::vector<ui::ChildBox> rows;
        for (int i = 0; i < 4; ++i)
            rows.push_back({glm::vec2(0.0f, float(i * R)), glm::vec2(300.0f, float(R)), false, false});
        const hud::MenuPanel panel = hud::menuPanel(g, 300.0f, float(4 * R));
        const auto drawn = [&](float drop) { return hud::DrawnMenu{true, hud::menuPlace(g, drop, panel)}; };
        struct Step {
            std::string name;
            hud::DrawnMenu before, onScreen;
        };
        // The page is as high as the window, and so is its slide.
        const float h = float(size.y);
        std::vector<Step> steps = {{"just opened", hud::DrawnMenu{}, drawn(hud::slideIn(1.0f, h))},
                                   {"in place", drawn(h), drawn(h)}};
        float drop = hud::slideIn(1.0f, h);
        for (int frame = 2; frame < 100; ++frame) {
            const float next = hud::slideIn(drop, h);
            steps.push_back({"frame " + std::to_string(frame), drawn(drop), drawn(next)});
            drop = next;
        }
        // 10m pixels short of place, then 9m.
        for (int m = 1; m <= 15; ++m)
            steps.push_back(
                {"whole pixels " + std::to_string(m), drawn(h - 10.0f * float(m)), drawn(h - 9.0f * float(m))});

        // The row under a page pixel: 0 for the heading, 1..3 for the
        // buttons; -1 off them (edges are nobody's).
        const auto rowAt = [&](glm::ivec2 onPage) {
            for (int i = 0; i < 4; ++i)
                if (ui::pointInside(glm::vec2(onPage), rows[size_t(i)].pos, rows[size_t(i)].size))
                    return i;
            return -1;
        };
        const auto rowSeen = [&](const hud::DrawnMenu& frame, glm::ivec2 window) {
            return frame.shown ? rowAt(hud::toMenuPage(frame.place, window)) : -1;
        };
        int pressed[4] = {};
        for (const Step& step : steps)
            for (const hud::DrawnMenu* seen : {&step.before, &step.onScreen}) {
                if (!seen->shown)
                    continue;
                for (int button = 1; button <= 3; ++button)
                    for (const int dy : {0, 1, R - 2, R - 1})
                        for (int y = 0; y < size.y; ++y) {
                            // The window row that shows this row of the button.
                            const glm::ivec2 window(150, y);
                            if (hud::toMenuPage(seen->place, window).y != button * R + dy)
                                continue;
                            SCOPED_TRACE(testing::Message()
                                         << size.x << "x" << size.y << ", " << step.name << ", seen on "
                                         << (seen == &step.before ? "the frame before" : "the frame on screen")
                                         << ", button " << button << " row " << dy << " at y " << y);
                            const std::optional<glm::ivec2> at =
                                hud::menuPress(step.before, step.onScreen, rows, window);
                            const int acted = at ? rowAt(*at) : -1;
                            EXPECT_TRUE(acted == -1 || acted == button) << "acted on row " << acted;
                            // Where both frames show the button there, nothing is in doubt.
                            if (rowSeen(step.before, window) == button && rowSeen(step.onScreen, window) == button)
                                EXPECT_EQ(acted, button);
                            ++pressed[button];
                        }
            }
        for (int button = 1; button <= 3; ++button)
            EXPECT_GT(pressed[button], 100) << "button " << button << " pressed in view";
    }
}

TEST(HudRules, GeneralFormAndToolText)
{
    EXPECT_EQ(hud::generalForm(73.0), "73");
    EXPECT_EQ(hud::generalForm(2.5), "2.5");
    EXPECT_EQ(hud::generalForm(1234567.0), "1.23457e+06");

    const struct {
        std::string text;
        int perLine;
        std::vector<std::string> pieces;
    } cases[] = {
        // Broken at the last space within reach, never inside a word.
        {"A fixed base. It mines carbon", 14, {"A fixed base.", "It mines", "carbon"}},
        {"HR Base\n300C 200H\nhydrogen", 14, {"HR Base", "300C 200H", "hydrogen"}},
        // A word longer than a line is cut.
        {std::string(29, 'a') + "\nbbbbbb", 18, {std::string(18, 'a'), std::string(11, 'a'), "bbbbbb"}},
        {"a\n\nb", 14, {"a", "b"}},
        {"", 14, {}},
        {"a\n", 14, {"a"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(hud::splitTip(c.text, c.perLine), c.pieces) << c.text;
}

// The tool text stays left of the divider in front of the command card and
// inside the window at the window sizes players use: a long build tip wraps
// to the column's room and, where the strip is too low for it, grows above
// the strip on a plate that holds every line clear of its rim.
TEST(HudRules, ToolTextFitsItsColumn)
{
    const std::string tip = "HR Base\n300C 200H\nA fixed base. It mines carbon and hydrogen nearby and builds "
                            "miners, builders, fighters, turrets and repairers.";
    for (const glm::ivec2& window : {glm::ivec2(800, 600), glm::ivec2(1024, 768), glm::ivec2(1920, 1080)}) {
        const hud::Geometry g = hud::geometry(window.x, window.y, 0.1f, 300);
        const std::vector<std::string> lines = hud::splitTip(tip, hud::toolTextChars(g));
        hud::PanelView view;
        view.toolText = &lines;
        int c = 0, h = 0;
        const std::vector<hud::PanelRow> rows = hud::panelRows(g, {}, view, c, h);
        ASSERT_EQ(rows.size(), lines.size());
        const glm::vec4 box = hud::toolTextBox(g, lines.size());
        // The plate's rim is a 32nd of its size.
        const glm::vec2 clear = glm::vec2(std::max(box.z, box.w) / 32.0f + 2.0f);
        const float divider = (0.895f - 1.0f / 512.0f) * float(window.x);
        for (const hud::PanelRow& r : rows) {
            SCOPED_TRACE(std::to_string(window.x) + " " + r.text);
            const glm::vec2 low(r.pos.x, r.pos.y - float(g.textHeight));
            const glm::vec2 high(r.pos.x + float(r.text.size()) * g.glyphWidth, r.pos.y);
            EXPECT_LE(high.x, divider);
            EXPECT_GE(low.y, 0.0f);   // above the bottom edge
            if (box.w > 0.0f) {
                EXPECT_TRUE(glm::all(glm::greaterThanEqual(low, glm::vec2(box) + clear)));
                EXPECT_TRUE(glm::all(glm::lessThanEqual(high, glm::vec2(box) + glm::vec2(box.z, box.w) - clear)));
            } else {
                EXPECT_LE(high.y, float(g.hudHeight));
            }
            EXPECT_NE(r.text.back(), ' ');
        }
        // The strip's rows are used before the column grows; the plate stays
        // right of the divider in front of the column and off the card.
        EXPECT_EQ(box.w > 0.0f, int(lines.size()) > hud::stripRows(g));
        EXPECT_GT(box.x, (0.76f + 1.0f / 512.0f) * float(window.x));
        EXPECT_LE(box.x + box.z, g.cardCorner.x);
    }
    const hud::Geometry g800 = hud::geometry(800, 600, 0.1f, 300);
    EXPECT_EQ(hud::toolTextChars(g800), 12);
    EXPECT_EQ(hud::stripRows(g800), 5);
    EXPECT_EQ(hud::toolTextBox(g800, 5).w, 0.0f);
}

namespace {

std::vector<std::string> tips(const std::vector<hud::CardEntry>& offer)
{
    std::vector<std::string> out;
    for (const auto& e : offer)
        out.push_back(e.tip);
    return out;
}

// A fixed building whose archive names `names` designs: stop, hold, one
// build each, then the build place and rally point.
std::unique_ptr<BluePrint> structure(std::vector<std::unique_ptr<BluePrint>>& built, int names)
{
    auto print = std::make_unique<BluePrint>("Works");
    print->addAbility(new AStop());
    print->addAbility(new AHold());
    for (int i = 0; i < names; ++i) {
        built.push_back(std::make_unique<BluePrint>("D" + std::to_string(i)));
        print->addAbility(new ABuild(built.back().get()));
    }
    if (names > 0) {
        print->addAbility(new ASetPlace());
        print->addAbility(new ASetRally());
    }
    return print;
}

} // namespace

TEST(HudRules, TheCardOffersTheDesignsAbilitiesInOrder)
{
    ScopedCwd run(KORV_RUNDIR);
    const hud::Geometry g1024 = hud::geometry(1024, 768, 0.1f, 300);
    const hud::Geometry g800 = hud::geometry(800, 600, 0.1f, 300);

    Player player(1, "p", false);
    player.startPrint = "HR Base";
    std::unique_ptr<BluePrint> proto(BluePrint::makePre1(&player));
    const auto offer = hud::cardOffer(proto.get(), g1024);
    ASSERT_EQ(offer.size(), 6u);
    const char* protoTips[] = {"Stop", "Hold Position", "Repair", "Attack", "Harvest"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(offer[i].tip, protoTips[i]);
    EXPECT_EQ(offer[5].tip.substr(0, 8), "HR Base\n");
    const glm::ivec2 cells[] = {{0, 0}, {21, 0}, {42, 0}, {63, 0}, {0, 21}, {21, 21}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(offer[i].cell, cells[i]) << i;
        EXPECT_TRUE(offer[i].inside);
        EXPECT_EQ(offer[i].ability, proto->getAbles()[i]);
    }

    // The built-in designs in their stream's order of abilities.
    struct Builtin {
        int choice;
        std::vector<std::string> tips;
    } builtins[] = {
        {1, {"Stop", "Hold Position", "Attack", "Repair", "Harvest"}},
        {5, {"Stop", "Hold Position", "Harvest", "Attack", "Repair"}},
    };
    for (const Builtin& b : builtins) {
        BluePrint print("b");
        print.read(builtinPrint(b.choice), &player);
        EXPECT_EQ(tips(hud::cardOffer(&print, g1024)), b.tips) << b.choice;
    }

    std::vector<std::unique_ptr<BluePrint>> built;
    EXPECT_EQ(tips(hud::cardOffer(structure(built, 1).get(), g1024)),
              (std::vector<std::string>{"Stop", "Hold Position", "D0\n0C 0H\n", "Set Build Place", "Set Rally Point"}));
    EXPECT_EQ(tips(hud::cardOffer(structure(built, 0).get(), g1024)),
              (std::vector<std::string>{"Stop", "Hold Position"}));
    EXPECT_TRUE(hud::cardOffer(nullptr, g1024).empty());

    const auto twenty = hud::cardOffer(structure(built, 20).get(), g800);
    ASSERT_EQ(twenty.size(), 24u);
    for (size_t i = 0; i < twenty.size(); ++i)
        EXPECT_EQ(twenty[i].inside, i < 16) << i;
    EXPECT_EQ(twenty[16].cell, glm::ivec2(0, 68));

    BluePrint client("Remote");
    for (int code : {5, 9, 3, 6, 12})
        client.addAbility(makeClientAbility(int(client.getAbles().size()), char(code), "Remote"));
    EXPECT_EQ(tips(hud::cardOffer(&client, g1024)),
              (std::vector<std::string>{"Stop", "Hold Position", "Attack", "Set Build Place", "Client"}));
}

namespace {

PanelUnit unitOf(const std::string& name, float hp, int maxHP, int faction)
{
    PanelUnit u;
    u.hasPrint = true;
    u.name = name;
    u.maxHP = maxHP;
    u.faction = faction;
    u.numBlocks = 5;
    u.stats.hp = hp;
    u.stats.speed = 0.25f;
    return u;
}

std::vector<std::string> column(const std::vector<PanelRow>& rows, int c)
{
    std::vector<std::string> out;
    for (const PanelRow& r : rows)
        if (r.column == c)
            out.push_back(r.text);
    return out;
}

struct Panel {
    hud::Geometry g = hud::geometry(1024, 768, 0.1f, 300);
    hud::PanelView view;
    int cBlink = 0, hBlink = 0;

    Panel()
    {
        view.stocks = {true, 50.0f, 40.0f};
    }
    std::vector<PanelRow> rows(const std::vector<PanelUnit>& sel) { return hud::panelRows(g, sel, view, cBlink, hBlink); }
};

} // namespace

TEST(HudRules, PanelRowsShowTheSelection)
{
    Panel p;
    PanelUnit proto = unitOf("Proto", 146.5f, 200, 1);
    proto.stats.repairRate = 0.125f;
    proto.stats.cmine = 0.5f;
    proto.stats.ldps = 2.57f;
    proto.stats.hdps = 3.0f;
    PanelUnit low = unitOf("Low", 1.0f, 200, 1);
    PanelUnit bad;
    bad.faction = 1;

    const auto rows = p.rows({proto, low, bad});
    EXPECT_EQ(column(rows, 0), (std::vector<std::string>{"Proto  73%", "Low  1%", "Bad Print"}));
    EXPECT_EQ(column(rows, 1), (std::vector<std::string>{"Speed 50", "Repair Rate 12", "Carbon Mine 50",
                                                         "Hydrogen Mine 0", "HP 147/200", "Light DPS 2.5",
                                                         "Heavy DPS 3"}));
    EXPECT_TRUE(column(rows, 2).empty());   // mobile: no queue
    EXPECT_EQ(column(rows, 3), (std::vector<std::string>{"Carbon: 50", "Hydrogen: 40"}));
    const float y0 = p.g.y0;
    EXPECT_EQ(rows[0].pos, glm::vec2(p.g.columns[0], y0));
    EXPECT_EQ(rows[1].pos.y, y0 - 12.0f);
    EXPECT_EQ(rows[2].pos.y, y0 - 24.0f);
    EXPECT_EQ(rows[0].color, hud::kTextColor);

    // Nothing divides by zero: no hit points, no design, no blocks.
    PanelUnit empty = unitOf("Empty", 5.0f, 0, 1);
    empty.numBlocks = 0;
    EXPECT_EQ(column(p.rows({empty}), 0), std::vector<std::string>{"Empty  0%"});
    EXPECT_EQ(column(p.rows({empty}), 1)[0], "Speed 0");
    EXPECT_EQ(column(p.rows({bad}), 1)[4], "HP 0/0");

    // An enemy: its name only. A fixed unit: its queue. Nothing selected: stocks.
    PanelUnit enemy = unitOf("Foe", 100.0f, 100, 2);
    EXPECT_EQ(column(p.rows({enemy}), 0), std::vector<std::string>{"Foe  100%"});
    EXPECT_TRUE(column(p.rows({enemy}), 1).empty());
    p.view.observer = true;
    EXPECT_EQ(column(p.rows({enemy}), 1).size(), 7u);
    p.view.observer = false;

    PanelUnit fixed = unitOf("Base", 10.0f, 10, 1);
    fixed.stats.speed = 0.0f;
    fixed.queue = {"Scout", "Tank"};
    const auto fixedRows = p.rows({fixed});
    EXPECT_EQ(column(fixedRows, 2), (std::vector<std::string>{"Queue", "Scout", "Tank"}));
    EXPECT_EQ(fixedRows[8].pos, glm::vec2(p.g.columns[2], y0));
    EXPECT_NEAR(fixedRows[9].pos.y, 91.8f - 20.0f, 1e-4);
    EXPECT_NEAR(fixedRows[10].pos.y, 91.8f - 32.0f, 1e-4);

    const auto none = p.rows({});
    EXPECT_EQ(none.size(), 2u);
    p.view.stocks.known = false;
    EXPECT_TRUE(p.rows({}).empty());

    const std::vector<std::string> tool = {"first", "second"};
    p.view.toolText = &tool;
    const auto toolRows = p.rows({});
    ASSERT_EQ(toolRows.size(), 2u);
    EXPECT_EQ(toolRows[1].pos, glm::vec2(p.g.columns[4], y0 - 12.0f));
}

// Every figure of the statistics shows, each row whole on the strip and
// within its column: seven rows where the strip holds them, else five with
// the mining and damage figures paired. A long name keeps its health.
TEST(HudRules, TheStatisticsFitTheStripAtEverySize)
{
    PanelUnit u = unitOf(std::string(60, 'N'), 146.5f, 200, 1);
    u.stats.repairRate = 0.125f;
    u.stats.cmine = 0.5f;
    u.stats.hmine = 0.1f;
    u.stats.ldps = 2.57f;
    u.stats.hdps = 3.0f;
    const std::vector<std::string> compact = {"Speed 50", "Repair 12", "Mine C50 H10", "HP 147/200", "DPS L2.5 H3"};
    const std::vector<std::string> full = {"Speed 50",   "Repair Rate 12", "Carbon Mine 50", "Hydrogen Mine 10",
                                           "HP 147/200", "Light DPS 2.5",  "Heavy DPS 3"};
    const struct {
        int xres, yres;
        const std::vector<std::string>& rows;
    } cases[] = {{800, 600, compact}, {1024, 768, full}, {1920, 1080, full}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.xres));
        const hud::Geometry g = hud::geometry(c.xres, c.yres, 0.1f, 300);
        EXPECT_EQ(hud::statisticRows(g, u), c.rows);
        hud::PanelView view;
        int cBlink = 0, hBlink = 0;
        for (const PanelRow& r : hud::panelRows(g, {u}, view, cBlink, hBlink)) {
            EXPECT_GE(r.pos.y - float(g.textHeight), 0.0f) << r.text;
            EXPECT_LE(int(r.text.size()), hud::columnChars(g, r.column)) << r.text;
            if (r.column == 0)
                EXPECT_EQ(r.text.substr(r.text.size() - 5), "  73%");
        }
    }
    // A strip of two rows at 800: the first two.
    const hud::Geometry low = hud::geometry(800, 600, 0.05f, 300);
    EXPECT_EQ(hud::statisticRows(low, u), (std::vector<std::string>{"Speed 50", "Repair 12"}));
}

TEST(HudRules, ALowStockBlinks)
{
    struct Case {
        float carbon;
        std::vector<int> alarmFrames;   // 1-based frames with the alarm colour among the first 120
    };
    std::vector<int> blinking;
    for (int f = 30; f <= 59; ++f)
        blinking.push_back(f);
    for (int f = 90; f <= 119; ++f)
        blinking.push_back(f);
    const Case cases[] = {{2.0f, blinking}, {2.01f, {}}, {0.0f, blinking}};
    for (const Case& c : cases) {
        Panel p;
        p.view.stocks = {true, c.carbon, 100.0f};
        std::vector<int> alarm;
        for (int f = 1; f <= 120; ++f)
            if (p.rows({})[0].color == hud::kAlarmColor)
                alarm.push_back(f);
        EXPECT_EQ(alarm, c.alarmFrames) << c.carbon;
        EXPECT_EQ(p.hBlink, 0);
    }
    // Back above 2: normal at once.
    Panel p;
    p.view.stocks = {true, 1.0f, 1.0f};
    for (int f = 0; f < 35; ++f)
        p.rows({});
    EXPECT_EQ(p.rows({})[1].color, hud::kAlarmColor);
    p.view.stocks = {true, 3.0f, 3.0f};
    const auto rows = p.rows({});
    EXPECT_EQ(rows[0].color, hud::kCarbonColor);
    EXPECT_EQ(rows[1].color, hud::kHydrogenColor);
    EXPECT_EQ(p.cBlink, 0);
}

TEST(HudRules, PanelViewReachesFactionsThroughTheWorld)
{
    UnitWorld w(1, 1, 1);
    w.world.getPlayer(1)->setResource(11.0f, 12.0f);
    w.world.getPlayer(2)->setResource(21.0f, 22.0f);
    auto print = makePrint("Cart", fourTracks());
    Unit* enemy = w.place(*print, 2, {8, 4, 8});
    enemy->addOrder(new WaitOrder(3));
    w.world.getSelected().push_back(enemy);

    // An enemy selected: our stocks.
    hud::PanelView v = hud::panelView(w.world, nullptr);
    EXPECT_TRUE(v.stocks.known);
    EXPECT_EQ(v.stocks.carbon, 11.0f);
    EXPECT_FALSE(v.observer);
    const auto sel = hud::panelSelection(w.world);
    ASSERT_EQ(sel.size(), 1u);
    EXPECT_EQ(sel[0].name, "Cart");
    EXPECT_EQ(sel[0].faction, 2);
    EXPECT_TRUE(sel[0].queue.empty());   // mobile: its queue is not read

    // An observer: the first selected unit's owner.
    w.world.getPlayer(1)->startPos = 0;
    v = hud::panelView(w.world, nullptr);
    EXPECT_TRUE(v.observer);
    EXPECT_EQ(v.stocks.carbon, 21.0f);
    EXPECT_EQ(v.stocks.hydrogen, 22.0f);

    // A faction the world lacks shows no stocks.
    thisPlayer = 9;
    EXPECT_FALSE(hud::panelView(w.world, nullptr).stocks.known);
    thisPlayer = 1;
}

// The chat over the game keeps below a tip box drawn at the top, above the
// chat bar and the strip, and inside the window's width: a long line wraps,
// and when more rows come than fit, the oldest are left out.
TEST(HudRules, ChatRowsStayInTheirRoom)
{
    std::list<std::string> view;   // newest first
    view.push_back("Ann: on my way");
    view.push_back("Ann: the enemy base is to the north east past the second ridge, bring miners and two fighters");
    for (int i = 0; i < 30; ++i)
        view.push_back("Bob: " + std::to_string(i));
    for (const glm::ivec2& window : {glm::ivec2(800, 600), glm::ivec2(1024, 768), glm::ivec2(1920, 1080)}) {
        const hud::Geometry g = hud::geometry(window.x, window.y, 0.1f, 300);
        // No tip box, and the bottom edge of a hint of three lines at the top.
        for (const float top : {float(window.y), float(window.y - 5 * 30)}) {
            SCOPED_TRACE(std::to_string(window.x) + " from " + std::to_string(int(top)));
            const hud::ChatArea a = hud::chatArea(g, top);
            const std::vector<std::string> rows = hud::chatRows(view, a);
            ASSERT_EQ(rows.size(), size_t(a.rows));
            EXPECT_EQ(rows.back(), "Ann: on my way");
            EXPECT_LE(a.top, top);
            for (size_t i = 0; i < rows.size(); ++i) {
                EXPECT_LE(a.left + float(rows[i].size()) * a.cell.x, float(window.x) - 10.0f) << rows[i];
                EXPECT_GE(a.top - a.pitch * float(i) - a.cell.y, float(g.hudHeight + g.rowHeight)) << i;
            }
        }
    }
    const hud::ChatArea a800 = hud::chatArea(hud::geometry(800, 600, 0.1f, 300), 450.0f);
    EXPECT_EQ(a800.perLine, 48);
    EXPECT_EQ(a800.rows, 12);
    const std::vector<std::string> two = hud::chatRows({"Ann: " + std::string(50, 'x')}, a800);
    EXPECT_EQ(two, (std::vector<std::string>{"Ann:", std::string(48, 'x'), "xx"}));
    EXPECT_EQ(hud::chatArea(hud::geometry(800, 600, 0.1f, 300), 120.0f).rows, 0);
}
