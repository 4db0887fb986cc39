#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

// The star backdrop's points, made without OpenGL. A point is a position
// (x, y, z in world units around the origin, w its size: 1 for a star, more
// for glow and nebula points) and a colour (r, g, b, a) at the same index of
// two parallel lists. Every draw comes from the game's one generator.

using StarList = std::vector<glm::vec4>;

// A draw reduced to [0, 1): (draw mod 13059) / 13059.
float frand();

// Colour of a star temperature 0..1: red at 0, yellow at 0.25, white towards
// 0.5, blue from 0.5 fading to nearly white at 0.85, dark blue after 0.85
// turning blue towards 1; white for NaN.
glm::vec3 temp2Color(float t);

// Mixes the colour with its grey: f 0 gives the grey, f 1 the colour.
glm::vec3 desat(const glm::vec3& colour, float f);

// How a galaxy of `num` points splits by point index: inner arms while
// i < num * 0.3, outer arms from the integer part of num * 0.3 while
// i < num * 0.5, disc from the integer part of num * 0.5 up to num, then the
// glow. Where num * 0.3 or num * 0.5 is not whole, the neighbouring parts
// share an index, so a galaxy may hold a point or two more than num.
struct GalaxyParts {
    int inner;  // points of each part
    int outer;
    int disc;
    int glow;
};
GalaxyParts galaxyParts(int num, bool dust);

// A four-armed spiral galaxy of `num` points (30 % inner arms, 20 % outer
// arms, 50 % disc) of radius `rad` in its own plane (y up), placed by `form`,
// and a glow of num * 0.45 (dust) or num * 0.15 larger, dim points.
void genSpiralGalaxy(int num, float rad, StarList& positions, StarList& colours,
                     const glm::mat4& form, bool dust);

// Grey cloud points at the cells of a size^3 grid (250 units apart) where the
// 3D simplex noise is positive, sized 400 x the noise, placed by `form`.
void genNebula(StarList& positions, StarList& colours, const glm::mat4& form, int size);

// The generated sky: one large galaxy, ten small dusty ones and a nebula,
// each turned and placed at random.
void genProceduralSky(StarList& positions, StarList& colours);

// The star script of the art pack named by "APACK", when that is a plain
// folder name (letters, digits, '-', '_') and "Packs/<APACK>/stars.lua" is
// a regular file that opens; empty otherwise (any other "APACK" counts as
// unset). Something there that is no such file (a folder, a pipe, a file
// that will not open) is named on standard error in one line
// ("Packs/Night/stars.lua: is a pipe; not read").
std::string starScriptPath();

// The backdrop's points: from the pack's script alone when there is one
// (whatever its outcome), else the generated sky.
void genStarPoints(StarList& positions, StarList& colours);

// One face (+X, -X, +Y, -Y, +Z, -Z) of the diffuse-light cube map at
// res x res texels: for the direction n of each texel's centre, the light
// of every point falling on a surface facing n, the sum of colour x
// max(n . p / |p|, 0), times 2 / the number of points, so that a sky of one
// colour all round gives that colour. RGB bytes (a channel clamped to 0..1,
// NaN to 0, then rounded), texel row 0 (the face's bottom, as OpenGL stores
// it) first. A point at the origin adds no light.
std::vector<uint8_t> diffuseFace(int face, int res, const StarList& positions, const StarList& colours);
