#pragma once

#include <memory>
#include <string>
#include <vector>

#include <GL/glew.h>
#include <glm/glm.hpp>
#include <SDL.h>

#include "hud/HudRules.h"
#include "world/WorldHud.h"

class Ability;
class Container;
class CTextField;
class KSlider;
class KTextField;
namespace ui {
class ColorMesh;
}
namespace vao {
class CornerSquare;
class Quad;
}

// The in-game settings page's sliders of the most recently built HUD; null
// while none is built (a HUD going away lets go of its own).
struct IngameOptions {
    KSlider* vol = nullptr;
    KSlider* pan = nullptr;
};
extern IngameOptions ingameOptions;

/**
 * The overlay of a running game: the panel strip along the bottom with its
 * text columns, the command card, the in-game menu (game and settings
 * pages, on a panel of their own over all else of the frame), the chat bar
 * with its two modes and the drag rectangle. Its
 * widgets and buffers are made at the first draw; the card's design, the
 * tool text, the menu, chat and drag state work before. Each frame draws
 * through the overlays' projection (`useOverlay`).
 * Main thread only.
 */
class GameHUD final : public HudView {
public:
    explicit GameHUD(World* w);
    ~GameHUD() override;
    GameHUD(const GameHUD&) = delete;
    GameHUD& operator=(const GameHUD&) = delete;

    void setCC(BluePrint* print) override;
    // Lines wrapped to the tool-text column's room (see `hud::splitTip`).
    void setTTip(const std::string& text) override;
    // Opening shows the game page from 1 pixel and stops the camera (motion,
    // sprint) and Shift, whose key-ups the menu does not see; no frame drawn
    // before shows the page a press on it can reach.
    void toggleMenu() override;
    // Closing sends the typed line (when there is one) in the chat mode.
    void toggleChatbar() override;
    // Also recolours the field and prints the new mode.
    void incChatMode() override;
    void setDrag(glm::vec2 start, glm::vec2 stop) override;
    // Keys and text go to the chat bar; every event, pointers moved into the
    // card's own pixels, to the card.
    void input(const SDL_Event& e) override;
    // Polls every pending event: pointer motion to the camera, a quit ends
    // the game, Escape closes the menu; each event then goes to the open
    // menu's page, pointers in the page's pixels where the frame on screen
    // drew it, also while it slides in. A press reaches the child drawn
    // under it on both frames it may have been made over (`hud::menuPress`),
    // and nothing where they differ.
    void menuInput() override;
    float getMenuDrop() const override { return menuDrop; }
    bool menuSeenAt(glm::ivec2 window) const override;
    void render(bool show) override;

    // Between the game and the settings page; nothing while neither shows.
    void toggleSettings();
    // The menu's callbacks.
    void goToSettings();
    void backToMenu();
    void returnToGame() { toggleMenu(); }
    void quitGame();

    // What tests and the drawing read.
    const std::vector<std::string>& getToolText() const { return toolText; }
    int getChatMode() const { return chatMode; }
    float getChatDrop() const { return chatDrop; }
    glm::vec2 getDragStart() const { return dStart; }
    glm::vec2 getDragStop() const { return dStop; }
    BluePrint* getCardPrint() const { return cardPrint; }
    int getHudHeight() const { return hudHeight; }
    int getTextHeight() const { return textHeight; }
    glm::ivec2 getBlink() const { return {cBlink, hBlink}; }
    // Null until the first draw.
    Container* getCommandCard() const { return commandCard.get(); }
    Container* getShownMenu() const;
    Container* getGameMenu() const { return gameMenu.get(); }
    Container* getSettingsMenu() const { return setMenu.get(); }
    CTextField* getChatbar() const { return chatbar; }

private:
    enum class Page { None, Game, Settings };
    /** What one drawn frame showed of the menu. */
    struct DrawnFrame {
        Page page = Page::None;   // None: no menu drawn
        float drop = 0.0f;
    };
    /** A card button's callback argument. */
    struct CardArg {
        GameHUD* hud;
        Ability* ability;
    };

    // The page's widgets, null until the first draw and for None.
    Container* pageMenu(Page p) const;
    // The widgets and buffers; once, with the context current.
    void makeWidgets();
    void buildCard();
    void drawQuad(GLuint program, GLuint texture, const glm::mat4& model, GLenum primitive);
    void drawText(GLuint program, const hud::Geometry& g);
    // The menu's panel (`hud::menuPanel`) hanging from `top` (window pixels, y up).
    void drawMenuPanel(GLuint program, float top, glm::vec2 size);
    // Where the shown page lies slid `drop` pixels in (at `menuDrop` it is
    // drawn there and the pointer's events are routed there).
    hud::MenuPlace shownPlace(const Container& shown, const hud::Geometry& g, float drop) const;
    // Binds the frame's target again after a widget drew into its own framebuffer.
    void backToWindow(const hud::Geometry& g);
    // Hover on the page just put in front, or just moved by its slide,
    // follows the pointer, not where the page was at the last motion.
    void pointShownPage();
    // The shown page as `frame` drew it.
    hud::DrawnMenu drawnMenu(const DrawnFrame& frame, const Container& shown, const hud::Geometry& g) const;
    // The page's pixel a press at the window point acts at; off the page
    // (-1, -1) where it acts on nothing.
    glm::ivec2 pressOnPage(const Container& shown, const hud::Geometry& g, glm::ivec2 window) const;
    void sendChat();
    static void activate(void* arg);

    glm::vec2 dStart{0.0f};
    glm::vec2 dStop{0.0f};
    float menuDrop = 0.0f;
    // The last two frames drawn: the one on screen when the events are
    // read, and the one it replaced.
    DrawnFrame onScreen, beforeIt;
    float chatDrop = 0.0f;
    int chatMode = 0;
    int cBlink = 0, hBlink = 0;
    int hudHeight = 0;
    int textHeight = 10;
    std::vector<std::string> toolText;
    World* world;
    Page page = Page::None;
    BluePrint* cardPrint = nullptr;   // not owned
    std::vector<CardArg> cardArgs;    // one per card button

    bool made = false;
    std::unique_ptr<vao::CornerSquare> cVAO;
    std::unique_ptr<Container> commandCard, gameMenu, setMenu, chatCont;
    CTextField* chatbar = nullptr;    // a child of chatCont
    KSlider* volSlider = nullptr;     // children of setMenu
    KSlider* panSlider = nullptr;
    std::unique_ptr<vao::Quad> panel;   // the panel strip
    std::unique_ptr<ui::ColorMesh> menuBacking;   // the menu's panel
    GLuint target = 0;   // the framebuffer the frame draws into
};
