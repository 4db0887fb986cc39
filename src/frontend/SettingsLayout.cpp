#include "frontend/SettingsLayout.h"

#include <algorithm>
#include <vector>

#include "ui/Layout.h"
#include "ui/MenuRules.h"

namespace menus {

namespace {

// Where child `index` of `count` equal children sits in a layout-4 column.
glm::vec2 flowPos(float width, glm::vec2 size, int count, int index)
{
    std::vector<ui::ChildBox> boxes(static_cast<size_t>(count));
    for (ui::ChildBox& b : boxes)
        b.size = size;
    return ui::layoutChildren(4, width, boxes)[size_t(index)];
}

// The top-left corner of value row `row`: the value column stands right of
// the 50-pixel margin and the label column, below the 50-pixel title row.
glm::vec2 valueRowPos(int xres, int yres, int row)
{
    const SettingsSizes s = settingsSizes(xres, yres);
    return glm::vec2(50 + s.w, 50) + flowPos(float(s.w), glm::vec2(s.w, s.h), kSettingsRows, row);
}

} // namespace

SettingsSizes settingsSizes(int xres, int yres)
{
    return {std::min(350, xres / 5), yres / 21, yres / 42};
}

glm::vec2 settingsLabelCentre(int xres, int yres, int row)
{
    const SettingsSizes s = settingsSizes(xres, yres);
    const glm::vec2 size(s.w, s.h);
    return glm::vec2(50, 50) + flowPos(float(s.w), size, kCancelRow + 1, row) + size * 0.5f;
}

glm::vec2 settingsValueCentre(int xres, int yres, int row)
{
    const SettingsSizes s = settingsSizes(xres, yres);
    return valueRowPos(xres, yres, row) + glm::vec2(s.w, s.h) * 0.5f;
}

glm::vec2 settingsItemCentre(int xres, int yres, int row, int item)
{
    const SettingsSizes s = settingsSizes(xres, yres);
    return valueRowPos(xres, yres, row) +
           glm::vec2(s.w * 0.5f, float(s.h + item * s.item) + ui::kListPad + s.item * 0.5f);
}

glm::vec2 settingsSliderPoint(int xres, int yres, int row, float vMin, float vMax, float value)
{
    const SettingsSizes s = settingsSizes(xres, yres);
    const ui::SliderTrack t{float(s.w), float(s.h), vMin, vMax, false};
    return valueRowPos(xres, yres, row) + glm::vec2(ui::sliderKnobX(t, value), s.h * 0.5f);
}

int keyRowHeight(int yres)
{
    return yres / 25;
}

int keyHeaderCells(int xres)
{
    const int twoW = 2 * settingsSizes(xres, 0).w;
    int n = 0;
    for (int x = twoW; xres > x; x += twoW)
        ++n;
    return n;
}

glm::ivec2 keyListSize(int xres, int yres)
{
    return {xres, yres * 23 / 25};
}

float keyScrollStep(int yres)
{
    return float(yres / 40);
}

glm::ivec2 keyBackSize(int xres, int yres)
{
    return {settingsSizes(xres, yres).w, yres / 23};
}

// The header cells fill the first row (they never reach XRES), the list the
// second and the back button the third.
glm::vec2 keyButtonCentre(int xres, int yres, int index)
{
    const int w = settingsSizes(xres, yres).w, r = keyRowHeight(yres);
    const glm::vec2 row = flowPos(float(xres), glm::vec2(2 * w, r), index + 1, index);
    return glm::vec2(0, r) + row + glm::vec2(w + w * 0.5f, r * 0.5f);
}

glm::vec2 keyBackCentre(int xres, int yres)
{
    const glm::vec2 size = keyBackSize(xres, yres);
    return glm::vec2(0, keyRowHeight(yres) + keyListSize(xres, yres).y) + size * 0.5f;
}

} // namespace menus
