/*
 * Draws the in-game HUD over the world's frame and routes input to it: the panel strip with its
 * text, the drag box, the command card, the sliding game and settings menu pages, and the chat
 * bar. Widgets are made lazily by the first render, input or menuInput, once a GL context exists.
 * Containers are updated into their own images and then drawn as textured quads, and after each
 * update the recorded target is bound again through backToWindow. Each frame records which page it
 * drew at which slide in onScreen, keeping the previous record in beforeIt, so presses are mapped
 * against the page as it was seen.
 */
#include "hud/GameHUD.h"

#include <algorithm>
#include <iostream>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/Camera.h"
#include "engine/Local.h"
#include "engine/NumericSettings.h"
#include "engine/ShaderHelp.h"
#include "engine/TextRenderer.h"
#include "engine/Textures.h"
#include "engine/Vao.h"
#include "hud/GameInput.h"
#include "hud/Overlay.h"
#include "ui/Container.h"
#include "ui/Draw.h"
#include "ui/IconButton.h"
#include "ui/KButton.h"
#include "ui/KDropMenu.h"
#include "ui/KSlider.h"
#include "ui/KTextField.h"
#include "ui/Label.h"
#include "units/Ability.h"
#include "world/World.h"

IngameOptions ingameOptions;

namespace {

// Chat bar colours indexed by chatMode, which incChatMode keeps at 0 or 1.
constexpr glm::vec3 kChatColors[2] = {{0.0f, 0.1f, 0.2f}, {0.0f, 0.2f, 0.0f}};

// The command card's buttons show their tips in the running world's HUD.
void cardTip(int x, int y, const std::string& tip)
{
    if (theWorld)
        theWorld->setTooltip(x, y, tip);
}

// A quad of the unit square scaled to `size` at the window point `at` (y
// up), flipped so that a widget's top row is drawn at the top.
glm::mat4 placedFlipped(glm::vec2 at, glm::vec2 size)
{
    glm::mat4 m = glm::translate(glm::mat4(1.0f), glm::vec3(at, 0.0f));
    m = glm::scale(m, glm::vec3(size, 1.0f));
    // The y flip makes the quad grow downward from `at`, so `at` is the widget's top-left corner
    // in y-up window coordinates.
    return glm::scale(m, glm::vec3(1.0f, -1.0f, 1.0f));
}

// The framebuffer drawing goes to: the window's, or one a caller bound.
GLuint boundFramebuffer()
{
    GLint bound = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
    return GLuint(bound);
}

/** The panel strip's quad: positions and texture coordinates of the caller's. */
class PanelQuad : public vao::Quad {
public:
    PanelQuad(const float* positions, const float* texCoords) : Quad(positions, texCoords, 4, 2) {}
};

GameHUD* hudOf(void* arg)
{
    // The callbacks' void pointer is the GameHUD that makeWidgets passed as `this` when it made
    // the buttons.
    return static_cast<GameHUD*>(arg);
}

// How far down a page's widgets reach.
float contentBottom(const Container& page)
{
    // Starts at 0, so an empty page reports 0; each child's bottom is its position plus its
    // height.
    float bottom = 0.0f;
    for (const auto& [pos, child] : page.getChildren())
        bottom = std::max(bottom, pos.y + child->getSize().y);
    return bottom;
}

} // namespace

std::unique_ptr<HudView> makeGameHud(World* world)
{
    return std::make_unique<GameHUD>(world);
}

GameHUD::GameHUD(World* w) : world(w)
{
    hudHeight = hud::currentGeometry().hudHeight;
    // The card's buttons report their tips through this hook to the running world, not to this
    // object.
    ui::setTooltipHook(cardTip);
}

GameHUD::~GameHUD()
{
    // The global pointers are cleared only while they still point at this HUD's sliders, so
    // sliders a later HUD registered are left in place.
    if (ingameOptions.vol == volSlider)
        ingameOptions.vol = nullptr;
    if (ingameOptions.pan == panSlider)
        ingameOptions.pan = nullptr;
}

Container* GameHUD::getShownMenu() const
{
    return pageMenu(page);
}

