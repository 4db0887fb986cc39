// Runs start-up's window steps and prints what they left in the settings, so
// a test can see the in-memory values of a separate process.
#include <cstdio>

#include <GL/glew.h>
#include <SDL.h>

#include "engine/GameOptions.h"
#include "engine/Startup.h"

int main()
{
    if (SDL_Init(SDL_INIT_VIDEO) < 0)
        return 1;
    setWindowSize();
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    if (!openGameWindow(window, context))
        return 5;
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    GLint profile = 0;
    glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
    std::printf("XRES=%s\nYRES=%s\nGLV4=%s\nWINDOW=%dx%d\nCOMPAT=%d\nMSAA=%s\n",
                gameOptions.getString("XRES", "-").c_str(), gameOptions.getString("YRES", "-").c_str(),
                gameOptions.getString("GLV4", "-").c_str(), w, h,
                (profile & GL_CONTEXT_COMPATIBILITY_PROFILE_BIT) != 0, gameOptions.getString("MSAA", "-").c_str());
    SDL_GL_DeleteContext(context);
    SDL_Quit();
    return 0;
}
