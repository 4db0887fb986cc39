#pragma once

#include <glm/glm.hpp>

// The settings and key screens' sizes from the window size ("XRES", "YRES"),
// integer arithmetic, and where their widgets sit in window pixels (y down):
// pure, so tests and the end-to-end driver use the pixels the screens are
// built with.
namespace menus {

/** The settings screen's measures. */
struct SettingsSizes {
    int w;     // the column width: min(350, XRES / 5)
    int h;     // a row: YRES / 21
    int item;  // a drop-menu item: YRES / 42
};
SettingsSizes settingsSizes(int xres, int yres);

// The settings screen's rows: the value widgets 0 to 10 beside the labels,
// and below the labels the "KB", "SV" and "CN" buttons.
inline constexpr int kSettingsRows = 11;
inline constexpr int kKeyBindingsRow = 11, kSaveRow = 12, kCancelRow = 13;
// The centre of label-column row `row` (0 to 13) and of value row `row` (0 to 10).
glm::vec2 settingsLabelCentre(int xres, int yres, int row);
glm::vec2 settingsValueCentre(int xres, int yres, int row);
// The centre of item `item` of the drop menu in value row `row`, opened.
glm::vec2 settingsItemCentre(int xres, int yres, int row, int item);
// The window point at which the slider in value row `row`, of range
// [vMin, vMax], takes `value` from a press.
glm::vec2 settingsSliderPoint(int xres, int yres, int row, float vMin, float vMax, float value);

// The key screen: a row YRES / 25 high; as many header cells 2w wide as
// whole k >= 1 with k x 2w < XRES; the list XRES by YRES x 23 / 25, scrolled
// YRES / 40 pixels a wheel step; the back button w by YRES / 23.
int keyRowHeight(int yres);
int keyHeaderCells(int xres);
glm::ivec2 keyListSize(int xres, int yres);
float keyScrollStep(int yres);
glm::ivec2 keyBackSize(int xres, int yres);
// The centre of binding `index`'s button in the list, unscrolled, and of the
// back button.
glm::vec2 keyButtonCentre(int xres, int yres, int index);
glm::vec2 keyBackCentre(int xres, int yres);

} // namespace menus
