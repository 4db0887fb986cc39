#include "units/Ability.h"

#include <GL/glew.h>

ABuild::~ABuild()
{
    // Texture 0 was never made: no GL call, so designs can be dropped without a context.
    if (tex != 0)
        glDeleteTextures(1, &tex);
}
