#pragma once

#include <GL/glew.h>
#include <glm/glm.hpp>

class Component;

// How widgets draw: the program "ui" with `projMatrix`, `modelMatrix`, `mode`
// (1 vertex colours, 0 the texture on unit 0) and `sampler`, into the widget's
// own framebuffer, y downward from its top-left corner. Main thread only.
namespace ui {

// Binds the widget's framebuffer, sets the viewport to its size, clears colour
// and depth with the current clear colour, makes "ui" current with the
// projection over the widget (depth -50..50) and model identity.
void beginDraw(const Component& widget);
// Binds the default framebuffer.
void endDraw();

// Makes "ui" current with sampler 0 and returns it.
GLuint useProgram();
void setProjection(const glm::mat4& m);
void setModel(const glm::mat4& m);
void setMode(int mode);

/**
 * A vertex array of positions (attribute 0, three floats) and colours
 * (attribute 1, four floats) drawn as fans of four vertices. Not copyable.
 */
class ColorMesh {
public:
    ColorMesh();
    ~ColorMesh();
    ColorMesh(const ColorMesh&) = delete;
    ColorMesh& operator=(const ColorMesh&) = delete;

    // Replaces the vertices with `count` positions and colours.
    void upload(const glm::vec3* positions, const glm::vec4* colors, int count, GLenum usage);
    // Draws the fan of four vertices from `first`.
    void drawFan(int first) const;

    GLuint vao = 0;
    GLuint vbo[2] = {0, 0};
};

} // namespace ui
