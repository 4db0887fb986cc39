#include "engine/Camera.h"

#include <cstdio>

#include <SDL.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/rotate_vector.hpp>

#include "editors/MapMaker.h"
#include "editors/Studio.h"
#include "engine/GameOptions.h"

Camera mainCam;
int32_t thrustTimer = 0;

void Camera::updateView()
{
    glm::mat4 m(1.0f);
    m = glm::rotate(m, angle.z, glm::vec3(0, 0, 1));
    m = glm::rotate(m, angle.x, glm::vec3(1, 0, 0));
    m = glm::rotate(m, angle.y, glm::vec3(0, 1, 0));
    view = glm::translate(m, pos);
}

float Camera::panSpeed() const
{
    float speed = sprint ? 0.5f : 0.25f;
    if (theStudio)
        speed *= gameOptions.getFloat("SPAN", 1.0f);
    else if (theMaker)
        speed *= gameOptions.getFloat("GPAN", 1.7f) * 5.0f;
    else
        speed *= gameOptions.getFloat("GPAN", 1.7f);
    return speed;
}

void Camera::moveEye(int dt)
{
    if (vel == glm::vec3(0.0f))
        return;
    glm::vec3 d = -glm::normalize(vel);
    const float speed = panSpeed();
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
        std::printf("Errot: %s", SDL_GetError());
    if (mode == 1) {
        SDL_WarpMouseInWindow(SDL_GetMouseFocus(), gameOptions.getInt("XRES", 800) / 2,
                              gameOptions.getInt("YRES", 600) / 2);
    }
    SDL_ShowCursor(mode == 1 ? SDL_ENABLE : SDL_DISABLE);
}
