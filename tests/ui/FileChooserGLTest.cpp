#include "ui/KFileChooser.h"

#include <filesystem>

#include "engine/FileSystem.h"
#include "ui/Container.h"
#include "ui/Shapes.h"
#include "ui/WidgetFixture.h"

using namespace uitest;

namespace {

int chooserCalls = 0;
void onChooser(KFileChooser*, void*)
{
    ++chooserCalls;
}

class Chooser : public WidgetGL {
protected:
    void SetUp() override
    {
        WidgetGL::SetUp();
        chooserCalls = 0;
        dir.write("a.print", "a");
        dir.write("b.txt", "b");
        dir.write("old/c.print", "c");
    }
    static void press(Component& c, int y, int clicks = 1)
    {
        SDL_Event e = mouse(SDL_MOUSEBUTTONDOWN, 20, y);
        e.button.clicks = Uint8(clicks);
        c.handleEvent(e);
    }
    static std::vector<std::string> names(const KFileChooser& c)
    {
        std::vector<std::string> out;
        for (const FileEnt& f : c.getFiles())
            out.push_back(f.name + (f.isDir ? "/" : ""));
        return out;
    }
    // The brightest cyan and white pixels in a band of rows.
    static bool hasColour(const std::vector<uint8_t>& px, int w, int y0, int y1, glm::ivec3 colour)
    {
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < w; ++x)
                if (near(at(px, w, x, y), colour, 20))
                    return true;
        return false;
    }

    TempDir dir;
};

const glm::ivec3 cyan(0, 255, 255), white(255, 255, 255);

} // namespace

TEST_F(Chooser, ListsFoldersAndFilteredFiles)
{
    // Rows 40 high: names at font size 16.
    KFileChooser c(300, 200, onChooser, dir.path(), 40);
    EXPECT_EQ(names(c).size(), 4u);  // "..", a.print, b.txt, old
    c.setFilter(FileKind::Design);
    EXPECT_EQ(names(c), (std::vector<std::string>{"../", "a.print", "old/"}));
    EXPECT_EQ(c.getName(), "");
    glClearColor(0, 0, 0, 1);
    ASSERT_TRUE(c.update());
    const auto px = imageOf(c);
    EXPECT_TRUE(hasColour(px, 300, 40, 80, cyan));
    EXPECT_FALSE(hasColour(px, 300, 40, 80, white));
    EXPECT_TRUE(hasColour(px, 300, 80, 120, white));
    EXPECT_FALSE(hasColour(px, 300, 80, 120, cyan));
    EXPECT_TRUE(hasColour(px, 300, 120, 160, cyan));
}

TEST_F(Chooser, PressSelectsAndDoublePressEnters)
{
    KFileChooser c(300, 200, onChooser, dir.path(), 20);
    c.setFilter(FileKind::Design);
    SDL_Event wheel = uitest::wheel(-2);
    c.handleEvent(wheel);
    c.handleEvent(wheel = uitest::wheel(2));
    press(c, 45);
    EXPECT_EQ(c.getName(), "a.print");
    // A folder's row is selected, but is no name: the field keeps its text.
    press(c, 65);
    EXPECT_EQ(c.getSelected(), 2);
    EXPECT_EQ(c.getName(), "a.print");
    EXPECT_EQ(c.getFolder(), dir.path());
    glClearColor(0, 0, 0, 1);
    ASSERT_TRUE(c.update());
    // The chosen row is filled with the frame's outer shape: blue at its left edge.
    const auto px = imageOf(c);
    EXPECT_TRUE(near(at(px, 300, 2, 70), glm::ivec3(0, 51, 102), 4));
    EXPECT_TRUE(near(at(px, 300, 2, 50), glm::ivec3(0, 0, 0), 2));

    c.handleEvent(wheel = uitest::wheel(-1));
    EXPECT_FLOAT_EQ(c.getScroll(), -5);
    press(c, 70, 2);  // (70 + 5) / 20 - 1: still "old"
    EXPECT_EQ(c.getFolder(), dir.path() + "/old");
    EXPECT_FLOAT_EQ(c.getScroll(), 0);
    EXPECT_EQ(names(c), (std::vector<std::string>{"../", "c.print"}));

    EXPECT_EQ(c.getName(), "a.print");
    // A press below the last entry keeps the name and fills no row; nor does
    // ".." give the field its name, pressed once or twice.
    press(c, 150);
    EXPECT_EQ(c.getSelected(), 6);
    press(c, 25);
    EXPECT_EQ(c.getName(), "a.print");
    // A double press on a file only selects it; one on the name field nothing.
    press(c, 45, 2);
    EXPECT_EQ(c.getName(), "c.print");
    EXPECT_EQ(c.getFolder(), dir.path() + "/old");
    press(c, 10, 2);
    EXPECT_EQ(c.getSelected(), 1);
}

