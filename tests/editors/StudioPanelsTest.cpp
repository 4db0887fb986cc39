/*
 * Checks the studio's layout and text helpers without a running studio: how window sizes become
 * panel sizes, the design and module statistic lines, command-card entries by module kind, palette
 * rows and names, and tech-tree widths, connector lines and child rectangles. Each test feeds
 * fixed inputs and compares the results with hand-worked values. Only the statistic lines depend
 * on a Campaign, whose precursor budget becomes the second half of the cost lines.
 */
#include "editors/StudioLayout.h"

#include <algorithm>
#include <set>

#include <gtest/gtest.h>

#include "editors/ModulePalette.h"
#include "editors/TechTree.h"
#include "engine/Local.h"
#include "frontend/Campaign.h"
#include "units/BluePrint.h"
#include "units/Module.h"

namespace {

struct BudgetCampaign : Campaign {
    // The budgets 500 and 400 appear as the "/500" and "/400" halves of the cost lines below, and
    // only for a design named exactly "Precursor".
    BudgetCampaign() : Campaign("Alpha") { preCarb = 500; preHydro = 400; }
};

std::string line(const std::string& key, const std::string& value)
{
    // An expected line is the localised label, one space, then the figure, so these expectations
    // hold in whichever language is loaded.
    return getLocalText(key) + " " + value;
}

} // namespace

TEST(StudioLayout, SizesFromWindowAndColumn)
{
    struct Case {
        int X, Y;
        int r, t, menu, filler;
        glm::ivec2 middle, box, constBox, card, browser;
        int row, tip;
    };
    const Case cases[] = {
        {1920, 1080, 43, 21, 300, 720, {1410, 1036}, {210, 432}, {300, 172}, {300, 864}, {300, 864}, 42, 400},
        // Narrower than 300 + 3w: the menus share the rest, the filler is what
        // is left; the boxes end 10 short of the statistics (at 590).
        {800, 600, 24, 12, 166, 2, {290, 576}, {210, 240}, {300, 96}, {300, 480}, {300, 480}, 22, 230},
        {1024, 768, 30, 15, 241, 1, {514, 737}, {210, 307}, {300, 122}, {300, 614}, {300, 614}, 29, 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.X);
        const StudioLayout l = studioLayout(c.X, c.Y, 300);
        EXPECT_EQ(l.r, c.r);
        EXPECT_EQ(l.t, c.t);
        EXPECT_EQ(l.menuWidth, c.menu);
        EXPECT_EQ(l.fillerWidth, c.filler);
        // The first row is exactly the window's width.
        EXPECT_EQ(3 * l.menuWidth + 2 * l.labelWidth + l.fillerWidth, c.X);
        EXPECT_EQ(l.middle, c.middle);
        EXPECT_EQ(l.statBox, c.box);
        EXPECT_EQ(l.constBox, c.constBox);
        EXPECT_EQ(l.card, c.card);
        EXPECT_EQ(l.browser, c.browser);
        EXPECT_EQ(l.browserRow, c.row);
        EXPECT_EQ(l.tipWidth, c.tip);
        // The second row: left column, middle and right column fill it too.
        EXPECT_EQ(l.column.x + l.middle.x + l.rightColumn.x, c.X);
    }
}

