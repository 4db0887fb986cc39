#pragma once

#include <vector>

#include <glm/glm.hpp>

// The menus' sizes from the window size ("XRES", "YRES"), integer
// arithmetic, and where a column screen's widgets end up: pure, so tests and
// the end-to-end driver compute the same pixels the screens are built with.
namespace menus {

// The height of every standard button and field: max(YRES / 21, 50).
int buttonHeight(int yres);
// The online screen's text fields and message line: max(YRES / 30, 50).
int onlineFieldHeight(int yres);
// The online screen's left column: a fifth of XRES, but at least 260, so
// that its prompts and connection messages read at 800 x 600; the list of
// games fills the rest of the width.
int onlineColumnWidth(int xres);

// A column screen: a 50-pixel spacer, the column (350 wide, 450 on the
// replay screen) and the print spinner filling the rest of the width.
int columnWidth(bool replay);
glm::ivec2 spinnerSize(int xres, int yres, bool replay);
// The single-player screen's pages: 350 by YRES - 205.
glm::ivec2 spOptionsSize(int yres);

// The end screen: the outcome row, and the part the score screen fills.
glm::ivec2 outcomeRowSize(int xres, int yres);
glm::ivec2 gameStatSize(int xres, int yres);
// One score cell (and the two buttons): XRES / 7 by YRES / 23.
glm::ivec2 scoreCellSize(int xres, int yres);
// The scrolling rows of players: XRES by 37/46 of YRES, truncated.
glm::ivec2 scoreRowsSize(int xres, int yres);

// The title label and picture every column begins with.
inline constexpr glm::ivec2 kTitleLabel{350, 30};
inline constexpr glm::ivec2 kTitlePicture{350, 175};
// The picture's height in a column whose other widgets have these sizes:
// 175, less however far the column, with the gap below its last widget,
// would reach below YRES, so that its last widget stays wholly on the window
// (the main menu's "EX" at 800 x 600); at least 1.
int titlePictureHeight(int yres, bool replay, const std::vector<glm::vec2>& rest);
// The title picture as drawn in a picture box of `box`: the largest size of
// the picture's own proportions (`kTitlePicture`) that the box holds, so that
// a box made lower keeps the picture unsquashed; the box centres it across.
glm::ivec2 titleLogoSize(glm::ivec2 box);
// The sizes of a whole column: title label, picture, then `rest`.
std::vector<glm::vec2> columnSizes(int yres, bool replay, const std::vector<glm::vec2>& rest);

// The centre, in window pixels (y down), of widget `index` of a column
// screen's column whose widgets have these sizes in order (the title label
// and picture included), laid out as the column lays them out.
glm::vec2 columnWidgetCentre(int xres, int yres, bool replay, const std::vector<glm::vec2>& sizes,
                             int index);
// The same for widget `index` of a widget the column holds at `holder`
// (the single-player pages), laid out by `layout` within it.
glm::vec2 nestedWidgetCentre(int xres, int yres, const std::vector<glm::vec2>& column, int holder,
                             int layout, const std::vector<glm::vec2>& inner, int index);

// The main menu's column: title, picture and its eight buttons.
std::vector<glm::vec2> mainMenuColumn(int yres);
// The single-player column (title, picture, pages) and page 0's buttons.
std::vector<glm::vec2> spColumn(int yres);
std::vector<glm::vec2> spPage0(int yres);

} // namespace menus
