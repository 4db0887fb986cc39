/*
 * Keeps the single camera `mainCam` and the shader clock, and feeds both into the shader programs.
 * `setup` builds a perspective from the resolution and field-of-view settings and hands it to
 * `setProj`, which makes each program in the table current in turn, so the table's last program
 * stays current afterwards. Each frame `tick` rebuilds `view` from `angle` and `pos`, pushes the
 * clock and the eye position as uniforms, and only then moves the eye from `vel`.
 */
#include "engine/Camera.h"

#include <cstdio>
#include <initializer_list>
#include <utility>

#include <GL/glew.h>
#include <SDL.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/gtx/rotate_vector.hpp>

#include "engine/NumericSettings.h"
#include "engine/ShaderHelp.h"

Camera mainCam;
int32_t thrustTimer = 0;

namespace {

/** A program's projection uniform and its fixed texture units. */
struct ProgramUniforms {
    const char* program;
    const char* projection;
    std::initializer_list<std::pair<const char*, int>> samplers;
    bool playerColours;  // "mod" also takes the default player colours and position
};

// In the order the programs are set up; the last one stays current. The
// texture units are the contract with everything that draws: 0 albedo or main
// texture, 1 physical properties, 2 normal map, 3 diffuse-light cube map,
// 4 star cube map.
const ProgramUniforms kPrograms[] = {
    {"debris", "projectionMatrix", {{"tex", 0}, {"nmap", 2}, {"stars", 4}, {"diffuse", 3}, {"phys", 1}}, false},
    {"proj", "projectionMatrix", {}, false},
    {"heat", "projectionMatrix", {}, false},
    {"mod", "projectionMatrix", {{"diffuse", 3}, {"spec", 4}, {"alb", 0}, {"phys", 1}}, true},
    {"unit", "projectionMatrix", {{"diffuse", 3}, {"spec", 4}, {"alb", 0}, {"phys", 1}}, false},
    {"sel", "projectionMatrix", {}, false},
    {"simple", "projectionMatrix", {}, false},
    {"outline", "projectionMatrix", {}, false},
    {"part", "projectionMatrix", {}, false},
    {"part2", "projectionMatrix", {}, false},
    {"part3", "projectionMatrix", {}, false},
    {"part4", "projectionMatrix", {}, false},
    {"flam", "projectionMatrix", {}, false},
    {"beam", "projectionMatrix", {}, false},
    {"thrust", "projectionMatrix", {}, false},
    {"plate", "projMatrix", {{"sampler", 0}}, false},
};

// Makes the program current and answers it. A program the registry lacks is
// 0: nothing is set on it (GL would only raise errors).
GLuint useProgram(const char* name)
{
    const GLuint program = getShader(name);
    glUseProgram(program);
    return program;
}

} // namespace

void Camera::setup()
{
    const float xres = float(intSetting(Setting::XRes));
    const float yres = float(intSetting(Setting::YRes));
    const float fov = floatSetting(Setting::FieldOfView);
    // Degrees become radians through 0.01745328, so a FOV of 90 gives about 1.5708. The aspect is
    // XRes over YRes, so 1920 by 1080 gives about 1.778. Depth runs from 1 to 5000.
    setProj(glm::perspective(fov * 0.01745328f, xres / yres, 1.0f, 5000.0f));
    vel = glm::vec3(0.0f);
    // Mode is forced to 0 first, so the flip in `toggleMode` always lands in pointer mode,
    // whatever the camera was in before.
    mode = 0;
    toggleMode();
}

void Camera::setProj(glm::mat4 projection)
{
    for (const ProgramUniforms& p : kPrograms) {
        const GLuint program = useProgram(p.program);
        // A missing program is skipped whole, so its samplers and player colours are not set
        // either.
        if (program == 0)
            continue;
        glUniformMatrix4fv(glGetUniformLocation(program, p.projection), 1, GL_FALSE,
                           glm::value_ptr(projection));
        for (const auto& [name, unit] : p.samplers)
            glUniform1i(glGetUniformLocation(program, name), unit);
        if (p.playerColours) {
            glUniform3f(glGetUniformLocation(program, "pcol1"), 0.2f, 0.4f, 0.6f);
            glUniform3f(glGetUniformLocation(program, "pcol2"), 0.1f, 0.4f, 0.7f);
            glUniform3f(glGetUniformLocation(program, "playerPos"), -8.0f, -16.0f, -8.0f);
        }
    }
}

void Camera::tick(int dt)
{
    updateView();
    // The shader clock: each program sees the next value.
    for (const char* name : {"thrust", "proj", "unit"}) {
        const GLuint program = useProgram(name);
        thrustTimer += dt;
        if (program != 0)
            glUniform1i(glGetUniformLocation(program, "time"), thrustTimer);
    }
    for (const char* name : {"debris", "unit"}) {
        const GLuint program = useProgram(name);
        if (program != 0)
            glUniform3f(glGetUniformLocation(program, "playerPos"), pos.x, pos.y, pos.z);
    }
    // The view was rebuilt before this move, so this frame draws the old position and the move
    // shows from the next tick.
    moveEye(dt);
}

void Camera::updateView()
{
    // glm::rotate post-multiplies, so a point is translated by `pos` first, then yawed, pitched
    // and finally rolled.
    glm::mat4 m(1.0f);
    m = glm::rotate(m, angle.z, glm::vec3(0, 0, 1));
    m = glm::rotate(m, angle.x, glm::vec3(1, 0, 0));
    m = glm::rotate(m, angle.y, glm::vec3(0, 1, 0));
    view = glm::translate(m, pos);
}

float Camera::panSpeed() const
{
    float speed = sprint ? 0.5f : 0.25f;
    // Battle, and any value outside the three, falls through to the game pan. For example, GPAN 1
    // without sprint gives 1.25 units per tick in the map maker.
    switch (place) {
    case CamPlace::Studio: return speed * floatSetting(Setting::StudioPan);
    case CamPlace::MapMaker: return speed * floatSetting(Setting::GamePan) * 5.0f;
    case CamPlace::Battle: break;
    }
    return speed * floatSetting(Setting::GamePan);
}

void Camera::moveEye(int dt)
{
    // The early return keeps a zero vector away from normalize.
    if (vel == glm::vec3(0.0f))
        return;
    // Normalising keeps diagonal moves at one speed: vel (1, 0, 1) gives about (-0.707, 0,
    // -0.707).
    glm::vec3 d = -glm::normalize(vel);
    const float speed = panSpeed();
    // The vertical part is set aside and added back unturned, so rising stays straight up at any
    // pitch or yaw.
    const float v = d.y;
    d.y = 0.0f;
    if (mode != 0) {
        d = glm::rotate(d, -angle.y, glm::vec3(0, 1, 0));
    } else {
        d = glm::rotate(d, -angle.x, glm::vec3(1, 0, 0));
        d = glm::rotate(d, -angle.y, glm::vec3(0, 1, 0));
    }
    pos += (d + glm::vec3(0, v, 0)) * (float(dt) * speed);
}

void Camera::toggleMode()
{
    mode = mode == 0 ? 1 : 0;
    if (SDL_SetRelativeMouseMode(mode == 0 ? SDL_TRUE : SDL_FALSE) != 0)
        std::printf("Errot: %s\n", SDL_GetError());
    if (mode == 1) {
        SDL_WarpMouseInWindow(SDL_GetMouseFocus(), intSetting(Setting::XRes) / 2,
                              intSetting(Setting::YRes) / 2);
    }
    SDL_ShowCursor(mode == 1 ? SDL_ENABLE : SDL_DISABLE);
}