Container* GameHUD::pageMenu(Page p) const
{
    switch (p) {
    case Page::Game: return gameMenu.get();
    case Page::Settings: return setMenu.get();
    default: return nullptr;
    }
}

void GameHUD::makeWidgets()
{
    // Runs once: the menus, the chat bar and the panel keep the geometry of this first call; only
    // the card is rebuilt later, by setCC.
    if (made)
        return;
    made = true;
    // Recorded before any container is updated, so backToWindow can return drawing to the caller's
    // framebuffer.
    target = boundFramebuffer();
    const hud::Geometry g = hud::currentGeometry();
    hudHeight = g.hudHeight;
    cVAO = std::make_unique<vao::CornerSquare>();

    commandCard = std::make_unique<Container>(g.card.x, g.card.y);
    commandCard->setLayout(0);
    commandCard->update();

    const int W = g.menuWidth, R = g.rowHeight;
    setMenu = std::make_unique<Container>(W, g.yres);
    setMenu->setBackground(glm::vec4(1.0f, 0.0f, 0.0f, 0.0f));
    setMenu->add(new Label(W, R, getLocalText("ST"), 0));
    setMenu->add(new Label(W, R, getLocalText("VOL"), 0));
    volSlider = new KSlider(W, g.sliderHeight, 0.0f, 2.0f, 0.5f, nullptr);
    setMenu->add(volSlider);
    setMenu->add(new Label(W, R, getLocalText("GPG"), 0));
    panSlider = new KSlider(W, g.sliderHeight, 0.1f, 10.0f, 1.0f, nullptr);
    setMenu->add(panSlider);
    setMenu->add(new KButton(W, R, [](void* h) { hudOf(h)->backToMenu(); }, getLocalText("BK"), this));
    // The sliders are published through ingameOptions; the destructor withdraws them.
    ingameOptions.vol = volSlider;
    ingameOptions.pan = panSlider;

    gameMenu = std::make_unique<Container>(W, g.yres);
    gameMenu->setBackground(glm::vec4(1.0f, 0.0f, 0.0f, 0.0f));
    gameMenu->add(new Label(W, R, getLocalText("MU"), 0));
    gameMenu->add(new KButton(W, R, [](void* h) { hudOf(h)->goToSettings(); }, getLocalText("ST"), this));
    gameMenu->add(new KButton(W, R, [](void* h) { hudOf(h)->quitGame(); }, getLocalText("QT"), this));
    gameMenu->add(new KButton(W, R, [](void* h) { hudOf(h)->returnToGame(); }, getLocalText("BK"), this));

    chatCont = std::make_unique<Container>(g.xres, R);
    chatbar = new CTextField(g.xres, R, nullptr, "");
    chatCont->add(chatbar);
    chatbar->setLastClick(true);
    // Both colours come from the current mode, so a bar made after incChatMode shows that mode.
    chatbar->setColors(kChatColors[chatMode], kChatColors[chatMode]);

    // The menu's panel: a unit square filled (0-3) and outlined (4-7), in
    // the colours of an open list's panel.
    const glm::vec3 square[8] = {glm::vec3(0, 0, 0), glm::vec3(0, 1, 0), glm::vec3(1, 1, 0), glm::vec3(1, 0, 0),
                                 glm::vec3(0, 0, 0), glm::vec3(0, 1, 0), glm::vec3(1, 1, 0), glm::vec3(1, 0, 0)};
    const glm::vec4 fill(KDropMenu::kListBackground, 1.0f), edge(KDropMenu::kListBorder, 1.0f);
    const glm::vec4 colours[8] = {fill, fill, fill, fill, edge, edge, edge, edge};
    menuBacking = std::make_unique<ui::ColorMesh>();
    menuBacking->upload(square, colours, 8, GL_STATIC_DRAW);

    // The panel strip: the window's width by hudHeight, from the bottom edge.
    const float xres = float(g.xres), h = float(hudHeight);
    // Corners bottom-left, top-left, top-right, bottom-right, drawn as a fan in render; the bottom
    // corners take v 1 and the top corners v 0.
    const float positions[] = {0, 0, 0, 0, h, 0, xres, h, 0, xres, 0, 0};
    const float texCoords[] = {0, 1, 0, 0, 1, 0, 1, 1};
    panel = std::make_unique<PanelQuad>(positions, texCoords);

    buildCard();
    // Binds the recorded target and the window's viewport again after the card's update, as render
    // does after each container update.
    backToWindow(g);
}

