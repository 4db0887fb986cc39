/*
 * Implements the container rules as plain arithmetic on child rectangles. layoutChildren picks a
 * placement rule by mode, and routeMouse decides which children receive a pointer event. localise,
 * childBlit and scrolled convert positions for input, for image copies and for the wheel. No state
 * is kept between calls.
 */
#include "ui/Layout.h"

#include <algorithm>

namespace ui {

namespace {

std::vector<glm::vec2> flow(float width, const std::vector<ChildBox>& children, float gap)
{
    std::vector<glm::vec2> out;
    out.reserve(children.size());
    float x = 0.0f, rowTop = 0.0f, rowHeight = 0.0f;
    for (const ChildBox& c : children) {
        // A child moves to a new row when it would pass the right edge. A first child wider than
        // the container still lands at (0, 0), because the empty row adds no height. With width
        // 100, gap 0 and two children 60 wide, the second goes to (0, first height).
        if (width < c.size.x + x) {
            x = 0.0f;
            rowTop += rowHeight;
            rowHeight = 0.0f;
        }
        out.emplace_back(x, rowTop);
        x += c.size.x + gap;
        // The row height includes the gap, which is why mode 4 leaves 7 pixels below each row.
        rowHeight = std::max(rowHeight, c.size.y + gap);
    }
    return out;
}

} // namespace

std::vector<glm::vec2> layoutChildren(int mode, float width, const std::vector<ChildBox>& children)
{
    std::vector<glm::vec2> out;
    out.reserve(children.size());
    float along = 0.0f;
    switch (mode) {
    case 0:
        return flow(width, children, 0.0f);
    case 4:
        return flow(width, children, 7.0f);
    case 1:
        for (const ChildBox& c : children) {
            // With width 200 and children 50 and 80 wide and 20 tall, the positions are (75, 0)
            // and then (60, 25).
            out.emplace_back((width - c.size.x) / 2.0f, along);
            along += c.size.y + 5.0f;
        }
        return out;
    case 2:
        for (const ChildBox& c : children) {
            out.emplace_back(along, 0.0f);
            along += c.size.x;
        }
        return out;
    case 3:
        for (const ChildBox& c : children) {
            out.emplace_back(0.0f, along);
            along += c.size.y;
        }
        return out;
    default:
        for (const ChildBox& c : children)
            out.push_back(c.pos);
        return out;
    }
}

bool pointInside(glm::vec2 point, glm::vec2 pos, glm::vec2 size)
{
    return point.x > pos.x && point.x < pos.x + size.x && point.y > pos.y && point.y < pos.y + size.y;
}

MouseRoute routeMouse(const std::vector<ChildBox>& children, glm::vec2 point, float scroll, int holder)
{
    MouseRoute route;
    route.under.reserve(children.size());
    // The scroll is applied to the point rather than to each child: with scroll -30 and pointer y
    // 10, the child rectangles are tested at y 40.
    const glm::vec2 p(point.x, point.y - scroll);
    for (const ChildBox& c : children)
        route.under.push_back(pointInside(p, c.pos, c.size));
    // A holder index that is out of range is ignored, and the normal rules apply. The `under`
    // flags are filled either way.
    if (holder >= 0 && size_t(holder) < children.size()) {
        route.taker = holder;
        return route;
    }
    for (size_t i = 0; i < children.size(); ++i)
        if (children[i].important && route.under[i]) {
            route.taker = int(i);
            return route;
        }
    for (size_t i = 0; i < children.size(); ++i)
        if (children[i].container || route.under[i])
            route.receivers.push_back(int(i));
    return route;
}

glm::ivec2 localise(glm::vec2 point, glm::vec2 childPos, float scroll)
{
    // The result is truncated toward zero: point x 10.7 with a child at x 3 gives 7.
    return glm::ivec2(int(point.x - childPos.x), int(point.y - (childPos.y + scroll)));
}

BlitRect childBlit(glm::vec2 pos, glm::vec2 size, float scroll)
{
    const int w = int(size.x), h = int(size.y);
    const int x = int(pos.x), y = int(pos.y + scroll);
    // Only the destination y carries the scroll. Source and destination both span w by h, so the
    // copy never stretches.
    return BlitRect{glm::ivec4(0, 0, w, h), glm::ivec4(x, y, x + w, y + h)};
}

float scrolled(float scroll, int wheelY, float scale)
{
    // The scroll is clamped at 0 so the content cannot move below its top; no lower limit is
    // applied here.
    return std::min(0.0f, scroll + float(wheelY) * scale);
}

} // namespace ui
