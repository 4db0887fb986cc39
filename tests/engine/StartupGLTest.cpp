#include "engine/Startup.h"

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <limits>

#include <gtest/gtest.h>

#include "engine/DisplayLoss.h"
#include "engine/GameOptions.h"
#include "support/BadFiles.h"
#include "support/ChildProcess.h"
#include "support/FileState.h"
#include "support/GLFixture.h"
#include "support/GameDriver.h"
#include "support/TempDir.h"
#include "support/XServer.h"

namespace {

bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

} // namespace

TEST(Startup, StartsAndExitsCleanly)
{
    TempDir dir;
    dir.copyStartData();
    dir.settings("FULLSCREEN=2\nMSAA=0\n");
    const ChildResult r = runGame(dir.path());
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(contains(r.out, "Using GL 4.1 no error\n")) << r.out;
    EXPECT_TRUE(contains(r.out, "Exited cleanly\n")) << r.out;
    EXPECT_EQ(temporariesOf(dir / "settings.ini"), std::vector<std::string>{});
}

TEST(Startup, RunsTheExecutablesOwnStepsInTheirPlaces)
{
    TempDir dir;
    dir.copyStartData();
    dir.settings("FULLSCREEN=2\nMSAA=0\n");
    const ChildResult r = runChild(testProgram("startup_steps_probe"), {}, dir.path());
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    const std::string order[] = {"after cursors\n", "after cursors, second\n", "after static models\n",
                                 "after stars: 1\n", "shut-down, last added: 1\n", "shut-down, first added\n",
                                 "Exited cleanly\n"};
    size_t at = 0;
    for (const std::string& line : order) {
        const size_t found = r.out.find(line, at);
        ASSERT_NE(found, std::string::npos) << line << " in\n" << r.out;
        at = found + line.size();
    }
}

TEST(Startup, FallsBackToGL33)
{
    TempDir dir;
    dir.copyStartData();
    dir.settings("FULLSCREEN=2\nMSAA=0\n");
    const ChildResult game = runGame(dir.path(), {{"MESA_GL_VERSION_OVERRIDE", "3.3"}});
    EXPECT_EQ(game.status, 0) << game.out << game.err;
    EXPECT_TRUE(contains(game.out, "Using GL 3.3")) << game.out;

    const ChildResult probe = runChild(testProgram("startup_probe"), {}, dir.path(),
                                       {{"MESA_GL_VERSION_OVERRIDE", "3.3"}});
    EXPECT_EQ(probe.status, 0) << probe.err;
    EXPECT_TRUE(contains(probe.out, "GLV4=false\n")) << probe.out;
    EXPECT_TRUE(contains(probe.out, "COMPAT=1\n")) << probe.out;
}

TEST(Startup, WindowedModeUsesXResYRes)
{
    TempDir dir;
    dir.copyStartData();
    dir.settings("FULLSCREEN=2\nMSAA=0\nXRES=1\n");
    const ChildResult probe = runChild(testProgram("startup_probe"), {}, dir.path());
    EXPECT_EQ(probe.status, 0) << probe.err;
    EXPECT_TRUE(contains(probe.out, "XRES=800\nYRES=600\n")) << probe.out;
    EXPECT_TRUE(contains(probe.out, "GLV4=-\n")) << probe.out;  // untouched when 4.1 works
    EXPECT_TRUE(contains(probe.out, "WINDOW=800x600\n")) << probe.out;
    EXPECT_TRUE(contains(probe.out, "COMPAT=1\n")) << probe.out;  // quads need a compatibility context
}

TEST(Startup, NoContextExitsWithStatus5)
{
    // A window whose driver offers neither a 4.1 nor a 3.3 context, with
    // multisampling and without.
    for (const char* settings : {"FULLSCREEN=2\nMSAA=0\n", "FULLSCREEN=2\nMSAA=4\n"}) {
        TempDir dir;
        dir.copyStartData();
        dir.settings(settings);
        const ChildResult r = runGame(dir.path(), {{"MESA_GL_VERSION_OVERRIDE", "2.1"}});
        EXPECT_EQ(r.status, 5) << r.out << r.err;
        EXPECT_TRUE(contains(r.out, "Could not create GL Context. Disabling AA could fix this.\nError: "))
            << r.out;
        EXPECT_FALSE(contains(r.out, "Exited cleanly"));
    }
}