void GameHUD::setCC(BluePrint* print)
{
    cardPrint = print;
    // Before makeWidgets there is no card to rebuild; the print is kept, and the first makeWidgets
    // builds the card from it.
    if (made) {
        target = boundFramebuffer();
        buildCard();
        backToWindow(hud::currentGeometry());
    }
}

void GameHUD::buildCard()
{
    commandCard->clear();
    commandCard->setLayout(0);
    const hud::Geometry g = hud::currentGeometry();
    const std::vector<hud::CardEntry> offer = hud::cardOffer(cardPrint, g);
    cardArgs.clear();
    cardArgs.reserve(offer.size());   // the buttons keep pointers into it
    for (const hud::CardEntry& e : offer) {
        cardArgs.push_back({this, e.ability});
        // activate is the callback of every button; each button's argument is its own CardArg,
        // naming the HUD and the ability.
        auto* b = new IconButton(g.button, g.button, &GameHUD::activate, e.ability->getIcon(), e.tip);
        b->setArg(&cardArgs.back());
        commandCard->add(b);
    }
    commandCard->update();
}

void GameHUD::activate(void* arg)
{
    if (!arg)
        return;
    const CardArg a = *static_cast<CardArg*>(arg);
    a.hud->world->activateCard(a.ability);
}

void GameHUD::setTTip(const std::string& text)
{
    toolText = hud::splitTip(text, hud::toolTextChars(hud::currentGeometry()));
}

void GameHUD::toggleMenu()
{
    page = Page::Game;
    // A second toggle closes the menu at once by zeroing menuDrop; opening starts it at 1, and
    // render passes it through hud::slideIn each frame.
    if (menuDrop != 0.0f) {
        menuDrop = 0.0f;
        return;
    }
    menuDrop = 1.0f;
    // Both recorded frames are reset, so a press right after opening cannot be mapped against a
    // page drawn before the menu closed.
    onScreen = beforeIt = DrawnFrame();
    // The menu swallows key-ups: nothing held may go on moving under it.
    mainCam.vel = glm::vec3(0.0f);
    mainCam.setSprint(false);
    shiftMod = false;
    pointShownPage();
}

void GameHUD::toggleSettings()
{
    // Only Game and Settings swap; any other page stays as it is.
    if (page == Page::Settings)
        page = Page::Game;
    else if (page == Page::Game)
        page = Page::Settings;
    pointShownPage();
}

hud::MenuPlace GameHUD::shownPlace(const Container& shown, const hud::Geometry& g, float drop) const
{
    // The place depends on the page's width, how far its widgets reach down and the slide, so the
    // same drop gives the same place in drawing and in input.
    return hud::menuPlace(g, drop, hud::menuPanel(g, shown.getSize().x, contentBottom(shown)));
}

hud::DrawnMenu GameHUD::drawnMenu(const DrawnFrame& frame, const Container& shown, const hud::Geometry& g) const
{
    // A frame counts as showing this page only when it drew the current page with a positive
    // slide.
    return {frame.page == page && frame.drop > 0.0f, shownPlace(shown, g, frame.drop)};
}

bool GameHUD::menuSeenAt(glm::ivec2 window) const
{
    const hud::Geometry g = hud::currentGeometry();
    // Checks both the frame on screen and the one before it, so a pointer over either drawn panel
    // counts as over the menu.
    for (const DrawnFrame* frame : {&onScreen, &beforeIt}) {
        const Container* drawn = pageMenu(frame->page);
        if (drawn && frame->drop > 0.0f &&
            hud::onMenuPanel(g, shownPlace(*drawn, g, frame->drop),
                             hud::menuPanel(g, drawn->getSize().x, contentBottom(*drawn)), window))
            return true;
    }
    return false;
}

