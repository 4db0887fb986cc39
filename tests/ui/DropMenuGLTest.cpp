#include "ui/KDropMenu.h"

#include "ui/Container.h"
#include "ui/KButton.h"
#include "ui/WidgetFixture.h"

using namespace uitest;

namespace {

int menuCalls = 0;
KDropMenu* calledWith = nullptr;
void onMenu(KDropMenu* m, void*)
{
    ++menuCalls;
    calledWith = m;
}

int buttonCalls = 0;
void onButton(void*)
{
    ++buttonCalls;
}

class DropMenus : public WidgetGL {
protected:
    void SetUp() override
    {
        WidgetGL::SetUp();
        menuCalls = 0;
        buttonCalls = 0;
        calledWith = nullptr;
    }

    // A 200 by 30 menu of `rows` text rows 25 high.
    static std::unique_ptr<KDropMenu> menuOf(int rows)
    {
        auto m = std::make_unique<KDropMenu>(200, 30, onMenu);
        for (int i = 0; i < rows; ++i)
            m->addItem(new TextItem(150, 25, "Row " + std::to_string(i), glm::vec3(1, 1, 1)));
        return m;
    }

    static void press(Component& c, int x, int y)
    {
        SDL_Event e = mouse(SDL_MOUSEBUTTONDOWN, x, y);
        c.handleEvent(e);
    }
    static void move(Component& c, int x, int y)
    {
        SDL_Event e = mouse(SDL_MOUSEMOTION, x, y);
        c.handleEvent(e);
    }
};

} // namespace

TEST_F(DropMenus, EmptyMenuOpensAndClosesWithoutGrowing)
{
    auto m = menuOf(0);
    press(*m, 10, 10);
    EXPECT_TRUE(m->isDropped());
    EXPECT_TRUE(m->getImportant());
    EXPECT_EQ(m->getSize(), glm::vec2(200, 30));
    EXPECT_TRUE(m->update());
    press(*m, 10, 10);
    EXPECT_FALSE(m->isDropped());
    EXPECT_FALSE(m->getImportant());
    EXPECT_EQ(m->getSize(), glm::vec2(200, 30));
    EXPECT_EQ(m->getSelection(), 0);
    EXPECT_EQ(m->getItem(), nullptr);
    EXPECT_EQ(menuCalls, 1);
    EXPECT_EQ(calledWith, m.get());
    EXPECT_TRUE(m->update());
}

TEST_F(DropMenus, OpeningGrowsAndClosingSelects)
{
    auto m = menuOf(3);
    press(*m, 10, 10);
    EXPECT_EQ(m->getSize(), glm::vec2(200, 113));   // three rows of 25 and a pad of 4 each side
    EXPECT_TRUE(m->getImportant());
    EXPECT_EQ(menuCalls, 0);

    press(*m, 10, 60);  // row 1
    EXPECT_EQ(m->getSelection(), 1);
    EXPECT_EQ(menuCalls, 1);
    EXPECT_EQ(m->getSize(), glm::vec2(200, 30));
    EXPECT_FALSE(m->getImportant());

    press(*m, 10, 10);
    press(*m, 10, 30);  // the head chooses nothing, and still calls back
    EXPECT_EQ(m->getSelection(), 1);
    EXPECT_EQ(menuCalls, 2);

    // Rows cleared while open: a press below them chooses nothing.
    press(*m, 10, 10);
    m->clearItems();
    press(*m, 10, 60);
    EXPECT_EQ(m->getSelection(), 1);
    EXPECT_EQ(m->getItem(), nullptr);
    EXPECT_EQ(menuCalls, 3);
    EXPECT_TRUE(m->update());
}

TEST_F(DropMenus, HoverFollowsMotionAndStays)
{
    auto m = menuOf(3);
    move(*m, 10, 60);  // closed: no highlight
    EXPECT_EQ(m->getItemHover(), -1);
    press(*m, 10, 10);
    move(*m, 10, 10);  // over the head: the first row
    EXPECT_EQ(m->getItemHover(), 0);
    move(*m, 10, 90);
    EXPECT_EQ(m->getItemHover(), 2);
    move(*m, 10, 104);
    EXPECT_EQ(m->getItemHover(), 2);
    press(*m, 10, 10);
    press(*m, 10, 10);
    EXPECT_EQ(m->getItemHover(), 2);
}

TEST_F(DropMenus, NotEditableIgnoresPresses)
{
    auto m = menuOf(3);
    m->setEditable(false);
    press(*m, 10, 10);
    EXPECT_FALSE(m->isDropped());
    m->setEditable(true);
    press(*m, 10, 10);
    m->setEditable(false);
    press(*m, 10, 60);
    EXPECT_TRUE(m->isDropped());  // stays open until editable again
    EXPECT_EQ(menuCalls, 0);
    m->setEditable(true);
    press(*m, 10, 60);
    EXPECT_FALSE(m->isDropped());
    EXPECT_EQ(m->getSelection(), 1);
}

