#include "engine/Startup.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <GL/glew.h>
#include <GL/glu.h>

#include "engine/Analytic.h"
#include "engine/Cursor.h"
#include "engine/DisplayLoss.h"
#include "engine/FileSystem.h"
#include "engine/FontText.h"
#include "engine/Model.h"
#include "engine/Local.h"
#include "engine/NumericSettings.h"
#include "engine/Random.h"
#include "engine/ShaderHelp.h"
#include "engine/Sound.h"
#include "engine/StarScape.h"
#include "engine/Textures.h"

namespace {

const char* const kPackFolder = "Packs/Davu";

using Step = std::function<void()>;

std::vector<std::pair<StartupPoint, Step>>& addedSteps()
{
    static std::vector<std::pair<StartupPoint, Step>> steps;
    return steps;
}

std::vector<Step>& shutdownSteps()
{
    static std::vector<Step> steps;
    return steps;
}

// Appends the executable's steps for one point.
void appendAdded(std::vector<Step>& to, StartupPoint at)
{
    for (const auto& [point, step] : addedSteps())
        if (point == at)
            to.push_back(step);
}

const char* glErrorText()
{
    return reinterpret_cast<const char*>(gluErrorString(glGetError()));
}

// Handles the window's pending events; true once the window was asked to close.
bool closeRequested()
{
    static bool closing = false;
    SDL_Event event;
    while (SDL_PollEvent(&event))
        if (event.type == SDL_QUIT ||
            (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE))
            closing = true;
    return closing;
}

// The window the loading frames are shown in.
SDL_Window* loadingWindow = nullptr;

// One frame of the loading screen, shown as start-up goes on: so far the
// window cleared to black.
void showLoading()
{
    if (!loadingWindow)
        return;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    SDL_GL_SwapWindow(loadingWindow);
}

// The long loads' progress (the textures, the star backdrop): a loading
// frame at most every tenth of a second, and the window's events; a close
// request stops the load.
bool loadProgress(float /*fraction*/)
{
    static Uint32 shown = 0;
    const Uint32 now = SDL_GetTicks();
    if (shown == 0 || now - shown >= 100) {
        showLoading();
        shown = now;
    }
    return !closeRequested();
}

bool (*starProgressHook)(float) = loadProgress;

void printContextFailure()
{
    std::printf("Could not create GL Context. Disabling AA could fix this.\n");
    std::printf("Error: %s\n", SDL_GetError());
}

} // namespace

void addStartupStep(StartupPoint at, std::function<void()> step)
{
    addedSteps().emplace_back(at, std::move(step));
}

void addShutdownStep(std::function<void()> step)
{
    shutdownSteps().push_back(std::move(step));
}

void setStarProgress(bool (*progress)(float fraction))
{
    starProgressHook = progress ? progress : loadProgress;
}

void setWindowSize()
{
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0) {
        std::printf("Could not get display mode for video display #%d: %s\n", 0, SDL_GetError());
    } else {
        std::printf("Display #%d: current display mode is %dx%dpx @ %dhz. \n", 0, mode.w, mode.h,
                    mode.refresh_rate);
        if (intSetting(Setting::ScreenMode) != 2) {
            gameOptions.setInt("XRES", mode.w);
            gameOptions.setInt("YRES", mode.h);
        }
    }
    if (intSetting(Setting::ScreenMode) == 2) {
        gameOptions.setInt("XRES", intSetting(Setting::WindowX));
        gameOptions.setInt("YRES", intSetting(Setting::WindowY));
    }
}

namespace {

// One try at the window and its context with `samples` per pixel (0: no
// multisampling): a 4.1 context, else 3.3 with "GLV4" false. False, with
// nothing left open, when either the window or both contexts fail.
bool tryGameWindow(int samples, SDL_Window*& window, SDL_GLContext& context)
{
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 4);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
    // Without a profile GLX hands out a core context for 4.1, and the game draws
    // quads and point sprites without vertex array objects.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples != 0 ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples);

    Uint32 flags = SDL_WINDOW_OPENGL;
    switch (intSetting(Setting::ScreenMode)) {
    case 0: flags |= SDL_WINDOW_FULLSCREEN_DESKTOP; break;
    case 1: flags |= SDL_WINDOW_BORDERLESS; break;
    default: break;
    }
    window = SDL_CreateWindow(kGameVersion, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                              intSetting(Setting::XRes), intSetting(Setting::YRes), flags);
    if (!window)
        return false;
    context = SDL_GL_CreateContext(window);
    if (!context) {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        context = SDL_GL_CreateContext(window);
        if (context)
            gameOptions.setBool("GLV4", false);
    }
    if (!context) {
        SDL_DestroyWindow(window);
        window = nullptr;
        return false;
    }
    return true;
}

} // namespace

