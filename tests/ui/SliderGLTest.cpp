/*
 * Drives KSlider and KNumSlider with synthetic SDL mouse events and checks the value, the drag
 * state and the callback, then renders a gallery and samples its pixels. onSlider counts each
 * callback and records the slider's value at that moment. The fixture zeroes the count in SetUp,
 * and most tests zero it again before each case. Events go either straight to handleEvent at row
 * 10 of the slider or, where position on screen matters, through a Container's hitEvent, which
 * must end a drag even when the release lands off the slider.
 */
#include "ui/KSlider.h"

#include <cmath>

#include "ui/Container.h"
#include "ui/WidgetFixture.h"

using namespace uitest;

namespace {

// Callback count, shared by every test and reset by the fixture.
int sliderCalls = 0;
// Value read inside the callback, so a test can check what the slider held when it called back,
// not what it holds afterwards.
float valueAtCall = 0;
void onSlider(KSlider* s, void*)
{
    ++sliderCalls;
    valueAtCall = s->getValue();
}

class Sliders : public WidgetGL {
protected:
    void SetUp() override
    {
        WidgetGL::SetUp();
        sliderCalls = 0;
    }
    // Builds a mouse event at (x, 10), mid-height of a 20-pixel slider, and hands it to the
    // component directly, with no container's hit testing in between.
    static void send(Component& c, Uint32 type, int x)
    {
        SDL_Event e = mouse(type, x, 10);
        c.handleEvent(e);
    }
    // A press and release at the same x; the slider calls back once, on the release.
    static void click(Component& c, int x)
    {
        send(c, SDL_MOUSEBUTTONDOWN, x);
        send(c, SDL_MOUSEBUTTONUP, x);
    }
};

} // namespace

