#include "hud/Overlay.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/GameOptions.h"
#include "engine/ShaderHelp.h"

GLuint useOverlay()
{
    const GLuint program = getShader("hud");
    glUseProgram(program);
    setUniform(program, "projMatrix",
               glm::ortho(0.0f, float(gameOptions.getInt("XRES", 800)), 0.0f, float(gameOptions.getInt("YRES", 600)),
                          -50.0f, 50.0f));
    return program;
}
