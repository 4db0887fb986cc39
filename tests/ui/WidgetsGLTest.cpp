#include "ui/Label.h"

#include "engine/FontText.h"
#include "ui/Container.h"
#include "ui/IconButton.h"
#include "ui/KButton.h"
#include "ui/ProgressBar.h"
#include "ui/Shapes.h"
#include "ui/WidgetFixture.h"

using namespace uitest;

namespace {

int calls = 0;
void countCall(void*)
{
    ++calls;
}

// A square texture of one colour, for the picture buttons.
GLuint solidTexture(glm::u8vec3 c)
{
    const uint8_t px[] = {c.r, c.g, c.b, 255, c.r, c.g, c.b, 255, c.r, c.g, c.b, 255, c.r, c.g, c.b, 255};
    GLuint tex = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
    return tex;
}

int brightPixels(const std::vector<uint8_t>& px)
{
    int n = 0;
    for (size_t i = 0; i + 3 < px.size(); i += 4)
        n += px[i] + px[i + 1] + px[i + 2] > 300;
    return n;
}

struct TipCall {
    int x, y;
    std::string tip;
};
std::vector<TipCall> tips;

} // namespace

TEST_F(WidgetGL, LabelFontSizesAndDrawing)
{
    EXPECT_FLOAT_EQ(Label(200, 20, "abcd", 0).getFontSize(), 8.0f);
    EXPECT_FLOAT_EQ(Label(40, 50, "abcdefgh", 0).getFontSize(), 7.5f);
    EXPECT_FLOAT_EQ(Label(40, 50, "", 0).getFontSize(), 20.0f);
    EXPECT_FLOAT_EQ(Label(40, 50, "\x80\x80", 0).getFontSize(), 20.0f);

    Label l(120, 30, "Korvanthel", 16);
    glClearColor(0, 0, 0, 1);
    ASSERT_TRUE(l.update());
    const auto px = imageOf(l);
    EXPECT_GT(brightPixels(px), 40);
    // Centred: as much ink left of the middle as right of it, roughly.
    int left = 0, right = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 120; ++x)
            (x < 60 ? left : right) += at(px, 120, x, y).r > 100;
    EXPECT_NEAR(left, right, (left + right) / 4);
    EXPECT_FALSE(l.update());
    l.setText("");
    EXPECT_TRUE(l.update());
    EXPECT_EQ(brightPixels(imageOf(l)), 0);

    // A backing of its own wins over the container's clear colour, alpha
    // included: a caption over a 3D view stays opaque around its letters.
    l.setText("Korvanthel");
    l.setBacking(glm::vec4(0.0f, 0.0f, 0.0f, 1.0f));
    glClearColor(1, 0, 0, 0);
    ASSERT_TRUE(l.update());
    const auto backed = imageOf(l);
    EXPECT_EQ(glm::ivec4(backed[0], backed[1], backed[2], backed[3]), glm::ivec4(0, 0, 0, 255));
    EXPECT_GT(brightPixels(backed), 40);
}

// A label shows its text pixel for pixel wherever its box puts the text,
// half-pixel places included: somewhere in the widget the text's own image
// stands whole, and every pixel around it is background. Drawn at half a
// pixel, one column of the first glyph showed twice, a stray stroke left of
// the text ("|0").
TEST_F(WidgetGL, LabelTextLandsOnWholePixels)
{
    for (const char* text : {"0", "Units Built", "13"})
        for (const glm::ivec2 box : {glm::ivec2(120, 30), glm::ivec2(121, 30), glm::ivec2(120, 27), glm::ivec2(121, 27)}) {
            SCOPED_TRACE(std::string(text) + " in " + std::to_string(box.x) + " x " + std::to_string(box.y));
            Label l(box.x, box.y, text, 12);
            ASSERT_TRUE(l.update());
            const auto px = imageOf(l);
            const auto image = rasterizeText(pickFace(defaultFont), text, l.getFontSize(), {});
            ASSERT_TRUE(image && image->width > 0 && image->width <= box.x && image->height <= box.y);
            // The text's coverage at widget pixel (x, y) with its corner at (dx, dy).
            const auto coverage = [&](int dx, int dy, int x, int y) {
                const int u = x - dx, v = y - dy;
                if (u < 0 || v < 0 || u >= image->width || v >= image->height)
                    return 0;
                return int(image->rgba[(size_t(v) * size_t(image->width) + size_t(u)) * 4 + 3]);
            };
            bool found = false;
            for (int dy = 0; dy + image->height <= box.y && !found; ++dy)
                for (int dx = 0; dx + image->width <= box.x && !found; ++dx) {
                    bool same = true;
                    for (int y = 0; y < box.y && same; ++y)
                        for (int x = 0; x < box.x && same; ++x)
                            same = std::abs(at(px, box.x, x, y).r - coverage(dx, dy, x, y)) <= 2;
                    found = same;
                }
            EXPECT_TRUE(found) << "the text's image stands nowhere whole in the label";
        }
}

