/*
 * Exercises the chat box under a GL fixture. The tests cover how long text is split into lines by
 * width and by UTF-8 character, and how the queue feeds one line into the log per update. They
 * also cover scrolling, the return-to-send callback, clearing, the cap on stored lines, and a
 * rendered gallery image that is checked at a few pixels.
 */
#include "ui/KChatBox.h"

#include <algorithm>

#include "ui/WidgetFixture.h"

using namespace uitest;

namespace {

// The callback records how often it ran and the box text at that moment; the test resets the count
// before use.
int chatCalls = 0;
std::string chatSent;
void onChat(KChatBox* box, void*)
{
    ++chatCalls;
    chatSent = box->getText();
}

// Counts bytes rather than characters, so each é in the accented line counts as two.
size_t bytesOf(const RenText& t)
{
    return t.getText().size();
}

} // namespace

TEST_F(WidgetGL, ChatLinesRenderOnePerUpdate)
{
    KChatBox box(400, 300, nullptr);
    EXPECT_FLOAT_EQ(box.getTextSize(), 18.0f);
    // At width 400 and text size 18, the 50 x's split into queued lines of 22, 22 and 6 bytes.
    // None reaches the log before an update.
    box.addChat(std::string(50, 'x'));
    EXPECT_EQ(box.getQueue().size(), 3u);
    EXPECT_TRUE(box.getLog().empty());
    std::vector<size_t> sizes;
    for (int i = 0; i < 3; ++i) {
        box.update();
        sizes.push_back(bytesOf(box.getLog().back()));
    }
    EXPECT_EQ(sizes, (std::vector<size_t>{22, 22, 6}));
    EXPECT_TRUE(box.getQueue().empty());

    // Thirty é characters make 60 bytes. They split as 22 characters (44 bytes) and 8 characters
    // (16 bytes), the same 22 per line as the x's.
    std::string accents;
    for (int i = 0; i < 30; ++i)
        accents += "\xC3\xA9";
    box.addChat(accents);
    box.update();
    box.update();
    EXPECT_EQ(bytesOf(box.getLog()[3]), 44u);
    EXPECT_EQ(bytesOf(box.getLog()[4]), 16u);
}

// The log shows the newest lines that end above the input panel, a line's
// height apart: the lobby's box at 800 x 600 (640 x 114) holds three, a
// taller box more.
TEST_F(WidgetGL, ChatScrollFollowsTheNewestLinesThatFit)
{
    const struct {
        glm::ivec2 size;
        int rows;
    } boxes[] = {{{640, 114}, 3}, {{400, 300}, 10}};
    for (const auto& b : boxes) {
        KChatBox box(b.size.x, b.size.y, nullptr);
        const float ts = box.getTextSize();
        const RenText tall("Ag", ts);
        const ui::ChatLogRows rows = ui::chatLogRows(float(b.size.x), float(b.size.y), ts, float(tall.getSize().y));
        EXPECT_EQ(rows.rows, b.rows) << b.size.y;
        EXPECT_GE(rows.pitch, float(tall.getSize().y));
        // The input panel's top is the height minus the smaller of width/40 and height/40, minus
        // two text sizes. The last visible row must end above it.
        const float inputTop = float(b.size.y) - std::min(b.size.x / 40.0f, b.size.y / 40.0f) - 2.0f * ts;
        EXPECT_LE(rows.first + rows.pitch * float(rows.rows - 1) + float(tall.getSize().y), inputTop);
        for (int i = 1; i <= 12; ++i) {
            box.addChat("line " + std::to_string(i));
            // Scroll counts the lines beyond those that fit: with 3 rows, 12 lines give a scroll
            // of 9.
            EXPECT_EQ(box.getScroll(), std::max(0, i - b.rows)) << i;
        }
        box.setHover(true);
        // Twelve single steps up bring either box back to 0, where scrolling stops. One step of
        // -30 then lands exactly on 30.
        SDL_Event up = wheel(1), down = wheel(-30);
        for (int i = 0; i < 12; ++i)
            box.handleEvent(up);
        EXPECT_EQ(box.getScroll(), 0);
        box.handleEvent(down);
        EXPECT_EQ(box.getScroll(), 30);  // no upper limit
    }
}