glm::ivec2 GameHUD::pressOnPage(const Container& shown, const hud::Geometry& g, glm::ivec2 window) const
{
    // hud::menuPress gets both recorded frames and the page's child boxes; with no result, the
    // press goes to (-1, -1).
    return hud::menuPress(drawnMenu(beforeIt, shown, g), drawnMenu(onScreen, shown, g), shown.childBoxes(), window)
        .value_or(glm::ivec2(-1));
}

void GameHUD::pointShownPage()
{
    if (Container* shown = getShownMenu()) {
        const hud::MenuPlace place = shownPlace(*shown, hud::currentGeometry(), menuDrop);
        // Sends the hover again from the pointer's last window position, so widgets under a
        // pointer that stands still light up when the page moves or changes.
        ui::rehover(*shown, hud::toMenuPage(place, glm::ivec2(mainCam.mouseLoc)));
    }
}

void GameHUD::goToSettings()
{
    // The sliders are loaded from the current settings each time the page opens, so values changed
    // elsewhere show.
    if (volSlider)
        volSlider->setValue(floatSetting(Setting::Volume));
    if (panSlider)
        panSlider->setValue(floatSetting(Setting::GamePan));
    toggleSettings();
}

void GameHUD::backToMenu()
{
    // In memory only: "settings.ini" keeps its values until the next save.
    if (volSlider)
        gameOptions.setFloat("VOL", volSlider->getValue());
    if (panSlider)
        gameOptions.setFloat("GPAN", panSlider->getValue());
    toggleSettings();
}

void GameHUD::quitGame()
{
    world->end();
}

void GameHUD::toggleChatbar()
{
    // Closing the bar sends its text; opening it sends nothing.
    chatDrop = chatDrop == 0.0f ? 1.0f : 0.0f;
    if (chatDrop == 0.0f)
        sendChat();
}

void GameHUD::sendChat()
{
    // An empty bar sends nothing, so closing it again after a send does not send a blank message.
    if (!chatbar || chatbar->getText().empty())
        return;
    world->sendChat(chatMode, chatbar->getText());
    chatbar->setText("");
}

void GameHUD::incChatMode()
{
    // Cycles 0, 1, 0, keeping the index inside kChatColors.
    chatMode = (chatMode + 1) % 2;
    if (chatbar)
        chatbar->setColors(kChatColors[chatMode], kChatColors[chatMode]);
    std::cout << chatMode << std::endl;
}

void GameHUD::setDrag(glm::vec2 start, glm::vec2 stop)
{
    dStart = start;
    dStop = stop;
}

void GameHUD::input(const SDL_Event& e)
{
    // Events that arrive before any GL context exists are dropped, since making the widgets needs
    // one.
    if (!made) {
        if (!SDL_GL_GetCurrentContext())
            return;
        makeWidgets();
    }
    SDL_Event copy = e;
    // Only key-downs and text input reach the chat bar; the copy is reset before the card sees the
    // event.
    if (e.type == SDL_KEYDOWN || e.type == SDL_TEXTINPUT)
        chatCont->handleEvent(copy);
    copy = e;
    const hud::Geometry g = hud::currentGeometry();
    if (e.type == SDL_MOUSEMOTION) {
        // Pointer positions are turned into the card's own coordinates; other events reach the
        // card unchanged.
        const glm::ivec2 p = hud::toCard(g, glm::vec2(e.motion.x, e.motion.y));
        copy.motion.x = p.x;
        copy.motion.y = p.y;
    } else if (e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP) {
        const glm::ivec2 p = hud::toCard(g, glm::vec2(e.button.x, e.button.y));
        copy.button.x = p.x;
        copy.button.y = p.y;
    }
    commandCard->handleEvent(copy);
}

