/*
 * Makes one hidden 64×64 OpenGL 4.1 window and context, loads GLEW, then moves into the runtime
 * directory. The first call's outcome, failure included, is returned by every later call.
 */
#include "support/BenchGL.h"

#include <unistd.h>

#include <GL/glew.h>
#include <SDL.h>

bool benchGLContext()
{
    static bool ready = false;
    static bool tried = false;
    if (tried)
        return ready;
    tried = true;
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        return false;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 4);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
    SDL_Window* window = SDL_CreateWindow("bench", 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!window || !SDL_GL_CreateContext(window))
        return false;
    glewExperimental = GL_TRUE;
    if (glewInit() != GLEW_OK)
        return false;
    // Discards any pending GL error so later glGetError checks report only their own.
    glGetError();
    ready = chdir(KORV_RUNDIR) == 0;
    return ready;
}
