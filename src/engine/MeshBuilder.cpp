/*
 * Turns position lists into Model objects without touching GL. MeshBuilder gathers unindexed
 * triangles in three parallel float arrays: position, a second three-float attribute and a normal,
 * with one entry of each per vertex. build moves these arrays into a new model and leaves the
 * builder empty, ready for reuse. The free helpers boxCorners, repeatColour and makeMesh produce
 * the inputs for, and the result of, indexed meshes that have no normals.
 */
#include "engine/MeshBuilder.h"

#include <utility>

namespace {

void push3(std::vector<float>& out, const glm::vec3& v)
{
    out.push_back(v.x);
    out.push_back(v.y);
    out.push_back(v.z);
}

} // namespace

glm::vec3 MeshBuilder::faceNormal(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c)
{
    // The normal is cross(c - a, b - a) and is not normalized; its length is twice the triangle's
    // area. Example: a = (0,0,0), b = (1,0,0), c = (0,1,0) gives (0, 0, -1).
    return glm::cross(b - a, a - c);
}

void MeshBuilder::vertex(const glm::vec3& position, const glm::vec3& attribute,
                         const glm::vec3& normal)
{
    push3(pos, position);
    push3(attr, attribute);
    push3(norm, normal);
}

void MeshBuilder::triangle(const glm::vec3 (&positions)[3], const glm::vec3 (&attributes)[3])
{
    // All three vertices share one face normal, so triangles added this way are flat shaded.
    triangle(positions, attributes, faceNormal(positions[0], positions[1], positions[2]));
}

void MeshBuilder::triangle(const glm::vec3 (&positions)[3], const glm::vec3 (&attributes)[3],
                           const glm::vec3& normal)
{
    for (int i = 0; i < 3; ++i)
        vertex(positions[i], attributes[i], normal);
}

void MeshBuilder::quad(const glm::vec3 (&corners)[4], const glm::vec3 (&attributes)[4])
{
    // The quad is split along the diagonal from corner 0 to corner 2. Both halves keep the
    // corners' winding, so a planar quad gets the same normal on both triangles.
    triangle({corners[0], corners[1], corners[2]}, {attributes[0], attributes[1], attributes[2]});
    triangle({corners[0], corners[2], corners[3]}, {attributes[0], attributes[2], attributes[3]});
}

std::unique_ptr<Model> MeshBuilder::build()
{
    // The vertex count is taken before the arrays are moved away.
    auto model = std::make_unique<Model>(vertexCount());
    model->setVertexData(std::move(pos));
    model->setColorData(std::move(attr));
    model->setNormalData(std::move(norm));
    // A moved-from vector is valid but not guaranteed empty; clearing it makes the next mesh start
    // from nothing.
    pos.clear();
    attr.clear();
    norm.clear();
    return model;
}

std::vector<glm::vec3> boxCorners(const glm::vec3& size)
{
    // The bottom face (z = 0) comes first as corners 0 to 3, then the top face in the same order
    // as 4 to 7, so corner i + 4 sits above corner i. genWireCube's indices depend on this order.
    return {{0, 0, 0},           {size.x, 0, 0},      {size.x, size.y, 0}, {0, size.y, 0},
            {0, 0, size.z},      {size.x, 0, size.z}, size,                {0, size.y, size.z}};
}

std::vector<float> repeatColour(const glm::vec4& colour, int width, int count)
{
    std::vector<float> out;
    // Only the first `width` components are copied, so 3 gives RGB and 4 gives RGBA, repeated
    // `count` times.
    out.reserve(size_t(width) * count);
    for (int i = 0; i < count; ++i)
        for (int c = 0; c < width; ++c)
            out.push_back(colour[c]);
    return out;
}

std::unique_ptr<Model> makeMesh(const std::vector<glm::vec3>& positions,
                                std::vector<float> attributes, std::vector<uint16_t> indices,
                                GLenum mode)
{
    std::vector<float> pos;
    pos.reserve(positions.size() * 3);
    for (const glm::vec3& p : positions)
        push3(pos, p);
    auto model = std::make_unique<Model>(int(positions.size()));
    model->setVertexData(std::move(pos));
    model->setColorData(std::move(attributes));
    // An empty index list leaves the model unindexed, drawn in vertex order.
    if (!indices.empty())
        model->setElementData(std::move(indices));
    model->setMode(mode);
    return model;
}
