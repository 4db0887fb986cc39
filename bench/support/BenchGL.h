#pragma once

// One hidden window with an OpenGL compatibility context for the benchmarks
// that draw, made on first use, with the working directory moved to the
// assembled runtime directory. False without a display (set DISPLAY to an
// Xvfb server) or a context.
bool benchGLContext();
