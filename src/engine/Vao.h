#pragma once

#include <GL/glew.h>
#include <glm/glm.hpp>

/**
 * The unit quads shared by the toolkit and the renderers. Each owns a vertex
 * array with positions (three floats) in attribute 0 and texture coordinates
 * in attribute 2, filled once with static data, and is drawn as a triangle fan
 * of four vertices (`CubeSquare`: one fan per cube face). Construction and
 * destruction need the OpenGL context; the vertex array is left unbound.
 */
namespace vao {

/** Base of the quads: the vertex array and its two buffers. Not copyable. */
class Quad {
public:
    Quad(const Quad&) = delete;
    Quad& operator=(const Quad&) = delete;
    // Unbinds any vertex array, then deletes the array and both buffers.
    ~Quad();

    GLuint vao = 0;
    GLuint vbo[2] = {0, 0};  // 0: positions (attribute 0), 1: texture coordinates (attribute 2)

protected:
    // Uploads `vertices` positions of three floats and texture coordinates of
    // `texSize` floats each.
    Quad(const float* positions, const float* texCoords, int vertices, int texSize);
};

/** The square (0, 0) to (1, 1) with the texture mapped unchanged; scaled by a model matrix. */
class CornerSquare : public Quad {
public:
    CornerSquare();
};

/** The whole viewport in device coordinates, texture row 0 at the top. */
class CenterSquare : public Quad {
public:
    CenterSquare();
};

/**
 * Quads whose positions and two-float texture coordinates are written anew
 * for each draw (a line of HUD text), starting empty.
 */
class StreamQuads : public Quad {
public:
    StreamQuads();
    // Replaces both buffers' contents (stream usage) with `vertices` vertices.
    void upload(const float* positions, const float* texCoords, int vertices);
};

/**
 * Six full-viewport quads, one per cube face (+x, -x, +y, -y, +z, -z), whose
 * three-float texture coordinates are cube-map directions: face f is the fan
 * of vertices 4f to 4f + 3.
 */
class CubeSquare : public Quad {
public:
    CubeSquare();
};

// The cube-map direction `CubeSquare` gives face `face` (+X, -X, +Y, -Y, +Z,
// -Z) at the view point `ndc` (-1 to 1 on each axis), not normalised: the
// direction a pixel of that face stands for. No OpenGL.
glm::vec3 cubeFaceDirection(int face, glm::vec2 ndc);

} // namespace vao
