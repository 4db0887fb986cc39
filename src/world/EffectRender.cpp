// The effects' drawing side: the first render uploads the vertex data the
// constructor made; every render sets its program's uniforms and draws.
#include "world/Effect.h"

#include <utility>

#include <GL/glew.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/Model.h"
#include "engine/ShaderHelp.h"
#include "engine/Textures.h"
#include "units/Module.h"
#include "world/Projectile.h"

namespace {
// Fetches the named program, makes it current and sets its viewMatrix. The callers set their other
// uniforms through the returned handle, and these reach the shader only because the program stays
// current until the draw.
GLuint use(const char* name, const glm::mat4& view)
{
    const GLuint program = getShader(name);
    glUseProgram(program);
    glUniformMatrix4fv(glGetUniformLocation(program, "viewMatrix"), 1, GL_FALSE, glm::value_ptr(view));
    return program;
}

}

// A nonzero vao exists only after a successful upload, so it signals that both GL objects need
// deleting. The float storage goes back through giveFloats in every case.
Effect::~Effect()
{
    if (vao != 0) {
        glBindVertexArray(0);
        glDeleteVertexArrays(1, &vao);
        glDeleteBuffers(1, &vbo);
    }
    giveFloats(std::move(verts));
}

// Builds the GPU copy once, on the first render. Each pair is (attribute location, floats per
// vertex), interleaved in the given order: {{0, 3}, {1, 3}, {4, 3}} gives a stride of 9 floats (36
// bytes) and offsets of 0, 3 and 6 floats. While makeVertices yields no data it returns false and
// leaves vao at 0, so the next render tries again.
bool Effect::upload(std::initializer_list<std::pair<int, int>> attributes, bool stream)
{
    if (vao != 0)
        return true;
    makeVertices();
    if (verts.empty())
        return false;
    int stride = 0;
    for (const auto& a : attributes)
        stride += a.second;
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glGenBuffers(1, &vbo);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    // Each attribute pointer set below records the buffer bound here into the vertex array, so the
    // bind must come first.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(verts.size() * sizeof(float)), verts.data(),
                 stream ? GL_STREAM_DRAW : GL_STATIC_DRAW);
    size_t offset = 0;
    for (const auto& a : attributes) {
        glEnableVertexAttribArray(GLuint(a.first));
        glVertexAttribPointer(GLuint(a.first), a.second, GL_FLOAT, GL_FALSE, GLsizei(stride * sizeof(float)),
                              reinterpret_cast<const void*>(offset * sizeof(float)));
        offset += size_t(a.second);
    }
    return true;
}

void DeathEffect::render(const glm::mat4& view)
{
    if (!upload({{0, 3}, {1, 3}, {4, 3}}))
        return;
    const GLuint program = use("part2", view);
    setUniform(program, "modelMatrix", glm::translate(glm::mat4(1.0f), pos));
    setUniform(program, "time", time);
    glBindVertexArray(vao);
    glDrawArrays(GL_TRIANGLES, 0, 600);
}

// Has no vertex data of its own. The module draws itself with the "mod" program at alpha 1 and dmg
// 0, and nothing is drawn without a module.
void MineEffect::render(const glm::mat4& view)
{
    const GLuint program = use("mod", view);
    glUniform1f(glGetUniformLocation(program, "alpha"), 1.0f);
    glUniform1f(glGetUniformLocation(program, "dmg"), 0.0f);
    if (mod)
        mod->render(nullptr, modelMatrix(), program);
}

void FlameEffect::render(const glm::mat4& view)
{
    if (!upload({{0, 4}, {1, 3}}))
        return;
    const GLuint program = use("flam", view);
    setUniform(program, "src", pos);
    setUniform(program, "time", time);
    // The flame is depth-tested but writes no depth, so later draws are not hidden behind it.
    // Depth writes are turned back on for the draws that follow.
    glDepthMask(GL_FALSE);
    glBindVertexArray(vao);
    glDrawArrays(GL_TRIANGLES, 0, 600);
    glDepthMask(GL_TRUE);
}

namespace {
// The point sprites of "part4" between `start` (kept from before when null)
// and `dest`, with the texture "point".
void usePoints(const glm::mat4& view, const glm::vec3* start, glm::vec3 dest, int time, glm::vec3 color,
               glm::vec3 hcolor, glm::vec3 lcolor)
{
    const GLuint program = use("part4", view);
    if (start)
        setUniform(program, "start", *start);
    setUniform(program, "dest", dest);
    setUniform(program, "time", time);
    glBindTexture(GL_TEXTURE_2D, getTexture("point"));
    setUniform(program, "color", glm::vec4(color, 1.0f));
    setUniform(program, "hcolor", glm::vec4(hcolor, 1.0f));
    setUniform(program, "lcolor", glm::vec4(lcolor, 1.0f));
}
}

void ObstEffect::render(const glm::mat4& view)
{
    Model* cloud = getStaticModel(2);
    // Start and destination are both the effect's position, and all three colours are the same.
    // The cloud is drawn while "part4" and the "point" texture are still bound; if static model 2
    // is missing, only the uniforms are set.
    usePoints(view, &pos, pos, time, color, color, color);
    if (cloud)
        cloud->render();
}

void HarvestEffect::render(const glm::mat4& view)
{
    if (!upload({{0, 4}, {1, 3}}))
        return;
    const GLuint program = use("part3", view);
    setUniform(program, "modelMatrix", glm::translate(glm::mat4(1.0f), src));
    setUniform(program, "time", time);
    // A cooltime of 0 means none, and then "cool" gets the current time: at time 90 with cooltime
    // 0 it sends 90.
    setUniform(program, "cool", cooltime != 0 ? cooltime : time);
    setUniform(program, "dst", dst);
    setUniform(program, "slcol", slcolor);
    setUniform(program, "shcol", shcolor);
    setUniform(program, "dlcol", dlcolor);
    setUniform(program, "dhcol", dhcolor);
    glBindVertexArray(vao);
    glDrawArrays(GL_TRIANGLES, 0, 600);
}

void RepairEffect::render(const glm::mat4& view)
{
    if (!upload({{0, 3}, {4, 1}}))
        return;
    usePoints(view, hasFrom ? &from : nullptr, to, time, color, hcolor, lcolor);
    glBindVertexArray(vao);
    glDrawArrays(GL_POINTS, 0, 300);
}

void LaserEffect::render(const glm::mat4& view)
{
    if (!upload({{0, 3}}, true))
        return;
    // The buffer already exists, so a changed line replaces its whole store. Clearing fresh stops
    // unchanged frames from sending it again.
    if (fresh) {
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(verts.size() * sizeof(float)), verts.data(), GL_STREAM_DRAW);
        fresh = false;
    }
    const GLuint program = use("part", view);
    setUniform(program, "color", glm::vec4(color, 1.0f));
    glBindVertexArray(vao);
    glDrawArrays(GL_LINES, 0, 2);
}

void IonEffect::render(const glm::mat4& view)
{
    // An invisible beam skips even the first upload. Its eight vertices form two separate 4-vertex
    // fans, and, as with the flame, it writes no depth.
    if (!visible || !upload({{0, 3}}))
        return;
    const GLuint program = use("beam", view);
    setUniform(program, "modelMatrix", modMat);
    setUniform(program, "color", glm::vec4(color, 1.0f));
    glDepthMask(GL_FALSE);
    glBindVertexArray(vao);
    glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
    glDrawArrays(GL_TRIANGLE_FAN, 4, 4);
    glDepthMask(GL_TRUE);
}
