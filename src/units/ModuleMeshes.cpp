// The meshes the module kinds build for themselves, gathered in one file: the
// only module code that knows the mesh type and its generators.
#include "units/Archive.h"
#include "units/Structure.h"
#include "units/Weapon.h"
#include "units/WorkModules.h"

void Module::dropModel()
{
    model = nullptr;
}

void Module::render(Unit*, glm::mat4 modelMatrix, GLuint program)
{
    glUseProgram(program);
    glUniformMatrix4fv(glGetUniformLocation(program, "modelMatrix"), 1, GL_FALSE, &modelMatrix[0][0]);
}

void Structure::buildPlainMesh() {}
void Structure::buildShapeMesh(int, int) {}
void CDepot::buildMesh() {}
void HDepot::buildMesh() {}
void Track::buildMesh() {}
void Thruster::buildMesh() {}
void Construct::buildMesh() {}
void CMiner::buildMesh() {}
void HMiner::buildMesh() {}
void Archive::buildMesh() {}
void Upgrader::buildMesh() {}
void BWep::buildMesh() {}
void GatWep::buildMesh() {}
void LaserG::buildMesh() {}
void IonCharger::buildMesh() {}
void IonFocus::buildMesh() {}
void Flamer::buildMesh() {}
void Mortar::buildMesh() {}
void Warhead::buildMesh() {}
