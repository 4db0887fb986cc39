#include "engine/GameOptions.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <limits>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "engine/FileSystem.h"
#include "support/BadFiles.h"
#include "support/FileState.h"
#include "support/TempDir.h"

namespace {

GameOptions fromText(const TempDir& dir, const std::string& text)
{
    dir.write("opts.ini", text);
    return GameOptions(dir / "opts.ini");
}

} // namespace

TEST(GameOptions, ReadingFollowsTheLineRules)
{
    TempDir dir;
    const GameOptions o = fromText(dir,
        "A = b \n"          // spaces are part of key and value
        "EQ=a=b=c\n"        // value keeps further '='
        "#HIDDEN=1\n"       // comment
        " #SHOWN=1\n"       // not a comment: key begins with a space
        "NOEQUALS\n"
        "\n"
        "=empty key\n"
        "PX=1024px\n"
        "EMPTY=\n"
        "CAP=True\n"
        "YES=true\n"
        "MSAA=4\n"
        "CRLF=value\r\n"
        "X=1\r\n"
        "A\rB=1\n"          // a CR inside the line is part of it
        "\r#x=1\n"          // not a comment: the line begins with a CR
        "BIG=99999999999\n"
        "SMALL=-99999999999\n"
        "DUP=1\n"
        "DUP=2\n");

    EXPECT_EQ(o.getString("A ", "-"), " b ");
    EXPECT_EQ(o.getString("A", "default"), "default");
    EXPECT_EQ(o.getString("EQ", ""), "a=b=c");
    EXPECT_FALSE(o.has("#HIDDEN"));
    EXPECT_EQ(o.getString(" #SHOWN", ""), "1");
    EXPECT_FALSE(o.has("NOEQUALS"));
    EXPECT_EQ(o.getString("", "-"), "empty key");
    EXPECT_EQ(o.getInt("PX", 0), 1024);
    EXPECT_EQ(o.getInt("EMPTY", 7), 0);  // present but empty converts, no default
    EXPECT_FLOAT_EQ(o.getFloat("EMPTY", 7.f), 0.f);
    EXPECT_FALSE(o.getBool("CAP", true));
    EXPECT_TRUE(o.getBool("YES", false));
    EXPECT_FALSE(o.getBool("MSAA", true));
    EXPECT_EQ(o.getString("CRLF", ""), "value");
    EXPECT_EQ(o.getString("X", ""), "1");
    EXPECT_EQ(o.getString("A\rB", ""), "1");
    EXPECT_FALSE(o.has("AB"));
    EXPECT_EQ(o.getString("\r#x", ""), "1");
    EXPECT_EQ(o.getInt("BIG", 0), std::numeric_limits<int>::max());
    EXPECT_EQ(o.getInt("SMALL", 0), std::numeric_limits<int>::min());
    EXPECT_EQ(o.getString("DUP", ""), "2");
    EXPECT_EQ(o.getInt("ABSENT", 42), 42);
}

TEST(GameOptions, LoadMergesIntoTheMap)
{
    TempDir dir;
    GameOptions o = fromText(dir, "KEEP=1\nREPLACE=old\n");
    dir.write("second.ini", "REPLACE=new\nADD=x\n");
    o.load(dir / "second.ini");
    o.load(dir / "missing.ini");
    EXPECT_EQ(o.getString("KEEP", ""), "1");
    EXPECT_EQ(o.getString("REPLACE", ""), "new");
    EXPECT_EQ(o.getString("ADD", ""), "x");
}

// A settings file that cannot be read (a folder of its name among them)
// changes nothing, as a missing one does, and says what was wrong.
TEST(GameOptions, AFileThatCannotBeReadChangesNothing)
{
    TempDir dir;
    for (const badfile::Case& c : badfile::kCases) {
        badfile::make(dir, "bad.ini", c.kind);
        GameOptions o = fromText(dir, "KEEP=1\n");
        testing::internal::CaptureStderr();
        o.load(dir / "bad.ini");
        const std::string err = testing::internal::GetCapturedStderr();
        std::filesystem::remove_all(dir / "bad.ini");
        EXPECT_EQ(o.properties, (std::map<std::string, std::string>{{"KEEP", "1"}})) << c.what;
        if (c.kind == badfile::Kind::Empty) {
            EXPECT_EQ(err, "") << c.what;
            continue;
        }
        EXPECT_EQ(err.find(dir / "bad.ini: " + c.says), 0u) << c.what << ": " << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << c.what << ": " << err;
    }
}

