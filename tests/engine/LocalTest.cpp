/*
 * Tests the language texts: loadLocal reads Locals/<name>.ini into localOptions and resets
 * defaultFont, getLocalText turns "<br>" into line feeds, and setupLocal chooses the language from
 * the LANG setting and the font from the settings or the language. Each test runs in its own
 * temporary folder, with the global gameOptions saved and restored around it. A last test checks
 * the shape of the shipped English file.
 */
#include "engine/Local.h"

#include <algorithm>
#include <fstream>
#include <set>

#include <gtest/gtest.h>

#include "engine/GameOptions.h"
#include "support/TempDir.h"

namespace {

/** A working directory with clean language and settings stores. */
class LocalTest : public testing::Test {
protected:
    void SetUp() override
    {
        // gameOptions is global. The copy is put back in TearDown so that no setting leaks into
        // other tests.
        savedSettings = gameOptions;
        gameOptions.clear();
        localOptions.clear();
        // A non-empty value, so a test can see whether loading rewrote defaultFont.
        defaultFont = "stale";
    }
    void TearDown() override
    {
        gameOptions = savedSettings;
        localOptions.clear();
        defaultFont.clear();
    }

    TempDir dir;
    // Built after dir, because members are built in order of declaration. Relative paths such as
    // Locals/en.ini then resolve inside the temporary folder.
    ScopedCwd cwd{dir.path()};
    GameOptions savedSettings;
};

} // namespace

TEST_F(LocalTest, TextsTurnBreaksIntoLineFeeds)
{
    dir.write("Locals/en.ini",
              "TWO=A<br><br>B\n"
              "OPEN=A<br B\n"
              "EMPTY=\n"
              "NESTED=<<br>br>\n"
              "EDGES=<br>mid<br>\n"
              "PLAIN=Load\n");
    loadLocal("en");
    // The replacement is one left-to-right pass. In "<<br>br>" only the inner "<br>" becomes "\n",
    // and the "<" and "br>" left around it are not read again.
    const struct { const char* key; const char* text; } cases[] = {
        {"TWO", "A\n\nB"},       {"OPEN", "A<br B"},   {"EMPTY", ""},     {"ABSENT", ""},
        {"NESTED", "<\nbr>"},    {"EDGES", "\nmid\n"}, {"PLAIN", "Load"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(getLocalText(c.key), c.text) << c.key;
}

TEST_F(LocalTest, MissingLanguageFileLeavesEverythingEmptyAndQuiet)
{
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    loadLocal("xx");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(localOptions.properties.empty());
    // defaultFont goes from "stale" to empty even though the language file was not found.
    EXPECT_EQ(defaultFont, "");
    EXPECT_EQ(getLocalText("LDD"), "");
}

TEST_F(LocalTest, StartUpFontOrder)
{
    // A non-empty FONT in the settings wins, and otherwise the language's FONT is used. With no
    // LANG set, the file read is en.ini.
    const struct { const char* settings; const char* language; const char* font; } cases[] = {
        {"FONT=Settings\n", "FONT=Language\n", "Settings"},
        {"", "FONT=Language\n", "Language"},
        {"FONT=\n", "FONT=Language\n", "Language"},  // an empty setting does not count
        {"FONT=Settings\n", "", "Settings"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        gameOptions.clear();
        localOptions.clear();
        dir.write("settings.ini", c.settings);
        dir.write("Locals/en.ini", c.language);
        gameOptions.load("settings.ini");
        setupLocal();
        EXPECT_EQ(defaultFont, c.font) << c.settings << "|" << c.language;
    }
}

TEST_F(LocalTest, LanguageSettingChoosesTheFile)
{
    dir.write("Locals/en.ini", "LDD=Loading\n");
    dir.write("Locals/de.ini", "LDD=Laden\n");
    gameOptions.setString("LANG", "de");
    setupLocal();
    EXPECT_EQ(getLocalText("LDD"), "Laden");
}

TEST_F(LocalTest, LanguageThatIsNoFileNameIsRefused)
{
    dir.write("Locals/en.ini", "LDD=Loading\n");
    dir.write("secret.ini", "LDD=outside\nFONT=outside\n");
    // An empty name is refused too, not taken as a file called ".ini".
    for (const char* language : {"../secret", "", "en/../../secret"}) {
        localOptions.clear();
        testing::internal::CaptureStderr();
        loadLocal(language);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("LANG"), std::string::npos) << language;
        // Each refusal is reported on exactly one line.
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_EQ(getLocalText("LDD"), "") << language;
        EXPECT_EQ(defaultFont, "");
    }
}

// The shipped English file: every line a comment or an entry, no key twice
// (blocks from several branches are merged into it), no text left empty or
// standing in for itself.
TEST(LocalData, EnglishFileIsWellFormed)
{
    std::ifstream in(std::string(KORV_SOURCE_DIR) + "/data/Locals/en.ini");
    ASSERT_TRUE(in);
    std::set<std::string> keys;
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        // Empty lines, and lines whose first character is '#', are skipped as comments.
        if (line.empty() || line[0] == '#')
            continue;
        const size_t eq = line.find('=');
        ASSERT_NE(eq, std::string::npos) << "line " << lineNo << ": " << line;
        const std::string key = line.substr(0, eq), text = line.substr(eq + 1);
        EXPECT_TRUE(keys.insert(key).second) << "line " << lineNo << ": " << key << " twice";
        EXPECT_FALSE(text.empty()) << key;
        // A text equal to its own key counts as left unfilled.
        EXPECT_NE(text, key);
        EXPECT_EQ(text.find("TODO"), std::string::npos) << key;
        // A CR would become part of the text, because std::getline splits only at '\n'.
        EXPECT_EQ(line.find('\r'), std::string::npos) << key;
    }
    EXPECT_TRUE(keys.count("LDD"));
}
