// The meshes of the module kinds, with the generators' arguments
// (texture-array layers and proportions) gathered in one file, and the cache
// that shares one mesh among all modules that look alike.
#include "units/ModuleMeshes.h"

#include <cstring>
#include <memory>
#include <unordered_map>

#include <GL/glew.h>

#include "engine/BlockMeshes.h"
#include "engine/CurvedMeshes.h"
#include "engine/Model.h"
#include "units/Module.h"

namespace {

// Texture coordinates span the whole face (0,0)-(1,1) on the given array layer.
std::unique_ptr<Model> wholeCube(float layer)
{
    return genRCube(glm::vec2(0, 0), glm::vec2(1, 1), layer);
}

// The shaped blocks: texture layer and layer pair of the light and heavy kinds.
std::unique_ptr<Model> shapedBlock(const ModuleLook& look, int layer, int layerPair)
{
    // Shape 0 is coloured by look.color and ignores both layers. Shapes 1 and 3 take both layers,
    // shape 2 only the first. Any other shape falls back to a whole cube on the pair layer, so a
    // Structure of shape 5 becomes wholeCube(4).
    switch (look.shape) {
    case ModuleLook::kPlainCube: return genCube2(glm::vec3(1, 1, 1), look.color);
    case 1: return genHCube(look.side, look.rot, glm::ivec2(layer, layerPair));
    case 2: return genTCube(look.side, look.rot, layer);
    case 3: return genCCube(look.side, look.rot, glm::ivec2(layer, layerPair));
    default: return wholeCube(float(layerPair));
    }
}

std::unique_ptr<Model> buildMesh(const ModuleLook& look)
{
    // A kind not in the switch falls through to null. That null is cached like a mesh, so the
    // build is not retried, and callers must check for it.
    switch (static_cast<ModKind>(look.kind)) {
    case ModKind::Structure: return shapedBlock(look, 10, 4);
    case ModKind::Armor: return shapedBlock(look, 11, 5);
    case ModKind::CDepot: return wholeCube(0);
    case ModKind::HDepot: return genIcos(glm::vec2(1, 0), glm::vec2(1, 1), glm::vec2(0, 1));
    case ModKind::Track: return genWheel(glm::vec3(0.5f, 0.5f, 6), 2.2f, 3, glm::ivec2(13, 14));
    case ModKind::Thruster: return genThruster(7, 2);
    case ModKind::Construct: return genRing4(glm::vec3(0.6f, 0.5f, 6), 2.2f, 0.17f);
    case ModKind::CMiner: return genRing2(glm::vec3(0.1f, 0.5f, 6), 3, 0.1f);
    case ModKind::HMiner: return genRing2(glm::vec3(0.3f, 0.5f, 6), 3, 0.1f);
    case ModKind::Archive: return wholeCube(3);
    case ModKind::Upgrader: return wholeCube(2);
    case ModKind::BWep: return genRing1(glm::ivec2(15, 18), 3, 4);
    case ModKind::GatWep: return genRing1(glm::ivec2(16, 18), 2.2f, 4);
    case ModKind::LaserG: return genCField(glm::vec3(0.8f, 0.5f, 6));
    case ModKind::IonCharger: return genCField(glm::vec3(0.5f, 0.5f, 12));
    case ModKind::IonFocus: return genIonFocus(glm::vec3(1, 1, 1));
    case ModKind::Flamer: return genRing3(glm::ivec2(15, 17), 3, 4, 0.15f);
    case ModKind::Mortar: return genThruster(8, 2);
    case ModKind::Warhead: return wholeCube(9);
    }
    return nullptr;
}

// Combines kind, shape, side, rot and the bit patterns of the three colour floats.
struct LookHash {
    size_t operator()(const ModuleLook& l) const
    {
        uint32_t c[3];
        std::memcpy(c, &l.color[0], sizeof c);
        size_t h = size_t(l.kind) * 0x9E3779B1u;
        for (uint32_t v : {uint32_t(l.shape), uint32_t(l.side), uint32_t(l.rot), c[0], c[1], c[2]})
            h = (h ^ v) * 0x100000001B3ull;
        return h;
    }
};

std::unordered_map<ModuleLook, std::unique_ptr<Model>, LookHash>& cache()
{
    // A function-local static, created on first use.
    static std::unordered_map<ModuleLook, std::unique_ptr<Model>, LookHash> meshes;
    return meshes;
}

}

Model* moduleMesh(const ModuleLook& look)
{
    auto& meshes = cache();
    auto it = meshes.find(look);
    if (it == meshes.end()) {
        // Clean-up is registered only on the step from an empty cache to one mesh. After
        // clearModuleMeshes empties it, the next miss registers it again.
        if (meshes.empty())
            addModelCleanup(clearModuleMeshes);
        // Each Model is owned by its unique_ptr, so the returned pointer stays valid while the map
        // grows. It dangles only after the cache is cleared.
        it = meshes.emplace(look, buildMesh(look)).first;
    }
    return it->second.get();
}

size_t moduleMeshCount()
{
    return cache().size();
}

void clearModuleMeshes()
{
    // Destroys every Model, so pointers handed out earlier must not be used again.
    cache().clear();
}

Model* Module::getModel() const
{
    return moduleMesh(look());
}

// Draws with the caller's program; only the model matrix is set here, and the unit is unused.
void Module::render(Unit*, glm::mat4 modelMatrix, unsigned int program)
{
    glUseProgram(program);
    glUniformMatrix4fv(glGetUniformLocation(program, "modelMatrix"), 1, GL_FALSE, &modelMatrix[0][0]);
    if (Model* mesh = getModel())
        mesh->render();
}
