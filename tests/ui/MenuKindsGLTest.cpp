/*
 * Tests four drop menu kinds (a double colour menu, a combo box, a name menu and an item menu) on
 * the GL widget fixture by feeding them synthetic SDL mouse, text and key events. Menu callbacks
 * write into file-scope counters that SetUp resets, so each test starts from zero calls and no
 * recorded commands. Most tests press in the widget's own frame and check selections, text and
 * callback counts. Some also update a container and read its rendered pixels to check colours,
 * fades and layout.
 */
#include "ui/KComboBox.h"
#include "ui/KDoubleDropMenu.h"
#include "ui/KMenu.h"
#include "ui/KNameMenu.h"

#include "ui/Container.h"
#include "ui/KButton.h"
#include "ui/MenuRules.h"
#include "ui/WidgetFixture.h"

using namespace uitest;

namespace {

// These are shared by every test in the process, which is why SetUp clears them. textAtCall keeps
// the combo's text as it stood when the callback ran, not as it is later.
int kindMenuCalls = 0;
std::string textAtCall;
void onKindMenu(KDropMenu* m, void*)
{
    ++kindMenuCalls;
    if (auto* box = dynamic_cast<KComboBox*>(m))
        textAtCall = box->getText();
}

std::vector<int> commands;
// arg must point to an int. Its value is appended so a test can tell which row's command ran and
// how often.
void onCommand(void* arg)
{
    commands.push_back(*static_cast<int*>(arg));
}

// Five code points, one of them two bytes long, so typing it in parts checks that a multi-byte
// piece is taken whole.
const std::string hello = "h\xC3\xA9llo";

class MenuKinds : public WidgetGL {
protected:
    void SetUp() override
    {
        WidgetGL::SetUp();
        kindMenuCalls = 0;
        textAtCall.clear();
        commands.clear();
    }
    // The event goes straight to the component, bypassing any container routing, so x and y are in
    // the component's own frame.
    static void press(Component& c, int x, int y)
    {
        SDL_Event e = mouse(SDL_MOUSEBUTTONDOWN, x, y);
        c.handleEvent(e);
    }
    // The items are made with new and handed to addItem; the test never deletes them.
    static void addTexts(KDropMenu& m, std::initializer_list<const char*> texts)
    {
        for (const char* t : texts)
            m.addItem(static_cast<MenuItem*>(new TextItem(150, 25, t, glm::vec3(1, 1, 1))));
    }
};

// Five swatches give row indices 0 to 4. The gallery's head check relies on index 1 being green
// and index 3 being yellow.
const std::vector<glm::vec3> swatches = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}, {1, 0, 1}};

} // namespace

TEST_F(MenuKinds, DoubleMenuSideChoosesTheSelection)
{
    KDoubleDropMenu m(200, 30, onKindMenu);
    for (glm::vec3 c : swatches)
        m.addItem(new ColorItem(60, 20, c));
    // The head is 30 high and each row 20, so y = 30 + 3 * 20 + 5 = 95 lands 5 pixels into row 3.
    press(m, 78, 10);  // 39 per cent: the first selection
    press(m, 10, 30 + 3 * 20 + 5);
    EXPECT_EQ(m.getSelection(), 3);
    EXPECT_EQ(m.getSelection2(), 0);
    press(m, 82, 10);  // 41 per cent: the second
    press(m, 10, 30 + 3 * 20 + 5);
    EXPECT_EQ(m.getSelection(), 3);
    EXPECT_EQ(m.getSelection2(), 3);
    press(m, 10, 10);
    press(m, 10, 20);  // the head
    EXPECT_EQ(m.getSelection(), 3);
    EXPECT_EQ(m.getSelection2(), 3);
    // Three calls are expected after the two row choices and the two presses on the head.
    EXPECT_EQ(kindMenuCalls, 3);
    // Motion moves no highlight.
    press(m, 10, 10);
    SDL_Event motion = mouse(SDL_MOUSEMOTION, 10, 40);
    m.handleEvent(motion);
    EXPECT_EQ(m.getItemHover(), -1);

    KDoubleDropMenu three(200, 30, onKindMenu);
    for (int i = 0; i < 3; ++i)
        three.addItem(new ColorItem(60, 20, swatches[size_t(i)]));
    three.setSelection2(2);
    testing::internal::CaptureStdout();
    // An index past the three rows is reported on stdout and leaves the earlier choice of 2 in
    // place.
    three.setSelection2(5);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Bad menu Selection 5\n");
    EXPECT_EQ(three.getSelection2(), 2);
}

