#pragma once

#include <memory>

#include <glm/glm.hpp>

#include "engine/Model.h"

// Meshes that are not modules: the beam square and the particle cloud of the
// shared projectile meshes, and the wire box, placement marker, arrow and
// mirror plane drawn over scenes. None has normals; the second attribute is
// an RGB or RGBA colour. Each returns a new model owned by the caller.
//
// `laserModel` and `genPFX` upload before they return, so they run on the
// main thread with the context current; the others build at their first draw.

// The square of side 2s in the plane z = 0 about the origin, its colour
// attribute the corner's place on the unit square (-1..1); an indexed
// triangle strip. `length` takes no part in the square.
std::unique_ptr<Model> laserModel(float size, float length);

// 300 points on a 0.01 grid from -edge/2 to edge/2 - 0.01 on each axis, each
// with a value 0 to 99 in attribute 4 (read as a float). Draws from the game's
// generator: four draws per point.
std::unique_ptr<Model> genPFX(int edge);

// The twelve edges of the box from the origin to `size`: 8 vertices, 24
// indices, GL_LINES.
std::unique_ptr<Model> genWireCube(const glm::vec3& size, const glm::vec3& colour);

// The cell's vertical centre line and ten-sided circles of radius 0.5 at its
// bottom and top: 22 vertices, 21 lines.
std::unique_ptr<Model> genHeightModel(const glm::vec3& colour);

// A flat arrow in the plane y = 0 pointing towards +z, x from -2f to 2f and
// z from -2f to 2.5f: 7 vertices, 3 indexed triangles.
std::unique_ptr<Model> genArrow(float scale, const glm::vec4& colour);

// The 16 by 16 square of the design grid in the plane y = 0, a triangle fan.
// `size` takes no part.
std::unique_ptr<Model> genMirror(float size, const glm::vec4& colour);
