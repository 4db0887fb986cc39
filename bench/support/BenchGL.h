#pragma once

// One hidden window with an OpenGL compatibility context for the benchmarks
// that draw, made on first use, with the working directory moved to the
// assembled runtime directory. False without a display (set DISPLAY to an
// Xvfb server) or a context.
bool benchGLContext();

// The context, then `setup` (a lambda of the calling file's programs and
// state) once; both answers are kept for every later call from that file.
template <typename Setup>
bool benchGLOnce(Setup setup)
{
    static const bool ready = benchGLContext() && setup();
    return ready;
}
