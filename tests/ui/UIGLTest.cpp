#include "ui/UI.h"

#include <algorithm>

#include "ui/KButton.h"
#include "ui/KTextField.h"
#include "ui/WidgetFixture.h"

using namespace uitest;

namespace {

/** A root that records every event and update it gets. */
class Recorder : public Container {
public:
    Recorder(int w, int h) : Container(w, h) {}
    void handleEvent(SDL_Event& e) override
    {
        got.push_back(e);
        Container::handleEvent(e);
    }
    bool update() override
    {
        ++updates;
        return Container::update();
    }
    std::vector<SDL_Event> got;
    int updates = 0;
};

/** A field that records the keys it sees. */
class KeyedField : public KTextField {
public:
    KeyedField() : KTextField(100, 30, nullptr, "") {}
    void handleEvent(SDL_Event& e) override
    {
        if (e.type == SDL_KEYDOWN)
            keys.push_back(e.key.keysym.sym);
        KTextField::handleEvent(e);
    }
    std::vector<SDL_Keycode> keys;
};

int handled[3] = {0, 0, 0};
int drains = 0;
size_t eventsAtDrain = 0;
Recorder* drainWatch = nullptr;

void pushUser(Uint32 type, int code)
{
    SDL_Event e{};
    e.type = type;
    e.user.code = code;
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}

void push(SDL_Event e)
{
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}

class MenuLoop : public WidgetGL {
protected:
    void SetUp() override
    {
        WidgetGL::SetUp();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        handled[0] = handled[1] = handled[2] = 0;
    }
    void TearDown() override
    {
        UI::setDrainHook(nullptr);
        WidgetGL::TearDown();
    }
};

} // namespace

TEST_F(MenuLoop, UserEventsRunTheirHandlersByCode)
{
    static const Uint32 type = SDL_RegisterEvents(1);
    UI ui(testgl::window());
    auto* root = new Recorder(100, 100);
    ui.setMainPane(root);
    ui.enableUserEvent(type);
    ui.registerUserEvent(0, [](SDL_Event&) { ++handled[0]; });
    ui.registerUserEvent(2, [](SDL_Event&) { ++handled[2]; });
    ui.registerUserEvent(-3, [](SDL_Event&) { ++handled[1]; });  // refused
    for (int code : {0, 2, 7, -1, 40})
        pushUser(type, code);
    ui.input();
    EXPECT_EQ(handled[0], 1);
    EXPECT_EQ(handled[1], 0);
    EXPECT_EQ(handled[2], 1);
    std::vector<int> codes;
    for (const SDL_Event& e : root->got)
        if (e.type == type)
            codes.push_back(e.user.code);
    EXPECT_EQ(codes, (std::vector<int>{0, 2, 7, -1, 40}));
    EXPECT_FALSE(ui.quitting());
}

TEST_F(MenuLoop, EscapeReachesTheFocusedFieldAndEndsTheLoop)
{
    UI ui(testgl::window());
    auto* root = new Recorder(200, 100);
    auto* field = new KeyedField();
    root->add(field);
    field->setLastClick(true);
    ui.setMainPane(root);
    push(key(SDLK_ESCAPE));
    ui.run();  // returns after the pass
    EXPECT_TRUE(ui.quitting());
    EXPECT_EQ(field->keys, (std::vector<SDL_Keycode>{SDLK_ESCAPE}));
    EXPECT_EQ(root->updates, 1);

    SDL_Event close{};
    close.type = SDL_QUIT;
    push(close);
    ui.run();  // entered again: clears the flag, then the window close ends it
    EXPECT_TRUE(ui.quitting());
    EXPECT_EQ(root->updates, 2);
}

TEST_F(MenuLoop, RootSwitchedInACallbackTakesTheRestOfThePass)
{
    UI ui(testgl::window());
    static UI* loop = nullptr;
    static Recorder* next = nullptr;
    loop = &ui;
    next = new Recorder(100, 100);
    auto* first = new Recorder(100, 100);
    first->add(new KButton(100, 30, [](void*) { loop->setMainPane(next); }, "Go", nullptr));
    ui.setMainPane(first);
    push(mouse(SDL_MOUSEBUTTONDOWN, 10, 10));
    push(key(SDLK_a));
    ui.tick();
    EXPECT_EQ(ui.getMainPane(), next);
    ASSERT_EQ(next->got.size(), 1u);  // the key after the click
    EXPECT_EQ(next->got[0].type, Uint32(SDL_KEYDOWN));
    EXPECT_EQ(first->updates, 0);
    EXPECT_EQ(next->updates, 1);
    delete first;
}