bool openGameWindow(SDL_Window*& window, SDL_GLContext& context)
{
    const int samples = intSetting(Setting::Msaa);
    if (tryGameWindow(samples, window, context))
        return true;
    // A count the display cannot give must not lock the player out: the
    // window goes without multisampling, and the setting keeps the count the
    // player chose (the settings screen still shows it).
    if (samples != 0) {
        std::printf("No window with %d samples per pixel (%s): starting without multisampling; \"MSAA\" "
                    "stays %d\n",
                    samples, SDL_GetError(), samples);
        if (tryGameWindow(0, window, context))
            return true;
    }
    printContextFailure();
    return false;
}

void setupGL()
{
    glClearColor(0, 0, 0, 1);
    glClearDepth(1);
    glViewport(0, 0, intSetting(Setting::XRes), intSetting(Setting::YRes));
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_BLEND);
    glEnable(GL_PROGRAM_POINT_SIZE);
    glEnable(GL_POINT_SPRITE);
    glGetError();  // a compatibility-only enable above may raise an error; drop it
    if (intSetting(Setting::Msaa) != 0)
        glEnable(GL_MULTISAMPLE);
    if (gameOptions.getBool("GLV4", true))
        glEnable(GL_TEXTURE_CUBE_MAP_SEAMLESS);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    loadShaders("Shaders");
    loadShaders(gameOptions.getBool("GLV4", true) ? "Shaders/GL4" : "Shaders/GL3");
}

void shutdownGL()
{
    cleanupShaders();
}

void doIcon(SDL_Window* window)
{
    const char* const path = "Textures/icon.bmp";
    // A missing icon is no fault: SDL's stays, without a word.
    std::error_code error;
    if (!std::filesystem::exists(path, error) && !std::filesystem::is_symlink(path, error))
        return;
    SDL_Surface* icon = readBMP(path);
    if (!icon)
        return;
    SDL_SetColorKey(icon, SDL_TRUE, 0);
    SDL_SetWindowIcon(window, icon);
    SDL_FreeSurface(icon);
}

namespace {

// The most refused faces the start's line names; the rest are counted.
constexpr size_t kNamedFaces = 8;

// A name or path in double quotes, its quotes, backslashes and control
// bytes escaped, so whatever a folder holds keeps the line one line.
std::string quoted(const std::string& text)
{
    std::string out = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20 || byte == 0x7f) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// What is wrong with the fonts, or nothing when a face loaded: no font
// file at all, or the files refused and why.
std::string fontsFault(const FontFolder& fonts, const std::string& folder)
{
    if (fonts.loaded > 0)
        return {};
    if (!fonts.listed || fonts.fontFiles == 0)
        return "no fonts in " + quoted(folder);
    std::string says = "no font in " + quoted(folder) + " loads: ";
    if (!fonts.freeType)
        return says + "FreeType did not start";
    for (size_t n = 0; n < fonts.refused.size() && n < kNamedFaces; ++n)
        says += (n ? ", " : "") + quoted(fonts.refused[n].file) + " (" + fonts.refused[n].why + ")";
    if (fonts.refused.size() > kNamedFaces)
        says += " and " + std::to_string(fonts.refused.size() - kNamedFaces) + " more";
    return says;
}

} // namespace

std::string missingStartData(const FontFolder& fonts)
{
    const auto shaderEntries = listDirectory("Shaders");
    const bool shaders = shaderEntries && !groupShaderFiles(*shaderEntries).empty();
    if (shaders && fonts.loaded > 0)
        return {};

    std::error_code error;
    std::string here = std::filesystem::current_path(error).string();
    if (error)
        here = ".";
    std::string missing;
    if (!shaders)
        missing = "no shaders in " + quoted(here + "/Shaders");
    if (const std::string fault = fontsFault(fonts, here + "/Fonts"); !fault.empty())
        missing += (missing.empty() ? "" : " and ") + fault;
    return "Cannot start: " + missing +
           ". The game reads its data from the folder it is started in: start it from its data "
           "folder, \"run\" beside the program (cd build/run && ../korvanthel), or with scripts/play.sh";
}

void loadAPack()
{
    const std::string folder = kPackFolder;
    packOptions.load(folder + "/pack.ini");
    reportRefusedSettings(packOptions, folder + "/pack.ini");
    loadTextures(folder + "/Textures", packOptions);
    loadShaders(folder + "/Shaders");
}

