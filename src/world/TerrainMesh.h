#pragma once

#include <memory>
#include <span>
#include <vector>

#include <glm/glm.hpp>

class Model;
class Sector;

/**
 * Vertex lists of terrain faces: three position floats and four attribute
 * floats a vertex, six vertices a rectangle. The attribute is the vertex on
 * the sector's bounding cube centred on the sector (in-plane coordinates
 * minus 8, -8 or +8 across the face) with the block type in w.
 */
struct TerrainLists {
    std::vector<float> positions;
    std::vector<float> attributes;
    int vertexCount() const { return static_cast<int>(positions.size() / 3); }
};

// The faces of one axis of the sector that border an empty cell, merged into
// rectangles of one type (greedy, rows along the first in-plane axis), faces
// toward the lower neighbour first, appended with the offset added. Cells
// outside the sector count as empty. Every triangle winds counter-clockwise
// seen from the empty side.
void processSecZ(const Sector& s, TerrainLists& out, glm::vec3 offset);
void processSecX(const Sector& s, TerrainLists& out, glm::vec3 offset);
void processSecY(const Sector& s, TerrainLists& out, glm::vec3 offset);

// The mesh of a sector's faces in local coordinates (z, x, y passes), built
// without GL (uploaded at its first draw); null when it has no face.
std::unique_ptr<Model> genMesh(const Sector& s);
// One mesh of every sector's faces, each shifted by 16 x its index; the grid
// is x outermost, then y, then z. Sectors are meshed x up, y down, z up,
// reporting "Building World" after each. Never null: no face gives an empty
// mesh that draws nothing.
std::unique_ptr<Model> genMesh2(std::span<Sector* const> sectors, int width, int height, int depth);
