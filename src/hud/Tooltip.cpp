/*
 * Draws a floating label made of a two-part plate and one line of text. geometry turns a width and
 * height into two four-vertex fans, an outer coloured quad and an inner black one. setSize
 * recomputes the plate and marks it stale. render creates the mesh on its first call, uploads the
 * plate when it is stale, draws both fans and then the text.
 */
#include "hud/Tooltip.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/ShaderHelp.h"
#include "engine/TextRenderer.h"
#include "ui/Draw.h"

Tooltip::Geometry Tooltip::geometry(int w, int h)
{
    const float fw = float(w), fh = float(h);
    // Border thickness, 1/20 of the smaller side: 2.5 for the default 300 × 50.
    const float g = std::min(fw / 20.0f, fh / 20.0f);
    // Horizontal run of the right edge's slant: 45 for a width of 300.
    const float cut = 0.15f * fw;
    // Shifts the inner top and bottom so the inner slant runs parallel to the outer one. At 300 ×
    // 50 the inner edge goes from 219.75 to 260.25 across 45 rows, a slope of 45/50 like the outer
    // edge.
    const float bev = g / fh * cut;
    Geometry out;
    out.positions = {glm::vec3(0, 0, 0),
                     glm::vec3(0, fh, 0),
                     glm::vec3(0.9f * fw - cut, fh, 0),
                     glm::vec3(0.9f * fw, 0, 0),
                     glm::vec3(g, g, 0),
                     glm::vec3(g, fh - g, 0),
                     glm::vec3(0.9f * fw - g - cut + bev - 5, fh - g, 0),
                     glm::vec3(0.9f * fw - g - bev - 5, g, 0)};
    // The left vertices are dark red and the right ones pink; the inner fan is all black.
    const glm::vec4 rim(0.4f, 0, 0, 1), black(0, 0, 0, 1);
    out.colours = {rim, rim, glm::vec4(0.8f, 0.6f, 0.6f, 1), glm::vec4(0.9f, 0.7f, 0.7f, 1),
                   black, black, black, black};
    return out;
}

Tooltip::Tooltip()
{
    setSize(300, 50);
}

Tooltip::~Tooltip() = default;

void Tooltip::setSize(int w, int h)
{
    width = w;
    height = h;
    plate = geometry(w, h);
    // The next render uploads the new plate.
    stale = true;
}

GLuint Tooltip::getVAO() const
{
    return mesh ? mesh->vao : 0;
}

GLuint Tooltip::getBuffer(int i) const
{
    return mesh ? mesh->vbo[i] : 0;
}

void Tooltip::render()
{
    if (!mesh)
        mesh = std::make_unique<ui::ColorMesh>();
    if (stale) {
        // Both quads, eight vertices, in one upload.
        mesh->upload(plate.positions.data(), plate.colours.data(), 8, GL_STREAM_DRAW);
        stale = false;
    }
    const GLuint hud = getShader("hud");
    glUseProgram(hud);
    setUniform(hud, "mode", 1);
    setUniform(hud, "modelMatrix", glm::translate(glm::mat4(1.0f), glm::vec3(pos, 10.0f)));
    mesh->drawFan(0);
    // The inner fan, starting at vertex 4, is drawn over the outer one.
    mesh->drawFan(4);

    // A TextRenderer for the font "TextAB" is made on each draw.
    TextRenderer font("TextAB");
    // At a height of 50 this is 12.5 by 25.
    font.setRenderSize(0.25f * float(height), 0.5f * float(height));
    setUniform(hud, "mode", 2);
    setUniform(hud, "textColor", glm::vec3(0.5f, 0.7f, 1.0f));
    setUniform(hud, "modelMatrix",
               glm::translate(glm::mat4(1.0f), glm::vec3(pos.x + 0.1f * float(width),
                                                         pos.y + 0.75f * float(height), 15.0f)));
    font.renderString(text, 0.0f);
}