void GameHUD::menuInput()
{
    makeWidgets();
    // While the menu runs, the camera is switched out of mode 0.
    if (mainCam.mode == 0)
        mainCam.toggleMode();
    const hud::Geometry g = hud::currentGeometry();
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        // Every motion stores the window position, which pointShownPage later reuses.
        if (e.type == SDL_MOUSEMOTION)
            mainCam.mouseLoc = glm::vec2(float(e.motion.x), float(e.motion.y));
        else if (e.type == SDL_QUIT)
            quitGame();
        else if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_ESCAPE && e.key.repeat == 0)
            returnToGame();
        Container* shown = getShownMenu();
        // Events still drain from the queue while no page is shown, so nothing queued then reaches
        // a page opened later.
        if (!shown || menuDrop == 0.0f)
            continue;
        // Where the frame on screen drew the page: the render steps the
        // slide before it draws, and no frame comes between that and these
        // events. A press may have been made over the frame before, though.
        SDL_Event onPage = e;
        if (e.type == SDL_MOUSEMOTION) {
            const glm::ivec2 p = hud::toMenuPage(shownPlace(*shown, g, menuDrop), glm::ivec2(e.motion.x, e.motion.y));
            onPage.motion.x = p.x;
            onPage.motion.y = p.y;
        } else if (e.type == SDL_MOUSEBUTTONDOWN) {
            // Presses go through pressOnPage, which also weighs the frame before; motion and
            // releases use the current slide only.
            const glm::ivec2 p = pressOnPage(*shown, g, glm::ivec2(e.button.x, e.button.y));
            onPage.button.x = p.x;
            onPage.button.y = p.y;
        } else if (e.type == SDL_MOUSEBUTTONUP) {
            const glm::ivec2 p = hud::toMenuPage(shownPlace(*shown, g, menuDrop), glm::ivec2(e.button.x, e.button.y));
            onPage.button.x = p.x;
            onPage.button.y = p.y;
        }
        shown->handleEvent(onPage);
    }
}

void GameHUD::backToWindow(const hud::Geometry& g)
{
    glBindFramebuffer(GL_FRAMEBUFFER, target);
    glViewport(0, 0, g.xres, g.yres);
}

void GameHUD::drawQuad(GLuint program, GLuint texture, const glm::mat4& model, GLenum primitive)
{
    setUniform(program, "modelMatrix", model);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    glBindVertexArray(cVAO->vao);
    glDrawArrays(primitive, 0, 4);
}

void GameHUD::drawMenuPanel(GLuint program, float top, glm::vec2 size)
{
    setUniform(program, "mode", 1);
    // The panel's top edge lies at `top`, and the panel reaches size.y downward in y-up
    // coordinates.
    glm::mat4 m = glm::translate(glm::mat4(1.0f), glm::vec3(0.0f, top - size.y, 0.0f));
    setUniform(program, "modelMatrix", glm::scale(m, glm::vec3(size, 1.0f)));
    menuBacking->drawFan(0);
    // The border on the pixels' centres.
    m = glm::translate(glm::mat4(1.0f), glm::vec3(0.5f, top - size.y + 0.5f, 0.0f));
    setUniform(program, "modelMatrix", glm::scale(m, glm::vec3(size - glm::vec2(1.0f), 1.0f)));
    menuBacking->drawLoop(4);
}

void GameHUD::drawText(GLuint program, const hud::Geometry& g)
{
    // A box of no height draws no plate.
    const glm::vec4 box = hud::toolTextBox(g, toolText.size());
    if (box.w > 0.0f) {
        // The tool text grows above the strip, over a plate of its own.
        setUniform(program, "mode", 0);
        glm::mat4 m = glm::translate(glm::mat4(1.0f), glm::vec3(box.x, box.y, 5.0f));
        drawQuad(program, getTexture("plate"), glm::scale(m, glm::vec3(box.z, box.w, 1.0f)), GL_TRIANGLE_FAN);
    }
    TextRenderer text("TextAB");
    textHeight = g.textHeight;
    text.setRenderSize(g.glyphWidth, float(textHeight));
    setUniform(program, "mode", 2);
    glm::vec3 color = hud::kTextColor;
    setUniform(program, "textColor", color);
    const std::vector<hud::PanelRow> rows =
        hud::panelRows(g, hud::panelSelection(*world), hud::panelView(*world, &toolText), cBlink, hBlink);
    for (const hud::PanelRow& row : rows) {
        if (row.pos.y <= 0.0f)
            continue;   // wholly below the window
        // The colour uniform is set only when a row's colour differs from the last one set.
        if (row.color != color) {
            color = row.color;
            setUniform(program, "textColor", color);
        }
        setUniform(program, "modelMatrix", glm::translate(glm::mat4(1.0f), glm::vec3(row.pos, 10.0f)));
        text.renderString(row.text, 0.0f);
    }
    // Left at the default text colour for whatever draws next.
    setUniform(program, "textColor", hud::kTextColor);
}

