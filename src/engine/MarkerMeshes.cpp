/*
 * Builds the small marker and projectile meshes declared in MarkerMeshes.h. Most of them pass
 * fixed corner lists, flat colour arrays from repeatColour and index lists to makeMesh, which
 * returns a model holding only CPU-side arrays. laserModel then uploads at once with genVAO.
 * genPFX skips makeMesh: it creates its own vertex array and buffers and binds the attributes
 * itself. Random values come from the game's shared randomInt generator, so building a particle
 * cloud advances that generator.
 */
#include "engine/MarkerMeshes.h"

#include <cmath>

#include "engine/MeshBuilder.h"
#include "engine/Random.h"

namespace {

constexpr int kParticles = 300;

// One particle coordinate: a 0.01 grid from -edge/2 up to edge/2 - 0.01.
float particleCoordinate(int edge)
{
    // Example for edge 2: randomInt() % 200 gives 0..199, divided by 100 gives 0..1.99, minus 1
    // gives -1..0.99 in steps of 0.01. The modulus is 100 * edge, so edge must be positive; genPFX
    // checks this before calling.
    return float(double(randomInt() % (100 * edge)) / 100.0 - 0.5 * edge);
}

} // namespace

std::unique_ptr<Model> laserModel(float size, float)
{
    const float s = size;
    // The strip order 0, 1, 3, 2 gives the triangles (0,1,3) and (1,3,2), which together cover the
    // square. Each corner's colour attribute is its own position divided by s.
    auto model = makeMesh({{-s, -s, 0}, {s, -s, 0}, {s, s, 0}, {-s, s, 0}},
                          {-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0}, {0, 1, 3, 2},
                          GL_TRIANGLE_STRIP);
    // The upload happens here rather than at first draw, which is why a GL context must be
    // current.
    model->genVAO();
    return model;
}

std::unique_ptr<Model> genPFX(int edge)
{
    std::vector<float> pos(kParticles * 3);
    std::vector<GLint> data(kParticles);
    // When edge is zero or negative, no draws are taken and every position and value stays zero;
    // this also avoids a modulus by zero in particleCoordinate.
    if (edge > 0)
        for (int i = 0; i < kParticles; ++i) {
            // The draws go to z, then y, then x, then the value. Reordering these lines changes
            // the cloud that a given generator state produces.
            pos[3 * i + 2] = particleCoordinate(edge);
            pos[3 * i + 1] = particleCoordinate(edge);
            pos[3 * i] = particleCoordinate(edge);
            data[i] = randomInt() % 100;
        }

    // The cloud keeps no arrays: positions feed attribute 0 and the integer
    // values attribute 4, read through the float pointer as 0.0 to 99.0.
    auto model = std::make_unique<Model>(kParticles);
    GLuint vao = 0;
    GLuint* vbo = model->getVBO();
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glGenBuffers(3, vbo);
    glBindBuffer(GL_ARRAY_BUFFER, vbo[0]);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(pos.size() * sizeof(float)), pos.data(), GL_STATIC_DRAW);
    // The vertex array records this pointer together with the buffer bound at the time (vbo[0]),
    // so each buffer must be bound before its attribute pointer is set.
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
    glBindBuffer(GL_ARRAY_BUFFER, vbo[1]);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(data.size() * sizeof(GLint)), data.data(), GL_STATIC_DRAW);
    glVertexAttribPointer(4, 1, GL_INT, GL_FALSE, 0, nullptr);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(4);
    // Unbinding keeps later attribute or element calls from changing this cloud's vertex array.
    glBindVertexArray(0);
    model->setVAO(vao);
    model->setMode(GL_POINTS);
    return model;
}

std::unique_ptr<Model> genWireCube(const glm::vec3& size, const glm::vec3& colour)
{
    // Indices 0 to 7 pair up the bottom face's edges, 8 to 15 the top face's, and 16 to 23 the
    // four verticals joining corner i to corner i + 4. This relies on the corner order of
    // boxCorners.
    return makeMesh(boxCorners(size), repeatColour(glm::vec4(colour, 1), 3, 8),
                    {0, 1, 2, 3, 1, 2, 0, 3, 4, 5, 6, 7, 5, 6, 4, 7, 0, 4, 1, 5, 2, 6, 3, 7},
                    GL_LINES);
}

std::unique_ptr<Model> genHeightModel(const glm::vec3& colour)
{
    // Vertices 0 and 1 form the centre line. For ring step x, vertex 2x + 2 lies on the bottom
    // circle and 2x + 3 on the top. For example, x = 0 gives (0.5, y, 1.0).
    std::vector<glm::vec3> pos = {{0.5f, 0, 0.5f}, {0.5f, 1, 0.5f}};
    for (int x = 0; x < 10; ++x) {
        const double a = x * (2 * 3.1415 / 10);
        const float px = float(std::sin(a) / 2 + 0.5), pz = float(std::cos(a) / 2 + 0.5);
        pos.push_back({px, 0, pz});
        pos.push_back({px, 1, pz});
    }
    std::vector<uint16_t> lines = {0, 1};
    // Each step joins bottom vertex v to the next bottom vertex v + 2, and top v + 1 to top v + 3.
    // With x = 8 the last pair is (18, 20) and (19, 21).
    for (int x = 0; x < 9; ++x) {
        const uint16_t v = uint16_t(2 * x + 2);
        lines.insert(lines.end(), {v, uint16_t(v + 2), uint16_t(v + 1), uint16_t(v + 3)});
    }
    // These close both rings from the last step (20, 21) back to the first (2, 3): 1 + 18 + 2 = 21
    // lines.
    lines.insert(lines.end(), {2, 20, 3, 21});
    return makeMesh(pos, repeatColour(glm::vec4(colour, 1), 3, 22), std::move(lines), GL_LINES);
}

std::unique_ptr<Model> genArrow(float f, const glm::vec4& colour)
{
    // Triangle (2, 3, 4) is the head, from x = -2f through the tip at z = 2.5f to x = 2f.
    // Triangles (0, 1, 5) and (0, 5, 6) make the shaft, 1.5f wide, from z = -2f to z = f.
    return makeMesh({{-0.75f * f, 0, -2 * f},
                     {-0.75f * f, 0, f},
                     {-2 * f, 0, f},
                     {0, 0, 2.5f * f},
                     {2 * f, 0, f},
                     {0.75f * f, 0, f},
                     {0.75f * f, 0, -2 * f}},
                    repeatColour(colour, 4, 7), {2, 3, 4, 0, 1, 5, 0, 5, 6}, GL_TRIANGLES);
}

std::unique_ptr<Model> genMirror(float, const glm::vec4& colour)
{
    // With an empty index list, makeMesh sets no element data, so the four corners are drawn as a
    // fan in the order listed.
    return makeMesh({{0, 0, 0}, {16, 0, 0}, {16, 0, 16}, {0, 0, 16}}, repeatColour(colour, 4, 4),
                    {}, GL_TRIANGLE_FAN);
}
