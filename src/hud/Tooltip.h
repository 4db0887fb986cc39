#pragma once

#include <array>
#include <memory>
#include <string>

#include <GL/glew.h>
#include <glm/glm.hpp>

namespace ui {
class ColorMesh;
}

/**
 * The world's free-floating label: a slanted plate, dark red on the left
 * and pale pink on the right, with a black middle and one line of text.
 * The geometry is computed at once and uploaded at the first `render`, so a
 * headless world holds one without a context.
 */
class Tooltip {
public:
    // The eight vertices (x, y, 0) and colours of the plate of w × h: the
    // outer quad 0..3, then the black inner quad 4..7, each a fan of four.
    struct Geometry {
        std::array<glm::vec3, 8> positions;
        std::array<glm::vec4, 8> colours;
    };
    static Geometry geometry(int w, int h);

    // Empty text at (0, 0), 300 × 50.
    Tooltip();
    // Deletes the plate's vertex array and buffers, when they were made.
    ~Tooltip();
    Tooltip(const Tooltip&) = delete;
    Tooltip& operator=(const Tooltip&) = delete;

    // New size; the plate is uploaded again at the next draw.
    void setSize(int w, int h);
    // Draws with the program "hud", whose projection is the HUD's: the
    // plate at `pos`, then the text tinted (0.5, 0.7, 1.0), its top-left
    // corner 0.1 × width right of and 0.75 × height above `pos`.
    void render();

    std::string getTip() const { return text; }
    void setTip(const std::string& s) { text = s; }
    void setPos(glm::vec2 p) { pos = p; }
    glm::vec2 getPos() const { return pos; }
    int getWidth() const { return width; }
    int getHeight() const { return height; }
    // The vertex array and buffers (0 before the first draw).
    GLuint getVAO() const;
    GLuint getBuffer(int i) const;

private:
    int width = 0;
    int height = 0;
    std::string text;
    glm::vec2 pos{0.0f};
    std::unique_ptr<ui::ColorMesh> mesh;  // positions and colours; made at the first draw
    Geometry plate{};
    bool stale = true;  // the plate changed since its upload
};