TEST_F(MenuKinds, ComboBoxTextFromRowsAndTyping)
{
    KComboBox box(200, 40, onKindMenu, "Scout");
    addTexts(box, {"Tank", "Miner", "Ship"});
    // Free text matches no row, so the selection reads -1.
    box.setText("Custom");
    EXPECT_EQ(box.getSelection(), -1);
    press(box, 10, 10);
    press(box, 10, 40 + 30);  // row 1
    EXPECT_EQ(box.getText(), "Miner");
    // Picking a row copies its text but still leaves the selection at -1.
    EXPECT_EQ(box.getSelection(), -1);
    EXPECT_EQ(kindMenuCalls, 1);
    box.setSelection(7);  // silently nothing
    EXPECT_EQ(box.getText(), "Miner");

    box.setText("");
    // Focus is given by hand here because typed text is ignored without it, as the end of this
    // test shows.
    box.setLastClick(true);
    press(box, 10, 10);
    ASSERT_TRUE(box.isDropped());
    for (const std::string part : {"h", "\xC3\xA9", "llo"}) {
        SDL_Event typed = textInput(part);
        box.handleEvent(typed);
    }
    kindMenuCalls = 0;
    SDL_Event ret = key(SDLK_RETURN);
    // Return fires the callback once, closes the list and shrinks the box back to its closed 200
    // by 40.
    box.handleEvent(ret);
    EXPECT_EQ(kindMenuCalls, 1);
    EXPECT_EQ(textAtCall, hello);
    EXPECT_FALSE(box.isDropped());
    EXPECT_EQ(box.getSize(), glm::vec2(200, 40));
    EXPECT_TRUE(box.update());
    EXPECT_EQ(box.shownText().getText(), hello);

    // Not focused: typing changes nothing.
    box.setLastClick(false);
    kindMenuCalls = 0;
    SDL_Event typed = textInput("x");
    box.handleEvent(typed);
    EXPECT_EQ(box.getText(), hello);
}

TEST_F(MenuKinds, ComboBoxCallsBackOnEveryPressAndReleaseElsewhere)
{
    Container c(300, 200);
    // Layout 3 stacks children, so the box fills 0..40 and the button 40..70. A press at (250,
    // 190) therefore hits neither of them.
    c.setLayout(3);
    auto* box = new KComboBox(200, 40, onKindMenu, "Scout");
    addTexts(*box, {"Tank", "Miner"});
    c.add(box);
    c.add(new KButton(200, 30, nullptr, "Elsewhere", nullptr));
    SDL_Event e = mouse(SDL_MOUSEBUTTONDOWN, 10, 10);
    c.hitEvent(e);
    ASSERT_TRUE(box->isDropped());
    ASSERT_TRUE(box->getLastClick());
    kindMenuCalls = 0;
    e = mouse(SDL_MOUSEBUTTONDOWN, 250, 190);
    c.hitEvent(e);
    EXPECT_FALSE(box->isDropped());
    EXPECT_FALSE(box->getImportant());
    e = mouse(SDL_MOUSEBUTTONUP, 250, 190);
    c.hitEvent(e);
    // The press elsewhere and its release each make one call, and neither changes the selection or
    // the text.
    EXPECT_EQ(kindMenuCalls, 2);
    EXPECT_EQ(box->getSelection(), 0);
    EXPECT_EQ(box->getText(), "Scout");
}

TEST_F(MenuKinds, ComboBoxFontSize)
{
    EXPECT_FLOAT_EQ(KComboBox(200, 40, nullptr, "").shownText().getFontSize(), 18);
    EXPECT_FLOAT_EQ(KComboBox(200, 40, nullptr, "\x80").shownText().getFontSize(), 18);
    // The text is ten characters in a box 100 wide, so the size halves from 18 to 9.
    EXPECT_FLOAT_EQ(KComboBox(100, 40, nullptr, "abcdefghij").shownText().getFontSize(), 9);
}