TEST(GameOptions, SettersFormatValues)
{
    GameOptions o;
    const struct { float value; const char* text; } floats[] = {
        {0.5f, "0.5"}, {1.7f, "1.7"}, {1234567.f, "1.23457e+06"}, {67.f, "67"}, {-0.25f, "-0.25"},
    };
    for (const auto& c : floats) {
        o.setFloat("F", c.value);
        EXPECT_EQ(o.getString("F", ""), c.text) << c.value;
    }
    o.setInt("I", -12);
    EXPECT_EQ(o.getString("I", ""), "-12");
    o.setBool("B", true);
    EXPECT_EQ(o.getString("B", ""), "true");
    o.setKey("K", SDLK_TAB);
    EXPECT_EQ(o.getString("K", ""), "Tab");
    EXPECT_EQ(o.getKey("K", SDLK_a), SDLK_TAB);
    o.setString("K", "NoSuchKeyName");
    EXPECT_EQ(o.getKey("K", SDLK_a), SDLK_UNKNOWN);
    EXPECT_EQ(o.getKeyCombo("K", SDLK_a).mod, 0);
}

TEST(GameOptions, WriteSkipsEmptyValuesInByteOrder)
{
    TempDir dir;
    GameOptions o;
    o.setString("FULLSCREEN", "2");
    o.setString("FOV", "67");
    o.setString("lower", "x");
    o.setString("GONE", "");
    ASSERT_TRUE(o.writeOptions(dir / "out.ini"));
    EXPECT_EQ(dir.read("out.ini"), "FOV=67\nFULLSCREEN=2\nlower=x\n");
    EXPECT_EQ(temporariesOf(dir / "out.ini"), std::vector<std::string>{});
}

TEST(GameOptions, LineBreaksCannotInjectEntries)
{
    TempDir dir;
    GameOptions o;
    o.setString("NAME", "evil\nFULLSCREEN=1\r");
    o.setString("KEY\nX", "v");
    ASSERT_TRUE(o.writeOptions(dir / "out.ini"));
    const GameOptions back(dir / "out.ini");
    EXPECT_FALSE(back.has("FULLSCREEN"));
    EXPECT_EQ(back.getString("NAME", ""), "evilFULLSCREEN=1");
    EXPECT_EQ(back.getString("KEYX", ""), "v");
}

TEST(GameOptions, LoadedCarriageReturnsSurviveARewrite)
{
    TempDir dir;
    const GameOptions o = fromText(dir, "\r#x=1\r\nA\rB=2\n");
    ASSERT_TRUE(o.writeOptions(dir / "out.ini"));
    const GameOptions back(dir / "out.ini");
    EXPECT_EQ(back.getString("\r#x", ""), "1");
    EXPECT_EQ(back.getString("A\rB", ""), "2");
}

// A write that fails (a folder the player may not write) keeps the old
// file whole; a file the player made read-only is refused and kept as it
// is, said as such, and is saved again, keeping its mode, once writable.
TEST(GameOptions, FailedWriteKeepsTheOldFile)
{
    TempDir dir;
    dir.write("game/settings.ini", "OLD=1\n");
    GameOptions o;
    o.setString("NEW", "2");
    WriteFailure failure;
    ASSERT_EQ(::chmod((dir / "game").c_str(), 0555), 0);
    {
        const ModesHold modes;
        if (modes.active) {
            testing::internal::CaptureStderr();
            EXPECT_FALSE(o.writeOptions(dir / "game/settings.ini", &failure));
            const std::string err = testing::internal::GetCapturedStderr();
            EXPECT_NE(err.find("cannot write settings: Permission denied"), std::string::npos) << err;
            EXPECT_FALSE(failure.readOnly);
            EXPECT_EQ(dir.read("game/settings.ini"), "OLD=1\n");
        }
    }
    ASSERT_EQ(::chmod((dir / "game").c_str(), 0755), 0);

    ASSERT_EQ(::chmod((dir / "game/settings.ini").c_str(), 0444), 0);
    const std::string before = fileState(dir / "game/settings.ini");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(o.writeOptions(dir / "game/settings.ini", &failure));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("settings.ini: cannot write settings: is read-only"), std::string::npos) << err;
    EXPECT_TRUE(failure.readOnly);
    EXPECT_EQ(fileState(dir / "game/settings.ini"), before);
    ASSERT_EQ(::chmod((dir / "game/settings.ini").c_str(), 0600), 0);
    EXPECT_TRUE(o.writeOptions(dir / "game/settings.ini", &failure)) << failure.why;
    EXPECT_EQ(fileState(dir / "game/settings.ini"), "a file of mode 0600, 6 bytes: NEW=2\n");
}

