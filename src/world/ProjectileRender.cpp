// Drawing projectiles, and the three meshes they share with effects and
// module glows.
#include "world/Projectile.h"

#include <cmath>

#include <GL/glew.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/CurvedMeshes.h"
#include "engine/MarkerMeshes.h"
#include "engine/Model.h"
#include "engine/ShaderHelp.h"
#include "world/Sector.h"
#include "world/World.h"

Model* statMods[3] = {nullptr, nullptr, nullptr};

void setupStaticModel()
{
    // Deletes any meshes already built first, so a second setup rebuilds all three instead of
    // leaking them.
    cleanupStaticModel();
    statMods[0] = laserModel(1.0f, 1.0f).release();
    statMods[1] = genThruster(19, 5.0f).release();
    statMods[2] = genPFX(4).release();
    // However often setup runs, the clean-up is registered with the models' clean-up only once.
    static bool registered = false;
    if (!registered) {
        addModelCleanup(cleanupStaticModel);
        registered = true;
    }
}

Model* getStaticModel(int i)
{
    if (i < 0 || i >= 3)
        return nullptr;
    // Any empty slot rebuilds all three meshes.
    if (!statMods[i])
        setupStaticModel();
    return statMods[i];
}

void cleanupStaticModel()
{
    for (Model*& m : statMods) {
        delete m;
        m = nullptr;
    }
}

void Projectile::render(const glm::mat4& view) const
{
    // Flames (type 1) have no drawing.
    if (type == 1)
        return;
    // Index 1 (the shell) for type 2 and 0 (the beam square) otherwise, as the constructor set it.
    Model* mesh = getStaticModel(model);
    if (!mesh)
        return;
    const GLuint program = getShader(type == 2 ? "mod" : "proj");
    glUseProgram(program);
    glm::mat4 m = glm::translate(glm::mat4(1.0f), pos);
    // Shells use the module shader in the owner's two colours (grey 0.5 without an owner). The
    // rotation axis is the velocity crossed with up, and the angle is the one between the velocity
    // and straight down.
    if (type == 2) {
        glUniform1f(glGetUniformLocation(program, "dmg"), 1.0f);
        glUniform1f(glGetUniformLocation(program, "alpha"), 1.0f);
        const Player* owner = theWorld ? theWorld->playerOrNeutral(faction) : nullptr;
        const glm::vec3 c1 = owner ? owner->color : glm::vec3(0.5f), c2 = owner ? owner->color2 : glm::vec3(0.5f);
        glUniform3fv(glGetUniformLocation(program, "pcol1"), 1, glm::value_ptr(c1));
        glUniform3fv(glGetUniformLocation(program, "pcol2"), 1, glm::value_ptr(c2));
        const glm::vec3 axis = glm::cross(vel, glm::vec3(0.0f, 1.0f, 0.0f));
        const float turn = std::acos(glm::clamp(glm::dot(glm::normalize(vel), glm::vec3(0.0f, -1.0f, 0.0f)), -1.0f, 1.0f));
        // A shell flying straight up or down has no axis: it stays unturned.
        if (glm::dot(axis, axis) > 0.0f)
            m = glm::rotate(m, turn, glm::normalize(axis));
        // Applied after the turn, this places the mesh's local point (0.5, 0.2, 0.2) at the
        // shell's position.
        m = glm::translate(m, -glm::vec3(0.5f, 0.2f, 0.2f));
    } else {
        glUniform3f(glGetUniformLocation(program, "color"), 1.0f, 0.0f, 0.0f);
        // Bolts are plain red, their square turned to face the eye.
        m = m * faceViewer(view);
    }
    glUniformMatrix4fv(glGetUniformLocation(program, "viewMatrix"), 1, GL_FALSE, glm::value_ptr(view));
    glUniformMatrix4fv(glGetUniformLocation(program, "modelMatrix"), 1, GL_FALSE, glm::value_ptr(m));
    // Depth writes are off while the mesh draws, so it hides nothing drawn after it. They are
    // turned back on for the rest of the frame.
    glDepthMask(GL_FALSE);
    mesh->render();
    glDepthMask(GL_TRUE);
}

void Sector::renderProj(const glm::mat4& view) const
{
    for (const Projectile& p : projs)
        p.render(view);
}