// The test's display gives no visual of 8 or 16 samples (the most the
// settings screen offers): the game says so, opens its window without
// multisampling and reaches the main menu, and the count chosen stays in
// the settings, on disk and in memory.
TEST(Startup, AMultisamplingCountTheDisplayCannotGiveStartsWithoutIt)
{
    for (const char* samples : {"8", "16"}) {
        TempDir dir;
        dir.copyStartData();
        const std::string settings = std::string("FULLSCREEN=2\nMSAA=") + samples + "\n";
        dir.settings(settings);
        const std::string stored = dir.read("settings.ini");
        const ChildResult r = runGame(dir.path());
        EXPECT_EQ(r.status, 0) << samples << r.out << r.err;
        EXPECT_TRUE(contains(r.out, std::string("No window with ") + samples + " samples per pixel")) << r.out;
        EXPECT_TRUE(contains(r.out, kMenusShown)) << r.out;
        EXPECT_TRUE(contains(r.out, "Exited cleanly")) << r.out;
        EXPECT_FALSE(contains(r.err, "Framebuffer create failed")) << r.err;
        EXPECT_EQ(dir.read("settings.ini"), stored);

        const ChildResult probe = runChild(testProgram("startup_probe"), {}, dir.path());
        EXPECT_EQ(probe.status, 0) << probe.out << probe.err;
        EXPECT_TRUE(contains(probe.out, std::string("MSAA=") + samples + "\n")) << probe.out;
    }
}

TEST(Startup, NoSDLExitsWithStatus1)
{
    TempDir dir;
    dir.copyStartData();
    const ChildResult r = runGame(dir.path(), {{"SDL_VIDEODRIVER", "no-such-driver"}});
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    EXPECT_TRUE(contains(r.err, "Unable to init SDL: ")) << r.err;
    EXPECT_FALSE(contains(r.out, "Unable to init SDL")) << r.out;
}

TEST(Startup, GarbledSettingsStartWithDefaults)
{
    TempDir dir;
    dir.copyStartData();
    dir.write("settings.ini", std::string("\x01\x02garbage\0\xff\n=\n\n####\nFULLSCREEN=2\nMSAA=0\n", 30) +
                                  "STAR_RES=64\nDYNAMIC_DIFF=false\n"
                                  "X_RES=wide\nHUD_HEIGHT=1e10\nFONT_RATIO=nan\nSENSITIVITY=inf\nFOV=-1e30\n");
    const ChildResult r = runGame(dir.path());
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(contains(r.out, "Exited cleanly"));
    // One line for each numeric key the program cannot use, said once.
    for (const char* key : {"X_RES=wide", "HUD_HEIGHT=1e10", "FONT_RATIO=nan", "SENSITIVITY=inf", "FOV=-1e30"}) {
        const std::string line = std::string("settings.ini: ") + key + " refused";
        const size_t at = r.err.find(line);
        EXPECT_NE(at, std::string::npos) << key << " in\n" << r.err;
        EXPECT_EQ(r.err.find(line, at + 1), std::string::npos) << key;
    }
    size_t lines = 0;
    for (size_t at = r.err.find(" refused ("); at != std::string::npos; at = r.err.find(" refused (", at + 1))
        ++lines;
    EXPECT_EQ(lines, 5u) << r.err;
}

TEST(Startup, WithoutASoundDeviceOneLineSaysSoundIsOff)
{
    TempDir dir;
    dir.copyStartData();
    dir.settings("FULLSCREEN=2\nMSAA=0\nSTAR_RES=64\nDYNAMIC_DIFF=false\n");
    // SDL's ALSA driver opens the device AUDIODEV names: one no configuration
    // defines cannot open, on a machine with a sound card or without.
    const ChildResult r = runGame(dir.path(), {{"SDL_AUDIODRIVER", "alsa"}, {"AUDIODEV", "korvanthel_no_device"}});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_FALSE(contains(r.err, "ALSA lib")) << "the library's own lines: " << r.err;
    const size_t at = r.err.find("Unable to open audio: ");
    ASSERT_NE(at, std::string::npos) << r.err;
    const size_t end = r.err.find('\n', at);
    EXPECT_TRUE(contains(r.err.substr(at, end - at), "Sound is off.")) << r.err;
}