TEST_F(Sliders, PointerSetsTheValue)
{
    // 200 by 20: readout zone 30, track 170.
    struct Case {
        bool number, intLock;
        float vMin, vMax, holding;
        int x;
        float value;
    };
    // On the 170-pixel track from x 30 to 200 on 0..2, x 30 gives 0, x 115 gives 85/170 of 2 = 1,
    // and x 200 gives 2, while x 10 in the readout zone ends at 0. With the integer lock on 1..20,
    // x 100 gives 1 + 70/170 × 19 ≈ 8.82, which rounds to 9. For the number slider, a press at x
    // 195 holding 10 stays at the maximum, x 5 steps 10 down to 9, and x 115 lands on 5.
    const std::vector<Case> cases = {
        {false, false, 0, 2, 0, 30, 0},   {false, false, 0, 2, 0, 115, 1}, {false, false, 0, 2, 0, 200, 2},
        {false, false, 0, 2, 1, 10, 0},   {false, true, 1, 20, 1, 100, 9}, {true, false, 0, 10, 10, 195, 10},
        {true, false, 0, 10, 10, 5, 9},   {true, false, 0, 10, 3, 115, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        std::unique_ptr<KSlider> s;
        if (c.number)
            s = std::make_unique<KNumSlider>(200, 20, c.vMin, c.vMax, c.holding, onSlider);
        else
            s = std::make_unique<KSlider>(200, 20, c.vMin, c.vMax, c.holding, onSlider);
        // setInt runs before the click so the rounding applies to the value the click sets.
        s->setInt(c.intLock);
        // Reset per case because the count accumulates across the loop.
        sliderCalls = 0;
        click(*s, c.x);
        EXPECT_NEAR(s->getValue(), c.value, 1e-4f);
        EXPECT_EQ(sliderCalls, 1);  // once, on the release
        EXPECT_FLOAT_EQ(valueAtCall, c.value);
        // After a full click no drag remains, whichever zone was hit.
        EXPECT_FALSE(s->isDragging());
    }
}

TEST_F(Sliders, DragFollowsUntilRelease)
{
    KSlider s(200, 20, 0, 2, 0, onSlider);
    // Motion with no button down must not move the knob.
    send(s, SDL_MOUSEMOTION, 200);  // no drag yet
    EXPECT_EQ(s.getValue(), 0);
    send(s, SDL_MOUSEBUTTONDOWN, 30);
    // While the button is held, motion follows the pointer: x 115 is the track's midpoint, value
    // 1, and no callback has fired yet.
    send(s, SDL_MOUSEMOTION, 115);
    EXPECT_FLOAT_EQ(s.getValue(), 1);
    EXPECT_EQ(sliderCalls, 0);
    send(s, SDL_MOUSEBUTTONUP, 115);
    // After the release, motion no longer moves the value, and exactly one callback has fired.
    send(s, SDL_MOUSEMOTION, 200);
    EXPECT_FLOAT_EQ(s.getValue(), 1);
    EXPECT_EQ(sliderCalls, 1);

    // A number slider's step zones start no drag.
    KNumSlider n(200, 20, 0, 10, 5, onSlider);
    // x 195 is a step zone: the press steps 5 up to 6 without starting a drag, so the motion to
    // the track's midpoint leaves 6 in place.
    send(n, SDL_MOUSEBUTTONDOWN, 195);
    EXPECT_FALSE(n.isDragging());
    send(n, SDL_MOUSEMOTION, 115);
    EXPECT_FLOAT_EQ(n.getValue(), 6);
}

TEST_F(Sliders, AReleaseOffTheSliderEndsItsDrag)
{
    // Each kind centred at the top of a container, at (100, 0), pressed on
    // its track or a step zone, dragged off it and released there, then
    // crossed again with no button held.
    struct Case {
        bool number;
        int pressX;    // in the slider's pixels
        float value;   // what the press leaves
    };
    // In the third case the press at x 195 is a step zone, taking 0.5 up by one to 1.5; in the
    // others x 115 is the track's midpoint, value 1.
    for (const Case& c : {Case{false, 115, 1.0f}, Case{true, 115, 1.0f}, Case{true, 195, 1.5f}}) {
        SCOPED_TRACE(std::string(c.number ? "number slider, x " : "slider, x ") + std::to_string(c.pressX));
        Container box(400, 200);
        KSlider* s = c.number ? new KNumSlider(200, 20, 0, 2, 0.5f, onSlider) : new KSlider(200, 20, 0, 2, 0.5f, onSlider);
        // Layout 1 places the slider at (100, 0), so its screen x is 100 plus the slider's own x.
        box.setLayout(1);
        box.add(s);
        sliderCalls = 0;
        // Press on the slider, move to (300, 150), well outside it, and release there; the
        // container must still deliver the release so the drag ends and the callback fires once.
        for (const SDL_Event& e : {mouse(SDL_MOUSEBUTTONDOWN, 100 + c.pressX, 10), mouse(SDL_MOUSEMOTION, 300, 150),
                                   mouse(SDL_MOUSEBUTTONUP, 300, 150)}) {
            SDL_Event routed = e;
            box.hitEvent(routed);
        }
        EXPECT_FALSE(s->isDragging());
        EXPECT_EQ(sliderCalls, 1);
        EXPECT_FLOAT_EQ(valueAtCall, c.value);
        // Hover motions across the slider with no button held must leave the value where the press
        // put it.
        for (int x : {60, 150, 190}) {
            SDL_Event over = mouse(SDL_MOUSEMOTION, 100 + x, 10);
            box.hitEvent(over);
        }
        EXPECT_FLOAT_EQ(s->getValue(), c.value);
        // A later release elsewhere calls nobody back.
        SDL_Event elsewhere = mouse(SDL_MOUSEBUTTONUP, 300, 150);
        box.hitEvent(elsewhere);
        EXPECT_EQ(sliderCalls, 1);
    }
}

TEST_F(Sliders, SetValueOutOfRangeShowsItUntilThePointerMoves)
{
    KSlider s(200, 20, 0, 20, 5, onSlider);
    // 25 is above the maximum of 20; setValue keeps it and shows it without calling back.
    s.setValue(25);
    EXPECT_TRUE(s.update());
    EXPECT_EQ(s.getReadout(), "25");
    EXPECT_EQ(sliderCalls, 0);
    // A press at x 300, past the slider's right edge, clamps the value to the maximum, 20.
    send(s, SDL_MOUSEBUTTONDOWN, 300);
    EXPECT_FLOAT_EQ(s.getValue(), 20);
    EXPECT_TRUE(s.update());
    EXPECT_EQ(s.getReadout(), "20");

    // Pairs of a set value and the readout text expected after update.
    for (const auto& [value, shown] : std::vector<std::pair<float, std::string>>{
             {3, "3"}, {0.1f, "0.1"}, {0.333333f, "0.33"}, {100000, "1000"}, {1234567, "1.23"}}) {
        s.setValue(value);
        s.update();
        EXPECT_EQ(s.getReadout(), shown);
    }
}

TEST_F(Sliders, NotEditableIgnoresEveryEvent)
{
    // Both kinds must ignore presses on the track (115), at the left (5) and at the right (195),
    // and a motion, when not editable.
    for (bool number : {false, true}) {
        std::unique_ptr<KSlider> s;
        if (number)
            s = std::make_unique<KNumSlider>(200, 20, 0, 10, 4, onSlider);
        else
            s = std::make_unique<KSlider>(200, 20, 0, 10, 4, onSlider);
        s->setEditable(false);
        click(*s, 115);
        click(*s, 5);
        click(*s, 195);
        send(*s, SDL_MOUSEMOTION, 150);
        EXPECT_EQ(s->getValue(), 4);
        EXPECT_FALSE(s->isDragging());
        EXPECT_EQ(sliderCalls, 0);
        // update still reports true with editing off.
        EXPECT_TRUE(s->update());
    }
}

TEST_F(Sliders, DegenerateSlidersAreNeverNaN)
{
    // flat has an empty range, 3..3. narrow is 30 wide, which leaves no track past a 30-pixel
    // readout zone. narrowNumber is 32 wide. Each case could divide by zero when mapping a pointer
    // to a value.
    KSlider flat(200, 20, 3, 3, 3, onSlider);
    KSlider narrow(30, 20, 0, 10, 0, onSlider);
    KNumSlider narrowNumber(32, 20, 0, 10, 0, onSlider);
    for (KSlider* s : {static_cast<KSlider*>(&flat), &narrow, static_cast<KSlider*>(&narrowNumber)}) {
        s->setInt(true);
        // Presses at the left edge, inside the readout zone, near its end and past the width, each
        // followed by a motion 7 pixels to the right.
        for (int x : {0, 15, 31, 100}) {
            send(*s, SDL_MOUSEBUTTONDOWN, x);
            send(*s, SDL_MOUSEMOTION, x + 7);
            EXPECT_TRUE(std::isfinite(s->getValue()));
            send(*s, SDL_MOUSEBUTTONUP, x);
        }
        EXPECT_TRUE(s->update());
        EXPECT_NE(s->getReadout(), "nan");
    }
    // flat stays at its only value and narrow at its minimum.
    EXPECT_EQ(flat.getValue(), 3);
    EXPECT_EQ(narrow.getValue(), 0);
}

TEST_F(Sliders, GalleryOfSliders)
{
    Container c(220, 130);
    c.setBackground(glm::vec4(0.3f, 0.3f, 0.3f, 1));
    c.setLayout(3);
    // rest sits at 1 on 0..2, mid-track; whole is locked to integers on 1..20 and clicked at x
    // 100; locked is made non-editable; number is a KNumSlider at 7.
    auto* rest = new KSlider(200, 30, 0, 2, 1, onSlider);
    auto* whole = new KSlider(200, 30, 1, 20, 1, onSlider);
    auto* locked = new KSlider(200, 30, 0, 1, 0.25f, onSlider);
    auto* number = new KNumSlider(200, 30, 0, 10, 7, onSlider);
    c.add(rest);
    c.add(whole);
    c.add(locked);
    c.add(number);
    whole->setInt(true);
    send(*whole, SDL_MOUSEBUTTONDOWN, 100);
    send(*whole, SDL_MOUSEBUTTONUP, 100);
    locked->setEditable(false);
    ASSERT_TRUE(c.update());
    const auto px = imageOf(c);
    save("ui_gallery_sliders", c);
    // The background's 0.3 × 255 = 76.5 reads back as 77.
    const glm::ivec3 grey(77, 77, 77);
    // The knob of value 1 on 0..2 stands at 45 + 77.5: an upright bar 4.5
    // pixels wide from row 27 up, seen below the track (rows 7.5 to 22.5).
    EXPECT_FALSE(near(at(px, 220, 124, 24), grey, 3));
    EXPECT_TRUE(near(at(px, 220, 119, 24), grey, 3));
    EXPECT_TRUE(near(at(px, 220, 129, 24), grey, 3));
    // The track's frame: blue on the left, black inside.
    EXPECT_TRUE(near(at(px, 220, 46, 15), glm::ivec3(0, 51, 102), 4));
    EXPECT_TRUE(near(at(px, 220, 100, 15), glm::ivec3(0, 0, 0), 2));
    // Not editable: the frame's left edge black, not blue.
    EXPECT_TRUE(near(at(px, 220, 46, 60 + 15), glm::ivec3(0, 0, 0), 2));
    // The readout is drawn in the readout zone.
    int ink = 0;
    // Counts pixels with red above 150 in the 45-by-30 block at the image origin; more than 5
    // means the first slider's readout text was drawn.
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 45; ++x)
            ink += at(px, 220, x, y).r > 150;
    EXPECT_GT(ink, 5);
}
