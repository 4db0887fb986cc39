/*
 * Exercises KTextField, plus a CTextField in the gallery, through key, text and mouse events and
 * through rendered images. The tests cover Backspace on multi-byte characters, typing and Ctrl+V
 * pasting that only work once focused, the 255-byte cap, the Return callback, calling back when
 * focus moves away, locked fields, caret blinking, masking and the scrolling of a line longer than
 * the face. Focus is given with setLastClick(true). onField counts callbacks and copies the text,
 * and the fixture's SetUp clears both.
 */
#include "ui/KTextField.h"

#include "ui/Container.h"
#include "ui/KButton.h"
#include "ui/Shapes.h"
#include "ui/WidgetFixture.h"

using namespace uitest;

namespace {

// Count of onField callbacks; lastSeen holds the text at the latest one.
int fieldCalls = 0;
std::string lastSeen;
void onField(KTextField* f, void*)
{
    ++fieldCalls;
    lastSeen = f->getText();
}

// Two-byte UTF-8 characters used as typed and pasted input.
const std::string e_acute = "\xC3\xA9", zhe = "\xD0\x96";

class Fields : public WidgetGL {
protected:
    void SetUp() override
    {
        WidgetGL::SetUp();
        fieldCalls = 0;
        lastSeen.clear();
    }
};

} // namespace

TEST_F(Fields, BackspaceRemovesOneCharacter)
{
    // Each pair is a text before and after one Backspace, which must remove one whole character
    // however many bytes it takes; empty text stays empty, and the last case expects its text
    // unchanged.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {e_acute, ""}, {"a" + e_acute, "a"}, {"", ""},
        {"\xE6\x97\xA5\xE6\x9C\xAC", "\xE6\x97\xA5"}, {"a\xF0\x9D\x84\x9E", "a"}, {"\x80\x80", "\x80\x80"},
    };
    KTextField f(200, 40, nullptr, "");
    // Backspace only edits a focused field, so the field is focused once before the loop.
    f.setLastClick(true);
    SDL_Event bs = key(SDLK_BACKSPACE);
    for (const auto& [before, after] : cases) {
        f.setText(before);
        f.handleEvent(bs);
        EXPECT_EQ(f.getText(), after) << before;
    }
}

TEST_F(Fields, TypingAndPasting)
{
    KTextField f(200, 40, nullptr, "Name: ");
    SDL_Event typed = textInput(e_acute);
    f.handleEvent(typed);
    // Text input before focus is dropped.
    EXPECT_EQ(f.getText(), "");  // not focused
    f.setLastClick(true);
    f.handleEvent(typed);
    typed = textInput(zhe);
    f.handleEvent(typed);
    EXPECT_EQ(f.getText(), e_acute + zhe);

    ASSERT_EQ(SDL_SetClipboardText("clip"), 0) << SDL_GetError();
    // v with no modifier adds nothing, while left and right Ctrl each paste the clipboard, so
    // "clip" is appended twice.
    SDL_Event vOnly = key(SDLK_v), left = key(SDLK_v, KMOD_LCTRL), right = key(SDLK_v, KMOD_RCTRL);
    f.handleEvent(vOnly);
    EXPECT_EQ(f.getText(), e_acute + zhe);
    f.handleEvent(left);
    f.handleEvent(right);
    EXPECT_EQ(f.getText(), e_acute + zhe + "clipclip");
}

