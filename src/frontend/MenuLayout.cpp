/*
 * Computes the menus' pixel sizes from the window size and replays the containers' layouts through
 * ui::layoutChildren to find where a column screen's widgets land. columnPos places the column
 * between the spacer and the spinner. columnWidgetCentre and nestedWidgetCentre add the offsets
 * down to one widget's centre. titlePictureHeight lays the column out with the full picture and
 * shrinks the picture by however far it overflows, and columnSizes puts that height back into the
 * column's sizes.
 */
#include "frontend/MenuLayout.h"

#include <algorithm>

#include "ui/Layout.h"

namespace menus {

namespace {

// Matches the 50-wide spacer container the screens add left of the column.
constexpr int kSpacer = 50;
constexpr int kButtonWidth = 350;
// The gap layout 4 leaves after each widget of a column.
constexpr float kColumnGap = 7.0f;

// Each size becomes a child box at the origin, and the positions come back in the same order as
// the sizes.
std::vector<ui::ChildBox> boxes(const std::vector<glm::vec2>& sizes)
{
    std::vector<ui::ChildBox> out;
    for (glm::vec2 s : sizes)
        out.push_back({glm::vec2(0.0f), s, false, false});
    return out;
}

// Where the column sits in its screen (layout 0).
glm::vec2 columnPos(int xres, int yres, bool replay)
{
    const glm::vec2 spinner(spinnerSize(xres, yres, replay));
    const std::vector<glm::vec2> screen = {glm::vec2(kSpacer, yres), glm::vec2(columnWidth(replay), yres), spinner};
    // Index 1 is the column. At 800 wide the three widths are 50 + 350 + 400 = 800.
    return ui::layoutChildren(0, float(xres), boxes(screen))[1];
}

} // namespace

int buttonHeight(int yres)
{
    // At YRES 600, 600 / 21 = 28, so the floor of 50 applies; at 1080 the result is 51.
    return std::max(yres / 21, 50);
}

int onlineFieldHeight(int yres)
{
    return std::max(yres / 30, 50);
}

int onlineColumnWidth(int xres)
{
    return std::max(xres / 5, 260);
}

int columnWidth(bool replay)
{
    return replay ? 450 : 350;
}

glm::ivec2 spinnerSize(int xres, int yres, bool replay)
{
    // The spinner takes what the spacer and column leave: on the replay screen, 50 + 450 + (XRES -
    // 500) also sums to XRES.
    return {xres - (replay ? 500 : 400), yres};
}

glm::ivec2 spOptionsSize(int yres)
{
    return {kButtonWidth, yres - 205};
}

glm::ivec2 outcomeRowSize(int xres, int yres)
{
    return {xres, yres / 10};
}

glm::ivec2 gameStatSize(int xres, int yres)
{
    return {xres, int(22.0 / 23.0 * yres)};
}

glm::ivec2 scoreCellSize(int xres, int yres)
{
    // At 800 x 600 a cell is 114 by 26, because integer division truncates.
    return {xres / 7, yres / 23};
}

glm::ivec2 scoreRowsSize(int xres, int yres)
{
    return {xres, int(37.0 / 46.0 * yres)};
}

glm::vec2 columnWidgetCentre(int xres, int yres, bool replay, const std::vector<glm::vec2>& sizes, int index)
{
    const std::vector<glm::vec2> at = ui::layoutChildren(4, float(columnWidth(replay)), boxes(sizes));
    return columnPos(xres, yres, replay) + at[size_t(index)] + sizes[size_t(index)] * 0.5f;
}

glm::vec2 nestedWidgetCentre(int xres, int yres, const std::vector<glm::vec2>& column, int holder, int layout,
                             const std::vector<glm::vec2>& inner, int index)
{
    // The holder's top-left is its centre less half its size, and the holder is looked up in the
    // non-replay column.
    const glm::vec2 holderPos = columnWidgetCentre(xres, yres, false, column, holder) - column[size_t(holder)] * 0.5f;
    const std::vector<glm::vec2> at =
        ui::layoutChildren(layout, column[size_t(holder)].x, boxes(inner));
    return holderPos + at[size_t(index)] + inner[size_t(index)] * 0.5f;
}

int titlePictureHeight(int yres, bool replay, const std::vector<glm::vec2>& rest)
{
    std::vector<glm::vec2> sizes = {kTitleLabel, kTitlePicture};
    sizes.insert(sizes.end(), rest.begin(), rest.end());
    const std::vector<glm::vec2> at = ui::layoutChildren(4, float(columnWidth(replay)), boxes(sizes));
    // The column's own gap stays below its last widget too, so that its
    // bottom edge is drawn inside the window.
    float bottom = 0.0f;
    for (size_t i = 0; i < sizes.size(); ++i)
        bottom = std::max(bottom, at[i].y + sizes[i].y + kColumnGap);
    // A bottom of 640 at YRES 600 gives 175 - 40 = 135; with no overflow the height stays 175.
    return std::max(kTitlePicture.y - std::max(int(bottom) - yres, 0), 1);
}

glm::ivec2 titleLogoSize(glm::ivec2 box)
{
    // Whichever side the box holds the picture by; integer arithmetic.
    if (box.x * kTitlePicture.y <= box.y * kTitlePicture.x)
        return {box.x, std::max(box.x * kTitlePicture.y / kTitlePicture.x, 1)};
    // For a box of 350 x 135, 350 * 175 exceeds 135 * 350, so the height governs and the width
    // becomes 135 * 350 / 175 = 270.
    return {std::max(box.y * kTitlePicture.x / kTitlePicture.y, 1), box.y};
}

std::vector<glm::vec2> columnSizes(int yres, bool replay, const std::vector<glm::vec2>& rest)
{
    std::vector<glm::vec2> sizes = {kTitleLabel, glm::vec2(kTitlePicture.x, titlePictureHeight(yres, replay, rest))};
    sizes.insert(sizes.end(), rest.begin(), rest.end());
    return sizes;
}

std::vector<glm::vec2> mainMenuColumn(int yres)
{
    // Eight buttons, the same number buildMainMenu adds.
    return columnSizes(yres, false, std::vector<glm::vec2>(8, glm::vec2(kButtonWidth, buttonHeight(yres))));
}

std::vector<glm::vec2> spColumn(int yres)
{
    return columnSizes(yres, false, {spOptionsSize(yres)});
}

std::vector<glm::vec2> spPage0(int yres)
{
    // The four buttons of the single-player screen's first page.
    return std::vector<glm::vec2>(4, glm::vec2(kButtonWidth, buttonHeight(yres)));
}

} // namespace menus
