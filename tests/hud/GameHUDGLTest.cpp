// The in-game HUD on a real context at 1024 x 768: the menu and its settings
// page, the chat bar, the command card's clicks and tips, and the drawn
// frame, saved as PNGs.
#include "hud/GameHUD.h"

#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <enet/enet.h>
#include <gtest/gtest.h>

#include "engine/Camera.h"
#include "engine/GameOptions.h"
#include "engine/Random.h"
#include "hud/GameInput.h"
#include "hud/PointerInput.h"
#include "net/Packet.h"
#include "ui/Container.h"
#include "ui/KSlider.h"
#include "ui/KTextField.h"
#include "units/Ability.h"
#include "units/BluePrint.h"
#include "units/Order.h"
#include "units/SimpleAbilities.h"
#include "units/Unit.h"
#include "support/Battle.h"
#include "support/GLFixture.h"
#include "support/InputEvents.h"
#include "support/WorldBuild.h"

namespace {

constexpr int kWidth = 1024, kHeight = 768;

class GameHUDGLTest : public GameDataGLTest {
protected:
    void SetUp() override
    {
        GameDataGLTest::SetUp();
        setWindowSize(kWidth, kHeight);
        gameOptions.properties.erase("VOL");
        gameOptions.properties.erase("GPAN");
        loadGameData({"Textures", "Shaders", "Fonts", "Locals", "Blueprints"});
        loadTexts();
        seedRandom(5);
        thisPlayer = 1;
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    void TearDown() override
    {
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        theWorld = nullptr;
        GameDataGLTest::TearDown();
    }
};

GameHUD& hudOf(World& w)
{
    return static_cast<GameHUD&>(w.getHud());
}

// One HUD frame into the framebuffer, cleared to dark grey first.
void drawFrame(World& w, TestFramebuffer& fb, bool show)
{
    fb.bind();
    glClearColor(0.15f, 0.15f, 0.15f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    w.getHud().render(show);
}

// HUD frames, the last one read back.
std::vector<uint8_t> drawHud(World& w, TestFramebuffer& fb, bool show, int frames = 1)
{
    for (int i = 0; i < frames; ++i)
        drawFrame(w, fb, show);
    fb.bind();
    return fb.read();
}

glm::ivec3 pixel(const std::vector<uint8_t>& px, int x, int y)
{
    const uint8_t* p = &px[(size_t(y) * kWidth + size_t(x)) * 4];
    return glm::ivec3(p[0], p[1], p[2]);
}

// Pixels in the window rectangle [x0, x1) x [y0, y1) (y down) unlike the
// cleared background.
int drawnIn(const std::vector<uint8_t>& px, int x0, int y0, int x1, int y1)
{
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            n += pixel(px, x, y) != glm::ivec3(38, 38, 38);
    return n;
}

// Where the menu's panel drawn over the cleared background ends at column
// `x` of a frame `size.x` wide: the row below its last drawn one.
int drawnBottom(const std::vector<uint8_t>& px, glm::ivec2 size, int x)
{
    const auto drawn = [&](int y) {
        const uint8_t* p = &px[(size_t(y) * size_t(size.x) + size_t(x)) * 4];
        return glm::ivec3(p[0], p[1], p[2]) != glm::ivec3(38, 38, 38);
    };
    int bottom = size.y;
    while (bottom > 0 && !drawn(bottom - 1))
        --bottom;
    return bottom;
}

void pushed(SDL_Event e)
{
    SDL_PushEvent(&e);
}

// Presses and releases the left button at a window point through the HUD.
void clickHud(GameHUD& h, int x, int y)
{
    h.input(ev::press(SDL_BUTTON_LEFT, x, y));
    h.input(ev::release(SDL_BUTTON_LEFT, x, y));
}

} // namespace

TEST_F(GameHUDGLTest, MenuPagesAndSettings)
{
    RunningWorld r(1, 1, 1);
    r.addPlayers(1);
    GameHUD& h = hudOf(r.world);
    TestFramebuffer fb(kWidth, kHeight);
    drawHud(r.world, fb, true);
    ASSERT_NE(h.getGameMenu(), nullptr);
    EXPECT_EQ(h.getShownMenu(), nullptr);

    // Opening stops the camera and Shift; Escape closes and reaches the page.
    mainCam.vel = glm::vec3(1, 0, 1);
    mainCam.sprint = true;
    shiftMod = true;
    r.world.toggleMenu();
    EXPECT_EQ(h.getMenuDrop(), 1.0f);
    EXPECT_EQ(h.getShownMenu(), h.getGameMenu());
    EXPECT_EQ(mainCam.vel, glm::vec3(0.0f));
    EXPECT_FALSE(mainCam.sprint);
    EXPECT_FALSE(shiftMod);
    drawHud(r.world, fb, true);
    EXPECT_NEAR(h.getMenuDrop(), 0.9f + 76.8f, 1e-3);
    pushed(ev::down(SDLK_ESCAPE));
    h.menuInput();
    EXPECT_EQ(h.getMenuDrop(), 0.0f);
    EXPECT_EQ(mainCam.mode, 1);

    // A window's close ends the game loop, not the program; so does "QT".
    r.world.toggleMenu();
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    pushed(quit);
    h.menuInput();
    EXPECT_TRUE(r.world.hasQuit());
    EXPECT_FALSE(r.world.isDecided()) << "a game left is not decided";

    RunningWorld second(1, 1, 1);
    GameHUD& h2 = hudOf(second.world);
    drawHud(second.world, fb, true);
    second.world.toggleMenu();
    drawHud(second.world, fb, true, 60);
    const int R = 30;
    pushed(ev::press(SDL_BUTTON_LEFT, 150, 2 * R + R / 2));   // the third row: "QT"
    h2.menuInput();
    EXPECT_TRUE(second.world.hasQuit());
    EXPECT_FALSE(second.world.isDecided());

    // Settings: the stored values (defaults without keys), kept in memory by
    // "BK", dropped by Escape.
    const std::vector<uint8_t> menuPx = drawHud(second.world, fb, true, 40);
    testgl::saveScreenshot("hud-menu", kWidth, kHeight, menuPx);
    EXPECT_GT(drawnIn(menuPx, 0, 0, 300, 4 * R), 3000);
    EXPECT_EQ(drawnIn(menuPx, 400, 0, 900, 500), 0);
    h2.goToSettings();
    EXPECT_EQ(h2.getShownMenu(), h2.getSettingsMenu());
    ASSERT_EQ(ingameOptions.vol, h2.getSettingsMenu()->getChildren()[2].second);
    EXPECT_EQ(ingameOptions.vol->getValue(), 0.5f);
    EXPECT_EQ(ingameOptions.pan->getValue(), 1.7f);
    const std::vector<uint8_t> setPx = drawHud(second.world, fb, false, 3);
    testgl::saveScreenshot("hud-settings", kWidth, kHeight, setPx);
    EXPECT_GT(drawnIn(setPx, 0, 0, 300, 200), 3000);
    EXPECT_EQ(drawnIn(setPx, 0, kHeight - 100, kWidth, kHeight), 0);   // show false: no panel

    ingameOptions.vol->setValue(1.25f);
    ingameOptions.pan->setValue(4.0f);
    h2.backToMenu();
    EXPECT_EQ(h2.getShownMenu(), h2.getGameMenu());
    EXPECT_EQ(gameOptions.getFloat("VOL", 0), 1.25f);
    EXPECT_EQ(gameOptions.getFloat("GPAN", 0), 4.0f);
    EXPECT_FALSE(std::ifstream("settings.ini").good());
    h2.goToSettings();
    ingameOptions.vol->setValue(0.1f);
    pushed(ev::down(SDLK_ESCAPE));
    h2.menuInput();
    second.world.toggleMenu();
    h2.goToSettings();
    EXPECT_EQ(ingameOptions.vol->getValue(), 1.25f);

    // Values the program refuses show, and go back, as the defaults it uses.
    h2.backToMenu();
    gameOptions.setString("VOL", "nan");
    gameOptions.setString("GPAN", "inf");
    h2.goToSettings();
    EXPECT_EQ(ingameOptions.vol->getValue(), 0.5f);
    EXPECT_EQ(ingameOptions.pan->getValue(), 1.7f);
    h2.backToMenu();
    EXPECT_EQ(gameOptions.getString("VOL", ""), "0.5");
    EXPECT_EQ(gameOptions.getString("GPAN", ""), "1.7");
}

TEST_F(GameHUDGLTest, NoMenuButtonStaysLitAfterThePageChanges)
{
    RunningWorld r(1, 1, 1);
    GameHUD& h = hudOf(r.world);
    TestFramebuffer fb(kWidth, kHeight);
    drawHud(r.world, fb, true);
    const int R = 30;
    const glm::ivec2 settings(150, R + R / 2);   // the second row: "ST"
    Component* button = h.getGameMenu()->getChildren()[1].second;
    const auto hoverAfter = [&](const std::function<void()>& change) {
        pushed(ev::motion(settings.x, settings.y));
        h.menuInput();
        EXPECT_TRUE(button->getHover());
        change();
        return button->getHover();
    };
    r.world.toggleMenu();
    drawHud(r.world, fb, true, 60);
    // Chosen, then back from the settings page with the pointer elsewhere.
    EXPECT_FALSE(hoverAfter([&] {
        pushed(ev::press(SDL_BUTTON_LEFT, settings.x, settings.y));
        pushed(ev::motion(600, 600));
        h.menuInput();
        ASSERT_EQ(h.getShownMenu(), h.getSettingsMenu());
        h.backToMenu();
    }));
    // Closed, and opened again with the pointer elsewhere.
    EXPECT_FALSE(hoverAfter([&] {
        r.world.toggleMenu();
        mainCam.mouseLoc = glm::vec2(600, 600);
        r.world.toggleMenu();
    }));
}

// A press and the hover reach the button drawn under the pointer while the
// page slides in, at each window size: found in the drawn frame, by the
// panel's bottom edge.
TEST_F(GameHUDGLTest, TheMenuAnswersWhereItIsDrawnThroughItsSlide)
{
    constexpr int x = 150;
    for (const glm::ivec2 size : {glm::ivec2(800, 600), glm::ivec2(1024, 768), glm::ivec2(1920, 1080)})
        // "BK" coming in, half of the page in, nearly in place, in place
        // (and closed at once).
        for (const int frames : {20, 26, 80, 300}) {
            SCOPED_TRACE(testing::Message() << size.x << "x" << size.y << " after " << frames << " frames");
            setWindowSize(size.x, size.y);
            const int R = hud::currentGeometry().rowHeight, margin = R / 4;
            RunningWorld r(1, 1, 1);
            GameHUD& h = hudOf(r.world);
            TestFramebuffer fb(size.x, size.y);
            drawHud(r.world, fb, false);
            const glm::ivec2 standing(x, 20);   // the pointer stands still from before the menu opened
            mainCam.mouseLoc = standing;
            r.world.toggleMenu();
            const std::vector<uint8_t> px = drawHud(r.world, fb, false, frames);
            if (frames == 26)
                testgl::saveScreenshot("hud-menu-sliding-" + std::to_string(size.x), size.x, size.y, px);
            const int bottom = drawnBottom(px, size, x);
            // Rows "MU", "ST", "QT", "BK" of R each, above the panel's bottom margin.
            const int rowsTop = bottom - margin - 4 * R;
            ASSERT_GT(bottom, margin + R) << "the last row is drawn";
            if (frames <= 26)
                ASSERT_LT(rowsTop, 0) << "part-way in";
            const auto& rows = h.getGameMenu()->getChildren();
            // The one button hovered (1..3), -1 for none, -2 for more.
            const auto hovered = [&] {
                int which = -1;
                for (size_t i = 1; i < rows.size(); ++i)
                    if (rows[i].second->getHover())
                        which = which == -1 ? int(i) : -2;
                return which;
            };
            const int under = (standing.y - rowsTop) / R;
            EXPECT_EQ(hovered(), under >= 1 && under <= 3 ? under : -1) << "a pointer standing while the page moves";

            for (int row = 1; row <= 3; ++row) {
                const int y = rowsTop + row * R + R / 2;
                if (y < 2)
                    continue;   // not in the window yet
                pushed(ev::motion(x, y));
                h.menuInput();
                EXPECT_EQ(hovered(), row) << "pointer at y " << y;
            }
            if (frames == 300) {
                // Closed by Escape: a press later in the same pump finds no
                // page where "QT" was.
                const int quit = rowsTop + 2 * R + R / 2;
                pushed(ev::down(SDLK_ESCAPE));
                pushed(ev::press(SDL_BUTTON_LEFT, x, quit));
                pushed(ev::release(SDL_BUTTON_LEFT, x, quit));
                h.menuInput();
                EXPECT_EQ(h.getMenuDrop(), 0.0f);
                EXPECT_FALSE(r.world.hasQuit());
                continue;
            }
            const int back = rowsTop + 3 * R + R / 2;
            pushed(ev::press(SDL_BUTTON_LEFT, x, back));
            pushed(ev::release(SDL_BUTTON_LEFT, x, back));
            h.menuInput();
            EXPECT_EQ(h.getMenuDrop(), 0.0f) << "\"BK\" went back to the game";
            EXPECT_FALSE(r.world.hasQuit());
            EXPECT_EQ(h.getShownMenu(), h.getGameMenu());
        }
}

// The game loop's frames for the HUD alone, in the loop's order: the events
// read (the menu's, while it is open), then the frame drawn into the
// framebuffer, cleared to dark grey first; the last one read back.
std::vector<uint8_t> loopFrames(World& w, TestFramebuffer& fb, int frames)
{
    for (int i = 0; i < frames; ++i) {
        if (w.getHud().getMenuDrop() != 0.0f)
            w.getHud().menuInput();
        drawFrame(w, fb, false);
    }
    fb.bind();
    return fb.read();
}

// Presses on the in-game menu's buttons at the rows the player saw them
// on, while the page slides in and once it is in place: the first two and
// the last two pixel rows of each button in the frame on screen (found in
// it by the panel's bottom edge), the press read before the next frame is
// drawn, or made while the loop drew that frame and so read only after it
// is on screen. Each acts on the button seen there or on nothing, never on
// the row above or below; in place every row inside a button acts on it.
TEST_F(GameHUDGLTest, APressOnTheSlidingMenuActsOnTheButtonSeenUnderIt)
{
    constexpr int x = 150;
    for (const glm::ivec2 size : {glm::ivec2(800, 600), glm::ivec2(1024, 768), glm::ivec2(1920, 1080)}) {
        setWindowSize(size.x, size.y);
        const int R = hud::currentGeometry().rowHeight, margin = R / 4;
        TestFramebuffer fb(size.x, size.y);
        // "BK" coming in, some 7 pixels a frame; all three buttons in view
        // at 800 x 600, some 4 pixels a frame; in place.
        for (const int frames : {20, 27, 80}) {
            std::unique_ptr<RunningWorld> r;
            float slid = 0.0f;
            int rowsTop = 0;
            // The menu opened and slid `frames` frames in, the last one on
            // screen: again unless a press left it so. A world that quit is
            // replaced.
            const auto slide = [&] {
                if (r && !r->world.hasQuit() && hudOf(r->world).getMenuDrop() == slid)
                    return;
                if (!r || r->world.hasQuit()) {
                    r.reset();
                    r = std::make_unique<RunningWorld>(1, 1, 1);
                }
                World& w = r->world;
                if (w.getHud().getMenuDrop() != 0.0f)
                    w.toggleMenu();
                w.toggleMenu();
                const std::vector<uint8_t> px = loopFrames(w, fb, frames);
                slid = w.getHud().getMenuDrop();
                if (frames == 27)
                    testgl::saveScreenshot("hud-menu-pressed-sliding-" + std::to_string(size.x), size.x, size.y, px);
                // Rows "MU", "ST", "QT", "BK" of R each, above the panel's bottom margin.
                rowsTop = drawnBottom(px, size, x) - margin - 4 * R;
            };
            // What a press acted on: 1 "ST" (and back), 2 "QT", 3 "BK", -1 nothing.
            const auto acted = [&] {
                GameHUD& h = hudOf(r->world);
                if (r->world.hasQuit())
                    return 2;
                if (h.getMenuDrop() == 0.0f)
                    return 3;
                if (h.getShownMenu() != h.getSettingsMenu())
                    return -1;
                h.backToMenu();
                return 1;
            };
            for (int button = 1; button <= 3; ++button)
                for (const int dy : {0, 1, R - 2, R - 1})
                    for (const bool late : {false, true}) {
                        if (late && frames == 80)
                            continue;   // in place the next frame is the same
                        slide();
                        const int y = rowsTop + button * R + dy;
                        if (y < 0)
                            continue;   // not in the window yet
                        SCOPED_TRACE(testing::Message() << size.x << "x" << size.y << " after " << frames
                                                        << " frames, button " << button << " row " << dy << " at y "
                                                        << y << (late ? ", read after the next frame" : ""));
                        GameHUD& h = hudOf(r->world);
                        if (late)
                            h.menuInput();   // the loop read the events before the press came
                        pushed(ev::press(SDL_BUTTON_LEFT, x, y));
                        pushed(ev::release(SDL_BUTTON_LEFT, x, y));
                        if (late)
                            drawFrame(r->world, fb, false);
                        h.menuInput();
                        const int got = acted();
                        EXPECT_TRUE(got == -1 || got == button) << "acted on row " << got;
                        if (frames == 80 && dy != 0)
                            EXPECT_EQ(got, button) << "in place";
                    }
        }
    }
}

// The first frame that shows a page put in front draws it as it is, not an
// image it never had: each row of the settings page shows its text or its
// widget on the frame right after "ST".
TEST_F(GameHUDGLTest, APagePutInFrontShowsOnItsFirstFrame)
{
    RunningWorld r(1, 1, 1);
    GameHUD& h = hudOf(r.world);
    TestFramebuffer fb(kWidth, kHeight);
    r.world.toggleMenu();
    loopFrames(r.world, fb, 80);
    const int R = hud::currentGeometry().rowHeight, margin = R / 4;
    const glm::ivec2 settings(150, margin + R + R / 2);   // "ST", in place
    pushed(ev::press(SDL_BUTTON_LEFT, settings.x, settings.y));
    pushed(ev::release(SDL_BUTTON_LEFT, settings.x, settings.y));
    const std::vector<uint8_t> first = loopFrames(r.world, fb, 1);
    ASSERT_EQ(h.getShownMenu(), h.getSettingsMenu());
    testgl::saveScreenshot("hud-settings-first-frame", kWidth, kHeight, first);
    for (const auto& [pos, child] : h.getSettingsMenu()->getChildren()) {
        const glm::ivec2 top = glm::ivec2(pos) + glm::ivec2(0, margin), end = top + glm::ivec2(child->getSize());
        int bright = 0;   // text and bevels; the page is dark, its panel's border left out
        for (int y = top.y; y < end.y; ++y)
            for (int x = top.x + 2; x < end.x - 2; ++x)
                bright += glm::any(glm::greaterThan(pixel(first, x, y), glm::ivec3(100)));
        EXPECT_GT(bright, 50) << "the row at " << pos.y;
    }
}

// A press made while the in-game menu was still on screen reaches nothing
// behind it, though the menu closed before the press was read: the second
// press of a double click on "BK", read before the next frame is drawn. A
// frame later the game takes a press there. What counts is the panel as
// drawn, to its last pixel.
TEST_F(GameHUDGLTest, APressOnTheMenuJustClosedReachesNothingBehindIt)
{
    RunningWorld r(1, 1, 1);
    GameHUD& h = hudOf(r.world);
    TestFramebuffer fb(kWidth, kHeight);
    resetInput();
    r.world.toggleMenu();
    const std::vector<uint8_t> px = loopFrames(r.world, fb, 80);
    const int bottom = drawnBottom(px, {kWidth, kHeight}, 150);
    int right = kWidth;
    while (right > 0 && pixel(px, right - 1, 20) == glm::ivec3(38, 38, 38))
        --right;
    EXPECT_TRUE(h.menuSeenAt({150, bottom - 1}));
    EXPECT_FALSE(h.menuSeenAt({150, bottom}));
    EXPECT_TRUE(h.menuSeenAt({right - 1, 20}));
    EXPECT_FALSE(h.menuSeenAt({right, 20}));

    const int R = hud::currentGeometry().rowHeight;
    const glm::ivec2 back(150, R / 4 + 3 * R + R / 2);
    pushed(ev::press(SDL_BUTTON_LEFT, back.x, back.y));
    pushed(ev::release(SDL_BUTTON_LEFT, back.x, back.y));
    loopFrames(r.world, fb, 1);
    ASSERT_EQ(h.getMenuDrop(), 0.0f);
    bool quit = false;
    // The game's input takes the events from now on.
    const auto pressAt = [&](glm::ivec2 p) {
        pushed(ev::press(SDL_BUTTON_LEFT, p.x, p.y, 2));
        gameInput(quit);
        const bool taken = dragging == 1;
        pushed(ev::release(SDL_BUTTON_LEFT, p.x, p.y, 2));
        gameInput(quit);
        return taken;
    };
    EXPECT_FALSE(pressAt(back)) << "made over the menu";
    EXPECT_TRUE(pressAt({right, back.y})) << "beside it";
    loopFrames(r.world, fb, 1);
    EXPECT_TRUE(pressAt(back)) << "a frame later";
    EXPECT_FALSE(quit);
}

TEST_F(GameHUDGLTest, ChatBarSendsOnClosing)
{
    RunningWorld r(1, 1, 1);
    Player red(1, "Red", false);
    red.addAlly(1);
    r.world.addPlayer(red);
    r.world.setRunning(true);
    GameHUD& h = hudOf(r.world);
    TestFramebuffer fb(kWidth, kHeight);
    drawHud(r.world, fb, true);

    // A host on loopback shows its own lines.
    ASSERT_EQ(enet_initialize(), 0);
    ENetAddress any{};
    enet_address_set_host(&any, "127.0.0.1");
    ENetHost* host = enet_host_create(&any, 4, 2, 0, 0);
    ASSERT_NE(host, nullptr);
    server = host;

    testing::internal::CaptureStdout();
    r.world.hudIncChat();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "1\n");
    EXPECT_EQ(h.getChatMode(), 1);

