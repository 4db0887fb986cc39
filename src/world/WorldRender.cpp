// The world's drawing: the one terrain mesh.
#include "world/World.h"
#include "world/WorldDraw.h"

#include <GL/glew.h>
#include <glm/gtc/type_ptr.hpp>

#include "engine/GameOptions.h"
#include "engine/Model.h"
#include "engine/ShaderHelp.h"
#include "engine/StarScape.h"
#include "engine/Textures.h"

// The star cube maps go to units 4 and 3, bound to 0 when there is no starscape. The three terrain
// textures then go to units 2, 1 and 0.
void bindTerrainTextures()
{
    glActiveTexture(GL_TEXTURE4);
    glBindTexture(GL_TEXTURE_CUBE_MAP, theStars ? theStars->getStarMap() : 0);
    glActiveTexture(GL_TEXTURE3);
    glBindTexture(GL_TEXTURE_CUBE_MAP, theStars ? theStars->getDiffuseMap() : 0);
    // GLV4, on by default, binds the terrain textures as cube-map arrays; when it is off they are
    // bound as plain cube maps.
    const GLenum cubes = gameOptions.getBool("GLV4", true) ? GL_TEXTURE_CUBE_MAP_ARRAY : GL_TEXTURE_CUBE_MAP;
    const char* names[3] = {"test", "prop", "nmap"};   // units 0, 1, 2
    // Counting down leaves unit 0 as the active texture unit.
    for (int unit = 2; unit >= 0; --unit) {
        glActiveTexture(GLenum(GL_TEXTURE0 + unit));
        glBindTexture(cubes, getTexture(names[unit]));
    }
}

void World::renderTerrain(glm::mat4 view)
{
    const GLuint program = getShader("debris");
    glUseProgram(program);
    glUniformMatrix4fv(glGetUniformLocation(program, "viewMatrix"), 1, GL_FALSE, glm::value_ptr(view));
    bindTerrainTextures();
    if (terrainModel) {
        // Back-face culling is switched on only around the terrain draw, so the draws that follow
        // are not culled.
        const bool cull = gameOptions.getBool("TERRAIN_BACK_CULLING", false);
        if (cull)
            glEnable(GL_CULL_FACE);
        terrainModel->render();
        if (cull)
            glDisable(GL_CULL_FACE);
        // The arrays go once they are on the GPU, never before.
        if (!terrainUploaded && terrainModel->getVAO() != 0) {
            terrainModel->discardLists();
            terrainUploaded = true;
        }
    }
    // The unit drawing that follows reads the module textures.
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D_ARRAY, getTexture("modp"));
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D_ARRAY, getTexture("moda"));
}
