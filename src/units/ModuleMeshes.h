#pragma once

#include <cstddef>

struct ModuleLook;
class Model;

// The shared module meshes: one per distinct look, built from the engine's
// generators at its first need and kept, arrays included (the merged unit
// mesh reads them), until the models are cleaned up at shut-down or by the
// crash clean-up. Main thread only.
Model* moduleMesh(const ModuleLook& look);
// How many looks have a mesh.
size_t moduleMeshCount();
// Deletes every mesh; the context must be current if any was drawn.
void clearModuleMeshes();