TEST(StudioStatistics, DesignAndModuleLines)
{
    BudgetCampaign camp;
    const UnitStats none;
    // A design whose figures are all zero, with no campaign, still gives all ten lines, each
    // figure a plain 0.
    const std::vector<std::string> empty = designStatLines({"x", 0, 0, 0, 0}, none, nullptr);
    const std::vector<std::string> wantEmpty = {getLocalText("SA"), line("CC", "0"),  line("HC", "0"),
                                                line("HP", "0"),    line("SD", "0"),  line("RE", "0"),
                                                line("CMR", "0"),   line("HMR", "0"), line("LDPS", "0"),
                                                line("HDPS", "0")};
    EXPECT_EQ(empty, wantEmpty);

    struct Case {
        DesignFigures d;
        UnitStats s;
        const Campaign* camp;
        size_t index;
        std::string want;
    };
    UnitStats quarter;
    quarter.speed = 0.25f;
    UnitStats damage;
    damage.ldps = 1.75f;
    damage.hdps = 0.875f;
    UnitStats whole;
    whole.ldps = 3.5f;
    whole.hdps = 3.5f;
    UnitStats rates;
    rates.repairRate = 0.266667f;
    rates.cmine = 0.1f;
    rates.hmine = 0.05f;
    // The fifth figure changes the speed line: a speed of 0.25 gives 50 at 5 and 83 at 3. Figures
    // are cut, not rounded, so 1.75 shows as 1.7, 0.875 as 0.8 and a repair rate of 0.266667 as
    // 26. The budget is shown only for the exact name "Precursor" with a campaign; "precursor",
    // another name or no campaign shows the bare cost.
    const Case cases[] = {
        {{"x", 0, 0, 0, 5}, quarter, nullptr, 4, line("SD", "50")},
        {{"x", 0, 0, 0, 3}, quarter, nullptr, 4, line("SD", "83")},
        {{"x", 0, 0, 0, 1}, damage, nullptr, 8, line("LDPS", "1.7")},
        {{"x", 0, 0, 0, 1}, damage, nullptr, 9, line("HDPS", "0.8")},
        {{"x", 0, 0, 0, 1}, whole, nullptr, 8, line("LDPS", "3.5")},
        {{"x", 0, 0, 0, 1}, rates, nullptr, 5, line("RE", "26")},
        {{"x", 0, 0, 0, 1}, rates, nullptr, 7, line("HMR", "5")},
        {{"Precursor", 120, 80, 0, 1}, none, &camp, 1, line("CC", "120/500")},
        {{"Precursor", 120, 80, 0, 1}, none, &camp, 2, line("HC", "80/400")},
        {{"precursor", 120, 80, 0, 1}, none, &camp, 1, line("CC", "120")},
        {{"Tank", 120, 80, 0, 1}, none, &camp, 1, line("CC", "120")},
        {{"Precursor", 120, 80, 0, 1}, none, nullptr, 1, line("CC", "120")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.want);
        EXPECT_EQ(designStatLines(c.d, c.s, c.camp).at(c.index), c.want);
    }

    // One number format in both boxes: no exponent for a large figure, none
    // for a tiny one.
    const std::vector<std::string> large = moduleStatLines(2621440.0f, 0.00001f, 1e7f, none);
    // The same cost passed through both helpers must print the same way, as a plain integer
    // without an exponent.
    EXPECT_EQ(large[1], designStatLines({"x", 2621440, 0, 0, 1}, none, nullptr)[1]);
    EXPECT_EQ(large[1], line("CC", "2621440"));
    // 0.00001 prints as 0 rather than in exponent form.
    EXPECT_EQ(large[2], line("HC", "0"));
    EXPECT_EQ(large[3], line("HP", "10000000"));
    // A module without rates: heading and its three figures only.
    EXPECT_EQ(moduleStatLines(10, 26.6667f, 5, none),
              (std::vector<std::string>{getLocalText("MA"), line("CC", "10"), line("HC", "26.6667"), line("HP", "5")}));
    UnitStats mine;
    mine.hmine = 0.05f;
    EXPECT_EQ(moduleStatLines(1, 1, 1, mine).back(), line("HMR", "5"));
    // 0.05 gives 5 but 0.0499 gives 4, because the hundredfold figure is cut, not rounded.
    mine.hmine = 0.0499f;
    EXPECT_EQ(moduleStatLines(1, 1, 1, mine).back(), line("HMR", "4"));
    // The damage lines come together with the light damage.
    UnitStats heavyOnly;
    heavyOnly.hdps = 2;
    // Heavy damage alone adds no lines; with light damage present, both damage lines are added, so
    // 4 + 2 = 6.
    EXPECT_EQ(moduleStatLines(1, 1, 1, heavyOnly).size(), 4u);
    EXPECT_EQ(moduleStatLines(1, 1, 1, damage).size(), 6u);

    // A real module goes through its own figures.
    std::unique_ptr<Module> block(int2Mod(1, 0, 0, 0));
    // A kind-1 module with no rates gives the heading and three figures, the same as the explicit
    // call above.
    EXPECT_EQ(moduleStatLines(*block).size(), 4u);
}

