// Starts up as the game does, with loading and shut-down steps of its own
// that print where they ran.
#include <cstdio>

#include "engine/Startup.h"
#include "engine/StarScape.h"

int main(int argc, char* argv[])
{
    addStartupStep(StartupPoint::AfterStars, [] { std::printf("after stars: %d\n", theStars != nullptr); });
    addStartupStep(StartupPoint::AfterCursors, [] { std::printf("after cursors\n"); });
    addStartupStep(StartupPoint::AfterStaticModels, [] { std::printf("after static models\n"); });
    addStartupStep(StartupPoint::AfterCursors, [] { std::printf("after cursors, second\n"); });
    addShutdownStep([] { std::printf("shut-down, first added\n"); });
    addShutdownStep([] { std::printf("shut-down, last added: %d\n", theStars != nullptr); });
    return SDL_main(argc, argv);
}
