/*
 * Supplies the drawing helpers that widgets share. It caches the uniform locations of the "ui"
 * program, sets its matrices and mode, binds a widget's framebuffer for a redraw, and wraps a
 * two-buffer vertex array for coloured fans and outlines. A widget's redraw calls beginDraw, then
 * setMode, setModel and its draws, then endDraw. Every uniform setter goes through current(), so
 * the locations are read again whenever getShader("ui") returns a different program.
 */
#include "ui/Draw.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/NumericSettings.h"
#include "engine/ShaderHelp.h"
#include "ui/Component.h"

namespace ui {

namespace {

// The uniform locations of the current "ui" program, looked up again when the
// program is replaced.
struct Uniforms {
    GLuint program = 0;
    GLint proj = -1, model = -1, mode = -1, sampler = -1;
};
Uniforms uniforms;

// Compares the program getShader returns with the cached one on each call, so a replaced program
// has its locations read once, before its first uniform is set. The setters write to whichever
// program is in use, so useProgram (or beginDraw) must come first.
const Uniforms& current()
{
    const GLuint program = getShader("ui");
    if (program != uniforms.program) {
        uniforms.program = program;
        uniforms.proj = glGetUniformLocation(program, "projMatrix");
        uniforms.model = glGetUniformLocation(program, "modelMatrix");
        uniforms.mode = glGetUniformLocation(program, "mode");
        uniforms.sampler = glGetUniformLocation(program, "sampler");
    }
    return uniforms;
}

} // namespace

GLuint useProgram()
{
    const Uniforms& u = current();
    glUseProgram(u.program);
    // Texture drawing (mode 0) samples unit 0.
    glUniform1i(u.sampler, 0);
    return u.program;
}

void setProjection(const glm::mat4& m)
{
    glUniformMatrix4fv(current().proj, 1, GL_FALSE, glm::value_ptr(m));
}

void setModel(const glm::mat4& m)
{
    glUniformMatrix4fv(current().model, 1, GL_FALSE, glm::value_ptr(m));
}

void setMode(int mode)
{
    glUniform1i(current().mode, mode);
}

glm::mat4 placed(float x, float y, float z, glm::ivec2 size)
{
    return onWholePixels(
        glm::scale(glm::translate(glm::mat4(1.0f), glm::vec3(x, y, z)), glm::vec3(glm::vec2(size), 1.0f)));
}

glm::mat4 onWholePixels(glm::mat4 model)
{
    // Only the translation is rounded and the scale is kept: a translation of (10.4, 7.6) becomes
    // (10, 8), and a 37×12 text still covers 37×12 pixels.
    model[3].x = std::round(model[3].x);
    model[3].y = std::round(model[3].y);
    return model;
}

float fontRatio()
{
    return floatSetting(Setting::FontRatio);
}

void beginDraw(const Component& widget)
{
    const glm::vec2 size = widget.getSize();
    glBindFramebuffer(GL_FRAMEBUFFER, widget.getFBO());
    glViewport(0, 0, int(size.x), int(size.y));
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    useProgram();
    // Row 0 of the framebuffer is the widget's top row.
    setProjection(glm::ortho(0.0f, size.x, 0.0f, size.y, -50.0f, 50.0f));
    setModel(glm::mat4(1.0f));
}

void endDraw()
{
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

ColorMesh::ColorMesh()
{
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glGenBuffers(2, vbo);
    glBindBuffer(GL_ARRAY_BUFFER, vbo[0]);
    // Attribute 0 reads positions from vbo[0] and attribute 1 reads colours from vbo[1]. These
    // pointers are recorded in the vertex array once, so upload only refills the buffers.
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
    glEnableVertexAttribArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, vbo[1]);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, 0, nullptr);
    glEnableVertexAttribArray(1);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindVertexArray(0);
}

ColorMesh::~ColorMesh()
{
    glBindVertexArray(0);
    glDeleteVertexArrays(1, &vao);
    glDeleteBuffers(2, vbo);
}

void ColorMesh::upload(const glm::vec3* positions, const glm::vec4* colors, int count, GLenum usage)
{
    glBindBuffer(GL_ARRAY_BUFFER, vbo[0]);
    // Both buffers are reallocated to count vertices on each call, with their byte sizes computed
    // as GLsizeiptr.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(sizeof(glm::vec3)) * count, positions, usage);
    glBindBuffer(GL_ARRAY_BUFFER, vbo[1]);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(sizeof(glm::vec4)) * count, colors, usage);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void ColorMesh::uploadFrame(const FrameShape& frame, const std::array<glm::vec3, 4>& quad, glm::vec4 quadColor)
{
    std::array<glm::vec3, 12> pos;
    std::array<glm::vec4, 12> colors;
    // The frame's eight vertices (two fans of four) go first, so drawFan(0) and drawFan(4) draw
    // the frame and drawFan(8) draws the quad.
    for (size_t i = 0; i < 8; ++i) {
        pos[i] = frame.pos[i];
        colors[i] = frame.color[i];
    }
    for (size_t i = 0; i < 4; ++i) {
        pos[8 + i] = quad[i];
        colors[8 + i] = quadColor;
    }
    upload(pos.data(), colors.data(), 12, GL_STREAM_DRAW);
}

void ColorMesh::drawFan(int first) const
{
    glBindVertexArray(vao);
    // A fan of four vertices gives the two triangles of a quad.
    glDrawArrays(GL_TRIANGLE_FAN, first, 4);
    glBindVertexArray(0);
}

void ColorMesh::drawLoop(int first) const
{
    glBindVertexArray(vao);
    glDrawArrays(GL_LINE_LOOP, first, 4);
    glBindVertexArray(0);
}

} // namespace ui