TEST(StudioCommandCard, ContentsByKind)
{
    using T = CardEntry::Type;
    // Only "tank" counts as an existing design, so the two archive names below cover the found
    // case and the missing case.
    auto exists = [](const std::string& name) { return name == "tank"; };
    // Names each entry by its key, or by its text where the key is empty, so description lines and
    // keyed buttons can be compared in one list.
    auto texts = [](const std::vector<CardEntry>& entries) {
        std::vector<std::string> out;
        for (const CardEntry& e : entries)
            out.push_back(e.key.empty() ? e.text : e.key);
        return out;
    };

    // The trailing newline adds no empty line: there are two description lines, then the four
    // keyed buttons.
    const auto shapes = cardEntries(1, "one\ntwo\n", {}, exists);
    EXPECT_EQ(texts(shapes), (std::vector<std::string>{"one", "two", "QW", "QH", "Q4", "QC"}));
    EXPECT_EQ(shapes[2].type, T::Button);
    EXPECT_EQ(shapes[2].text, getLocalText("QW"));
    // Kinds 5, 6 and 14 give five entries for a one-line description; kind 9 gives only its
    // description lines.
    for (int kind : {5, 6, 14})
        EXPECT_EQ(cardEntries(kind, "d", {}, exists).size(), 5u) << kind;
    EXPECT_EQ(texts(cardEntries(9, "one\ntwo", {}, exists)), (std::vector<std::string>{"one", "two"}));

    // The archive layout is the description, an empty Line, two buttons, an empty Field, AUL, and
    // then one entry per name carrying its index in the list.
    const auto archive = cardEntries(3, "desc", {"tank", "ghost"}, exists);
    EXPECT_EQ(texts(archive), (std::vector<std::string>{"desc", "", "ALI", "ADN", "", "AUL", "tank", "ghost"}));
    EXPECT_EQ(archive[1].type, T::Line);
    EXPECT_EQ(archive[2].type, T::Button);
    EXPECT_EQ(archive[4].type, T::Field);
    ASSERT_EQ(archive[6].type, T::Entry);
    EXPECT_EQ(archive[6].index, 0);
    EXPECT_EQ(archive[7].index, 1);
    // The found name "tank" and the missing name "ghost" get different closed values; only the
    // second entry's open value is checked.
    EXPECT_EQ(archive[6].closed, glm::vec3(0, 0.2f, 0));
    EXPECT_EQ(archive[7].closed, glm::vec3(0.2f, 0, 0));
    EXPECT_EQ(archive[7].open, glm::vec3(0, 0.1f, 0.2f));
    // The upgrader has the same editor; an empty name is an entry too.
    const auto upgrader = cardEntries(19, "", {""}, exists);
    // An empty description with one empty name still gives six entries; the name comes last, with
    // the same closed value as "ghost".
    ASSERT_EQ(upgrader.size(), 6u);
    EXPECT_EQ(upgrader.back().closed, glm::vec3(0.2f, 0, 0));

    // Only a final ".print" is taken off a picked file's name.
    EXPECT_EQ(archiveNameOf("tank.print"), "tank");
    EXPECT_EQ(archiveNameOf("fighter"), "fighter");
    EXPECT_EQ(archiveNameOf("a.print.bak"), "a.print.bak");
    EXPECT_EQ(archiveNameOf(""), "");
}

TEST(ModulePalette, RowsAndNames)
{
    std::set<int> kinds;
    // Walks every palette row: each row must have a name, and no positive code may repeat.
    for (int row = 0; row < kPaletteRows; ++row) {
        const int code = int2Mod(row);
        EXPECT_NE(getModName(code), "?") << row;
        // Codes of zero or below skip the repeat check.
        if (code > 0)
            EXPECT_TRUE(kinds.insert(code).second) << "kind twice: " << code;
    }
    // The positive codes are exactly 1 to 19, each appearing once.
    EXPECT_EQ(kinds.size(), 19u);
    EXPECT_EQ(*kinds.begin(), 1);
    EXPECT_EQ(*kinds.rbegin(), 19);
    EXPECT_EQ(getModName(0), "?");
    // Kinds outside 1..19 have no name, yet -3 has its own localised name.
    EXPECT_EQ(getModName(20), "?");
    EXPECT_EQ(getModName(-7), "?");
    EXPECT_EQ(getModName(-3), getLocalText("BDIV"));
    // Rows -1 and 25 both map to kind 1.
    EXPECT_EQ(int2Mod(-1), 1);
    EXPECT_EQ(int2Mod(25), 1);
}

TEST(TechTreeGeometry, WidthsRectanglesAndLines)
{
    struct Case {
        std::vector<int> children;
        int width;
        std::vector<glm::vec3> lines;
    };
    // A node's width is 1 with no children, otherwise the sum of its children's widths. Lines come
    // as endpoint pairs: first a bar at height 0 from the first child's centre to the last
    // child's, then one drop of 500 for each child. For {2, 1}, the span -1.5..1.5 puts the first
    // child's centre at -0.5 and the second's at 1.
    const Case cases[] = {
        {{}, 1, {}},
        {{1}, 2, {{-0.5f, 0, 0}, {0.5f, 0, 0}, {-0.5f, 0, 0}, {-0.5f, 500, 0}}},
        {{1, 1, 1}, 3, {{-1, 0, 0}, {1, 0, 0}, {-1, 0, 0}, {-1, 500, 0}, {0, 0, 0}, {0, 500, 0}, {1, 0, 0}, {1, 500, 0}}},
        {{2, 1}, 3, {{-0.5f, 0, 0}, {1, 0, 0}, {-0.5f, 0, 0}, {-0.5f, 500, 0}, {1, 0, 0}, {1, 500, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.children.size());
        EXPECT_EQ(techWidth(c.children), c.width);
        EXPECT_EQ(techLines(c.width, c.children), c.lines);
    }
    // Children sit one parent height lower, at y 7 + 100 = 107, laid out left to right from the
    // parent's x.
    EXPECT_EQ(techChildRects(glm::vec4(5, 7, 300, 100), {1, 1, 1}),
              (std::vector<glm::vec4>{{5, 107, 100, 100}, {105, 107, 100, 100}, {205, 107, 100, 100}}));
    // A single child counted 2 wide in a 200-wide parent gets a width of 100.
    EXPECT_EQ(techChildRects(glm::vec4(0, 0, 200, 50), {2}), (std::vector<glm::vec4>{{0, 50, 100, 50}}));
}