TEST_F(Fields, TextStopsAt255BytesOnACharacterAndOnlyWhatShowsIsDrawn)
{
    struct Case {
        const char* name;
        std::string before;
        std::string clip;     // pasted with Ctrl+V, else typed
        std::string typed;
        size_t bytes;
    };
    // 4 << 20 is 4,194,304 bytes, far past the cap.
    const std::string megabytes(4 << 20, 'x');
    std::string accents;
    // 200 two-byte characters, 400 bytes.
    for (int i = 0; i < 200; ++i)
        accents += e_acute;
    // From "a", 127 two-byte characters add 254 bytes and reach exactly 255, and one more would
    // make 257. From 254 bytes a two-byte character would make 256, so nothing is added. From 253,
    // "b" and "c" fit and "d" does not.
    const Case cases[] = {
        {"a paste of megabytes", "", megabytes, "", 255},
        {"a paste of two-byte characters stops before the one that would cross", "a", accents, "", 255},
        {"from 254 bytes a two-byte character does not fit", std::string(254, 'a'), e_acute, "", 254},
        {"typing stops at the cap", std::string(253, 'a'), "", "bcd", 255},
        {"a longer text set by the program is kept, and no more is added", std::string(300, 'a'), "", "b", 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KTextField f(300, 40, nullptr, "Name: ");
        f.setLastClick(true);
        f.setText(c.before);
        SDL_Event e = textInput(c.typed);
        // A case with clipboard text pastes it with left Ctrl+V instead of typing.
        if (!c.clip.empty()) {
            ASSERT_EQ(SDL_SetClipboardText(c.clip.c_str()), 0) << SDL_GetError();
            e = key(SDLK_v, KMOD_LCTRL);
        }
        f.handleEvent(e);
        const std::string text = f.getText();
        EXPECT_EQ(text.size(), c.bytes);
        // Whatever is added, the text set before stays as its prefix.
        EXPECT_EQ(text.compare(0, c.before.size(), c.before), 0);
        EXPECT_EQ(getUTFPoint(1000, text), int(text.size()));   // no character cut
        // The field draws what fits in its width, not a texture of all of it.
        f.update();
        EXPECT_GT(f.shownText().getSize().x, 0);
        EXPECT_LE(f.shownText().getSize().x, 300);
        // Only the megabytes case has over 1000 clipboard bytes, so only it saves a picture.
        if (c.clip.size() > 1000)
            save("field-paste-long", f);   // the pasted end in sight, the caret after it
    }
}

TEST_F(Fields, ReturnCallsBackWhenFocused)
{
    KTextField f(200, 40, onField, "");
    f.setText("hello");
    SDL_Event ret = key(SDLK_RETURN);
    // Return on an unfocused field calls nobody.
    f.handleEvent(ret);
    EXPECT_EQ(fieldCalls, 0);
    f.setLastClick(true);
    // Focused, Return calls back once with the text, and the field keeps the text.
    f.handleEvent(ret);
    EXPECT_EQ(fieldCalls, 1);
    EXPECT_EQ(lastSeen, "hello");
    EXPECT_EQ(f.getText(), "hello");
}

TEST_F(Fields, CallOnChangeCallsBackOnAClickElsewhere)
{
    Container root(400, 100);
    root.setLayout(2);
    auto* left = new Container(200, 100);
    auto* right = new Container(200, 100);
    root.add(left);
    root.add(right);
    auto* field = new KTextField(150, 30, onField, "");
    field->setCallOnChange(true);
    left->add(field);
    right->add(new KButton(100, 30, nullptr, "other", nullptr));
    SDL_Event press = mouse(SDL_MOUSEBUTTONDOWN, 250, 10);
    // The press at (250, 10) lands in the right half, not on the field; the field loses focus and,
    // with call-on-change set, calls back. GE allows more than one call.
    root.hitEvent(press);
    EXPECT_GE(fieldCalls, 1);
    EXPECT_FALSE(field->getLastClick());
}

TEST_F(Fields, LockedFieldTakesNothing)
{
    KTextField f(200, 40, onField, "");
    // Locked but focused: typing, Return and trigger must all be ignored.
    f.setEditable(false);
    f.setLastClick(true);
    SDL_Event typed = textInput("x"), ret = key(SDLK_RETURN);
    f.handleEvent(typed);
    f.handleEvent(ret);
    f.trigger();
    EXPECT_EQ(f.getText(), "");
    EXPECT_EQ(fieldCalls, 0);
    for (int i = 0; i < 3; ++i)
        f.update();
    // Three updates leave the blink counter at 0: a locked field never starts blinking.
    EXPECT_EQ(f.getBlink(), 0);
    const auto px = imageOf(f);
    // The left edge at (1, 20) is black, and the top-right corner is grey with equal channels
    // above 120.
    EXPECT_TRUE(near(at(px, 200, 1, 20), glm::ivec3(0, 0, 0), 4));
    const glm::ivec3 topRight = at(px, 200, 175, 1);
    EXPECT_TRUE(topRight.r == topRight.g && topRight.g == topRight.b && topRight.r > 120) << topRight.r;  // grey
    // No caret: nothing white in the black inside.
    int white = 0;
    // Scans row 20 from x 10 to 149 for a white caret pixel.
    for (int x = 10; x < 150; ++x)
        white += at(px, 200, x, 20) == glm::ivec3(255, 255, 255);
    EXPECT_EQ(white, 0);
}

TEST_F(Fields, CaretSitsAfterTheTextAndBlinks)
{
    KTextField f(300, 40, nullptr, "Go: ");
    f.setText("abc");
    f.setLastClick(true);
    glClearColor(0, 0, 0, 1);
    f.update();
    const float fs = f.promptText().getFontSize();
    // The caret's column comes from the same geometry the field uses: field width, the prompt's
    // font size, and the drawn widths of prompt and text.
    const int x = int(ui::fieldCaretX(300, fs, float(f.promptText().getSize().x), float(f.shownText().getSize().x)));
    auto caretColumn = [&] { return at(imageOf(f), 300, x, 15); };
    // After the first update the counter is 1 and the caret is on.
    EXPECT_EQ(caretColumn(), glm::ivec3(255, 255, 255));
    // Updates 2 to 19 keep the caret on.
    for (int i = 2; i <= 19; ++i)
        f.update();
    EXPECT_EQ(caretColumn(), glm::ivec3(255, 255, 255));
    f.update();  // the 20th: off
    EXPECT_NE(caretColumn(), glm::ivec3(255, 255, 255));
    // Updates 21 to 39 stay off, and the 40th brings the caret back.
    for (int i = 21; i <= 40; ++i)
        f.update();
    EXPECT_EQ(caretColumn(), glm::ivec3(255, 255, 255));
    // The hover time counts every update, 40 in all.
    EXPECT_EQ(f.getHoverTime(), 40);
}

TEST_F(Fields, MaskedFieldShowsMarks)
{
    KTextField f(200, 40, nullptr, "Password: ");
    f.setMasked(true);
    f.setText("s3cr" + e_acute + "t");
    f.update();
    // Six characters show as six marks, though one of them takes two bytes; getText still returns
    // the real text.
    EXPECT_EQ(f.shownText().getText(), "******");
    EXPECT_EQ(f.getText(), "s3cr" + e_acute + "t");
}

TEST_F(Fields, GalleryOfFields)
{
    Container c(320, 260);
    c.setBackground(glm::vec4(0.15f, 0.15f, 0.15f, 1));
    // Layout 1 stacks the five 40-high fields; rows 20, 65 and 110 fall inside the first three.
    c.setLayout(1);
    auto* focused = new KTextField(300, 40, nullptr, "Name: ");
    auto* unfocused = new KTextField(300, 40, nullptr, "Host: ");
    auto* locked = new KTextField(300, 40, nullptr, "Port: ");
    auto* masked = new KTextField(300, 40, nullptr, "Password: ");
    auto* chat = new CTextField(300, 40, nullptr, "Say: ");
    focused->setText("Korvanthel " + e_acute + zhe);
    unfocused->setText("127.0.0.1");
    locked->setText("21405");
    masked->setText("hunter2");
    masked->setMasked(true);
    chat->setText("gg");
    for (Component* w : std::initializer_list<Component*>{focused, unfocused, locked, masked, chat})
        c.add(w);
    locked->setEditable(false);
    focused->setLastClick(true);
    // Sixty updates advance the fields' timers before the picture is taken.
    for (int i = 0; i < 60; ++i)
        c.update();
    const auto px = imageOf(c);
    save("ui_gallery_fields", c);
    // Focused: red frame; unfocused: blue; locked: black on the left.
    EXPECT_TRUE(near(at(px, 320, 11, 20), glm::ivec3(102, 0, 0), 4));
    EXPECT_TRUE(near(at(px, 320, 11, 65), glm::ivec3(0, 51, 102), 4));
    EXPECT_TRUE(near(at(px, 320, 11, 110), glm::ivec3(0, 0, 0), 4));
}

TEST_F(Fields, ALineLongerThanTheFaceShowsItsEndOnTheFace)
{
    // The online screen's game-name field at 1024 x 768: 204 by 50, with a
    // prompt that leaves the typed text no room.
    KTextField f(204, 50, nullptr, "Game Name:");
    glClearColor(0, 0, 0, 1);
    f.update();
    const std::vector<uint8_t> empty = imageOf(f);
    f.setText("Friday night battle");
    f.update();
    const std::vector<uint8_t> typed = imageOf(f);

    // Where the typed text changed the picture, by column.
    const int face = int(0.775f * 204 - 5);
    int onFace = 0, pastFace = 0;
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 204; ++x)
            if (at(typed, 204, x, y) != at(empty, 204, x, y))
                (x < face ? onFace : pastFace) += 1;
    EXPECT_GT(onFace, 100);
    EXPECT_EQ(pastFace, 0);
    // Typed into, the name shows its end, the caret following it within the face.
    f.setLastClick(true);
    f.update();
    const float fs = f.promptText().getFontSize();
    const float pw = float(f.promptText().getSize().x), tw = float(f.shownText().getSize().x);
    const float caret = ui::fieldCaretX(204, fs, pw, tw) + ui::fieldTextShift(204, fs, pw, tw);
    // The caret's 2 pixels must end within the face.
    EXPECT_LE(caret + 2, float(face) + 0.5f);
    f.update();
    // The column one pixel into the caret, at mid-height row 25, must be white.
    EXPECT_EQ(at(imageOf(f), 204, int(caret) + 1, 25), glm::ivec3(255, 255, 255));
}
