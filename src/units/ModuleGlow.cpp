// The extra drawing pass of modules: the thruster's exhaust and the glows
// of working builders and miners, lasers and ion chargers.
#include <GL/glew.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/Model.h"
#include "engine/ShaderHelp.h"
#include "units/Ability.h"
#include "units/Unit.h"
#include "units/Weapon.h"
#include "units/WorkModules.h"
#include "world/Projectile.h"

namespace {
// The shared beam square at the cell's centre, facing the eye, in "proj".
void glow(glm::vec3 color, const glm::mat4& view, glm::mat4 model, float scale)
{
    // Without the shared square, nothing is drawn and no program or uniform is touched.
    Model* beam = getStaticModel(0);
    if (!beam)
        return;
    const GLuint program = getShader("proj");
    glUseProgram(program);
    glUniform3fv(glGetUniformLocation(program, "color"), 1, glm::value_ptr(color));
    glUniformMatrix4fv(glGetUniformLocation(program, "viewMatrix"), 1, GL_FALSE, glm::value_ptr(view));
    // The square is moved to the cell's centre before it is scaled, so a scale of 0.7 shrinks it
    // about that centre, not about the cell's low corner.
    model = glm::translate(model, glm::vec3(0.5f));
    if (scale != 1.0f)
        model = glm::scale(model, glm::vec3(scale));
    // The turn is built from the eye-space matrix of the already moved and scaled square, and it
    // is appended last.
    model = model * faceViewer(view * model);
    glUniformMatrix4fv(glGetUniformLocation(program, "modelMatrix"), 1, GL_FALSE, glm::value_ptr(model));
    // Depth writes are off, so the glow hides nothing drawn after it. Afterwards they are set back
    // on, whatever they were before.
    glDepthMask(GL_FALSE);
    beam->render();
    glDepthMask(GL_TRUE);
}
}

void Thruster::renderAlt(Unit*, glm::mat4 view, glm::mat4 model)
{
    const GLuint program = getShader("thrust");
    glUseProgram(program);
    glUniformMatrix4fv(glGetUniformLocation(program, "viewMatrix"), 1, GL_FALSE, glm::value_ptr(view));
    // The matrices apply to vertices in reverse order. A mesh point at (0.5, 0.8, 0.5) lands on
    // the cell centre, is stretched 1.5 times in y and turned about z by rot. Mesh y = 0 ends up
    // 1.2 below the centre, outside the cell.
    model = glm::translate(model, glm::vec3(0.5f));
    model = glm::rotate(model, rot * 0.01745328f, glm::vec3(0.0f, 0.0f, 1.0f));
    model = glm::scale(model, glm::vec3(0.9f, 1.5f, 0.9f));
    model = glm::translate(model, glm::vec3(-0.5f, -0.8f, -0.5f));
    glUniformMatrix4fv(glGetUniformLocation(program, "modelMatrix"), 1, GL_FALSE, glm::value_ptr(model));
    if (Model* mesh = getModel())
        mesh->render();
}

void Worker::renderAlt(Unit* unit, glm::mat4 view, glm::mat4 model)
{
    // The glow shows only while the unit is channelling an ability of this worker's own type. A
    // null unit or no channel draws nothing.
    Ability* channel = unit ? unit->getChannel() : nullptr;
    if (channel && channel->getType() == workType())
        glow(glowColor(), view, model, 0.7f);
}

void LaserG::renderAlt(Unit*, glm::mat4 view, glm::mat4 model)
{
    // Drawn only while the laser is on, at full cell scale.
    if (on)
        glow(glm::vec3(0.5f, 0.0f, 0.0f), view, model, 1.0f);
}

void IonCharger::renderAlt(Unit*, glm::mat4 view, glm::mat4 model)
{
    // The same square as the laser, shown only while on, but with a zero colour.
    if (on)
        glow(glm::vec3(0.0f), view, model, 1.0f);
}
