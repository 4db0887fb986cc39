// Drawing a unit: its merged mesh with the program "unit", then the extra
// pass of its animated modules. Main thread only; the module list changes
// only there, so nothing here takes a lock.
#include "units/Unit.h"

#include <charconv>
#include <cstdint>
#include <string_view>

#include <GL/glew.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/Analytic.h"
#include "engine/Camera.h"
#include "engine/ShaderHelp.h"
#include "units/Module.h"
#include "units/OptiModel.h"
#include "units/Player.h"

void Unit::ModelDeleter::operator()(OptiModel* m) const
{
    delete m;
}

void Unit::buildVAO()
{
    model.reset(new OptiModel());
    for (Module* m : blocks)
        model->addModule(m);
    model->genVAO();
    oldModel = false;
}

void Unit::render(glm::mat4 view, int lod, int dt)
{
    markBreadcrumb("Render Unit \n");

    // The camera's backward axis against the direction from the eye (at
    // -pos) to the unit: a unit behind the eye costs one dot product.
    const glm::vec3 back = glm::vec3(0.0f, 0.0f, 1.0f) * glm::mat3(mainCam.getView());
    const glm::vec3 toUnit = glm::normalize(mainCam.pos + pos);
    if (glm::dot(back, toUnit) > 0.0f)
        return;

    if (!model || oldModel)
        buildVAO();
    if (lod > 5)
        model->setData(this, dt);

    const GLuint program = getShader("unit");
    glUseProgram(program);
    glUniformMatrix4fv(glGetUniformLocation(program, "viewMatrix"), 1, GL_FALSE, glm::value_ptr(view));
    glUniform3f(glGetUniformLocation(program, "center"), fData.pos.x, fData.pos.y, fData.pos.z);
    // The faction may have come from a record: `owner` answers an unknown
    // one with the neutral player.
    if (const Player* p = owner()) {
        glUniform3fv(glGetUniformLocation(program, "pcol1"), 1, glm::value_ptr(p->color));
        glUniform3fv(glGetUniformLocation(program, "pcol2"), 1, glm::value_ptr(p->color2));
    }
    const glm::mat4 turned =
        glm::rotate(glm::translate(glm::mat4(1.0f), fData.pos), fData.angle.y, glm::vec3(0.0f, 1.0f, 0.0f));
    const glm::mat4 placed = glm::translate(turned, -center);
    glUniformMatrix4fv(glGetUniformLocation(program, "modelMatrix"), 1, GL_FALSE, glm::value_ptr(placed));
    model->render();

    if (lod <= 7)
        return;
    for (Module* m : altBlocks)
        if (m->altRender() && m->isOn())
            m->renderAlt(this, view, glm::translate(turned, m->getPos() - center));
}