TEST_F(WidgetGL, AddLabelsByLinesAndByWrap)
{
    auto texts = [](const Container& c) {
        std::vector<std::string> out;
        for (const auto& [pos, child] : c.getChildren())
            out.push_back(static_cast<Label*>(child)->getText());
        return out;
    };
    Container lines(100, 100);
    Label::addLabels(&lines, 100, 20, "a\n\nb\n");
    EXPECT_EQ(texts(lines), (std::vector<std::string>{"a", "", "b"}));

    Container wrapped(100, 300);
    wrapped.setLayout(3);
    Label::addLabels(&wrapped, 100, 20, 10.0f, "hello world again and again");
    EXPECT_EQ(texts(wrapped), (std::vector<std::string>{"hello world", "again and again"}));
    EXPECT_EQ(wrapped.getSize(), glm::vec2(100, 40));
    EXPECT_EQ(wrapped.getChildren()[1].first, glm::vec2(0, 20));
    EXPECT_FLOAT_EQ(static_cast<Label*>(wrapped.getChildren()[0].second)->getFontSize(), 8.0f);  // min(20 x 0.4, 10)
}

TEST_F(WidgetGL, ButtonColoursAndFade)
{
    calls = 0;
    KButton b(200, 40, countCall, "", nullptr);
    auto leftEdge = [&] { return at(imageOf(b), 200, 1, 20); };
    ASSERT_TRUE(b.update());
    EXPECT_TRUE(near(leftEdge(), glm::ivec3(0, 51, 102), 4));
    EXPECT_TRUE(near(at(imageOf(b), 200, 100, 20), glm::ivec3(0, 0, 0)));  // the black inside

    b.setHover(true);
    for (int i = 0; i < 60; ++i)
        b.update();
    EXPECT_EQ(b.getHoverTime(), 60);
    b.update();
    EXPECT_EQ(b.getHoverTime(), 60);
    EXPECT_TRUE(near(leftEdge(), glm::ivec3(102, 0, 0), 4));
    // Slid out: the top edge reaches the right end now.
    EXPECT_FALSE(near(at(imageOf(b), 200, 195, 1), glm::ivec3(0, 0, 0)));

    b.setHover(false);
    for (int i = 0; i < 59; ++i)
        b.update();
    EXPECT_EQ(b.getHoverTime(), 1);
    b.update();
    EXPECT_EQ(b.getHoverTime(), 0);
    EXPECT_TRUE(near(leftEdge(), glm::ivec3(0, 51, 102), 4));

    b.setHover(true);
    for (int i = 0; i < 30; ++i)
        b.update();
    SDL_Event press = mouse(SDL_MOUSEBUTTONDOWN, 5, 5);
    b.handleEvent(press);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(b.getHoverTime(), 0);  // a press snaps the fade back

    b.setEditable(false);
    b.setHover(true);
    b.update();
    b.update();
    EXPECT_EQ(b.getHoverTime(), 1);  // setEditable set it to 1; no fade while locked
    EXPECT_TRUE(near(leftEdge(), glm::ivec3(0, 0, 0), 4));
    b.handleEvent(press);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(b.getHoverTime(), 0);

    b.setText("Later");
    EXPECT_TRUE(b.update());
    EXPECT_EQ(b.getText(), "Later");
}