// Every folder the build ships beside the game.
const std::initializer_list<const char*> kShippedData = {
    "Textures", "Shaders", "Packs", "Locals", "Fonts", "Blueprints", "Sounds", "ai"};

TEST(Startup, ShippedDataStartsWithoutErrors)
{
    TempDir dir;
    dir.copyData(kShippedData);
    dir.settings("FULLSCREEN=2\nMSAA=0\n");
    const ChildResult r = runGame(dir.path());
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(contains(r.out, "Exited cleanly\n")) << r.out;
}

// Pipes where start-up opens a font, the window's icon, a picture and the
// pack's star script: none is waited on, each is told in one line, and the
// game reaches its menu.
TEST(Startup, PipesInPlaceOfFilesAreToldAndPassedBy)
{
    TempDir dir;
    dir.copyData(kShippedData);
    const char* const pipes[] = {"Fonts/Piped.ttf", "Textures/icon.bmp", "Textures/Title.png",
                                 "Packs/Piped/stars.lua"};
    for (const char* rel : pipes) {
        std::filesystem::remove(dir / rel);
        badfile::make(dir, rel, badfile::Kind::Pipe);
    }
    dir.settings("FULLSCREEN=2\nMSAA=0\nAPACK=Piped\n");
    const ChildResult r = runGame(dir.path());
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(contains(r.out, kMenusShown)) << r.out;
    EXPECT_TRUE(contains(r.out, "Exited cleanly\n")) << r.out;
    // One line for each read: the icon is the window's and a texture's.
    for (const char* rel : pipes) {
        const std::string line = std::string(rel) + ": is a pipe; not read\n";
        size_t told = 0;
        for (size_t at = r.err.find(line); at != std::string::npos; at = r.err.find(line, at + 1))
            ++told;
        EXPECT_EQ(told, rel == std::string("Textures/icon.bmp") ? 2u : 1u) << rel << " in\n" << r.err;
    }
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), std::ssize(pipes) + 1) << r.err;
}

TEST(Startup, CloseDuringLoadingShutsDownCleanly)
{
    TempDir dir;
    dir.copyData(kShippedData);
    dir.settings("FULLSCREEN=2\nMSAA=0\nDYNAMIC_DIFF=true\n");
    // SDL turns SIGTERM into the same quit event as the window's close
    // button: before the long loads, and while the textures load or the star
    // backdrop builds (where their progress handles the window's events).
    for (const char* when : {"Using GL", "Loading the textures", "Building the star backdrop"}) {
        const ChildResult closed = runChild(KORV_BINARY, {}, dir.path(), {}, 60, {when, SIGTERM});
        EXPECT_EQ(closed.status, 0) << when << closed.out << closed.err;
        EXPECT_TRUE(contains(closed.out, "Exited cleanly\n")) << when << closed.out;
        EXPECT_EQ(closed.err, "") << when;
        if (std::string(when) != "Building the star backdrop")
            EXPECT_FALSE(contains(closed.out, "Building the star backdrop")) << "the long loads were skipped";
    }
}

namespace {

// Waits for the game's end with no limit of its own: a game that hangs is
// ended by the suite's time-out, and fails there.
constexpr int kUntilItEnds = std::numeric_limits<int>::max();

// The end of a game whose display or window went away: status 1, `line` on
// standard error and as the whole of "log.txt" (no crash report), and no
// shut-down.
void expectEndsWithOneLine(const ChildResult& r, const TempDir& dir, const char* line)
{
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.signal, 0) << r.err;
    EXPECT_EQ(r.status, kDisplayLostStatus) << r.err;
    const std::string said = std::string(line) + "\n";
    EXPECT_TRUE(contains(r.err, said)) << r.err;
    EXPECT_FALSE(contains(r.err, "X Error")) << r.err;
    EXPECT_EQ(dir.read("log.txt"), said);
    EXPECT_FALSE(contains(r.out, "Exited cleanly"));
}

} // namespace

