#pragma once

#include <string>
#include <string_view>

#include <glm/glm.hpp>

// The lobby's value rules, pure: what a pointer position, a slider value, a
// chosen file name or a typed maximum come to, who may edit a row, and the
// screen's sizes. No OpenGL.
namespace lobby {

// The highest maximum of players: faction ids travel as one byte.
constexpr int kMaxPlayersCap = 255;

// What a pointer position means for the tip area.
enum TipZone {
    kTipNone = -1,  // on a bound, or nowhere: the tip stays as it is
    kTipClear = 0,  // in the options pane outside both bands: the tip is cleared
    // 1 world size, 2 victory, 3 to 8 the table's columns from name to position
    kTipMessage = 9,  // not a place: the tip area shows a refusal, which a
                      // pointer outside every zone leaves standing
};

// The zone of the pointer at (x, y) in window pixels on a screen of
// xres by yres, every comparison strict: in the options pane (x < 0.2 xres)
// the bands 0.1 to 0.2 and 0.2 to 0.3 of the height are zones 1 and 2 and
// anything else clears; right of it the columns are zones 3 to 8 by x alone.
int tipZone(int x, int y, int xres, int yres);
// The text key of a zone 1 to 8 ("WTIP" ... "OTIP"); empty otherwise.
const char* tipKey(int zone);

// The world size in sectors for a slider value v: (t, t / 2 + 1, t) with t
// the value truncated to a whole number.
glm::ivec3 worldDims(float value);

// The map button's text for a chosen file name: the name less its last five
// characters (".kmap"); a name of fewer than five shows whole.
std::string mapButtonText(const std::string& fileName);

// The decimal number at the start of the text, saturating at
// `kMaxPlayersCap` + 1 (so no digit string overflows); 0 when the text does
// not start with a digit.
int leadingNumber(std::string_view text);
// The maximum of players a typed text gives with `present` players in the
// lobby: its leading number, clamped to `present` .. `kMaxPlayersCap`, when
// positive; otherwise `current`. A lobby never holds more than its maximum.
int maxPlayersFrom(std::string_view text, int current, int present);

// Whether the local player may edit a row: never once the local player is
// ready (or unknown), else their own row, or a computer player's row in a
// lobby whose options are not locked (`joined`).
bool owns(bool localReady, int rowPid, int localPid, bool rowHasAI, bool joined);

/** Every pixel size of the lobby for a screen of xres by yres. */
struct Sizes {
    int optionsW;       // 0.2 xres: the options pane and its widgets
    int line;           // yres / 20: a row of the options pane
    int swapH;          // yres / 10: the size-or-map box
    int tipH;           // 0.4 yres: the tip area
    int chooserH;       // yres / 2: the map chooser
    int chooserRow;     // yres / 25
    int menuItemW;      // 0.1 xres: options menu items
    int menuItemH;      // yres / 40
    int panelW;         // 0.8 xres: the player panel
    int headingH;       // yres / 21
    int tableH;         // the table: 20/21 yres in mode 0, 16/21 yres otherwise
    int chatH;          // 4/21 yres: the chat box of mode 1
    int columnH;        // 4 yres: each column container
    int column[6];      // column widths: 2, 3, 2, 2, 3, 1 thirteenths of 0.8 xres
    int rowH;           // yres / 22: a row widget
    int rowItemH;       // yres / 44: a row menu item
    int textItemW;      // 0.4 xres x 2/13: name and precursor items
    int startItemW;     // 0.4 xres x 3/13
    int posItemW;       // 0.4 xres / 13
    int colourItemW;    // 0.4 xres x 2/12
};
Sizes sizes(int xres, int yres, int mode);

} // namespace lobby
