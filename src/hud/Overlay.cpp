/*
 * Makes the shared "hud" shader current, with an orthographic window-pixel projection built from
 * the current resolution settings.
 */
#include "hud/Overlay.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/NumericSettings.h"
#include "engine/ShaderHelp.h"

GLuint useOverlay()
{
    const GLuint program = getShader("hud");
    glUseProgram(program);
    setUniform(program, "projMatrix",
               glm::ortho(0.0f, float(intSetting(Setting::XRes)), 0.0f, float(intSetting(Setting::YRes)),
                          -50.0f, 50.0f));
    return program;
}