// A display that goes away (a desktop session ended, a remote display
// dropped) ends the game with one line, in "log.txt" and on standard error,
// and no crash report: left to Xlib, the exit handlers ran and SDL's
// shut-down waited for the display forever, spinning. The window is full
// screen, as on a first start: leaving full screen is what it waited for.
TEST(Startup, ALostDisplayEndsTheGameWithOneLine)
{
    XServer x;
    ASSERT_TRUE(x.ok());
    TempDir dir;
    dir.copyData(kShippedData);
    dir.settings("MSAA=0\nSTAR_RES=64\nDYNAMIC_DIFF=false\n");
    RunningChild game(KORV_BINARY, {}, dir.path(), x.env());
    std::string why;
    ASSERT_TRUE(game.waitForOutput(kMenusShown, walk::kStart, 0, &why)) << why << game.out();

    x.end();
    expectEndsWithOneLine(game.finish(kUntilItEnds), dir, kDisplayLostLine);
}

// Another program destroying the game's window (xdotool's windowclose here)
// ends the game the same way, windowed and full screen: left to Xlib, the
// first request on the window ended the process through its exit handlers,
// whose SDL shut-down then failed an assertion on the broken connection,
// wrote a crash report and slept forever.
TEST(Startup, AWindowDestroyedByAnotherProgramEndsTheGameWithOneLine)
{
    for (const char* screen : {"FULLSCREEN=2\n", "FULLSCREEN=0\n"}) {
        SCOPED_TRACE(screen);
        XServer x;
        ASSERT_TRUE(x.ok());
        TempDir dir;
        dir.copyData(kShippedData);
        dir.settings(std::string(screen) + "MSAA=0\nSTAR_RES=64\nDYNAMIC_DIFF=false\n");
        RunningChild game(KORV_BINARY, {}, dir.path(), x.env());
        std::string why;
        ASSERT_TRUE(game.waitForOutput(kMenusShown, walk::kStart, 0, &why)) << why << game.out();
        std::string window;
        ASSERT_TRUE(x.xdotool({"search", "--limit", "1", "--name", "^Korvanthel v0\\.49$"}, &window));
        window = window.substr(0, window.find('\n'));

        ASSERT_TRUE(x.xdotool({"windowclose", window}));
        expectEndsWithOneLine(game.finish(kUntilItEnds), dir, kWindowLostLine);
    }
}

// A protocol error that does not say the window is gone is a fault of the
// program's own: it is named in one line and ends the process, neither
// passed over nor taken for the window's loss. Left to Xlib, its handler
// exited through SDL's shut-down, which hung.
TEST(Startup, AnotherProtocolErrorIsNamedAndEndsTheProcess)
{
    TempDir dir;
    dir.copyStartData();
    const ChildResult r = runChild(testProgram("x_error_probe"), {}, dir.path(), {}, kUntilItEnds);
    EXPECT_EQ(r.status, kDisplayLostStatus) << r.out << r.err;
    EXPECT_FALSE(contains(r.out, "went on")) << r.out;
    const std::string said = "X error: BadWindow (invalid Window parameter), request 8.0 on resource 0x";
    EXPECT_TRUE(contains(r.err, said)) << r.err;
    EXPECT_FALSE(contains(r.err, kWindowLostLine)) << r.err;
    const std::string log = dir.read("log.txt");
    EXPECT_EQ(log.rfind(said, 0), 0u) << log;
    EXPECT_EQ(log.find('\n'), log.size() - 1) << log;
}

namespace {

// A display name no X server answers at: a number with neither a lock file
// nor a socket, well above those Xvfb picks for itself.
std::string displayWithoutServer()
{
    for (int n = 4000;; ++n) {
        const std::string number = std::to_string(n);
        if (!std::filesystem::exists("/tmp/.X" + number + "-lock") &&
            !std::filesystem::exists("/tmp/.X11-unix/X" + number))
            return ":" + number;
    }
}

} // namespace

