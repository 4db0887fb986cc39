#pragma once

#include <vector>

#include <glm/glm.hpp>

// The pure rules of a container: where its children sit, which of them a
// mouse event reaches, and the rectangle a child's image is copied into. They
// work on the children's rectangles and flags alone, without OpenGL.
namespace ui {

/** What the container rules know of one child. */
struct ChildBox {
    glm::vec2 pos{0.0f, 0.0f};   // top-left corner in the container's pixels
    glm::vec2 size{0.0f, 0.0f};  // width, height
    bool container = false;      // the child routes mouse events on itself
    bool important = false;      // drawn over its siblings and offered the mouse first
};

// The positions of `children` under layout `mode` in a container `width`
// pixels wide: 0 flow, 4 flow with 7-pixel gaps (also after a row's last
// child and below it), 1 centred column with 5-pixel gaps, 2 row, 3 column.
// Any other mode leaves every position as it is.
std::vector<glm::vec2> layoutChildren(int mode, float width, const std::vector<ChildBox>& children);

// The point lies strictly inside the rectangle: a point on an edge misses.
bool pointInside(glm::vec2 point, glm::vec2 pos, glm::vec2 size);

/** Who a mouse button or motion event reaches among a container's children. */
struct MouseRoute {
    std::vector<bool> under;     // per child: the pointer is strictly inside it
    int taker = -1;              // the child that takes the event alone: the holder, else the first important child under the pointer
    std::vector<int> receivers;  // without a taker: every container child and every child under the pointer, in order
};

// `point` is the event's position in the container's pixels; the children are
// shifted by `scroll` (0 or negative) vertically. `holder`, when not -1, is
// the child that holds the pointer (an important child took the press and
// its button is still down): it takes the event alone, wherever the pointer.
MouseRoute routeMouse(const std::vector<ChildBox>& children, glm::vec2 point, float scroll, int holder = -1);

// The event position in a child's own pixels, each axis truncated toward zero.
glm::ivec2 localise(glm::vec2 point, glm::vec2 childPos, float scroll);

/** A framebuffer copy: source and destination corners, x0, y0, x1, y1. */
struct BlitRect {
    glm::ivec4 src{0};
    glm::ivec4 dst{0};
};

// The copy of a child's image into its container: the whole image, to its
// truncated position plus its whole size, so that source and destination are
// always the same size (a multisampled image is only resolved so).
BlitRect childBlit(glm::vec2 pos, glm::vec2 size, float scroll);

// The scroll after a wheel step of `wheelY` scaled by `scale`: never above 0.
float scrolled(float scroll, int wheelY, float scale);

} // namespace ui