// The closed head of a combo box as wide and high as the lobby's start-unit
// box at each window size: a name that fits reads whole; a longer one is its
// start with "...", within the frame; typed, its end shows, within the frame.
TEST_F(MenuKinds, ComboBoxHeadCutsALongTextWithDotsWithinItsFrame)
{
    const std::string longName = "Zephyr long range artillery platform mark two";
    for (const glm::ivec2 screen : {glm::ivec2(800, 600), glm::ivec2(1024, 768), glm::ivec2(1920, 1080)}) {
        // For example, at 800 by 600 the width is int(0.8 * 800 * 3 / 13) = 147 and the height is
        // 600 / 22 = 27.
        const int w = int(0.8f * float(screen.x) * 3.0f / 13.0f), h = screen.y / 22;
        SCOPED_TRACE(std::to_string(screen.x) + "x" + std::to_string(screen.y));
        KComboBox box(w, h, nullptr, "");
        const auto within = [&] {
            const RenText& shown = box.shownText();
            // This is the text's foot inside the head. The room allowed shrinks the lower the foot
            // sits.
            const float foot = 0.6f * float(h) - shown.getBearing() + float(shown.getSize().y);
            return float(shown.getSize().x) <= ui::comboHeadRoom(float(w), float(h), foot);
        };
        box.setText("HR Base");
        box.update();
        EXPECT_EQ(box.shownText().getText(), "HR Base");
        EXPECT_TRUE(within());

        box.setText(longName);
        box.update();
        const std::string drawn = box.shownText().getText();
        ASSERT_GT(drawn.size(), 3u);
        EXPECT_EQ(drawn.substr(drawn.size() - 3), "...") << drawn;
        // The drawn text without its dots must be a prefix of the full name.
        EXPECT_EQ(longName.rfind(drawn.substr(0, drawn.size() - 3), 0), 0u) << drawn;
        EXPECT_TRUE(within()) << drawn;

        box.setLastClick(true);
        SDL_Event typed = textInput("Q");
        box.handleEvent(typed);
        box.update();
        EXPECT_EQ(box.getText(), longName + "Q");
        // Once typed, the check only bounds the width by the room at full height plus one font
        // size.
        EXPECT_LE(float(box.shownText().getSize().x),
                  ui::comboHeadRoom(float(w), float(h), float(h)) + box.shownText().getFontSize());
    }
}

// A menu is drawn in the state it was last given from its first draw; a
// change after that fades over 60 updates.
TEST_F(MenuKinds, NameMenuFadesWithReady)
{
    Container c(200, 30);
    c.setBackground(glm::vec4(0.3f, 0.3f, 0.3f, 1));
    auto* m = new KNameMenu(200, 30, onKindMenu);
    c.add(m);
    EXPECT_EQ(m->getName(), "");
    c.update();
    // A menu with no name starts fully faded, so it is drawn red.
    EXPECT_EQ(m->getHoverTime(), 60);
    auto px = imageOf(c);
    EXPECT_TRUE(near(at(px, 200, 1, 15), glm::ivec3(102, 0, 0), 3));  // red, 2 x (0.2, 0, 0)
    EXPECT_FALSE(near(at(px, 200, 197, 1), glm::ivec3(77, 77, 77), 3));  // full width
    {
        Container first(200, 30);
        first.setBackground(glm::vec4(0.3f, 0.3f, 0.3f, 1));
        auto* readyAtOnce = new KNameMenu(200, 30, onKindMenu);
        first.add(readyAtOnce);
        // Ready flipped off and on before the first draw leaves no fade pending, so the hover time
        // is 0 and the menu is green at once.
        readyAtOnce->setReady(false);   // as a slot is filled in, before its first draw
        readyAtOnce->setReady(true);
        first.update();
        EXPECT_EQ(readyAtOnce->getHoverTime(), 0);
        const auto green = imageOf(first);
        EXPECT_TRUE(near(at(green, 200, 1, 15), glm::ivec3(0, 102, 0), 3));
    }
    m->setReady(false);
    c.update();
    EXPECT_EQ(m->getHoverTime(), 60);
    m->setReady(true);
    m->setEditable(false);  // no effect on the colours
    // Each update takes one off the hover time, so 30 updates leave 30.
    for (int i = 0; i < 30; ++i)
        c.update();
    EXPECT_EQ(m->getHoverTime(), 30);
    for (int i = 0; i < 30; ++i)
        c.update();
    EXPECT_EQ(m->getHoverTime(), 0);
    px = imageOf(c);
    EXPECT_TRUE(near(at(px, 200, 1, 15), glm::ivec3(0, 102, 0), 3));  // green, 2 x (0, 0.2, 0)
    EXPECT_TRUE(near(at(px, 200, 190, 1), glm::ivec3(77, 77, 77), 3));  // 90 per cent

    addTexts(*m, {"Ada", "Brin"});
    m->setSelection(1);
    // The name follows the selected row's text, and clearing the items empties it.
    EXPECT_EQ(m->getName(), "Brin");
    m->clearItems();
    EXPECT_EQ(m->getName(), "");
}