TEST_F(MenuLoop, NoButtonStaysLitAfterTheScreenChanges)
{
    // The test window never has the pointer: a screen shown is pointed at
    // from outside, so nothing on it is under the pointer.
    UI ui(testgl::window());
    static UI* loop = nullptr;
    static Container* other = nullptr;
    loop = &ui;
    Container other_(100, 100);
    other = &other_;
    auto* menu = new Container(100, 100);
    auto* go = new KButton(100, 30, [](void*) { loop->setMainPane(other); }, "Go", nullptr);
    menu->add(go);
    ui.setMainPane(menu);
    push(mouse(SDL_MOUSEMOTION, 10, 10));
    ui.tick();
    ASSERT_TRUE(go->getHover());
    push(mouse(SDL_MOUSEBUTTONDOWN, 10, 10));
    ui.tick();
    ASSERT_EQ(ui.getMainPane(), other);
    ui.tick();
    // Back to the first screen, as the front end returns to a menu.
    ui.setMainPane(menu);
    ui.tick();
    EXPECT_FALSE(go->getHover());
    ui.setMainPane(nullptr);
    delete menu;
}

TEST_F(MenuLoop, WithoutARootRunReturnsAtOnce)
{
    UI ui(testgl::window());
    push(key(SDLK_a));
    ui.run();
    SDL_Event e;
    EXPECT_EQ(SDL_PollEvent(&e), 1);  // nothing was polled
    EXPECT_EQ(e.type, Uint32(SDL_KEYDOWN));
}

TEST_F(MenuLoop, DrainHookRunsOncePerPassBeforeTheEvents)
{
    UI ui(testgl::window());
    auto* root = new Recorder(100, 100);
    ui.setMainPane(root);
    drains = 0;
    drainWatch = root;
    UI::setDrainHook([] {
        ++drains;
        eventsAtDrain = size_t(std::count_if(drainWatch->got.begin(), drainWatch->got.end(),
                                             [](const SDL_Event& e) { return e.type == SDL_KEYDOWN; }));
    });
    push(key(SDLK_a));
    push(key(SDLK_b));
    ui.input();
    EXPECT_EQ(drains, 1);
    EXPECT_EQ(eventsAtDrain, 0u);
    ui.tick();
    EXPECT_EQ(drains, 2);
    EXPECT_EQ(eventsAtDrain, 2u);
}

TEST_F(MenuLoop, ASmallerRootFillsTheLowerLeftCorner)
{
    // A shown window of its own on the test context. What was presented is
    // read from the back buffer after the swap: Mesa's software swap copies
    // it to the window and leaves it as it was.
    SDL_GLContext context = SDL_GL_GetCurrentContext();
    SDL_Window* window = SDL_CreateWindow("menu loop", 0, 0, 320, 240, SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    ASSERT_EQ(SDL_GL_MakeCurrent(window, context), 0) << SDL_GetError();
    int ww = 0, wh = 0;
    SDL_GL_GetDrawableSize(window, &ww, &wh);
    std::vector<uint8_t> px(size_t(ww) * size_t(wh) * 4);
    {
        UI ui(window);
        auto* root = new Container(100, 50);
        root->setBackground(glm::vec4(1, 0, 0, 1));
        root->add(new KButton(80, 20, nullptr, "Menu", nullptr));
        ui.setMainPane(root);
        glClearColor(0, 0, 1, 1);
        ui.render();
        GLint viewport[4];
        glGetIntegerv(GL_VIEWPORT, viewport);
        EXPECT_EQ(glm::ivec4(viewport[0], viewport[1], viewport[2], viewport[3]), glm::ivec4(0, 0, 100, 50));
        glFinish();
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, ww, wh, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        glReadBuffer(GL_BACK);
    }
    SDL_GL_MakeCurrent(testgl::window(), context);
    SDL_DestroyWindow(window);
    // Rows from the bottom of the window; the saved picture is turned upright.
    std::vector<uint8_t> upright(px.size());
    const size_t row = size_t(ww) * 4;
    for (int y = 0; y < wh; ++y)
        std::copy_n(px.begin() + std::ptrdiff_t(size_t(wh - 1 - y) * row), row,
                    upright.begin() + std::ptrdiff_t(size_t(y) * row));
    testgl::saveScreenshot("ui_menu_loop", ww, wh, upright);
    auto pixel = [&](int x, int y) { return at(px, ww, x, y); };
    EXPECT_EQ(pixel(10, 10), glm::ivec3(255, 0, 0));
    EXPECT_EQ(pixel(99, 49), glm::ivec3(255, 0, 0));
    // The root's top row is the window's: the button's blue left edge is up there.
    EXPECT_TRUE(near(pixel(1, 40), glm::ivec3(0, 51, 102), 4));
    EXPECT_NE(pixel(150, 10), glm::ivec3(255, 0, 0));
    EXPECT_NE(pixel(10, 100), glm::ivec3(255, 0, 0));
}
