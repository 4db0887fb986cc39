// The executable: everything lives in the game library; this only hands over
// to the start-up sequence.
#include <SDL.h>

int main(int argc, char* argv[])
{
    return SDL_main(argc, argv);
}
