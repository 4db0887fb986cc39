// The meshes the module kinds build for themselves, with the generators'
// arguments (texture-array layers and proportions) gathered in one file.
// Generating touches no OpenGL state, so modules may be made on any thread.
#include "engine/BlockMeshes.h"
#include "engine/CurvedMeshes.h"
#include "engine/Model.h"
#include "units/Archive.h"
#include "units/Structure.h"
#include "units/Weapon.h"
#include "units/WorkModules.h"

namespace {

std::unique_ptr<Model> wholeCube(float layer)
{
    return genRCube(glm::vec2(0, 0), glm::vec2(1, 1), layer);
}

}

void Module::render(Unit*, glm::mat4 modelMatrix, GLuint program)
{
    glUseProgram(program);
    glUniformMatrix4fv(glGetUniformLocation(program, "modelMatrix"), 1, GL_FALSE, &modelMatrix[0][0]);
    if (model)
        model->render();
}

void Structure::buildPlainMesh()
{
    model = genCube2(glm::vec3(1, 1, 1), color);
}

// The shaped meshes are textured and no longer show `color`.
void Structure::buildShapeMesh(int layer, int layerPair)
{
    switch (type) {
    case 1: model = genHCube(side, rot, glm::ivec2(layer, layerPair)); break;
    case 2: model = genTCube(side, rot, layer); break;
    case 3: model = genCCube(side, rot, glm::ivec2(layer, layerPair)); break;
    default: model = wholeCube(float(layerPair)); break;
    }
}

void CDepot::buildMesh() { model = wholeCube(0); }
void HDepot::buildMesh() { model = genIcos(glm::vec2(1, 0), glm::vec2(1, 1), glm::vec2(0, 1)); }
void Track::buildMesh() { model = genWheel(glm::vec3(0.5f, 0.5f, 6), 2.2f, 3, glm::ivec2(13, 14)); }
void Thruster::buildMesh() { model = genThruster(7, 2); }
void Construct::buildMesh() { model = genRing4(glm::vec3(0.6f, 0.5f, 6), 2.2f, 0.17f); }
void CMiner::buildMesh() { model = genRing2(glm::vec3(0.1f, 0.5f, 6), 3, 0.1f); }
void HMiner::buildMesh() { model = genRing2(glm::vec3(0.3f, 0.5f, 6), 3, 0.1f); }
void Archive::buildMesh() { model = wholeCube(3); }
void Upgrader::buildMesh() { model = wholeCube(2); }
void BWep::buildMesh() { model = genRing1(glm::ivec2(15, 18), 3, 4); }
void GatWep::buildMesh() { model = genRing1(glm::ivec2(16, 18), 2.2f, 4); }
void LaserG::buildMesh() { model = genCField(glm::vec3(0.8f, 0.5f, 6)); }
void IonCharger::buildMesh() { model = genCField(glm::vec3(0.5f, 0.5f, 12)); }
void IonFocus::buildMesh() { model = genIonFocus(glm::vec3(1, 1, 1)); }
void Flamer::buildMesh() { model = genRing3(glm::ivec2(15, 17), 3, 4, 0.15f); }
void Mortar::buildMesh() { model = genThruster(8, 2); }
void Warhead::buildMesh() { model = wholeCube(9); }
