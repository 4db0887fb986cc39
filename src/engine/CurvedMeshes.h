#pragma once

#include <memory>

#include <glm/glm.hpp>

#include "engine/Model.h"

// Meshes of the round modules: tubes, rings, barrels, a wheel, corner spikes,
// a faceted ball and an octahedron. Same conventions as BlockMeshes.h: the
// unit cell, y up, (u, v, layer) in the second attribute, GL_TRIANGLES, one
// face normal per triangle; a new model owned by the caller, not uploaded.
//
// Round parts have 12 segments of A = 3.1415 / 6 radians; plates and spokes
// cover the three sectors from 4k A to (4k + 2) A. A radius is given as a
// divisor d: the circle has radius 1/d about the cell's centre line.
// Quads of segments take the band pattern (u across the segment, v along the
// axis) and plates the plate pattern (v flipped).

// An open tube along y of radius 1/d, layer t: 72 vertices.
std::unique_ptr<Model> genThruster(int layer, float divisor);

// A wheel whose axis runs along z: a tread of radius 1/d from z 0.1 to 0.9
// (layer `layers.x`) and three spokes between the radii 1/(d r) and 1/d on
// both faces (layer `layers.y`): 108 vertices. `unused` takes no part.
std::unique_ptr<Model> genWheel(const glm::vec3& unused, float divisor, float innerRatio,
                                const glm::ivec2& layers);

// A gun barrel along x: a band of radius 1/d from x 0.3 to 0.7 (layer
// `layers.x`) and three flat plates on the circle of radius 1/e from x 0.1 to
// 0.9 (layer `layers.y`): 90 vertices.
std::unique_ptr<Model> genRing1(const glm::ivec2& layers, float bandDivisor, float plateDivisor);

// One band along x of radius 1/d from x 0.5 - w to 0.5 + w: 72 vertices.
// Segment k takes u from tex.x to tex.x + 0.1 and v from k/13 to (k+1)/13 of
// layer tex.z; tex.y takes no part.
std::unique_ptr<Model> genRing2(const glm::vec3& tex, float divisor, float halfWidth);

// A barrel along x with a band of width w at each end (layer `layers.x`) and
// plates the whole cell long (layer `layers.y`): 162 vertices.
std::unique_ptr<Model> genRing3(const glm::ivec2& layers, float bandDivisor, float plateDivisor,
                                float bandWidth);

// Two bands of height h about the vertical axis, at the bottom and the top
// of the cell: 144 vertices; quad q (0 to 23) is textured like segment q of
// `genRing2`, so v runs on past 1.
std::unique_ptr<Model> genRing4(const glm::vec3& tex, float divisor, float bandHeight);

// Eight small spikes, two on each vertical edge of the cell: 96 vertices.
std::unique_ptr<Model> genCField(const glm::vec3& tex);

// A faceted ball of 20 triangles on layer 1: 60 vertices.
std::unique_ptr<Model> genIcos(const glm::vec2& t1, const glm::vec2& t2, const glm::vec2& t3);

// An octahedron on the centres of the cell's faces, layer 12: 24 vertices.
// `unused` takes no part.
std::unique_ptr<Model> genIonFocus(const glm::vec3& unused);