// A listing made again marks the entry by its name, not its row number: a
// file listed above the marked one, a marked file gone, a name saved under.
TEST_F(Chooser, ARescanMarksTheEntryByName)
{
    KFileChooser c(300, 200, onChooser, dir.path(), 20);
    c.setFilter(FileKind::Design);
    press(c, 45);  // "a.print", row 1
    ASSERT_EQ(c.getSelected(), 1);
    dir.write("0.print", "0");
    c.scanDir();
    ASSERT_EQ(names(c), (std::vector<std::string>{"../", "0.print", "a.print", "old/"}));
    EXPECT_EQ(c.getSelected(), 2);
    EXPECT_EQ(c.getName(), "a.print");

    // A folder's row stays marked; the name field holds another file.
    press(c, 85);  // "old", row 3
    dir.write("00.print", "0");
    c.scanDir();
    EXPECT_EQ(c.getSelected(), 4);
    EXPECT_EQ(c.getName(), "a.print");

    // The name field names no listed file any more: nothing is marked.
    press(c, 85);  // "a.print", row 3
    ASSERT_EQ(c.getName(), "a.print");
    std::filesystem::remove(dir / "a.print");
    c.scanDir();
    EXPECT_EQ(c.getSelected(), -1);

    // The pure rule: a kept folder first, then the name's file, else none.
    const std::vector<FileEnt> files = {{"..", true}, {"b", true}, {"b", false}, {"c.print", false}};
    const struct {
        std::optional<FileEnt> marked;
        std::string name;
        int expected;
    } cases[] = {
        {FileEnt("b", true), "c.print", 1},   {FileEnt("gone", true), "c.print", 3},
        {FileEnt("c.print", false), "b", 2},  {std::nullopt, "c.print", 3},
        {FileEnt("b", false), "", -1},        {std::nullopt, "missing", -1},
    };
    for (const auto& k : cases)
        EXPECT_EQ(ui::reselectedEntry(files, k.marked, k.name), k.expected) << k.name;
}

TEST_F(Chooser, PathsFromTheRoot)
{
    dir.write("Blueprints/a.print", "a");
    dir.write("x.print", "x");
    ScopedCwd cwd(dir.path());
    KFileChooser c(300, 200, onChooser, "Blueprints", 20);
    c.setFilter(FileKind::Design);
    ASSERT_EQ(names(c), (std::vector<std::string>{"../", "a.print"}));
    press(c, 45);
    EXPECT_EQ(c.getPath(), "Blueprints/a.print");
    press(c, 25, 2);
    EXPECT_EQ(c.getFolder(), "Blueprints/..");
    const std::vector<std::string> up = names(c);
    const auto x = std::find(up.begin(), up.end(), "x.print");
    ASSERT_NE(x, up.end());
    press(c, 20 * int(x - up.begin() + 1) + 5);
    EXPECT_EQ(c.getPath(), "Blueprints/../x.print");

    // Typed names that are not one file name choose nothing.
    c.setLastClick(true);
    for (const std::string typed : {"../x", "a/b"}) {
        c.setText("");
        SDL_Event e = textInput(typed);
        c.handleEvent(e);
        EXPECT_EQ(c.getName(), typed);
        testing::internal::CaptureStderr();
        EXPECT_EQ(c.getPath(), "");
        EXPECT_NE(testing::internal::GetCapturedStderr().find(typed), std::string::npos);
    }
    c.setText("");
    testing::internal::CaptureStderr();
    EXPECT_EQ(c.getPath(), "");
    testing::internal::GetCapturedStderr();
}

TEST_F(Chooser, MissingFolderIsEditable)
{
    KFileChooser c(300, 200, onChooser, dir / "missing", 20);
    EXPECT_EQ(c.getName(), "Folder not Found");
    EXPECT_TRUE(c.getFiles().empty());
    press(c, 45);
    EXPECT_EQ(c.getName(), "Folder not Found");
    c.setLastClick(true);
    SDL_Event bs = key(SDLK_BACKSPACE);
    c.handleEvent(bs);
    SDL_Event typed = textInput("s");
    c.handleEvent(typed);
    EXPECT_EQ(c.getName(), "Folder not Founs");
    SDL_Event ret = key(SDLK_RETURN);
    c.handleEvent(ret);
    EXPECT_EQ(chooserCalls, 1);
    c.setEditable(false);
    c.handleEvent(typed);
    c.handleEvent(ret);
    EXPECT_EQ(c.getName(), "Folder not Founs");
    EXPECT_EQ(chooserCalls, 1);
}

