// Drawing a sector's units (context current).
#include <GL/glew.h>

#include "engine/Camera.h"
#include "units/BluePrint.h"
#include "units/Unit.h"
#include "world/Sector.h"

int Sector::detailLevel(glm::vec3 eye) const
{
    const glm::vec3 d = glm::vec3(pos) * 16.0f - eye;
    // Truncated toward zero, and no lower bound: far sectors go negative.
    return int(10.0f - glm::dot(d, d) / 820.0f);
}

void Sector::render(const glm::mat4& view, int dt)
{
    if (units.empty())
        return;
    // The camera keeps the negated eye position.
    const int lod = detailLevel(-mainCam.pos);
    BluePrint::bindModuleTextures();
    for (Unit* u : units)
        u->render(view, lod, dt);
}
