#include "ui/Layout.h"

#include <gtest/gtest.h>

using ui::ChildBox;

namespace {

std::vector<ChildBox> boxes(std::initializer_list<glm::vec2> sizes, glm::vec2 start = glm::vec2(0.0f))
{
    std::vector<ChildBox> out;
    for (glm::vec2 s : sizes)
        out.push_back({start, s, false, false});
    return out;
}

} // namespace

TEST(ContainerLayout, PlacesChildrenByMode)
{
    struct Case {
        int mode;
        std::vector<ChildBox> children;
        std::vector<glm::vec2> places;
    };
    const glm::vec2 untouched(3.0f, 4.0f);
    const std::vector<Case> cases = {
        {4, boxes({{40, 10}, {40, 10}, {40, 20}}), {{0, 0}, {47, 0}, {0, 17}}},
        {0, boxes({{40, 10}, {40, 10}, {40, 20}}), {{0, 0}, {40, 0}, {0, 10}}},
        {1, boxes({{40, 10}, {151, 10}}), {{30, 0}, {-25.5f, 15}}},
        {2, boxes({{40, 10}, {30, 20}}), {{0, 0}, {40, 0}}},
        {3, boxes({{40, 10}, {30, 20}}), {{0, 0}, {0, 10}}},
        {5, boxes({{40, 10}, {300, 20}}, untouched), {untouched, untouched}},
        {-1, boxes({{40, 10}}, untouched), {untouched}},
        {4, boxes({{130, 10}, {20, 10}}), {{0, 0}, {0, 17}}},
        // The gap follows the last child of a row and is added to its height.
        {4, boxes({{93, 10}, {1, 10}}), {{0, 0}, {0, 17}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        EXPECT_EQ(ui::layoutChildren(c.mode, 100.0f, c.children), c.places);
    }
}

TEST(ContainerRouting, EdgesMissAndImportantTakesAlone)
{
    // Two overlapping widgets and a container child out of the way.
    std::vector<ChildBox> kids = {
        {{10, 10}, {50, 20}, false, false},
        {{20, 10}, {50, 20}, false, false},
        {{200, 200}, {10, 10}, true, false},
    };
    ui::MouseRoute r = ui::routeMouse(kids, {30, 20}, 0.0f);
    EXPECT_EQ(r.taker, -1);
    EXPECT_EQ(r.receivers, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(r.under, (std::vector<bool>{true, true, false}));

    // On the left edge of the first and inside nothing else: only the container.
    r = ui::routeMouse(kids, {10, 20}, 0.0f);
    EXPECT_EQ(r.receivers, (std::vector<int>{2}));
    r = ui::routeMouse(kids, {30, 30}, 0.0f);  // the bottom edge
    EXPECT_EQ(r.receivers, (std::vector<int>{2}));

    kids[1].important = true;
    r = ui::routeMouse(kids, {30, 20}, 0.0f);
    EXPECT_EQ(r.taker, 1);
    EXPECT_TRUE(r.receivers.empty());
    // Not under the pointer, the important child takes nothing.
    r = ui::routeMouse(kids, {15, 20}, 0.0f);
    EXPECT_EQ(r.taker, -1);
    EXPECT_EQ(r.receivers, (std::vector<int>{0, 2}));
}

// The child that holds the pointer (an important child took the press) takes
// the event alone, under the pointer or not, before any important child.
TEST(ContainerRouting, TheHolderTakesEveryEventWhereverThePointer)
{
    const std::vector<ChildBox> kids = {
        {{0, 0}, {50, 20}, false, false},
        {{0, 0}, {50, 60}, false, true},
        {{100, 0}, {10, 10}, true, false},
    };
    for (const glm::vec2 point : {glm::vec2(10, 10), glm::vec2(10, 40), glm::vec2(300, 300)}) {
        const ui::MouseRoute r = ui::routeMouse(kids, point, 0.0f, 0);
        EXPECT_EQ(r.taker, 0);
        EXPECT_TRUE(r.receivers.empty());
    }
    EXPECT_EQ(ui::routeMouse(kids, {10, 10}, 0.0f, 7).taker, 1);   // no such child: the usual route
}

TEST(ContainerRouting, ScrollShiftsChildrenAndLocalises)
{
    const std::vector<ChildBox> kids = {{{0, 50}, {100, 20}, false, false}};
    // Scrolled up by 40 the child shows at rows 10..30.
    EXPECT_TRUE(ui::routeMouse(kids, {5, 15}, -40.0f).under[0]);
    EXPECT_FALSE(ui::routeMouse(kids, {5, 55}, -40.0f).under[0]);
    EXPECT_EQ(ui::localise({5.0f, 15.0f}, {0.0f, 50.0f}, -40.0f), glm::ivec2(5, 5));
    EXPECT_EQ(ui::localise({12.7f, 3.9f}, {2.5f, 1.0f}, 0.0f), glm::ivec2(10, 2));
    EXPECT_EQ(ui::localise({0.0f, 0.0f}, {2.5f, 1.5f}, 0.0f), glm::ivec2(-2, -1));  // toward zero
}

TEST(ContainerRouting, WheelStopsAtZeroGoingUpOnly)
{
    EXPECT_EQ(ui::scrolled(0.0f, 1, 20.0f), 0.0f);
    EXPECT_EQ(ui::scrolled(-10.0f, 1, 20.0f), 0.0f);
    EXPECT_EQ(ui::scrolled(0.0f, -3, 20.0f), -60.0f);
    EXPECT_EQ(ui::scrolled(-1e6f, -3, 20.0f), -1e6f - 60.0f);
}

TEST(ContainerComposite, BlitKeepsTheWholeSize)
{
    // A child 151 wide centred in 100 sits at -25.5: the copy starts at the
    // truncated -25 and keeps all 151 columns.
    const ui::BlitRect r = ui::childBlit({-25.5f, 15.0f}, {151.0f, 10.0f}, 0.0f);
    EXPECT_EQ(r.src, glm::ivec4(0, 0, 151, 10));
    EXPECT_EQ(r.dst, glm::ivec4(-25, 15, 126, 25));
    EXPECT_EQ(r.dst.z - r.dst.x, r.src.z);
    const ui::BlitRect s = ui::childBlit({3.7f, 10.0f}, {20.9f, 8.0f}, -2.5f);
    EXPECT_EQ(s.src, glm::ivec4(0, 0, 20, 8));
    EXPECT_EQ(s.dst, glm::ivec4(3, 7, 23, 15));
}