// A settings file that is there but could not be read holds what the
// player set; a save would replace it with the store's values alone. It is
// refused whole and leaves the path as it was (and no temporary file); a
// file that was read, an empty one too, is written as ever.
TEST(GameOptions, AFileThatCouldNotBeReadIsNeverWrittenOver)
{
    for (const badfile::Case& c : badfile::kCases) {
        TempDir dir;
        badfile::make(dir, "settings.ini", c.kind);
        const std::string before = fileState(dir / "settings.ini");
        testing::internal::CaptureStderr();
        GameOptions o(dir / "settings.ini");
        o.setBool("SHOW_TIPS", false);
        const bool written = o.writeOptions(dir / "settings.ini");
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(temporariesOf(dir / "settings.ini"), std::vector<std::string>{}) << c.what;
        if (c.kind == badfile::Kind::Empty) {
            EXPECT_TRUE(written) << c.what;
            EXPECT_FALSE(o.wasUnread(dir / "settings.ini")) << c.what;
            EXPECT_EQ(dir.read("settings.ini"), "SHOW_TIPS=false\n") << c.what;
            continue;
        }
        EXPECT_FALSE(written) << c.what;
        EXPECT_TRUE(o.wasUnread(dir / "settings.ini")) << c.what;
        EXPECT_EQ(fileState(dir / "settings.ini"), before) << c.what;
        EXPECT_NE(err.find(dir / "settings.ini: could not be read; not written over\n"), std::string::npos)
            << c.what << ": " << err;
        // A copy of the store (as the settings screen saves one) refuses too.
        const GameOptions copy = o;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(copy.writeOptions(dir / "settings.ini")) << c.what;
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(fileState(dir / "settings.ini"), before) << c.what;
    }
}

// The player's own key in a file of mode 000: not read, not lost. Once the
// file can be read again, a load reads it and a save keeps the key.
TEST(GameOptions, AnUnreadableFileKeepsThePlayersKey)
{
    TempDir dir;
    dir.write("settings.ini", "MY_KEEP=precious\n");
    ASSERT_EQ(::chmod((dir / "settings.ini").c_str(), 0), 0);
    GameOptions o;
    {
        const ModesHold modes;
        if (!modes.active)
            GTEST_SKIP() << "root's permission overrides cannot be set aside here";
        testing::internal::CaptureStderr();
        o.load(dir / "settings.ini");
        o.setInt("XRES", 1024);
        EXPECT_FALSE(o.writeOptions(dir / "settings.ini"));
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("settings.ini: cannot be opened: Permission denied; not read\n"), std::string::npos) << err;
    }
    EXPECT_FALSE(o.has("MY_KEEP"));
    EXPECT_EQ(temporariesOf(dir / "settings.ini"), std::vector<std::string>{});
    ASSERT_EQ(::chmod((dir / "settings.ini").c_str(), 0644), 0);
    EXPECT_EQ(dir.read("settings.ini"), "MY_KEEP=precious\n");

    o.load(dir / "settings.ini");
    EXPECT_FALSE(o.wasUnread(dir / "settings.ini"));
    ASSERT_TRUE(o.writeOptions(dir / "settings.ini"));
    EXPECT_EQ(dir.read("settings.ini"), "MY_KEEP=precious\nXRES=1024\n");
}

// A settings file that is a link (or a chain of links, a relative one read
// from its own folder) is read and written through: the file it names
// takes the save, every link stays. A link to nothing yet makes the file.
TEST(GameOptions, ASaveThroughALinkWritesTheFileItNames)
{
    namespace fs = std::filesystem;
    TempDir dir;
    dir.write("real/settings.ini", "MY_KEEP=precious\n");
    fs::create_symlink("real/settings.ini", dir / "settings.ini");
    fs::create_directories(dir / "game");
    fs::create_symlink("../settings.ini", dir / "game/settings.ini");
    GameOptions o(dir / "game/settings.ini");
    o.setInt("XRES", 1024);
    ASSERT_TRUE(o.writeOptions(dir / "game/settings.ini"));
    EXPECT_EQ(fileState(dir / "game/settings.ini"), "a link to ../settings.ini");
    EXPECT_EQ(fileState(dir / "settings.ini"), "a link to real/settings.ini");
    EXPECT_EQ(dir.read("real/settings.ini"), "MY_KEEP=precious\nXRES=1024\n");
    for (const char* file : {"game/settings.ini", "settings.ini", "real/settings.ini"})
        EXPECT_EQ(temporariesOf(dir / file), std::vector<std::string>{}) << file;

    fs::create_symlink(dir / "made.ini", dir / "fresh.ini");
    GameOptions fresh(dir / "fresh.ini");
    fresh.setString("A", "1");
    ASSERT_TRUE(fresh.writeOptions(dir / "fresh.ini"));
    EXPECT_EQ(fileState(dir / "fresh.ini"), "a link to " + dir / "made.ini");
    EXPECT_EQ(dir.read("made.ini"), "A=1\n");
}
