/*
 * Tests a Container's event routing, child ownership and drawing against a live GL context, along
 * with a MultiContainer's pages and callbacks that delete widgets while an event is being handled.
 * Swatch is the probe: it paints one colour into its own framebuffer only when marked dirty and
 * keeps a copy of every event handed to it. Each test builds a small tree of Swatches and real
 * widgets and feeds it events through hitEvent. It then checks hover and focus flags, recorded
 * events, or pixels read back with the fixture's imageOf and at. The table-driven tests run each
 * case inside SCOPED_TRACE so that a failure names its case.
 */
#include "ui/Container.h"

#include <functional>

#include "ui/KButton.h"
#include "ui/KChatBox.h"
#include "ui/KDropMenu.h"
#include "ui/KTextField.h"
#include "ui/Listener.h"
#include "ui/MultiContainer.h"
#include "ui/WidgetFixture.h"

using namespace uitest;

namespace {

/** A widget of one colour that records what reaches it. */
class Swatch : public Component {
public:
    // `important` belongs to Component, so it is set in the body after the base is built. The
    // optional `deleted_` flag lets a test see whether a container destroyed the swatch.
    Swatch(int w, int h, glm::vec3 c, bool important_ = false, bool* deleted_ = nullptr)
        : Component(w, h, false), color(c), deleted(deleted_)
    {
        important = important_;
    }
    ~Swatch() override
    {
        // Most swatches pass no flag, so the pointer is checked before it is written.
        if (deleted)
            *deleted = true;
    }
    // Repaints only while dirty and reports whether it did. ContainerComposites relies on this: an
    // unchanged swatch makes the container's update return false, and a dirty one makes it return
    // true.
    bool update() override
    {
        if (!dirty)
            return false;
        // Clears the widget's own framebuffer with a viewport of its own size, then rebinds
        // framebuffer 0 so that later drawing does not land in this swatch.
        glBindFramebuffer(GL_FRAMEBUFFER, ownFBO());
        glViewport(0, 0, int(width), int(height));
        glClearColor(color.r, color.g, color.b, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        dirty = false;
        return true;
    }
    // Keeps copies of the events, so tests can count what arrived and read the coordinates it
    // arrived with.
    void handleEvent(SDL_Event& e) override { got.push_back(e); }

    glm::vec3 color;
    // Starts true so the first update paints, and tests set it again to force a redraw.
    bool dirty = true;
    bool* deleted;
    std::vector<SDL_Event> got;
};

} // namespace

TEST_F(WidgetGL, ContainerRoutesEvents)
{
    struct Case {
        const char* name;
        std::function<void()> run;
    };
    // Every case builds its own Container on the stack, so no hover or focus state carries from
    // one case to the next.
    const std::vector<Case> cases = {
        {"press in a field, release outside: neither hover nor focus",
         [] {
             Container c(200, 100);
             auto* field = new KTextField(100, 30, nullptr, "");
             c.add(field);
             SDL_Event press = mouse(SDL_MOUSEBUTTONDOWN, 50, 15);
             c.hitEvent(press);
             EXPECT_TRUE(field->getHover());
             EXPECT_TRUE(field->getLastClick());
             // The release at (150, 80) lies outside the 100 by 30 field. The test expects it to
             // clear both the field's hover and its focus.
             SDL_Event release = mouse(SDL_MOUSEBUTTONUP, 150, 80);
             c.hitEvent(release);
             EXPECT_FALSE(field->getHover());
             EXPECT_FALSE(field->getLastClick());
         }},
        {"a press on an edge misses",
         [] {
             Container c(200, 100);
             auto* s = new Swatch(100, 30, glm::vec3(1));
             c.add(s);
             // These points lie on the swatch's edges, x 0 and 100 for width 100 and y 0 and 30
             // for height 30. Each is expected to miss, the edges at 0 included.
             for (glm::ivec2 p : {glm::ivec2(0, 15), glm::ivec2(100, 15), glm::ivec2(50, 0), glm::ivec2(50, 30)}) {
                 SDL_Event press = mouse(SDL_MOUSEBUTTONDOWN, p.x, p.y);
                 EXPECT_FALSE(c.hitEvent(press));
             }
             EXPECT_TRUE(s->got.empty());
             EXPECT_FALSE(s->getHover());
         }},
        {"an important child takes the press alone; its siblings lose hover",
         [] {
             Container c(200, 100);
             c.setLayout(-1);  // everything stays at (0, 0)
             auto* plain = new Swatch(100, 30, glm::vec3(1));
             auto* top = new Swatch(80, 20, glm::vec3(1), true);
             auto* other = new Swatch(100, 30, glm::vec3(1));
             c.add(plain);
             c.add(top);
             c.add(other);
             // (90, 25) lies outside the 80 by 20 important swatch but inside both 100 by 30 ones,
             // so both of those take hover.
             SDL_Event move = mouse(SDL_MOUSEMOTION, 90, 25);  // outside the important one
             c.hitEvent(move);
             EXPECT_TRUE(plain->getHover());
             EXPECT_TRUE(other->getHover());
             // (10, 10) lies inside all three swatches, yet only the important one receives the
             // press.
             SDL_Event press = mouse(SDL_MOUSEBUTTONDOWN, 10, 10);
             EXPECT_TRUE(c.hitEvent(press));
             EXPECT_EQ(top->got.size(), 1u);
             EXPECT_TRUE(top->getHover());
             EXPECT_TRUE(top->getLastClick());
             EXPECT_EQ(plain->got.size(), 1u);  // only the motion
             EXPECT_FALSE(plain->getHover());
             EXPECT_FALSE(other->getHover());
         }},
        {"a listener receives every mouse event, localised",
         [] {
             Container c(200, 100);
             // Layout 2 places the listener beside the 50-wide swatch, at (50, 0). Localising
             // subtracts that origin: 10 becomes -40, 190 becomes 140, and y is unchanged.
             c.setLayout(2);
             c.add(new Swatch(50, 50, glm::vec3(1)));
             auto* l = new Listener(100, 100);
             std::vector<SDL_Event> heard;
             l->addCallback([](SDL_Event e, void* arg) { static_cast<std::vector<SDL_Event>*>(arg)->push_back(e); },
                            &heard);
             c.add(l);
             SDL_Event move = mouse(SDL_MOUSEMOTION, 10, 12);
             // (190, 99) lies outside the listener's 100 columns, yet it still hears the press.
             SDL_Event press = mouse(SDL_MOUSEBUTTONDOWN, 190, 99);
             SDL_Event k = key(SDLK_a);
             c.hitEvent(move);
             c.hitEvent(press);
             c.hitEvent(k);
             ASSERT_EQ(heard.size(), 3u);
             EXPECT_EQ(heard[0].motion.x, -40);
             EXPECT_EQ(heard[0].motion.y, 12);
             EXPECT_EQ(heard[1].button.x, 140);
             EXPECT_EQ(heard[1].button.y, 99);
             EXPECT_EQ(heard[2].type, Uint32(SDL_KEYDOWN));
             EXPECT_TRUE(l->getLastClick());  // a container child takes the focus on every press
         }},
        {"the press that picks from an open list is the list's to its release",
         [] {
             // A list over a field, and a listener that hears where the pointer is.
             Container c(200, 200);
             // Layout 3 stacks the widgets: list at y 0, field at y 20 and 60 high, and the
             // one-row listener at y 80.
             c.setLayout(3);
             auto* list = new KDropMenu(100, 20, nullptr);
             for (int i = 0; i < 3; ++i)
                 list->addItem(new TextItem(100, 20, "row", glm::vec3(1)));
             auto* field = new KTextField(100, 60, nullptr, "");
             auto* l = new Listener(200, 1);
             std::vector<SDL_Event> heard;
             l->addCallback([](SDL_Event e, void* arg) { static_cast<std::vector<SDL_Event>*>(arg)->push_back(e); },
                            &heard);
             c.add(list);
             c.add(field);
             c.add(l);
             // A press and release on the closed list open it before the real test begins.
             SDL_Event open = mouse(SDL_MOUSEBUTTONDOWN, 50, 10), openUp = mouse(SDL_MOUSEBUTTONUP, 50, 10);
             c.hitEvent(open);
             c.hitEvent(openUp);
             ASSERT_TRUE(list->isDropped());
             // The third row lies over the field; the press picks it and closes the list.
             const int y = int(list->rowTop(2)) + 5;
             SDL_Event move = mouse(SDL_MOUSEMOTION, 50, y), pick = mouse(SDL_MOUSEBUTTONDOWN, 50, y);
             // `held` copies the motion with the left button down, simulating a drag while the
             // picking press is still held.
             SDL_Event held = move, release = mouse(SDL_MOUSEBUTTONUP, 50, y);
             held.motion.state = SDL_BUTTON_LMASK;
             // The motion settles hover first, and clearing `heard` keeps only what comes after
             // the pick.
             c.hitEvent(move);
             heard.clear();
             c.hitEvent(pick);
             EXPECT_FALSE(list->isDropped());
             EXPECT_EQ(list->getSelection(), 2);
             // While the button is held after the pick, the list keeps the pointer: the field
             // under it gains no hover and the listener hears nothing.
             c.hitEvent(held);
             EXPECT_FALSE(field->getHover());
             EXPECT_TRUE(heard.empty());
             c.hitEvent(release);
             EXPECT_FALSE(field->getLastClick());
             EXPECT_TRUE(list->getLastClick());
             // Then what lay under the list learns where the pointer is.
             EXPECT_TRUE(field->getHover());
             ASSERT_EQ(heard.size(), 1u);   // not the release: the motion after it
             EXPECT_EQ(heard.back().type, Uint32(SDL_MOUSEMOTION));
             EXPECT_EQ(heard.back().motion.y, y - 80);   // the listener stands below the field
             // The next press is anybody's.
             SDL_Event again = mouse(SDL_MOUSEBUTTONDOWN, 50, y);
             // Once released, the list no longer holds the pointer, so the same point now focuses
             // the field.
             c.hitEvent(again);
             EXPECT_TRUE(field->getLastClick());
         }},
        {"a key reaches a field three containers deep",
         [] {
             Container root(300, 300);
             auto* a = new Container(200, 200);
             auto* b = new Container(150, 150);
             auto* field = new KTextField(100, 30, nullptr, "");
             root.add(a);
             a->add(b);
             b->add(field);
             // Focus is given directly rather than by a press, so no container on the path is
             // hovered when the text arrives.
             field->setLastClick(true);
             SDL_Event typed = textInput("x");
             EXPECT_TRUE(root.hitEvent(typed));
             EXPECT_EQ(field->getText(), "x");
             EXPECT_FALSE(a->getHover());
         }},
        {"the wheel stops at 0 going up only",
         [] {
             Container c(100, 100);
             c.setScrollable(true);
             // With scale 20, each wheel notch moves the scroll by 20: two downs of -2 reach -80,
             // and one up returns to -60.
             c.setScrollScale(20);
             SDL_Event up = wheel(1), down = wheel(-2);
             // The wheel is ignored while the container is not hovered.
             c.hitEvent(down);  // not hovered: nothing
             EXPECT_EQ(c.getScroll(), 0.0f);
             c.setHover(true);
             // An up from 0 would reach +20 and is held at 0. The test shows no lower limit.
             c.hitEvent(up);
             EXPECT_EQ(c.getScroll(), 0.0f);
             c.hitEvent(down);
             c.hitEvent(down);
             EXPECT_EQ(c.getScroll(), -80.0f);
             c.hitEvent(up);
             EXPECT_EQ(c.getScroll(), -60.0f);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.run();
    }
}

TEST_F(WidgetGL, ContainerOwnsItsChildren)
{
    bool gone = false, kept = false;
    Swatch* stay = nullptr;
    {
        Container c(100, 100);
        // clear deletes the child it removes, which sets `gone`.
        c.add(new Swatch(10, 10, glm::vec3(1), false, &gone));
        c.clear();
        EXPECT_TRUE(gone);
        stay = new Swatch(10, 10, glm::vec3(1), false, &kept);
        c.add(stay);
        // clearWithoutDelete only detaches the child, so the swatch outlives the container's scope
        // and the test deletes it itself.
        c.clearWithoutDelete();
        EXPECT_TRUE(c.getChildren().empty());
    }
    EXPECT_FALSE(kept);
    EXPECT_TRUE(stay->update());  // still usable
    delete stay;
    EXPECT_TRUE(kept);
}

TEST_F(WidgetGL, ContainerComposites)
{
    // The background's blue 0.5 rounds to about 128 in the 8-bit image, so it is compared with
    // near rather than exactly.
    Container c(100, 60);
    c.setBackground(glm::vec4(0, 0, 0.5f, 1));
    c.setLayout(4);
    auto* green = new Swatch(30, 30, glm::vec3(0, 1, 0));
    auto* red = new Swatch(40, 20, glm::vec3(1, 0, 0));
    c.add(green);  // (0, 0)
    c.add(red);    // (37, 0)
    c.add(new Swatch(40, 20, glm::vec3(0, 0, 1)));  // (0, 37)
    // An invisible listener over everything is never copied.
    c.setLayout(-1);
    c.add(new Listener(100, 60));
    ASSERT_TRUE(c.update());
    auto px = imageOf(c);
    save("ui_container", c);
    EXPECT_EQ(at(px, 100, 5, 5), glm::ivec3(0, 255, 0));
    EXPECT_EQ(at(px, 100, 50, 5), glm::ivec3(255, 0, 0));
    EXPECT_EQ(at(px, 100, 5, 50), glm::ivec3(0, 0, 255));
    EXPECT_TRUE(near(at(px, 100, 90, 50), glm::ivec3(0, 0, 128)));
    EXPECT_TRUE(near(at(px, 100, 33, 5), glm::ivec3(0, 0, 128)));  // the gap

    EXPECT_FALSE(c.update());  // nothing changed: no recomposite
    red->dirty = true;
    EXPECT_TRUE(c.update());

    // Scrolled up by 30: green has left the image and blue moved up to row 7.
    c.setScrollable(true);
    c.setScrollScale(30);
    c.setHover(true);
    SDL_Event down = wheel(-1);
    c.hitEvent(down);
    // A change of scroll alone is enough to make update recomposite.
    EXPECT_TRUE(c.update());
    px = imageOf(c);
    EXPECT_TRUE(near(at(px, 100, 5, 5), glm::ivec3(0, 0, 128)));
    EXPECT_EQ(at(px, 100, 5, 10), glm::ivec3(0, 0, 255));
}

TEST_F(WidgetGL, ImportantChildIsDrawnOnTop)
{
    Container c(100, 60);
    // Green is added first and is important, red second. At (5, 5), where both lie, green must
    // win, so important children are drawn last.
    c.setLayout(-1);  // both at (0, 0)
    c.add(new Swatch(30, 30, glm::vec3(0, 1, 0), true));
    c.add(new Swatch(40, 20, glm::vec3(1, 0, 0)));
    ASSERT_TRUE(c.update());
    const auto px = imageOf(c);
    EXPECT_EQ(at(px, 100, 5, 5), glm::ivec3(0, 255, 0));
    EXPECT_EQ(at(px, 100, 35, 5), glm::ivec3(255, 0, 0));
    EXPECT_EQ(at(px, 100, 5, 25), glm::ivec3(0, 255, 0));
}

TEST_F(WidgetGL, MultisampledButtonWiderThanItsContainerStillShows)
{
    // The option makes buttons built afterwards multisampled, which the next check confirms.
    gameOptions.setInt("MSAA", 4);
    Container c(100, 40);
    c.setBackground(glm::vec4(0, 0, 0.5f, 1));
    c.setLayout(1);
    auto* b = new KButton(151, 10, nullptr, "", nullptr);
    EXPECT_TRUE(b->isAA());
    c.add(b);
    // Layout 1 centres the 151-wide button in 100 columns: (100 - 151) / 2 = -25.5, so it spills
    // past both sides.
    EXPECT_EQ(c.getChildren()[0].first, glm::vec2(-25.5f, 0));
    ASSERT_TRUE(c.update());
    const auto px = imageOf(c);
    // Column 0 holds the button's column 25, inside its bright frame edge... or its dark inside.
    int buttonPixels = 0;
    for (int x = 0; x < 100; ++x)
        for (int y = 0; y < 10; ++y)
            buttonPixels += !near(at(px, 100, x, y), glm::ivec3(0, 0, 128));
    // The top 10 rows hold 1000 pixels, and more than 300 must differ from the background.
    EXPECT_GT(buttonPixels, 300);
    EXPECT_TRUE(near(at(px, 100, 50, 30), glm::ivec3(0, 0, 128)));
}

TEST_F(WidgetGL, MultiContainerShowsAndFeedsTheCurrentPage)
{
    // Children go to whichever pane is current when add is called, so first lands on pane 0 and
    // second on pane 1.
    MultiContainer m(50, 50, 2);
    auto* first = new Swatch(20, 20, glm::vec3(1, 0, 0));
    m.add(first);
    m.setCurrentPane(1);
    auto* second = new Swatch(20, 20, glm::vec3(0, 1, 0));
    m.add(second);
    EXPECT_TRUE(m.update());
    // The MultiContainer shows the current pane's texture and no image of its own.
    EXPECT_EQ(m.getTexture(), m.getPane(1)->getTexture());
    EXPECT_EQ(at(imageOf(*m.getPane(1)), 50, 5, 5), glm::ivec3(0, 255, 0));
    SDL_Event press = mouse(SDL_MOUSEBUTTONDOWN, 5, 5);
    // Only the current pane's child receives the press.
    m.handleEvent(press);
    EXPECT_EQ(second->got.size(), 1u);
    EXPECT_TRUE(first->got.empty());
    m.setCurrentPane(0);
    EXPECT_EQ(m.getFBO(), m.getPane(0)->getFBO());
    EXPECT_TRUE(m.update());  // page 0 was never drawn
}

TEST_F(WidgetGL, CallbacksMayDeleteTheirWidgetsAndTheirContainers)
{
    // Each case routes one event through a small screen whose callback
    // deletes the widget that called back, or a container around it; the
    // screen then takes another event and draws.
    struct Screen {
        Container root{300, 300};
        Container* middle = nullptr;
        std::vector<std::string> calls;
    };
    // The build functions and widget callbacks are capture-less lambdas used as plain function
    // pointers, so they reach the Screen through this static. It is reset after the loop.
    static Screen* screen = nullptr;
    struct Case {
        const char* name;
        void (*build)(Screen&);
        SDL_Event event;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {"a button that clears the outermost container",
         [](Screen& s) {
             // Two containers deep, beside a field that calls back on every
             // press elsewhere (its call comes first: it loses the focus
             // before the button is pressed).
             s.middle = new Container(200, 200);
             auto* inner = new Container(150, 150);
             // With call-on-change set, the field calls back when it loses focus, so "field" is
             // recorded before "button".
             auto* field = new KTextField(100, 30, [](KTextField*, void*) { screen->calls.push_back("field"); }, "");
             field->setCallOnChange(true);
             inner->add(new KButton(100, 30, [](void*) {
                 screen->calls.push_back("button");
                 // Clearing the root deletes the middle container, the inner one and this button
                 // while the button's own callback is still running.
                 screen->root.clear();
             }, "Go", nullptr));
             inner->add(field);
             s.middle->add(inner);
             s.root.add(s.middle);
         },
         mouse(SDL_MOUSEBUTTONDOWN, 10, 10), {"field", "button"}},
        {"a chat box whose Return deletes it",
         [](Screen& s) {
             s.middle = new Container(200, 200);
             auto* box = new KChatBox(200, 150, [](KChatBox* b, void*) {
                 screen->calls.push_back(b->getText());
                 // The chat box's Return callback clears the container that owns the box, deleting
                 // it from inside its own handler.
                 screen->middle->clear();
             });
             box->setText("bye");
             box->setLastClick(true);
             s.middle->add(box);
             s.root.add(s.middle);
         },
         key(SDLK_RETURN), {"bye"}},
        {"a listener whose first callback deletes it: the second is not called",
         [](Screen& s) {
             auto* l = new Listener(100, 100);
             l->addCallback([](SDL_Event, void*) {
                 screen->calls.push_back("first");
                 // Deleting the listener from its first callback must stop the second one, so only
                 // "first" is recorded.
                 screen->root.clear();
             }, nullptr);
             l->addCallback([](SDL_Event, void*) { screen->calls.push_back("second"); }, nullptr);
             s.root.add(l);
         },
         mouse(SDL_MOUSEMOTION, 10, 10), {"first"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Screen s;
        screen = &s;
        c.build(s);
        SDL_Event e = c.event;
        s.root.hitEvent(e);
        EXPECT_EQ(s.calls, c.calls);
        // When the root still holds `middle`, the callback cleared `middle` itself. Otherwise the
        // root must have been emptied, as in the listener case, where `middle` stays null.
        if (s.middle && !s.root.getChildren().empty())
            EXPECT_TRUE(s.middle->getChildren().empty());
        else
            EXPECT_TRUE(s.root.getChildren().empty());
        // A further press and a redraw check that the container keeps working on the tree the
        // callback changed.
        SDL_Event after = mouse(SDL_MOUSEBUTTONDOWN, 20, 20);
        s.root.hitEvent(after);
        s.root.update();
    }
    screen = nullptr;
}
