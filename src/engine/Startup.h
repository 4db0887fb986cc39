#pragma once

#include <functional>
#include <string>

#include <SDL.h>

#include "engine/FontText.h"

// The game's name and version: the window title and the crash report's
// "Version" line.
inline constexpr const char* kGameVersion = "Korvanthel v0.49";

// The process entry (reached from the executable's main): brings every service
// up in a fixed order, runs the menu loop, tears down in a fixed order and
// returns the exit status (0 clean, 1 no shaders or no face that loads in
// the working directory (`missingStartData`), no SDL or no X display, 5 no
// window or GL context). A display lost on the way, or the window destroyed
// by another program, ends the process at once with status 1 instead
// (`watchDisplayLoss`, `watchWindowLoss`).
extern "C" int SDL_main(int argc, char* argv[]);

// What the game cannot start without, looked for where it is always looked
// for, in the working directory: shader programs in "Shaders" and a font face
// in "Fonts" that loads (`fonts`, what `loadFaces` made of the folder, which
// `SDL_main` loads first). Empty when both are there; else the one line that
// names what is missing, the folder looked in, each face refused and why
// (the first eight, then how many more), and how to start the game.
// `SDL_main` prints it on standard error and ends with status 1 before
// opening a window.
std::string missingStartData(const FontFolder& fonts);

// Where a loading step of the executable's own runs among start-up's: the
// engine knows nothing of the layers above it, so the executable hands their
// steps over before calling `SDL_main`.
enum class StartupPoint {
    AfterCursors,       // the language, sounds, art pack and cursors are loaded
    AfterStaticModels,  // the shared meshes of projectiles and effects exist
    AfterStars,         // the star backdrop exists: the last loading step
};
// Adds a loading step; steps at one point run in the order they were added.
// A window close during loading skips every step not yet run.
void addStartupStep(StartupPoint at, std::function<void()> step);
// Adds a step run first at shut-down, the one added last first.
void addShutdownStep(std::function<void()> step);
// What the star backdrop's build reports its fraction to (0..1); false stops
// the build. By default a black loading frame, false once the window was
// asked to close; the executable's loading screen replaces it.
void setStarProgress(bool (*progress)(float fraction));

// Writes "XRES"/"YRES" from the desktop mode or, with "FULLSCREEN" 2, from
// "X_RES"/"Y_RES" (start-up steps 4 and 5).
void setWindowSize();

// Requests the framebuffer and a 4.1 context, creates the window and the
// context, falling back to 3.3 with "GLV4" false (start-up steps 6 to 8).
// When no window or context can be made with the "MSAA" samples, says so on
// the console and tries once more without multisampling; "MSAA" keeps its
// value. False when neither context could be made; the two status-5 lines
// are printed then.
bool openGameWindow(SDL_Window*& window, SDL_GLContext& context);

// Sets the global OpenGL state and loads the base shader programs.
void setupGL();
// Deletes every shader program.
void shutdownGL();
// Sets the window icon from "Textures/icon.bmp" (`readBMP`); a missing file
// keeps SDL's. One that cannot be read or decoded (a folder, a pipe, which is
// never waited on) keeps it too, with one line on standard error.
void doIcon(SDL_Window* window);
// Loads the art pack "Packs/Davu".
void loadAPack();
