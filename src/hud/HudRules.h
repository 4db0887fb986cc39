#pragma once

#include <list>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "ui/Layout.h"
#include "units/UnitStats.h"

class Ability;
class BluePrint;
class Player;
class Unit;
class World;

// The pure rules of the in-game HUD: its measures, the command card's
// offer, the tool-text pieces and the panel's text rows. Nothing here needs
// OpenGL; the HUD draws what these give.
namespace hud {

/** The HUD's measures in pixels for one window size. */
struct Geometry {
    int xres = 800, yres = 600;
    float hudFrac = 0.1f;      // "HUD_HEIGHT": the strip's height over the window WIDTH
    int hudHeight = 80;        // (int)(HUD_HEIGHT x XRES)
    int menuWidth = 300;       // max(STUDIO_WIDTH, 200)
    int rowHeight = 30;        // max((YRES - 30) / 25, 30): menu rows and the chat bar
    glm::ivec2 card{68, 68};   // the command card's width and height
    int button = 17;           // a card button's side: four fill a row
    glm::vec2 cardCorner{724.0f, 528.0f};  // the card's top-left corner, window pixels (y down)
    int sliderHeight = 28;     // YRES / 21
    int textHeight = 10;       // glyph height of the panel texts, 10..20
    float glyphWidth = 6.666f; // a glyph cell's width: textHeight x 0.6666
    int textSep = 12;          // between text rows
    float y0 = 67.0f;          // the top text row, y up from the bottom edge
    float columns[5] = {};     // the five text columns' x
    // Where each column's room ends: the left edge of the panel's divider in
    // front of the next column (0.21, 0.36, 0.61 and 0.76 XRES) or, for the
    // tool text, in front of the command card (0.895 XRES).
    float columnEnds[5] = {};
};

// The measures for a window of xres x yres.
Geometry geometry(int xres, int yres, float hudFrac, int studioWidth);
// The measures from the settings "XRES", "YRES", "HUD_HEIGHT", "STUDIO_WIDTH".
Geometry currentGeometry();

// A window point (y down) in the command card's own pixels, truncated.
glm::ivec2 toCard(const Geometry& g, glm::vec2 window);

// The menu's slide-in: a tenth of the way left to `height` each frame, none
// once there.
float slideIn(float drop, float height);

/** The in-game menu's panel, on which a page's widgets lie over the game. */
struct MenuPanel {
    float margin = 7.0f;   // from the panel's top edge to the page's, and below its widgets
    glm::vec2 size{0.0f};  // the page's width by its widgets' height and both margins
};
// The panel under a page `width` wide whose widgets end `contentBottom`
// pixels below its top: a quarter of a menu row of margin, so the heading
// keeps clear of the window's top edge.
MenuPanel menuPanel(const Geometry& g, float width, float contentBottom);

/** Where the shown menu lies at one step of its slide. */
struct MenuPlace {
    float panelTop = 0.0f;   // the panel's top edge, y up from the window's bottom edge
    glm::vec2 page{0.0f};    // the page's top-left corner, window pixels (y down)
};
// The menu slid `drop` pixels in (`GameHUD::getMenuDrop`, 1 to the page's
// height): the panel's top edge at 2 x YRES - drop, the page the panel's
// margin below it. A page as high as the window starts wholly above it and
// ends the margin below its top edge. The menu is drawn and its events
// routed by this one place.
MenuPlace menuPlace(const Geometry& g, float drop, const MenuPanel& panel);
// The page's pixel drawn at the window pixel `window` (y down): the one
// whose row covers that pixel's centre, also while the page stands between
// whole pixels.
glm::ivec2 toMenuPage(const MenuPlace& place, glm::ivec2 window);
// The window pixel's centre lies on the panel drawn at `place`.
bool onMenuPanel(const Geometry& g, const MenuPlace& place, const MenuPanel& panel, glm::ivec2 window);

/** The page in front as one drawn frame left it on the screen. */
struct DrawnMenu {
    bool shown = false;   // the frame drew this page (not the other page, nor none)
    MenuPlace place;      // where it drew it
};
// The page's pixel a press at the window pixel `window` acts at, or none.
// Events are read after a frame is swapped in (`onScreen`), and a press read
// then was made while that frame or the one before it (`before`) was on
// screen, which of the two nobody can tell. So the press acts where
// `onScreen` drew the page when both frames showed the same child of the
// page under the pointer, or both none; when they differ (the page moved
// under the pointer between them, or came, or changed) it acts on nothing,
// never on a child the player did not see there. None as well when
// `onScreen` did not draw the page. `children` are the page's, as its
// container routes them.
std::optional<glm::ivec2> menuPress(const DrawnMenu& before, const DrawnMenu& onScreen,
                                    const std::vector<ui::ChildBox>& children, glm::ivec2 window);

// A number in printf's general form ("%g"): six significant digits, no
// trailing zeros.
std::string generalForm(double v);

// The characters a row of column `column` (0..4) holds: the room from the
// column to its end, less 2 pixels, in glyph cells; at least 1.
int columnChars(const Geometry& g, int column);
// The characters a tool-text line holds: those of its column, which ends
// at the command card.
int toolTextChars(const Geometry& g);
// The text rows the strip holds from y0 down, each wholly above the
// window's bottom edge; at least 1.
int stripRows(const Geometry& g);
// The tool text's lines: each line of `s` wrapped at its last space within
// `perLine` characters (a longer word is cut); empty lines give none.
std::vector<std::string> splitTip(const std::string& s, int perLine);
// The plate ("plate", its rim a 32nd of its size) under the tool text when
// its `lines` do not fit in the strip and it grows above it: x, y of its
// bottom-left corner (y up), width and height; zero height when they fit.
// It covers every line, from the column's start to its end, with 2 pixels
// clear of its rim all round.
glm::vec4 toolTextBox(const Geometry& g, size_t lines);

/** Where the chat lines over the game go, in window pixels (y up). */
struct ChatArea {
    glm::vec2 cell{16.0f, 24.0f};  // a glyph cell
    float pitch = 28.0f;           // from one row to the next
    float left = 10.0f;
    float top = 600.0f;            // the first row's top edge
    int perLine = 48;              // characters a row holds
    int rows = 1;                  // rows that fit; 0 when none does
};
// The chat's room: from `top` (the window's top edge, or the bottom edge of a
// tip box drawn there) down to the chat bar standing on the strip, the
// window's width less 10 pixels each side.
ChatArea chatArea(const Geometry& g, float top);
// The rows to draw, top down: the messages (newest first, as the view keeps
// them) oldest first, each wrapped at spaces to the area's width; of those
// the newest `rows`.
std::vector<std::string> chatRows(const std::list<std::string>& newestFirst, const ChatArea& area);

/** One button of the command card. */
struct CardEntry {
    Ability* ability = nullptr;
    std::string tip;
    glm::ivec2 cell{0};    // its top-left corner in the card, flow layout
    bool inside = false;   // wholly inside the card (else never seen)
};

// One button per ability of the design, in its order; none for null.
std::vector<CardEntry> cardOffer(const BluePrint* print, const Geometry& g);

/** What the panel shows of one selected unit. */
struct PanelUnit {
    bool hasPrint = false;
    std::string name;
    int maxHP = 0;
    int numBlocks = 0;
    int faction = 0;
    UnitStats stats;
    std::vector<std::string> queue;   // read only for a unit that cannot move
};
PanelUnit panelUnit(const Unit& u);

/** The faction whose stocks the resource column shows. */
struct PanelStocks {
    bool known = false;    // a faction the world has; else no resource rows
    float carbon = 0.0f, hydrogen = 0.0f;
};

/** One text row: its column (0..4), top-left corner (y up) and colour. */
struct PanelRow {
    int column = 0;
    glm::vec2 pos{0.0f};
    std::string text;
    glm::vec3 color{0.0f, 0.7f, 0.7f};
};

inline constexpr glm::vec3 kTextColor{0.0f, 0.7f, 0.7f};
inline constexpr glm::vec3 kAlarmColor{1.0f, 0.2f, 0.3f};
inline constexpr glm::vec3 kCarbonColor{0.5f, 0.6f, 1.0f};
inline constexpr glm::vec3 kHydrogenColor{1.0f, 1.0f, 0.6f};

// The blink step of a stock: back to 0 above 2, else one more frame of 60.
int blinkStep(int counter, float stock);

/** The panel's inputs besides the selection. */
struct PanelView {
    int thisPlayer = 1;
    bool observer = false;        // the local player observes
    PanelStocks stocks;
    const std::vector<std::string>* toolText = nullptr;
};

// The statistics column's rows for a unit: the seven figures a row each
// where the strip holds seven rows and each fits its column; else five, the
// two mining and the two damage figures sharing a row ("Mine C10 H5",
// "DPS L2.5 H3"). Never more rows than the strip holds, each cut to its
// column.
std::vector<std::string> statisticRows(const Geometry& g, const PanelUnit& u);

// The rows of one drawn frame, in drawing order. Steps the blink counters
// (only when the stocks are known). Tool text that does not fit in the strip
// is lifted so that its last line stands on the strip's last row. A unit's
// name is cut so that its row ends in its column with the health shown.
std::vector<PanelRow> panelRows(const Geometry& g, const std::vector<PanelUnit>& selection, const PanelView& view,
                                int& cBlink, int& hBlink);

// The panel's inputs from a world: its selection, the local player, and the
// stocks of `thisPlayer`, or for an observer with a selection of the first
// selected unit's owner, reached through `World::getPlayer`.
PanelView panelView(World& w, const std::vector<std::string>* toolText);
std::vector<PanelUnit> panelSelection(World& w);

} // namespace hud