TEST_F(WidgetGL, ChatReturnSendsAndEmpties)
{
    chatCalls = 0;
    KChatBox box(400, 300, onChat);
    SDL_Event ret = key(SDLK_RETURN), typed = textInput("hi");
    // Return only sends while the box was last clicked, and an empty text is still sent.
    box.setLastClick(true);
    box.handleEvent(ret);
    EXPECT_EQ(chatCalls, 1);
    EXPECT_EQ(chatSent, "");
    box.handleEvent(typed);
    box.handleEvent(ret);
    EXPECT_EQ(chatCalls, 2);
    EXPECT_EQ(chatSent, "hi");
    EXPECT_EQ(box.getText(), "");
    box.setLastClick(false);
    box.handleEvent(ret);
    EXPECT_EQ(chatCalls, 2);
}

TEST_F(WidgetGL, ChatClearKeepsQueuedLines)
{
    KChatBox box(400, 300, nullptr);
    box.addChat("first");
    box.update();
    box.addChat("second");
    // Clearing empties the log but keeps queued lines, which still arrive on the next update.
    box.clearChat();
    EXPECT_TRUE(box.getLog().empty());
    box.update();
    ASSERT_EQ(box.getLog().size(), 1u);
    EXPECT_EQ(box.getLog()[0].getText(), "second");
}

TEST_F(WidgetGL, ChatSplitEndsOnStrayTailsAndNarrowBoxes)
{
    KChatBox box(400, 300, nullptr);
    // The trailing \xC3 is a lead byte with no continuation and is dropped. A line of continuation
    // bytes alone adds nothing to the queue.
    box.addChat("abc\xC3");
    ASSERT_EQ(box.getQueue().size(), 1u);
    EXPECT_EQ(box.getQueue()[0], "abc");
    box.addChat("\x80\x80\x80");
    EXPECT_EQ(box.getQueue().size(), 1u);

    // Even narrower than one glyph, each line takes at least one character, so "abc" becomes three
    // lines.
    KChatBox narrow(10, 300, nullptr);  // narrower than one character
    narrow.addChat("abc");
    EXPECT_EQ(narrow.getQueue().size(), 3u);
}

TEST_F(WidgetGL, ChatKeepsTheNewest200Lines)
{
    KChatBox box(400, 300, nullptr);
    for (int i = 0; i < 300; ++i) {
        box.addChat("old " + std::to_string(i));
        box.update();
    }
    for (int i = 0; i < 1000; ++i)
        box.addChat("line " + std::to_string(i));
    EXPECT_EQ(box.getLog().size() + box.getQueue().size(), KChatBox::kMaxLines);
    EXPECT_TRUE(box.getLog().empty());
    EXPECT_EQ(box.getQueue().front(), "line 800");
    EXPECT_EQ(box.getQueue().back(), "line 999");
    // 190 is the 200 lines minus the ten rows this box shows.
    EXPECT_EQ(box.getScroll(), 190);   // the box shows the newest ten
}

TEST_F(WidgetGL, GalleryOfChat)
{
    KChatBox box(400, 300, nullptr);
    box.addChat("Player1: hello, ready when you are");
    box.addChat("\xD0\x98\xD0\xB3\xD1\x80\xD0\xBE\xD0\xBA 2: \xD0\xBF\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82, "
                "\xD0\xB3\xD0\xBE\xD1\x82\xD0\xBE\xD0\xB2");  // Игрок 2: привет, готов
    box.addChat("Player1: starting in five seconds, good luck and have fun");
    box.setText("typing here");
    box.setLastClick(true);
    glClearColor(0.15f, 0.15f, 0.15f, 1);
    // Enough updates to move every queued line, including any split ones, into the log before the
    // image is taken.
    for (int i = 0; i < 5; ++i)
        box.update();
    const auto px = imageOf(box);
    save("ui_gallery_chat", box);
    // The pixel at (1, 150) on the 400-wide image must be within 4 per channel of the frame
    // colour.
    EXPECT_TRUE(near(at(px, 400, 1, 150), glm::ivec3(0, 51, 102), 4));  // the frame
    EXPECT_EQ(at(px, 400, 200, 200), glm::ivec3(0, 0, 0));  // the log panel, below the lines
    int ink = 0;
    // Counts bright pixels in the area where the log lines are drawn; more than 200 means text was
    // rendered.
    for (int y = 10; y < 100; ++y)
        for (int x = 10; x < 390; ++x)
            ink += at(px, 400, x, y).r > 150;
    EXPECT_GT(ink, 200);
}