    r.world.hudChat();
    EXPECT_EQ(h.getChatDrop(), 1.0f);
    r.world.hudChat();   // empty: nothing sent
    EXPECT_TRUE(r.world.getChatView().empty());
    EXPECT_EQ(h.getChatMode(), 1);

    r.world.hudChat();
    r.world.hudInput(ev::text("hello"));
    r.world.hudInput(ev::text(" there"));
    r.world.hudInput(ev::down(SDLK_BACKSPACE));
    EXPECT_EQ(h.getChatbar()->getText(), "hello ther");
    const std::vector<uint8_t> px = drawHud(r.world, fb, true, 2);
    testgl::saveScreenshot("hud-chat-bar", kWidth, kHeight, px);
    // The bar lies on the panel, full width, R high.
    EXPECT_GT(drawnIn(px, 0, kHeight - 102 - 30, kWidth, kHeight - 102), 2000);
    r.world.hudChat();
    EXPECT_EQ(r.world.getChatView(), std::list<std::string>{"Red: hello ther"});
    EXPECT_EQ(r.world.getChatLog(), std::vector<std::string>{"Red: hello ther"});
    EXPECT_EQ(h.getChatbar()->getText(), "");

    server = nullptr;
    enet_host_destroy(host);
    enet_deinitialize();
}

TEST_F(GameHUDGLTest, TheCardActsAndShowsTips)
{
    RunningWorld r(2, 2, 2);
    fillFloor(r.world);
    Player p(1, "Red", false);
    p.addAlly(1);
    p.startPrint = "HR Base";
    r.world.addPlayer(p);
    Player& red = *r.world.getPlayer(1);
    BluePrint* proto = BluePrint::makePre1(&red);
    red.setPrecursor(proto);
    Unit* a = r.place(*proto, 1, glm::vec3(8, 4, 8));
    Unit* b = r.place(*proto, 1, glm::vec3(20, 4, 8));
    for (Unit* u : {a, b})
        u->addOrder(new WaitOrder(500));
    r.world.getSelected() = {a, b};
    r.world.setCC(proto);
    GameHUD& h = hudOf(r.world);
    EXPECT_EQ(h.getCardPrint(), proto);

    TestFramebuffer fb(kWidth, kHeight);
    drawHud(r.world, fb, true);
    ASSERT_EQ(h.getCommandCard()->getChildren().size(), 6u);

    // Over the sixth button (HR Base): its tip at the next draw; off: gone.
    r.world.hudInput(ev::motion(957, 707));
    drawHud(r.world, fb, true);
    ASSERT_FALSE(h.getToolText().empty());
    EXPECT_EQ(h.getToolText()[0], "HR Base");
    const std::vector<uint8_t> px = drawHud(r.world, fb, true);
    testgl::saveScreenshot("hud-card-tip", kWidth, kHeight, px);
    EXPECT_GT(drawnIn(px, 798, kHeight - 90, 926, kHeight - 60), 20);   // tool text
    r.world.hudInput(ev::motion(500, 300));
    drawHud(r.world, fb, true);
    EXPECT_TRUE(h.getToolText().empty());

    clickHud(h, 957, 707);
    EXPECT_EQ(r.world.getCallback(), proto->getAbles()[5]);
    r.world.setCallback(nullptr);
    clickHud(h, 936, 686);
    for (Unit* u : {a, b})
        for (const Order* o : u->getOrders())
            EXPECT_EQ(dynamic_cast<const WaitOrder*>(o), nullptr);
}

TEST_F(GameHUDGLTest, ACardButtonActsOnlyOnTheReleaseOfItsOwnPress)
{
    RunningWorld r(2, 2, 2);
    fillFloor(r.world);
    Player p(1, "Red", false);
    r.world.addPlayer(p);
    Player& red = *r.world.getPlayer(1);
    BluePrint* proto = BluePrint::makePre1(&red);
    red.setPrecursor(proto);
    Unit* a = r.place(*proto, 1, glm::vec3(8, 4, 8));
    r.world.getSelected() = {a};
    r.world.setCC(proto);
    TestFramebuffer fb(kWidth, kHeight);
    drawHud(r.world, fb, true);
    ASSERT_EQ(hudOf(r.world).getCommandCard()->getChildren().size(), 6u);

    // Through the game's own input, the sixth button at (957, 707).
    resetInput();
    mainCam.mode = 1;
    bool quit = false;
    const auto play = [&](const std::vector<SDL_Event>& events) {
        for (const SDL_Event& e : events)
            handleGameEvent(e, worldInputTarget(), quit);
    };
    const struct {
        const char* name;
        std::vector<SDL_Event> events;
    } strays[] = {
        {"a box dragged from the world onto the button",
         {ev::press(SDL_BUTTON_LEFT, 400, 300), ev::motion(957, 707), ev::release(SDL_BUTTON_LEFT, 957, 707)}},
        {"a press on the button released in the world, then a box dragged onto it",
         {ev::press(SDL_BUTTON_LEFT, 957, 707), ev::motion(500, 300), ev::release(SDL_BUTTON_LEFT, 500, 300),
          ev::press(SDL_BUTTON_LEFT, 400, 300), ev::motion(957, 707), ev::release(SDL_BUTTON_LEFT, 957, 707)}},
        {"a press on another button released on this one",
         {ev::press(SDL_BUTTON_LEFT, 936, 686), ev::motion(957, 707), ev::release(SDL_BUTTON_LEFT, 957, 707)}},
    };
    for (const auto& stray : strays) {
        play(stray.events);
        EXPECT_EQ(r.world.getCallback(), nullptr) << stray.name;
    }
    play({ev::press(SDL_BUTTON_LEFT, 957, 707), ev::release(SDL_BUTTON_LEFT, 957, 707)});
    EXPECT_EQ(r.world.getCallback(), proto->getAbles()[5]);
    r.world.setCallback(nullptr);
    resetInput();
}

TEST_F(GameHUDGLTest, ABattleFrameWithItsHud)
{
    makeStars(5);
    Battle b(4, 2, 2);
    auto print = Battle::gunship();
    b.group(*print, 1, glm::vec3(18.0f, 2.0f, 8.0f), 3, 3, 3.5f);
    b.group(*print, 2, glm::vec3(34.0f, 2.0f, 8.0f), 3, 3, 3.5f);
    b.world.generate(false, 0, 0);
    b.world.getPlayer(1)->setResource(120.0f, 2.0f);
    b.world.readyCamera();
    TestFramebuffer fb(kWidth, kHeight);
    fb.bind();
    for (int i = 0; i < 40; ++i) {
        b.fire();
        b.world.frame(testgl::window(), 1);
    }
    for (const auto& [id, u] : b.world.getUnits())
        if (u->isAlive() && u->getFaction() == 1)
            b.world.getSelected().push_back(u);
    ASSERT_FALSE(b.world.getSelected().empty());
    // The design as a stream gives it: stop, hold, attack.
    BluePrint read("Gunship");
    read.read(print->toBytes(), b.world.getPlayer(1));
    ASSERT_EQ(read.getAbles().size(), 3u);
    b.world.setCC(&read);
    b.world.setMDrag(glm::vec2(600, 500), glm::vec2(300, 200));   // up and to the left
    b.world.setTooltip(0, 0, "Attack");
    eyeOver(b.world.getSelected().front()->getPos());
    fb.bind();
    b.world.frame(testgl::window(), 1);
    fb.bind();
    const std::vector<uint8_t> px = fb.read();
    testgl::saveScreenshot("hud-battle", kWidth, kHeight, px);

    const auto lit = [&](int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                n += pixel(px, x, y) != glm::ivec3(0);
        return n;
    };
    const int top = kHeight - 102;
    EXPECT_GT(lit(0, top + 2, kWidth, kHeight), kWidth * 40);          // the panel
    EXPECT_GT(drawnIn(px, 30, top + 10, 200, top + 30), 20);           // unit rows
    // Resource text in its colours: carbon blue, hydrogen yellow.
    int carbon = 0;
    for (int y = top + 10; y < top + 40; ++y)
        for (int x = 644; x < 790; ++x)
            carbon += glm::length(glm::vec3(pixel(px, x, y)) - glm::vec3(127, 153, 255)) < 60.0f;
    EXPECT_GT(carbon, 10);
    EXPECT_GT(lit(927, top + 10, 990, top + 31), 300);                 // the card's icons
    // The drag outline: its corners' edges, not its inside.
    EXPECT_NE(pixel(px, 450, 200), pixel(px, 450, 260));
    EXPECT_NE(pixel(px, 300, 350), pixel(px, 340, 350));
}

TEST_F(GameHUDGLTest, CardsOfTheBuiltInDesigns)
{
    RunningWorld r(1, 1, 1);
    Player p(1, "Red", false);
    p.startPrint = "HR Base";
    r.world.addPlayer(p);
    Player& red = *r.world.getPlayer(1);
    TestFramebuffer fb(kWidth, kHeight);
    std::vector<std::unique_ptr<BluePrint>> prints;
    for (int choice = 0; choice < 6; ++choice) {
        prints.push_back(std::make_unique<BluePrint>("b" + std::to_string(choice)));
        prints.back()->read(builtinPrint(choice), &red);
    }
    auto archive = std::make_unique<BluePrint>("Works");
    archive->addAbility(new AStop());
    archive->addAbility(new AHold());
    archive->addAbility(new ABuild(red.getPrint("HR Base")));
    archive->addAbility(new ASetPlace());
    archive->addAbility(new ASetRally());
    std::vector<BluePrint*> cards;
    for (auto& pr : prints)
        cards.push_back(pr.get());
    cards.push_back(red.getPrint("HR Base"));
    cards.push_back(archive.get());

    // All eight cards side by side in one picture, each cut from its frame.
    std::vector<uint8_t> sheet(size_t(kWidth) * kHeight * 4, 0);
    GameHUD& h = hudOf(r.world);
    for (size_t i = 0; i < cards.size(); ++i) {
        r.world.setCC(cards[i]);
        const std::vector<uint8_t> px = drawHud(r.world, fb, true, 2);
        EXPECT_EQ(h.getCommandCard()->getChildren().size(), cards[i]->getAbles().size());
        EXPECT_GT(drawnIn(px, 927, kHeight - 92, 1014, kHeight - 6), 0) << i;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x)
                for (int c = 0; c < 4; ++c)
                    sheet[(size_t(y + 100 * int(i / 4)) * kWidth + size_t(x) + 110 * (i % 4)) * 4 + size_t(c)] =
                        px[(size_t(kHeight - 100 + y) * kWidth + size_t(920 + x)) * 4 + size_t(c)];
    }
    testgl::saveScreenshot("hud-cards", kWidth, kHeight, sheet);
}

TEST_F(GameHUDGLTest, AnOpenMenuTakesTheLoopsInputAndStopsTheClock)
{
    makeStars(5);
    RunningWorld r(1, 1, 1);
    r.addPlayers(1);
    fillFloor(r.world);
    r.world.generate(false, 0, 0);
    GameHUD& h = hudOf(r.world);
    r.world.toggleMenu();
    TestFramebuffer fb(kWidth, kHeight);
    fb.bind();
    r.world.setFrameLimit(12);
    r.world.run(testgl::window());
    // Single player: the clock stood while the menu slid in.
    EXPECT_EQ(r.world.getTime(), 0u);
    EXPECT_GT(h.getMenuDrop(), 500.0f);

    // A close request reaches the menu's input and ends the loop at once.
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    pushed(quit);
    r.world.setFrameLimit(0);
    r.world.run(testgl::window());
    EXPECT_TRUE(r.world.hasQuit());
    EXPECT_EQ(r.world.getFramesRun(), 1);
    EXPECT_NE(h.getMenuDrop(), 0.0f);
}
