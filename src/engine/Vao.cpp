/*
 * Builds the unit quads from constant tables. Each subclass hands its positions and texture
 * coordinates to the Quad constructor, which makes one vertex array and two buffers (positions in
 * attribute 0, texture coordinates in attribute 2) and leaves the array unbound. StreamQuads
 * starts with empty buffers and refills them through upload. One cube-direction table feeds both
 * CubeSquare's texture coordinates and cubeFaceDirection, so the CPU lookup matches what the quad
 * draws.
 */
#include "engine/Vao.h"

namespace vao {

namespace {

const float kCornerPositions[] = {0, 0, 0, 0, 1, 0, 1, 1, 0, 1, 0, 0};
const float kCornerTex[] = {0, 0, 0, 1, 1, 1, 1, 0};

// Texture v is 1 at y = -1 and 0 at y = 1, so texture row 0 lands at the top of the view.
const float kCenterPositions[] = {-1, -1, 0, -1, 1, 0, 1, 1, 0, 1, -1, 0};
const float kCenterTex[] = {0, 1, 0, 0, 1, 0, 1, 1};

// The full-view quad every cube face is drawn with.
const float kCubeFace[] = {-1, -1, 1, -1, 1, 1, 1, 1, 1, 1, -1, 1};

// Cube-map directions per face, in the face's vertex order.
const float kCubeDirections[] = {
    1, 1, 1,    1, -1, 1,    1, -1, -1,   1, 1, -1,    // +x
    -1, 1, -1,  -1, -1, -1,  -1, -1, 1,   -1, 1, 1,    // -x
    -1, 1, -1,  -1, 1, 1,    1, 1, 1,     1, 1, -1,    // +y
    -1, -1, 1,  -1, -1, -1,  1, -1, -1,   1, -1, 1,    // -y
    -1, 1, 1,   -1, -1, 1,   1, -1, 1,    1, 1, 1,     // +z
    1, 1, -1,   1, -1, -1,   -1, -1, -1,  -1, 1, -1,   // -z
};

// The temporary made in CubeSquare's constructor lives until the Quad constructor has uploaded
// these 72 floats: the same face quad six times.
struct CubePositions {
    float xyz[6 * 12];
    CubePositions()
    {
        for (int f = 0; f < 6; ++f)
            for (int i = 0; i < 12; ++i)
                xyz[f * 12 + i] = kCubeFace[i];
    }
};

} // namespace

Quad::Quad(const float* positions, const float* texCoords, int vertices, int texSize)
{
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glGenBuffers(2, vbo);

    glBindBuffer(GL_ARRAY_BUFFER, vbo[0]);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(sizeof(float) * 3 * vertices), positions, GL_STATIC_DRAW);
    // The attribute pointer records the buffer bound at this moment, so each pointer call must
    // come right after its own buffer's bind.
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
    glEnableVertexAttribArray(0);

    glBindBuffer(GL_ARRAY_BUFFER, vbo[1]);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(sizeof(float) * texSize * vertices), texCoords,
                 GL_STATIC_DRAW);
    glVertexAttribPointer(2, texSize, GL_FLOAT, GL_FALSE, 0, nullptr);
    glEnableVertexAttribArray(2);

    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindVertexArray(0);
}

StreamQuads::StreamQuads() : Quad(nullptr, nullptr, 0, 2)
{
}

void StreamQuads::upload(const float* positions, const float* texCoords, int vertices)
{
    glBindBuffer(GL_ARRAY_BUFFER, vbo[0]);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(sizeof(float) * 3 * vertices), positions, GL_STREAM_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, vbo[1]);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(sizeof(float) * 2 * vertices), texCoords, GL_STREAM_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

Quad::~Quad()
{
    glBindVertexArray(0);
    glDeleteVertexArrays(1, &vao);
    glDeleteBuffers(2, vbo);
}

glm::vec3 cubeFaceDirection(int face, glm::vec2 ndc)
{
    // The face's vertices stand at (-1, -1), (-1, 1), (1, 1) and (1, -1): the
    // direction is affine in the view point, so any two edges give it.
    const float* d = &kCubeDirections[face * 12];
    const glm::vec3 d0(d[0], d[1], d[2]), d1(d[3], d[4], d[5]), d3(d[9], d[10], d[11]);
    // Example: face 0 at (0, 0) gives (1, 1, 1) + 0.5 (0, 0, -2) + 0.5 (0, -2, 0) = (1, 0, 0).
    return d0 + (ndc.x + 1.0f) * 0.5f * (d3 - d0) + (ndc.y + 1.0f) * 0.5f * (d1 - d0);
}

CornerSquare::CornerSquare() : Quad(kCornerPositions, kCornerTex, 4, 2) {}

CenterSquare::CenterSquare() : Quad(kCenterPositions, kCenterTex, 4, 2) {}

CubeSquare::CubeSquare() : Quad(CubePositions().xyz, kCubeDirections, 24, 3) {}

} // namespace vao