TEST_F(WidgetGL, IconButtonHoldsAndShowsTips)
{
    const GLuint tex = solidTexture({255, 255, 0});
    calls = 0;
    Container c(200, 200);
    auto* icon = new IconButton(32, 32, countCall, tex, "Attack now");
    c.add(icon);
    glClearColor(0, 0, 0, 1);
    ASSERT_TRUE(icon->update());
    EXPECT_EQ(at(imageOf(*icon), 32, 31, 31), glm::ivec3(255, 255, 0));

    SDL_Event press = mouse(SDL_MOUSEBUTTONDOWN, 10, 10), release = mouse(SDL_MOUSEBUTTONUP, 100, 100);
    c.hitEvent(press);
    EXPECT_TRUE(icon->isClicked());
    ASSERT_TRUE(icon->update());
    const auto held = imageOf(*icon);
    EXPECT_EQ(at(held, 32, 0, 0), glm::ivec3(255, 255, 0));
    EXPECT_NE(at(held, 32, 31, 31), glm::ivec3(255, 255, 0));  // two pixels smaller, anchored top-left
    c.hitEvent(release);  // elsewhere: the press is let go
    EXPECT_FALSE(icon->isClicked());
    ASSERT_TRUE(icon->update());
    EXPECT_EQ(at(imageOf(*icon), 32, 31, 31), glm::ivec3(255, 255, 0));

    // Only the release of a press made on it calls back: not one whose press
    // was elsewhere or let go, nor another button's.
    SDL_Event over = mouse(SDL_MOUSEBUTTONUP, 10, 10);
    SDL_Event rightPress = ev::press(SDL_BUTTON_RIGHT, 10, 10);
    for (SDL_Event* e : {&over, &rightPress, &over, &press, &over})
        c.hitEvent(*e);
    EXPECT_FALSE(icon->isClicked());
    EXPECT_EQ(calls, 1);

    // Tips go through the hook only while a world has set it (a game's HUD
    // made by an earlier test in this process may have).
    ui::setTooltipHook(nullptr);
    tips.clear();
    icon->setHover(true);
    icon->update();
    EXPECT_TRUE(tips.empty());
    EXPECT_EQ(icon->getHoverTime(), 0);
    ui::setTooltipHook([](int x, int y, const std::string& tip) { tips.push_back({x, y, tip}); });
    gameOptions.setInt("YRES", 600);
    icon->update();
    icon->update();
    glm::ivec2 pointer;
    SDL_GetMouseState(&pointer.x, &pointer.y);
    const glm::ivec2 place = ui::tooltipPlace(pointer, 10, 600);
    ASSERT_EQ(tips.size(), 2u);
    EXPECT_EQ(glm::ivec2(tips[1].x, tips[1].y), place);
    EXPECT_EQ(tips[1].tip, "Attack now");
    icon->setHover(false);
    icon->update();
    icon->update();
    ASSERT_EQ(tips.size(), 3u);  // hidden once
    EXPECT_EQ(tips[2].tip, "");
    ui::setTooltipHook(nullptr);
    glDeleteTextures(1, &tex);
}

TEST_F(WidgetGL, ProgressBarBands)
{
    ProgressBar bar(100, 20);
    auto bluish = [](glm::ivec3 c) { return c.b > c.r && c.b > 20; };
    auto reddish = [](glm::ivec3 c) { return c.r > c.b && c.r > 20; };
    auto empty = [](glm::ivec3 c) { return c == glm::ivec3(0, 0, 0); };
    glClearColor(0, 0, 0, 1);

    bar.setProgress(0);
    ASSERT_TRUE(bar.update());
    auto px = imageOf(bar);
    EXPECT_TRUE(bluish(at(px, 100, 2, 2)));
    EXPECT_TRUE(bluish(at(px, 100, 97, 2)));
    EXPECT_TRUE(reddish(at(px, 100, 50, 10)));  // the overlap shows red
    EXPECT_TRUE(reddish(at(px, 100, 2, 18)));

    bar.setProgress(0.5f);
    ASSERT_TRUE(bar.update());
    px = imageOf(bar);
    EXPECT_TRUE(bluish(at(px, 100, 25, 2)));
    EXPECT_TRUE(empty(at(px, 100, 75, 2)));
    EXPECT_TRUE(empty(at(px, 100, 25, 18)));
    EXPECT_TRUE(reddish(at(px, 100, 75, 18)));

    bar.setProgress(1);
    ASSERT_TRUE(bar.update());
    EXPECT_EQ(testgl::countNot(imageOf(bar), 0, 0, 0), 0);
}

TEST_F(WidgetGL, GalleryOfButtons)
{
    const GLuint tex = solidTexture({230, 180, 40});
    Container c(480, 200);
    c.setBackground(glm::vec4(0.15f, 0.15f, 0.15f, 1));
    c.setLayout(4);
    auto* rest = new KButton(150, 40, nullptr, "At rest", nullptr);
    auto* hovered = new KButton(150, 40, nullptr, "Hovered", nullptr);
    auto* locked = new KButton(150, 40, nullptr, "Locked", nullptr);
    auto* up = new IconButton(40, 40, nullptr, tex, "up");
    auto* held = new IconButton(40, 40, nullptr, tex, "held");
    c.add(rest);
    c.add(hovered);
    c.add(locked);
    c.add(up);
    c.add(held);
    for (float p : {0.0f, 0.5f, 1.0f}) {
        auto* bar = new ProgressBar(150, 20);
        bar->setProgress(p);
        c.add(bar);
    }
    c.add(new Label(300, 30, "Label: Korvanthel \xD0\x96", 0));
    locked->setEditable(false);
    hovered->setHover(true);
    SDL_Event press = mouse(SDL_MOUSEBUTTONDOWN, 5, 5);
    held->handleEvent(press);
    for (int i = 0; i < 60; ++i)
        c.update();
    const auto px = imageOf(c);
    uitest::save("ui_gallery_buttons", c);
    // Left edges: blue at rest, red hovered, black when locked.
    EXPECT_TRUE(near(at(px, 480, 1, 20), glm::ivec3(0, 51, 102), 4));
    EXPECT_TRUE(near(at(px, 480, 158, 20), glm::ivec3(102, 0, 0), 4));
    EXPECT_TRUE(near(at(px, 480, 315, 20), glm::ivec3(0, 0, 0), 4));
    glDeleteTextures(1, &tex);
}
