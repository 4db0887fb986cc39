#pragma once

#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <SDL.h>

class Container;
class Tutorial;
namespace vao {
class CornerSquare;
}

/**
 * A small panel over the game or the studio, in one of three forms:
 * - a hint: its text, one row a line, over the buttons "No More Tips!" and
 *   "Dismiss"; shown while the setting "SHOW_TIPS" is on;
 * - a message: its text over "Dismiss" alone, shown whatever the setting
 *   says (it tells the player something, it is no tip);
 * - a tutorial pager: "Back" and "Forward" over the tutorial's current
 *   page, word-wrapped, always shown; the buttons stay put as pages turn.
 * The box hangs down from its top-left corner `mPos` (window pixels, y up).
 * It makes no GL object until its first `render`, which builds its widgets;
 * until then `input` takes nothing.
 */
class TipBox {
public:
    // A hint of `text`, `width` pixels wide; a message when `message` is set.
    TipBox(const std::string& text, int width, bool message);
    // A pager over the tutorial, which is not owned and must not be null.
    TipBox(Tutorial* t, int width);
    ~TipBox();
    TipBox(const TipBox&) = delete;
    TipBox& operator=(const TipBox&) = delete;

    void setPos(glm::vec2 p) { mPos = p; }
    glm::vec2 getPos() const { return mPos; }
    void hide() { show = false; }
    bool isShown() const { return show; }
    bool isPager() const { return tut != nullptr; }
    // The hint's text, or the pager's current page.
    std::string getText() const;

    // Moves a pager's tutorial by d; the page is rebuilt at the next render.
    void incTip(int d);
    // Builds the pager's widgets for the tutorial's current page.
    void regenBox();
    // The window row (y up) of the drawn box's bottom edge; its top `mPos.y`
    // while it draws nothing (a hidden hint, or none drawn yet).
    float bottomEdge() const;
    // Draws the box (a hint only while shown) with the program "hud": its
    // widgets' picture, then lets them update. The framebuffer bound before
    // (the window's in a game) is bound again, with the viewport
    // (0, 0, "XRES", "YRES").
    void render();
    // A mouse event is moved into the box's frame; the event goes to the
    // widgets. False while hidden or before the widgets exist.
    bool input(SDL_Event e);

    // The widgets (null until the first render); how often a page was built.
    Container* getContainer() const { return mCont; }
    int getBuilds() const { return builds; }

private:
    void buildHint();

    bool old = false;
    bool show = true;
    bool message = false;
    glm::vec2 mPos{0.0f};
    int width;
    Container* mCont = nullptr;
    Tutorial* tut = nullptr;
    std::unique_ptr<vao::CornerSquare> mVAO;
    std::string text;  // a hint's text
    int builds = 0;
};

// Row height of a tip box at that window height: max(yres / 25, 30).
int tipRowHeight(int yres);
/** The rows of a hint or message, one label each, and their font size. */
struct HintRows {
    float size = 0.0f;
    std::vector<std::string> rows;
};
// A hint's lines ("\n" apart) at the one size at which every line fits the
// width (`ui::linesFontSize`) while that size reads (`kReadableHint`, or the
// row's own size where that is smaller); else each line word-wrapped at the
// readable size (`ui::wrapLines`).
inline constexpr float kReadableHint = 10.0f;
HintRows hintRows(const std::string& text, int width, int yres);
// A hint box's size: width × R × (`hintRows` + 2).
glm::ivec2 hintBoxSize(const std::string& text, int width, int yres);
// A pager's size: width × R × (wrapped rows + 2), the page wrapped at
// spaces into rows of glyph size 16.
glm::ivec2 pagerBoxSize(const std::string& page, int width, int yres);
// Where the world's box hangs, the top centre of the window, and the studio's.
glm::vec2 worldTipPlace(int xres, int yres);
glm::vec2 studioTipPlace(int studioWidth, int yres);
// A window point (x right, y down) in the frame of a box hanging from `pos`.
glm::ivec2 tipBoxPoint(glm::vec2 pos, int x, int y, int yres);

// The buttons' callbacks. Hides the world's and the studio's tip boxes.
void dismissTipBox(void*);
// Turns "SHOW_TIPS" off, writes "settings.ini", then hides both boxes. When
// the file is not written (it was there but could not be read, and is kept
// as it is: "SNR"; or the write failed: "SNW") the setting is off for this
// run only, and the world's and the studio's boxes become a message saying so.
void dontTip(void*);
// Pages the tip box given forward or back.
void nextTip(void* box);
void prevTip(void* box);
