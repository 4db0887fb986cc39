#pragma once

#include <array>

#include <GL/glew.h>
#include <glm/glm.hpp>

#include "ui/Shapes.h"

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

// The model matrix that draws an image of `size` pixels (a text's) with its
// top-left corner at (x, y) and depth z, through the unit quad, the corner
// moved to the nearest whole pixel (`onWholePixels`).
glm::mat4 placed(float x, float y, float z, glm::ivec2 size);
// A model matrix that draws a text's image pixel for pixel, its translation
// moved to the nearest whole pixel: a text is sampled texel by texel, and at
// a fraction of a pixel each pixel's centre falls on a texel edge, so one
// column (or row) of the glyphs shows twice beside another left out, a stray
// stroke at the edge of the text.
glm::mat4 onWholePixels(glm::mat4 model);
// The setting "FONT_RATIO" (default 0.4): font size over widget height.
float fontRatio();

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
    // Replaces the vertices with the frame (0-7) and a quad (8-11) of one colour, stream usage.
    void uploadFrame(const FrameShape& frame, const std::array<glm::vec3, 4>& quad, glm::vec4 quadColor);
    // Draws the fan of four vertices from `first`.
    void drawFan(int first) const;
    // Draws the outline of the four vertices from `first`.
    void drawLoop(int first) const;

    GLuint vao = 0;
    GLuint vbo[2] = {0, 0};
};

} // namespace ui
