#include "engine/BlockMeshes.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/MeshBuilder.h"

namespace {

constexpr float kQuarterTurn = 1.570795f;
constexpr float kHalfTurn = 3.14159f;

/** One face of a box: its corners 1 to 4 on the unit cube and which end of
 *  the tile (0 min, 1 max) each corner takes in u and v. */
struct BoxFace {
    glm::vec3 corner[4];
    glm::ivec2 tile[4];
    glm::vec3 normal;
};

// Back, front, right, left, bottom, top. Each face is stored as the triangles
// (1, 2, 3) and (1, 3, 4).
const BoxFace kBoxFaces[6] = {
    {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1}, {1, 1}, {1, 0}, {0, 0}}, {0, 0, -1}},
    {{{0, 1, 1}, {1, 1, 1}, {1, 0, 1}, {0, 0, 1}}, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {0, 0, 1}},
    {{{1, 0, 1}, {1, 1, 1}, {1, 1, 0}, {1, 0, 0}}, {{1, 1}, {1, 0}, {0, 0}, {0, 1}}, {1, 0, 0}},
    {{{0, 0, 0}, {0, 1, 0}, {0, 1, 1}, {0, 0, 1}}, {{1, 1}, {1, 0}, {0, 0}, {0, 1}}, {-1, 0, 0}},
    {{{0, 0, 1}, {1, 0, 1}, {1, 0, 0}, {0, 0, 0}}, {{1, 1}, {1, 0}, {0, 0}, {0, 1}}, {0, -1, 0}},
    {{{0, 1, 0}, {1, 1, 0}, {1, 1, 1}, {0, 1, 1}}, {{1, 1}, {1, 0}, {0, 0}, {0, 1}}, {0, 1, 0}},
};

constexpr int kFaceTriangles[2][3] = {{0, 1, 2}, {0, 2, 3}};

/** A triangle of a cut shape's base table; `layer` 0 takes the pair's x
 *  (triangular faces), 1 its y (rectangular faces). */
struct CutTriangle {
    glm::vec3 p[3];
    glm::vec2 uv[3];
    int layer;
};

// Half shape: full back and bottom, triangular ends, a slope from the top
// back edge down to the bottom front edge.
const CutTriangle kHalfShape[8] = {
    {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, {{0, 0}, {1, 0}, {1, 1}}, 1},
    {{{0, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 0}, {1, 1}, {0, 1}}, 1},
    {{{1, 0, 1}, {1, 0, 0}, {0, 0, 0}}, {{0, 0}, {1, 0}, {1, 1}}, 1},
    {{{0, 0, 1}, {1, 0, 1}, {0, 0, 0}}, {{0, 0}, {1, 1}, {0, 1}}, 1},
    {{{0, 1, 0}, {0, 0, 1}, {0, 0, 0}}, {{0, 0}, {1, 0}, {1, 1}}, 0},
    {{{1, 0, 0}, {1, 0, 1}, {1, 1, 0}}, {{0, 0}, {1, 0}, {1, 1}}, 0},
    {{{1, 1, 0}, {1, 0, 1}, {0, 0, 1}}, {{0, 0}, {1, 0}, {1, 1}}, 1},
    {{{0, 1, 0}, {1, 1, 0}, {0, 0, 1}}, {{0, 1}, {0, 0}, {1, 1}}, 1},
};
// The half shape's normals are fixed per triangle and turned with it.
const glm::vec3 kHalfNormals[8] = {{0, 0, -1}, {0, 0, -1}, {0, -1, 0}, {0, -1, 0},
                                   {-1, 0, 0}, {1, 0, 0},  {0, 1, 1},  {0, 1, 1}};

// Corner shape: the cube less its (1, 1, 1) corner, cut by the plane through
// (1,0,1), (0,1,1) and (1,1,0).
const CutTriangle kCornerShape[10] = {
    {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, {{0, 0}, {1, 0}, {1, 1}}, 1},
    {{{0, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 0}, {1, 1}, {0, 1}}, 1},
    {{{1, 0, 1}, {1, 0, 0}, {0, 0, 0}}, {{1, 1}, {1, 0}, {0, 0}}, 1},
    {{{0, 0, 1}, {1, 0, 1}, {0, 0, 0}}, {{0, 1}, {1, 1}, {0, 0}}, 1},
    {{{0, 1, 1}, {0, 0, 1}, {0, 0, 0}}, {{1, 1}, {0, 1}, {0, 0}}, 1},
    {{{0, 1, 0}, {0, 1, 1}, {0, 0, 0}}, {{1, 0}, {1, 1}, {0, 0}}, 1},
    {{{0, 1, 0}, {1, 1, 0}, {0, 1, 1}}, {{0, 0}, {1, 0}, {1, 1}}, 0},
    {{{1, 0, 1}, {0, 0, 1}, {0, 1, 1}}, {{0, 0}, {1, 0}, {1, 1}}, 0},
    {{{1, 0, 1}, {1, 1, 0}, {1, 0, 0}}, {{0, 0}, {1, 0}, {1, 1}}, 0},
    {{{1, 0, 1}, {0, 1, 1}, {1, 1, 0}}, {{0, 0}, {1, 0}, {1, 1}}, 0},
};

