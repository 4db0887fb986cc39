// Drawing a design straight from its modules, lit like a unit ("mod") or as
// a heat picture of one figure per module ("heat").
#include "units/BluePrint.h"

#include <cmath>

#include <GL/glew.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/ShaderHelp.h"
#include "engine/StarScape.h"
#include "engine/Textures.h"
#include "units/Module.h"

glm::mat4 BluePrint::placement(glm::vec3 cell, float angle) const
{
    // Translate to the centre, turn about the vertical axis, then move by the cell's offset from
    // the centre. With centre (8.5,0.5,8.5), cell (8,0,8) and angle 0, the product is a
    // translation by (8,0,8).
    glm::mat4 model = glm::translate(glm::mat4(1.0f), center);
    model = glm::rotate(model, angle, glm::vec3(0.0f, 1.0f, 0.0f));
    return glm::translate(model, cell - center);
}

void BluePrint::bindModuleTextures()
{
    // Without a star backdrop the cube maps are unbound (black): the
    // program's own key light still shows the design.
    glActiveTexture(GL_TEXTURE4);
    glBindTexture(GL_TEXTURE_CUBE_MAP, theStars ? theStars->getStarMap() : 0);
    glActiveTexture(GL_TEXTURE3);
    glBindTexture(GL_TEXTURE_CUBE_MAP, theStars ? theStars->getDiffuseMap() : 0);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D_ARRAY, getTexture("modp"));
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D_ARRAY, getTexture("moda"));
}

void BluePrint::render(glm::mat4 view, float angle, bool extra, glm::ivec3 start, glm::ivec3 end)
{
    bindModuleTextures();

    // Uniforms follow glUseProgram because glUniform writes to the program in use.
    const GLuint program = getShader("mod");
    glUseProgram(program);
    glUniformMatrix4fv(glGetUniformLocation(program, "viewMatrix"), 1, GL_FALSE, glm::value_ptr(view));
    glUniform1f(glGetUniformLocation(program, "alpha"), 1.0f);
    // Full alpha and dmg of 1 hold for every module of the main pass.
    glUniform1f(glGetUniformLocation(program, "dmg"), 1.0f);
    glUniform3f(glGetUniformLocation(program, "center"), center.x, center.y, center.z);

    // Only cells inside [start, end) are drawn, so a caller can show a slab of the design.
    forCells(start, end, [&](glm::ivec3 cell, Module* m) {
        m->render(nullptr, placement(glm::vec3(cell), angle), program);
    });
    if (!extra)
        return;
    // The extra pass ignores start and end and walks the whole grid. It draws only modules whose
    // altRender is true, passing the view rather than a program.
    forCells(glm::ivec3(0), glm::ivec3(16), [&](glm::ivec3 cell, Module* m) {
        if (m->altRender())
            m->renderAlt(nullptr, view, placement(glm::vec3(cell), angle));
    });
}

double BluePrint::heatValue(int mode, int size, float hp)
{
    // Mode 0 gives size/20, so size 10 gives 0.5. Mode 1 gives log2 of the hit points over 20, so
    // 1024 hit points give 0.5.
    if (mode == 0)
        return size / 20.0;
    if (mode == 1)
        return std::log2(static_cast<double>(hp)) / 20.0;
    return -1.0;
}

void BluePrint::renderHeat(glm::mat4 view, int mode, float angle)
{
    const GLuint program = getShader("heat");
    glUseProgram(program);
    glUniformMatrix4fv(glGetUniformLocation(program, "viewMatrix"), 1, GL_FALSE, glm::value_ptr(view));
    glUniform1f(glGetUniformLocation(program, "alpha"), 1.0f);
    const GLint dmg = glGetUniformLocation(program, "dmg");

    // dmg is looked up once, then set for each module just before its draw call.
    forCells(glm::ivec3(0), glm::ivec3(16), [&](glm::ivec3 cell, Module* m) {
        // Other modes leave "dmg" as it was.
        if (mode == 0 || mode == 1)
            glUniform1f(dmg, static_cast<float>(heatValue(mode, m->getSize(), m->maxHP())));
        m->render(nullptr, placement(glm::vec3(cell), angle), program);
    });
}