// Without an X display the game says so in one line and ends with status 1:
// SDL would otherwise fall back to a driver that draws nowhere, and the game
// ran at a menu nobody could see. The player's own environment, so
// SDL_VIDEODRIVER is unset unless the case names one (`env` runs the game).
TEST(Startup, WithoutAnXDisplayTheGameSaysSoAndEnds)
{
    XServer x;
    ASSERT_TRUE(x.ok());
    const std::string nowhere = displayWithoutServer();
    const struct {
        std::vector<std::string> env;
        std::string says;
    } cases[] = {
        {{"-u", "DISPLAY"}, "the game needs an X display, and DISPLAY is not set"},
        {{"DISPLAY=" + nowhere}, "the game needs an X display, and none answers at DISPLAY \"" + nowhere + "\""},
        // A display is there, but the player's driver draws nowhere.
        {{"DISPLAY=" + x.name(), "SDL_VIDEODRIVER=offscreen"},
         "the game needs an X display, and SDL_VIDEODRIVER asks for \"offscreen\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.says);
        TempDir dir;
        dir.copyStartData();
        dir.settings("FULLSCREEN=2\nMSAA=0\nSTAR_RES=64\nDYNAMIC_DIFF=false\n");
        std::vector<std::string> args = {"-u", "SDL_VIDEODRIVER"};
        args.insert(args.end(), c.env.begin(), c.env.end());
        args.push_back(KORV_BINARY);
        // A game that wrongly reaches its menu is closed there.
        const ChildResult r = runChild("/usr/bin/env", args, dir.path(), {}, kUntilItEnds, {kMenusShown, SIGTERM});
        EXPECT_EQ(r.status, 1) << r.out << r.err;
        // A failure: standard error, where a player's pipe of the console keeps it apart.
        EXPECT_TRUE(contains(r.err, "Unable to init SDL: " + c.says + "\n")) << r.err;
        EXPECT_FALSE(contains(r.out, "Unable to init SDL")) << r.out;
        EXPECT_FALSE(contains(r.out, kMenusShown)) << r.out;
        EXPECT_FALSE(dir.exists("log.txt"));
    }
}

// Started from a folder that is not its data folder (the one it was built
// in, say), or with a "Fonts" folder none of whose faces loads, the game says
// in one line where it looked (and which faces it refused, and why) and how
// to start it, and ends with status 1 before any window shows.
TEST(Startup, OutsideItsDataFolderTheGameSaysWhereItLookedAndEnds)
{
    const std::string built = std::filesystem::path(KORV_BINARY).parent_path().string();
    TempDir shadersOnly;
    shadersOnly.copyData({"Shaders"});
    TempDir emptyFonts;
    emptyFonts.copyData({"Shaders"});
    emptyFonts.write("Fonts/readme.txt", "no faces here\n");
    // Garbage, an empty file, a pipe (never waited on) and a name that would
    // break the line.
    TempDir badFaces;
    badFaces.copyData({"Shaders"});
    badFaces.write("Fonts/a.ttf", "garbage, not a font at all");
    badfile::make(badFaces, "Fonts/b.ttf", badfile::Kind::Empty);
    badfile::make(badFaces, "Fonts/c.ttf", badfile::Kind::Pipe);
    badFaces.write("Fonts/d\"\n.otf", "garbage too");
    // More refused faces than the line names.
    TempDir manyBadFaces;
    manyBadFaces.copyData({"Shaders"});
    for (int n = 10; n < 21; ++n)
        manyBadFaces.write("Fonts/f" + std::to_string(n) + ".ttf", "garbage");
    const struct {
        std::string cwd;
        std::vector<std::string> says;  // the line's start, then parts of it
    } cases[] = {
        {built, {"no shaders in \"" + built + "/Shaders\" and no fonts in \"" + built + "/Fonts\""}},
        {shadersOnly.path(), {"no fonts in \"" + shadersOnly.path() + "/Fonts\". "}},
        {emptyFonts.path(), {"no fonts in \"" + emptyFonts.path() + "/Fonts\". "}},
        {badFaces.path(),
         {"no font in \"" + badFaces.path() + "/Fonts\" loads: ",
          "\"a.ttf\" (not a font), \"b.ttf\" (empty), \"c.ttf\" (is a pipe), \"d\\\"\\x0a.otf\" (not a font). "}},
        {manyBadFaces.path(),
         {"no font in \"" + manyBadFaces.path() + "/Fonts\" loads: \"f10.ttf\" (not a font), ",
          "\"f17.ttf\" (not a font) and 3 more. "}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cwd);
        // A game that wrongly reaches its menu is closed there.
        const ChildResult r = runChild(KORV_BINARY, {}, c.cwd, {}, kUntilItEnds, {kMenusShown, SIGTERM});
        EXPECT_EQ(r.status, 1) << r.out << r.err;
        EXPECT_TRUE(contains(r.err, "Cannot start: " + c.says.front())) << r.err;
        for (const std::string& part : c.says)
            EXPECT_TRUE(contains(r.err, part)) << part << " in " << r.err;
        EXPECT_TRUE(contains(r.err, "start it from its data folder")) << r.err;
        EXPECT_TRUE(contains(r.err, "scripts/play.sh\n")) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_FALSE(contains(r.out, "Using GL")) << r.out;
    }

    // One face that loads among the bad ones is enough: the game starts, and
    // names each refused face on its way.
    TempDir oneGoodFace;
    oneGoodFace.copyData({"Shaders", "Fonts/DejaVuSans.ttf"});
    oneGoodFace.write("Fonts/a.ttf", "garbage, not a font at all");
    badfile::make(oneGoodFace, "Fonts/b.ttf", badfile::Kind::Empty);
    badfile::make(oneGoodFace, "Fonts/c.ttf", badfile::Kind::Pipe);
    oneGoodFace.settings("FULLSCREEN=2\nMSAA=0\n");
    const ChildResult r = runGame(oneGoodFace.path());
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(contains(r.out, "loaded DejaVuSans.ttf ")) << r.out;
    EXPECT_TRUE(contains(r.out, kMenusShown)) << r.out;
    EXPECT_FALSE(contains(r.err, "Cannot start")) << r.err;
    for (const char* line : {"Invalid font format a.ttf\n", "Invalid font format b.ttf\n", "Fonts/c.ttf: is a pipe; not read\n"})
        EXPECT_TRUE(contains(r.err, line)) << line << " in " << r.err;
}

class SetupGLTest : public GLTest {};

// An icon that cannot be read or decoded keeps SDL's with one line; a
// missing one without a word.
TEST_F(SetupGLTest, AnIconThatCannotBeReadIsToldAndPassedBy)
{
    TempDir dir;
    ScopedCwd cwd(dir.path());
    SDL_Window* window = SDL_GL_GetCurrentWindow();
    ASSERT_NE(window, nullptr);
    const std::string path = "Textures/icon.bmp";
    for (const badfile::Case& c : badfile::kCases) {
        std::filesystem::remove_all(dir / path);
        badfile::make(dir, path, c.kind);
        testing::internal::CaptureStderr();
        doIcon(window);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(err.find(c.kind == badfile::Kind::Empty ? "error loading:" + path : path + ": " + c.says), 0u)
            << c.what << ": " << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << c.what << ": " << err;
    }
    std::filesystem::remove_all(dir / path);
    for (bool shipped : {false, true}) {
        if (shipped)
            dir.copyData({"Textures/icon.bmp"});
        testing::internal::CaptureStderr();
        doIcon(window);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << shipped;
    }
}

TEST_F(SetupGLTest, SetsTheGlobalState)
{
    gameOptions.setString("XRES", "320");
    gameOptions.setString("YRES", "240");
    setupGL();
    GLint profile = 0;
    glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
    EXPECT_TRUE(profile & GL_CONTEXT_COMPATIBILITY_PROFILE_BIT);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_TRUE(glIsEnabled(GL_PROGRAM_POINT_SIZE));
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_CUBE_MAP_SEAMLESS));
    GLint func = 0, src = 0, dst = 0, viewport[4] = {};
    glGetIntegerv(GL_DEPTH_FUNC, &func);
    glGetIntegerv(GL_BLEND_SRC_ALPHA, &src);
    glGetIntegerv(GL_BLEND_DST_ALPHA, &dst);
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(func, GL_LEQUAL);
    EXPECT_EQ(src, GL_SRC_ALPHA);
    EXPECT_EQ(dst, GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_EQ(viewport[2], 320);
    EXPECT_EQ(viewport[3], 240);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}