TEST_F(MenuKinds, ItemMenuCallsTheChosenRowsCommand)
{
    KMenu m(200, 40, "File");
    const auto* title = dynamic_cast<const TextItem*>(m.getItem(0));
    ASSERT_NE(title, nullptr);
    // The title is item 0, a 100 by 20 text in its own colour, added by the constructor.
    EXPECT_EQ(title->getSizeX(), 100);
    EXPECT_EQ(title->getSizeY(), 20);
    EXPECT_EQ(title->getColor(), glm::vec3(0.6f, 1, 0.8f));
    EXPECT_EQ(title->getText(), "File");

    // The command arguments are stack ints that stay alive through every press below.
    int one = 1, two = 2;
    m.addItem(new TextItem(150, 25, "Open", glm::vec3(1, 1, 1)), onCommand, &one);
    m.addItem(new TextItem(150, 25, "Save", glm::vec3(1, 1, 1)), onCommand, &two);
    m.addItem(new TextItem(150, 25, "Plain", glm::vec3(1, 1, 1)));
    // Rows: title 44..64, Open 64..89, Save 89..114, Plain 114..139, the
    // list's pad of 4 above and below.
    press(m, 10, 10);
    // The open height is 40 + 4 + 20 + 3 * 25 + 4 = 143.
    EXPECT_EQ(m.getSize(), glm::vec2(200, 143));
    // A press at y = 95 falls in Save (89..114), so only command 2 runs.
    press(m, 10, 95);
    EXPECT_EQ(commands, std::vector<int>{2});
    for (int y : {50, 20, 125, 500}) {  // the title, the head, a row without a command, below every row
        press(m, 10, 10);
        press(m, 10, y);
    }
    // None of those four presses runs a command, so the list is unchanged.
    EXPECT_EQ(commands, std::vector<int>{2});
    m.setSelection(3);
    // Index 3 does not move the selection here: it stays on the title at 0.
    EXPECT_EQ(m.getSelection(), 0);
    EXPECT_EQ(m.getItem(), title);
    EXPECT_TRUE(m.update());
}

TEST_F(MenuKinds, GalleryOfMenuKinds)
{
    Container c(440, 260);
    c.setBackground(glm::vec4(0.3f, 0.3f, 0.3f, 1));
    // Layout 4 flows the children into rows that wrap within the width.
    c.setLayout(4);
    auto* colours = new KDoubleDropMenu(200, 30, onKindMenu);
    for (glm::vec3 s : swatches)
        colours->addItem(new ColorItem(60, 20, s));
    colours->setSelection(1);
    colours->setSelection2(3);
    auto* box = new KComboBox(200, 30, onKindMenu, "Scout");
    addTexts(*box, {"Tank", "Miner"});
    auto* ready = new KNameMenu(200, 30, onKindMenu);
    auto* waiting = new KNameMenu(200, 30, onKindMenu);
    for (KNameMenu* m : {ready, waiting})
        addTexts(*m, {"Ada", "Brin"});
    ready->setReady(true);
    waiting->setSelection(1);
    auto* menu = new KMenu(200, 30, "Design");
    int arg = 0;
    menu->addItem(new TextItem(150, 22, "Load", glm::vec3(1, 1, 1)), onCommand, &arg);
    menu->addItem(new TextItem(150, 22, "Save", glm::vec3(1, 1, 1)), onCommand, &arg);
    auto* openColours = new KDoubleDropMenu(200, 30, onKindMenu);
    for (glm::vec3 s : swatches)
        openColours->addItem(new ColorItem(60, 20, s));
    for (Component* w : std::initializer_list<Component*>{colours, box, ready, waiting, menu, openColours})
        c.add(w);
    // The item menu is opened and hovered at y = 60. The second colour menu is pressed at 150 of
    // 200, past the middle, so its second list opens.
    press(*menu, 10, 10);
    SDL_Event motion = mouse(SDL_MOUSEMOTION, 10, 60);
    menu->handleEvent(motion);
    press(*openColours, 150, 10);
    // Sixty updates let every fade finish before the image is read.
    for (int i = 0; i < 60; ++i)
        c.update();
    const auto px = imageOf(c);
    // Writes the rendered gallery out under this name.
    save("ui_gallery_menukinds", c);
    // The double menu's head shows both swatches at half width: the first
    // (green) from 30, the second (yellow) from 80, each inset a tenth.
    EXPECT_TRUE(near(at(px, 440, 30 + 15, 7 + 10), glm::ivec3(0, 255, 0), 3));
    EXPECT_TRUE(near(at(px, 440, 80 + 15, 7 + 10), glm::ivec3(255, 255, 0), 3));
    // The open item menu lays its list's panel beside and below its rows.
    EXPECT_TRUE(near(at(px, 440, 190, 74 + 80), glm::ivec3(glm::round(KDropMenu::kListBackground * 255.0f))));
}