extern "C" int SDL_main(int, char*[])
{
    // The console carries the diagnostics; keep them in order when piped.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // "settings.ini" was read during static initialisation; a value the
    // program cannot use is named once here and its default used throughout.
    reportRefusedSettings(gameOptions, "settings.ini");

    // Without its shaders and a face that loads the window would stay blank,
    // its buttons without text: say where they were looked for and how to
    // start the game instead. The faces are loaded here, once, for the whole
    // run (FreeType needs no window), and the files refused among good ones
    // are told as the start goes on.
    const FontFolder fonts = loadFaces();
    if (const std::string missing = missingStartData(fonts); !missing.empty()) {
        std::fprintf(stderr, "%s\n", missing.c_str());
        cleanRenText();
        return 1;
    }
    reportFontFolder(fonts);

    // The game is seen only on an X display: without one SDL would fall back
    // to a driver that draws nowhere, and the game would run unseen. A driver
    // the player names in SDL_VIDEODRIVER is still tried, and refused below
    // unless it is X11's.
    const char* askedDriver = std::getenv("SDL_VIDEODRIVER");
    if (!askedDriver || !*askedDriver)
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "x11", SDL_HINT_OVERRIDE);
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO) < 0) {
        const std::string noDisplay = whyNoXDisplay();
        std::fprintf(stderr, "Unable to init SDL: %s\n", noDisplay.empty() ? SDL_GetError() : noDisplay.c_str());
        return 1;
    }
    std::atexit(SDL_Quit);
    const std::string driver = SDL_GetCurrentVideoDriver();
    if (driver != "x11") {
        std::fprintf(stderr, "Unable to init SDL: the game needs an X display, and SDL_VIDEODRIVER asks for \"%s\"\n",
                     driver.c_str());
        return 1;
    }
    // From here a lost display ends the process with one line, not in SDL's
    // shut-down waiting for it.
    watchDisplayLoss();

    setWindowSize();

    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    if (!openGameWindow(window, context))
        return 5;
    // From here the window's loss at another program's hand ends the process
    // with one line too.
    watchWindowLoss(window);

    SDL_ShowCursor(1);

    glewExperimental = GL_TRUE;
    const GLenum glewStatus = glewInit();
    if (glewStatus != GLEW_OK)
        std::fprintf(stderr, "Error: %s\n", glewGetErrorString(glewStatus));

    int major = 0, minor = 0;
    SDL_GL_GetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, &major);
    SDL_GL_GetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, &minor);
    std::printf("Using GL %d.%d %s\n", major, minor, glErrorText());

    doIcon(window);

    setHandler(0);
    t1Point.str("init");

    // The window's events are handled between the loading steps (and inside
    // the texture load and the star backdrop's build), so it answers while
    // loading; a close
    // request skips the rest and shuts down. What the loading screen needs
    // comes first, then its first frame, then the long loads.
    loadingWindow = window;
    std::vector<Step> loading = {
        [] { setupGL(); },
        [] { std::printf("%s\n", glErrorText()); },
        [] { setupLocal(); },
        [] { showLoading(); },
        [] {
            std::printf("Loading the textures\n");
            loadTextures("Textures", gameOptions, loadProgress);
        },
        // Opens the audio device and starts SDL's audio thread.
        [] { soundPlayer = new SoundManager(); },
        [] { loadAPack(); },
        [] { loadCursors(); },
    };
    appendAdded(loading, StartupPoint::AfterCursors);
    loading.push_back([] {
        seedRandom(static_cast<uint32_t>(std::time(nullptr)));
        seedUiRandom(SDL_GetTicks() ^ static_cast<uint32_t>(std::time(nullptr)));
    });
    appendAdded(loading, StartupPoint::AfterStaticModels);
    // The star backdrop, built while the loading screen shows.
    loading.push_back([] {
        std::printf("Building the star backdrop\n");
        theStars = new StarScape(starProgressHook);
    });
    appendAdded(loading, StartupPoint::AfterStars);
    for (const auto& step : loading) {
        if (closeRequested())
            break;
        step();
    }

    // Shut-down.
    loadingWindow = nullptr;
    for (auto it = shutdownSteps().rbegin(); it != shutdownSteps().rend(); ++it)
        (*it)();
    cleanRenText();
    cleanupModels();
    freeCursors();
    if (soundPlayer) {
        delete soundPlayer;
        soundPlayer = nullptr;
    }
    if (theStars) {
        delete theStars;
        theStars = nullptr;
    }
    shutdownGL();
    unloadTextures();
    SDL_GL_DeleteContext(context);
    std::printf("Exited cleanly\n");
    return 0;
}