// Tetrahedral shape: the cube's origin corner cut by the plane through
// (1,0,0), (0,1,0) and (0,0,1). One layer for all.
const CutTriangle kTetraShape[4] = {
    {{{0, 1, 0}, {0, 0, 1}, {0, 0, 0}}, {{0, 0}, {1, 0}, {1, 1}}, 0},
    {{{0, 0, 0}, {0, 0, 1}, {1, 0, 0}}, {{0, 0}, {1, 0}, {1, 1}}, 0},
    {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 0}, {1, 0}, {1, 1}}, 0},
    {{{0, 0, 1}, {0, 1, 0}, {1, 0, 0}}, {{0, 0}, {1, 0}, {1, 1}}, 0},
};

// The orientation of a cut shape: a quarter-turn count about the vertical
// line through the cell centre, then tipped towards the side.
glm::mat4 cutShapeMatrix(int side, int rotation)
{
    glm::mat4 m = glm::translate(glm::mat4(1.0f), glm::vec3(0.5f));
    rotateToSide(m, side);
    m = glm::rotate(m, float(rotation) * kQuarterTurn, glm::vec3(0, 1, 0));
    return glm::translate(m, glm::vec3(-0.5f));
}

// Builds a cut shape from its base table. With `fixedNormals` the base
// normals are turned with the shape; otherwise each triangle's normal comes
// from its turned positions.
template <size_t N>
std::unique_ptr<Model> genCutShape(const CutTriangle (&shape)[N], int side, int rotation,
                                   const glm::ivec2& layers,
                                   const glm::vec3 (*fixedNormals)[N] = nullptr)
{
    const glm::mat4 m = cutShapeMatrix(side, rotation);
    const glm::mat3 turn(m);
    MeshBuilder mesh;
    for (size_t t = 0; t < N; ++t) {
        const CutTriangle& tri = shape[t];
        const float layer = float(tri.layer == 0 ? layers.x : layers.y);
        glm::vec3 p[3], a[3];
        for (int i = 0; i < 3; ++i) {
            p[i] = glm::vec3(m * glm::vec4(tri.p[i], 1.0f));
            a[i] = glm::vec3(tri.uv[i], layer);
        }
        if (fixedNormals)
            mesh.triangle(p, a, turn * (*fixedNormals)[t]);
        else
            mesh.triangle(p, a);
    }
    return mesh.build();
}

} // namespace

std::unique_ptr<Model> genCube2(const glm::vec3& size, const glm::vec3& colour)
{
    MeshBuilder mesh;
    for (const BoxFace& face : kBoxFaces)
        for (const auto& tri : kFaceTriangles)
            for (int c : tri)
                mesh.vertex(face.corner[c] * size, colour, face.normal);
    std::vector<uint16_t> index(mesh.vertexCount());
    for (size_t i = 0; i < index.size(); ++i)
        index[i] = uint16_t(i);
    auto model = mesh.build();
    model->setElementData(std::move(index));
    return model;
}

std::unique_ptr<Model> genRCube(const glm::vec2& tileOrigin, const glm::vec2& tileSize, float layer)
{
    MeshBuilder mesh;
    for (const BoxFace& face : kBoxFaces) {
        glm::vec3 a[4];
        for (int i = 0; i < 4; ++i)
            a[i] = glm::vec3(tileOrigin + glm::vec2(face.tile[i]) * tileSize, layer);
        mesh.quad(face.corner, a);
    }
    return mesh.build();
}

std::unique_ptr<Model> genHCube(int8_t side, int8_t rotation, const glm::ivec2& layers)
{
    return genCutShape(kHalfShape, side, rotation, layers, &kHalfNormals);
}

std::unique_ptr<Model> genCCube(int8_t side, int8_t rotation, const glm::ivec2& layers)
{
    return genCutShape(kCornerShape, side, rotation, layers);
}

std::unique_ptr<Model> genTCube(int8_t side, int8_t rotation, int layer)
{
    return genCutShape(kTetraShape, side, rotation, glm::ivec2(layer));
}

void rotateToSide(glm::mat4& matrix, int side)
{
    if (side == -2)
        matrix = glm::rotate(matrix, kHalfTurn, glm::vec3(1, 0, 0));
    if (side == 1 || side == -1 || side == 4 || side == -4) {
        const glm::vec3 axis = (side == 4 || side == -4) ? glm::vec3(1, 0, 0) : glm::vec3(0, 0, -1);
        matrix = glm::rotate(matrix, side > 0 ? kQuarterTurn : -kQuarterTurn, axis);
    }
}

std::unique_ptr<Model> genCube(const glm::vec3& size, const glm::vec3& colour)
{
    return makeMesh(boxCorners(size), repeatColour(glm::vec4(colour, 1), 3, 8),
                    {0, 1, 2, 3, 7, 6, 5, 4, 5, 6, 2, 1, 0, 3, 7, 4, 4, 5, 1, 0, 3, 2, 6, 7},
                    GL_QUADS);
}
