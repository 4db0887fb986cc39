#pragma once

#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/Model.h"

/**
 * Collects the triangles of a generated module mesh: positions, a three-float
 * second attribute (texture u, v and layer, or an RGB colour) and one normal
 * per triangle, then hands them to a new `Model`. Touches no GL state.
 */
class MeshBuilder {
public:
    // The normal every generated triangle gets: (b - a) x (a - c), not
    // normalised; it points out of the shape for the windings we store.
    static glm::vec3 faceNormal(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c);

    // Appends one vertex.
    void vertex(const glm::vec3& position, const glm::vec3& attribute, const glm::vec3& normal);
    // Appends a triangle with the face normal of its positions.
    void triangle(const glm::vec3 (&positions)[3], const glm::vec3 (&attributes)[3]);
    // Appends a triangle with a given normal.
    void triangle(const glm::vec3 (&positions)[3], const glm::vec3 (&attributes)[3],
                  const glm::vec3& normal);

    // Appends a quad with corners 1 to 4 as the triangles (1, 2, 3) and
    // (1, 3, 4), each with its face normal.
    void quad(const glm::vec3 (&corners)[4], const glm::vec3 (&attributes)[4]);

    int vertexCount() const { return int(pos.size() / 3); }

    // A GL_TRIANGLES model of the collected vertices, with normals.
    std::unique_ptr<Model> build();

private:
    std::vector<float> pos;
    std::vector<float> attr;
    std::vector<float> norm;
};

// The eight corners of the box from the origin to `size`: the bottom face
// (0,0,0), (x,0,0), (x,y,0), (0,y,0), then the same at z.
std::vector<glm::vec3> boxCorners(const glm::vec3& size);

// `count` copies of a colour's first `width` components (3 for RGB, 4 for RGBA).
std::vector<float> repeatColour(const glm::vec4& colour, int width, int count);

// A model without normals from positions, their second attribute and
// indices (none for a non-indexed draw), in the given primitive mode.
std::unique_ptr<Model> makeMesh(const std::vector<glm::vec3>& positions,
                                std::vector<float> attributes, std::vector<uint16_t> indices,
                                GLenum mode);