TEST_F(DropMenus, BadSelectionIsReportedOnALineOfItsOwn)
{
    auto m = menuOf(3);
    m->setSelection(2);
    EXPECT_EQ(m->getSelection(), 2);
    for (int bad : {-1, 3}) {
        testing::internal::CaptureStdout();
        m->setSelection(bad);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "Bad menu Selection " + std::to_string(bad) + "\n");
        EXPECT_EQ(m->getSelection(), 2);
    }
    EXPECT_EQ(menuCalls, 0);
}

TEST_F(DropMenus, TextRowFontAndPlace)
{
    TextItem row(100, 25, "Korvanthel", glm::vec3(1, 0, 0));
    EXPECT_FLOAT_EQ(row.getFontSize(), 20);
    EXPECT_EQ(row.getSizeY(), 25);
    // The baseline 0.9 x 20 below the row's top.
    EXPECT_FLOAT_EQ(row.getTextTop(), 18 - RenText("Korvanthel", 20).getBearing());
}

TEST_F(DropMenus, OpenMenuOverAButtonTakesThePress)
{
    Container c(300, 200);
    c.setLayout(3);
    auto* m = menuOf(3).release();
    c.add(m);
    c.add(new KButton(200, 30, onButton, "Below", nullptr));
    SDL_Event e = mouse(SDL_MOUSEBUTTONDOWN, 10, 10);
    c.hitEvent(e);
    ASSERT_TRUE(m->isDropped());
    e = mouse(SDL_MOUSEBUTTONDOWN, 10, 45);  // on the button, and on the open menu's row 0
    c.hitEvent(e);
    EXPECT_EQ(buttonCalls, 0);
    EXPECT_FALSE(m->isDropped());
    EXPECT_EQ(m->getSelection(), 0);
    EXPECT_EQ(menuCalls, 1);
    e = mouse(SDL_MOUSEBUTTONDOWN, 10, 45);
    c.hitEvent(e);
    EXPECT_EQ(buttonCalls, 1);  // closed, the menu no longer covers it
}

TEST_F(DropMenus, GalleryOfDropMenus)
{
    Container c(460, 160);
    c.setBackground(glm::vec4(0.3f, 0.3f, 0.3f, 1));
    c.setLayout(4);
    auto* closed = menuOf(3).release();
    auto* locked = menuOf(3).release();
    auto* open = menuOf(3).release();
    closed->setSelection(1);
    locked->setEditable(false);
    c.add(closed);
    c.add(locked);
    c.add(open);
    press(*open, 10, 10);
    move(*open, 10, 60);
    for (int i = 0; i < 60; ++i)
        c.update();
    const auto px = imageOf(c);
    save("ui_gallery_dropmenu", c);
    // The closed menu lets the background through beside its frame; the open
    // one lays its panel under the rows, bordered, so that the list reads
    // apart from whatever lies below it. Layout 4: closed at (0, 0), locked
    // at (207, 0), open at (0, 37), its list from 67 to 150, the rows from 71.
    EXPECT_TRUE(near(at(px, 460, 198, 2), glm::ivec3(77, 77, 77), 3));
    const glm::ivec3 panel(glm::round(KDropMenu::kListBackground * 255.0f));
    const glm::ivec3 border(glm::round(KDropMenu::kListBorder * 255.0f));
    EXPECT_TRUE(near(at(px, 460, 195, 37 + 100), panel));
    EXPECT_TRUE(near(at(px, 460, 199, 37 + 100), border));
    EXPECT_TRUE(near(at(px, 460, 100, 37 + 112), border));
    // The open menu's frame reached the full width; the closed one's did not.
    EXPECT_FALSE(near(at(px, 460, 198, 38), glm::ivec3(77, 77, 77), 3));
    // Fully open, the head's frame turned to the open colour: 2 x (0.2, 0, 0) on the left.
    EXPECT_TRUE(near(at(px, 460, 1, 37 + 15), glm::ivec3(102, 0, 0), 3));
    // The highlight outline of row 1 in green: its top edge at 59.
    bool green = false;
    for (int y = 37 + 57; y <= 37 + 61; ++y)
        green = green || near(at(px, 460, 100, y), glm::ivec3(0, 255, 0), 3);
    EXPECT_TRUE(green);
    // The locked menu's frame is black to grey: its left edge black.
    EXPECT_TRUE(near(at(px, 460, 208, 15), glm::ivec3(0, 0, 0), 3));
}