void GameHUD::render(bool show)
{
    // The frame's target: the window, or the framebuffer a caller drew into.
    target = boundFramebuffer();
    makeWidgets();
    const hud::Geometry g = hud::currentGeometry();
    const GLuint program = useOverlay();
    glDisable(GL_DEPTH_TEST);

    // With show false, only the menu page and the chat bar are drawn.
    if (show) {
        setUniform(program, "modelMatrix", glm::mat4(1.0f));
        setUniform(program, "mode", 0);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, getTexture("hud"));
        glBindVertexArray(panel->vao);
        glDrawArrays(GL_TRIANGLE_FAN, 0, 4);

        drawText(program, g);

        setUniform(program, "mode", 0);
        // A zero stop point means no drag box; the box starts from dStart, turned from y-down
        // window pixels into y-up, and the flip makes a downward drag grow downward.
        if (dStop != glm::vec2(0.0f)) {
            glm::mat4 m = glm::translate(glm::mat4(1.0f), glm::vec3(dStart.x, float(g.yres) - dStart.y, 0.0f));
            m = glm::scale(m, glm::vec3(dStop.x - dStart.x, dStop.y - dStart.y, 1.0f));
            m = glm::scale(m, glm::vec3(1.0f, -1.0f, 1.0f));
            drawQuad(program, getTexture("drag"), m, GL_LINE_LOOP);
        }

        const glm::vec2 cardSize = commandCard->getSize();
        // The card's top-left corner sits at 90.5% of the window width and 90% of the strip's
        // height.
        drawQuad(program, commandCard->getTexture(),
                 placedFlipped(glm::vec2(0.905f * float(g.xres), 0.9f * float(hudHeight)), cardSize), GL_TRIANGLE_FAN);
        // The card is updated after its texture is drawn, so the image on screen is the one
        // updated the frame before; the chat bar below works the same way.
        commandCard->update();
        backToWindow(g);
        glUseProgram(program);
    }

    // Shifted before this frame's page is recorded; a frame with no shown page records an empty
    // DrawnFrame.
    beforeIt = onScreen;
    onScreen = DrawnFrame();
    if (Container* shown = getShownMenu(); shown && menuDrop > 0.0f) {
        const glm::vec2 size = shown->getSize();
        const float drop = hud::slideIn(menuDrop, size.y);
        if (drop != menuDrop) {
            // The page moves under a pointer that may stand still.
            menuDrop = drop;
            pointShownPage();
        }
        onScreen = {page, menuDrop};
        // The page's image brought up to date before it is drawn: its hover
        // is the one of this place.
        shown->update();
        // As after every container update here, the recorded target and the overlay program are
        // set again before drawing.
        backToWindow(g);
        glUseProgram(program);
        // The page's widgets lie on a panel of their own, over all that the
        // frame drew before (the tip box among it).
        const hud::MenuPlace place = shownPlace(*shown, g, menuDrop);
        drawMenuPanel(program, place.panelTop, hud::menuPanel(g, size.x, contentBottom(*shown)).size);
        setUniform(program, "mode", 0);
        drawQuad(program, shown->getTexture(),
                 placedFlipped(glm::vec2(place.page.x, float(g.yres) - place.page.y), size), GL_TRIANGLE_FAN);
    }

    if (chatDrop != 0.0f) {
        // The clear colour is set to transparent black before the chat bar's update.
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glUseProgram(program);
        setUniform(program, "mode", 0);
        // The bar's top edge is one row above hudFrac times the window width, so its bottom edge
        // rests at that height.
        drawQuad(program, chatCont->getTexture(),
                 placedFlipped(glm::vec2(0.0f, g.hudFrac * float(g.xres) + float(g.rowHeight)), chatCont->getSize()),
                 GL_TRIANGLE_FAN);
        chatCont->update();
        backToWindow(g);
    }

    glBindVertexArray(0);
    glBindTexture(GL_TEXTURE_2D, 0);
    // Depth testing, turned off at the start, is turned back on as the last step.
    glEnable(GL_DEPTH_TEST);
}