TEST_F(Chooser, WheelScrollsAndRowsUnderTheFieldVanish)
{
    for (int i = 0; i < 50; ++i)
        dir.write("many/f" + std::to_string(100 + i), "");
    KFileChooser c(300, 200, onChooser, dir / "many", 20);
    ASSERT_EQ(c.getFiles().size(), 51u);
    SDL_Event towards = wheel(-1), away = wheel(1);
    for (int i = 1; i <= 3; ++i) {
        c.handleEvent(towards);
        EXPECT_FLOAT_EQ(c.getScroll(), -5.0f * float(i));
    }
    for (int i = 0; i < 5; ++i)
        c.handleEvent(away);
    EXPECT_FLOAT_EQ(c.getScroll(), 0);

    // Row 0 is "..", the only folder, in cyan; the files below it are white.
    auto drawn = [&] {
        glClearColor(0, 0, 0, 1);
        c.update();
        return imageOf(c);
    };
    auto cyanPixels = [](const std::vector<uint8_t>& px) {
        int n = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 300; ++x)
                n += at(px, 300, x, y).g > 150 && at(px, 300, x, y).r < 80;
        return n;
    };
    auto firstWhiteRow = [](const std::vector<uint8_t>& px) {
        for (int y = 20; y < 200; ++y)
            for (int x = 0; x < 300; ++x)
                if (at(px, 300, x, y).r > 150 && at(px, 300, x, y).b > 150)
                    return y;
        return -1;
    };
    auto px = drawn();
    EXPECT_GT(cyanPixels(px), 0);
    const int top = firstWhiteRow(px);
    ASSERT_GT(top, 40);
    c.handleEvent(towards);
    px = drawn();
    // Row 0 would start at 15, above the field's edge: it is not drawn at all.
    EXPECT_EQ(cyanPixels(px), 0);
    EXPECT_EQ(firstWhiteRow(px), top - 5);
}

TEST_F(Chooser, FlatChooserKeepsRowsOnePixelHigh)
{
    KFileChooser c(300, 8, onChooser, dir.path(), 0);
    EXPECT_EQ(c.getSubHeight(), 1);
    for (int y = 0; y < 8; ++y)
        press(c, y);
    EXPECT_EQ(c.getSelected(), 6);
    EXPECT_TRUE(c.update());
}

TEST_F(Chooser, CaretBlinksWhileFocused)
{
    KFileChooser c(300, 200, onChooser, dir.path(), 20);
    c.setText("name");
    auto caretShown = [&] {
        glClearColor(0, 0, 0, 1);
        c.update();
        const auto px = imageOf(c);
        const int x = int(0.1f * 300 + float(c.shownText().getSize().x) + 2.0f);
        const int y = int(0.25f * 20 + 0.2f * 20);  // inside the caret's 8 pixels
        return near(at(px, 300, x, y), white, 10);
    };
    EXPECT_FALSE(caretShown());
    EXPECT_EQ(c.getBlink(), 0);
    c.setLastClick(true);
    std::vector<bool> seen;
    for (int i = 0; i < 80; ++i)
        seen.push_back(caretShown());
    EXPECT_EQ(c.getBlink(), 80);
    for (int i = 0; i < 80; ++i)
        EXPECT_EQ(seen[size_t(i)], ui::caretShown(i + 1)) << i;
    EXPECT_TRUE(seen[0]);
    EXPECT_FALSE(seen[25]);
    EXPECT_TRUE(seen[45]);
    c.setLastClick(false);
    EXPECT_FALSE(caretShown());
    EXPECT_EQ(c.getBlink(), 0);
}

TEST_F(Chooser, GalleryOfTheChooser)
{
    dir.write("zeta.print", "z");
    Container box(320, 180);
    box.setBackground(glm::vec4(0.3f, 0.3f, 0.3f, 1));
    auto* c = new KFileChooser(300, 160, onChooser, dir.path(), 20);
    box.add(c);
    c->setFilter(FileKind::Design);
    press(*c, 45);
    c->setLastClick(true);
    ASSERT_TRUE(box.update());
    save("ui_gallery_chooser", box);
    const auto px = imageOf(box);
    EXPECT_TRUE(near(at(px, 320, 2, 50), glm::ivec3(0, 51, 102), 4));
}
