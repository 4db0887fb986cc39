#pragma once

#include <cstdint>
#include <memory>

#include <glm/glm.hpp>

#include "engine/Model.h"

// Meshes of the cube-shaped modules. Each fills the unit cell (0,0,0) to
// (1,1,1), y up; the caller's model matrix places and scales it. Each returns
// a new model owned by the caller and not yet uploaded (it builds at its first
// draw), so these may run on any thread.
//
// Textured meshes carry u, v and the module texture-array layer in their
// second attribute. Their normals are one per triangle, (p1 - p0) x (p0 - p2),
// not normalised, pointing out of the shape.
//
// Side codes name the cell face that the shape's local +y turns towards:
// 1 +x, -1 -x, 2 +y, -2 -y, 4 +z, -4 -z; any other value leaves it up.
// Rotation codes 0 to 3 are quarter turns about the local y axis, taken first.

// A box from the origin to `size`: 36 vertices in one colour, unit face
// normals, indices 0 to 35, GL_TRIANGLES.
std::unique_ptr<Model> genCube2(const glm::vec3& size, const glm::vec3& colour);

// The unit cube, 36 vertices; every face maps the tile from `tileOrigin` to
// `tileOrigin + tileSize` of texture-array `layer`.
std::unique_ptr<Model> genRCube(const glm::vec2& tileOrigin, const glm::vec2& tileSize, float layer);

// The half shape (a wedge), 24 vertices. `layers.x` textures its triangular
// ends, `layers.y` its rectangular faces.
std::unique_ptr<Model> genHCube(int8_t side, int8_t rotation, const glm::ivec2& layers);

// The cube less one corner, 30 vertices. `layers.x` textures the cut faces,
// `layers.y` the whole ones.
std::unique_ptr<Model> genCCube(int8_t side, int8_t rotation, const glm::ivec2& layers);

// The tetrahedral corner at the origin, 12 vertices, one layer.
std::unique_ptr<Model> genTCube(int8_t side, int8_t rotation, int layer);

// Turns `matrix` (on the right, no translation, no quarter turn) so that a
// shape's local +y faces the side; other side values leave it unchanged.
void rotateToSide(glm::mat4& matrix, int side);

// A box from the origin to `size`: 8 corners in one colour, 6 quads as 24
// indices, GL_QUADS, no normals.
std::unique_ptr<Model> genCube(const glm::vec3& size, const glm::vec3& colour);
