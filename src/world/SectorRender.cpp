// Drawing a sector's units (context current).
#include <GL/glew.h>

#include "engine/Camera.h"
#include "units/BluePrint.h"
#include "units/Unit.h"
#include "world/Sector.h"

// One level of detail, taken from the main camera's position, serves the whole sector; module
// textures are bound once before every unit is drawn.
void Sector::render(const glm::mat4& view, int dt)
{
    if (units.empty())
        return;
    const int detail = lod(mainCam.pos);
    BluePrint::bindModuleTextures();
    for (Unit* u : units)
        u->render(view, detail, dt);
}
