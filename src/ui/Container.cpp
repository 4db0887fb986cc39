/*
 * Keeps child widgets as raw pointers with their positions, lays them out with ui::layoutChildren,
 * blits their framebuffers into its own, and routes events to them. Key, text and wheel events go
 * to every child. Mouse buttons and motion go through ui::routeMouse, which yields either a single
 * taker or a list of receivers, and each child receives a copy with the coordinates moved into its
 * own pixels. A press starts a hold that sends later motion and the release to the same child
 * until that button is up or the child is gone.
 */
#include "ui/Container.h"

#include "ui/Deferred.h"
#include "ui/Layout.h"

namespace {

bool isButton(const SDL_Event& e)
{
    return e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP;
}

glm::vec2 mousePoint(const SDL_Event& e)
{
    if (e.type == SDL_MOUSEMOTION)
        return glm::vec2(float(e.motion.x), float(e.motion.y));
    // Only button and motion events reach this function, so anything that is not motion is read as
    // a button event.
    return glm::vec2(float(e.button.x), float(e.button.y));
}

// The copy of a mouse event moved into a child's pixels.
SDL_Event localised(const SDL_Event& e, glm::vec2 childPos, float scroll)
{
    // Each child receives its own copy, and the caller's event is left unchanged for the siblings.
    SDL_Event copy = e;
    const glm::ivec2 p = ui::localise(mousePoint(e), childPos, scroll);
    if (e.type == SDL_MOUSEMOTION) {
        copy.motion.x = p.x;
        copy.motion.y = p.y;
    } else {
        copy.button.x = p.x;
        copy.button.y = p.y;
    }
    return copy;
}

} // namespace

// Not multisampled: the children's images are blitted into this plain texture, which resolves the
// multisampled ones.
Container::Container(int w, int h) : Component(w, h, false)
{
}

Container::~Container()
{
    // Calls this class's clear, which deletes every child because the container owns them.
    Container::clear();
}

void Container::clear()
{
    for (auto& [pos, child] : children)
        delete child;
    children.clear();
    needUpdate = true;
}

void Container::clearWithoutDelete()
{
    // Drops the pointers without deleting them, for children owned elsewhere. needUpdate forces a
    // redraw.
    children.clear();
    needUpdate = true;
}

void Container::add(Component* child)
{
    // A new child starts at 0,0, and the layout is redone at once so no position is left stale.
    children.emplace_back(glm::vec2(0.0f), child);
    updateLayout();
}

void Container::setLayout(int mode)
{
    layout = mode;
    updateLayout();
}

void Container::updateLayout()
{
    std::vector<ui::ChildBox> boxes;
    boxes.reserve(children.size());
    for (const auto& [pos, child] : children)
        boxes.push_back({pos, child ? child->layoutSize() : glm::vec2(0.0f), false, false});
    const std::vector<glm::vec2> places = ui::layoutChildren(layout, width, boxes);
    for (size_t i = 0; i < children.size(); ++i)
        children[i].first = places[i];
}

bool Container::update()
{
    bool changed = needUpdate;
    for (auto& [pos, child] : children) {
        if (!child)
            continue;
        // Each child updates with this container's background as the clear colour.
        glClearColor(background.r, background.g, background.b, background.a);
        // The child is updated first in the expression, so every child updates even after an
        // earlier one changed.
        changed = child->update() || changed;
    }
    // When nothing changed, the last composite is kept.
    if (!changed)
        return false;

    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, ownFBO());
    glViewport(0, 0, int(width), int(height));
    glClearColor(background.r, background.g, background.b, background.a);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // The important children go last, over their siblings.
    for (int pass = 0; pass < 2; ++pass)
        for (auto& [pos, child] : children) {
            if (!child || child->getImportant() != (pass == 1) || !child->drawsImage())
                continue;
            const ui::BlitRect r = ui::childBlit(pos, child->getSize(), scroll);
            glBindFramebuffer(GL_READ_FRAMEBUFFER, child->getFBO());
            glBlitFramebuffer(r.src.x, r.src.y, r.src.z, r.src.w, r.dst.x, r.dst.y, r.dst.z, r.dst.w,
                              GL_COLOR_BUFFER_BIT, GL_NEAREST);
        }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // Resets the clear colour to black after drawing.
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    needUpdate = false;
    return true;
}

bool Container::hitEvent(SDL_Event& e)
{
    // The children's callbacks wait for the end of the routing, so the list
    // stays as it is until then.
    ui::Routing routing;
    // The wheel scrolls only a scrollable container under the pointer, and the event still goes on
    // to every child.
    if (e.type == SDL_MOUSEWHEEL && scrollable && hover) {
        scroll = ui::scrolled(scroll, e.wheel.y, scrollScale);
        needUpdate = true;
    }
    // These events go to every child whatever their position, and count as taken.
    if (e.type == SDL_KEYDOWN || e.type == SDL_KEYUP || e.type == SDL_TEXTINPUT || e.type == SDL_MOUSEWHEEL) {
        for (auto& [pos, child] : children)
            if (child)
                child->handleEvent(e);
        return true;
    }
    if (!isButton(e) && e.type != SDL_MOUSEMOTION)
        return false;

    const bool button = isButton(e);
    // holderFor runs once per event because it may end the hold.
    const int holder = holderFor(e);
    const std::vector<ui::ChildBox> boxes = childBoxes();
    const ui::MouseRoute route = ui::routeMouse(boxes, mousePoint(e), scroll, holder);

    for (size_t i = 0; i < children.size(); ++i) {
        Component* child = children[i].second;
        if (!child)
            continue;
        child->setHover(false);
        // On a button event, every child but the holder loses its last-click flag if it is a
        // container or is not under the pointer.
        if (button && int(i) != holder && (boxes[i].container || !route.under[i]))
            child->setLastClick(false);
    }
    if (route.taker >= 0) {
        auto& [pos, child] = children[size_t(route.taker)];
        SDL_Event copy = localised(e, pos, scroll);
        if (route.under[size_t(route.taker)])
            child->setHover(true);
        if (button)
            child->setLastClick(true);
        // A press records the taker's lifetime, so a child deleted during the hold is noticed.
        if (e.type == SDL_MOUSEBUTTONDOWN)
            hold = Hold{child, child->lifetime(), e.button.button};
        child->handleEvent(copy);
        // The hold's release: what the closed list covered learns where the pointer is.
        if (holder >= 0 && !hold.child && !child->getImportant()) {
            SDL_Event moved{};
            moved.type = SDL_MOUSEMOTION;
            moved.motion.windowID = e.button.windowID;
            moved.motion.x = e.button.x;
            moved.motion.y = e.button.y;
            // The recursive motion carries no button state, so the hold stays ended while hover is
            // recomputed.
            hitEvent(moved);
        }
        return true;
    }
    bool hit = false;
    for (int i : route.receivers) {
        auto& [pos, child] = children[size_t(i)];
        SDL_Event copy = localised(e, pos, scroll);
        if (route.under[size_t(i)])
            child->setHover(true);
        if (button)
            child->setLastClick(true);
        if (boxes[size_t(i)].container) {
            // A child that reports itself as a container but is not a ui::Missable receives
            // nothing.
            if (auto* missable = dynamic_cast<ui::Missable*>(child))
                hit = missable->hitEvent(copy) || hit;
        } else {
            child->handleEvent(copy);
            hit = true;
        }
    }
    return hit;
}

int Container::holderFor(const SDL_Event& e)
{
    if (!hold.child)
        return -1;
    int index = -1;
    // The liveness flag is checked before the pointers are compared, because a freed child's
    // address may be reused.
    if (*hold.alive)
        for (size_t i = 0; i < children.size(); ++i)
            if (children[i].second == hold.child)
                index = int(i);
    bool goesOn = index >= 0;
    // The hold ends on a new press, on motion without the held button, on the held button's
    // release, or when the child is dead or no longer listed. Example: press left on child 2 and
    // drag: motion gives 2; the release gives 2 and clears the hold; the next motion gives -1.
    if (e.type == SDL_MOUSEBUTTONDOWN)
        goesOn = false;
    else if (e.type == SDL_MOUSEMOTION && !(e.motion.state & SDL_BUTTON(hold.button)))
        goesOn = false;
    const bool last = e.type == SDL_MOUSEBUTTONUP && e.button.button == hold.button;
    if (!goesOn || last)
        hold = Hold{};
    return goesOn ? index : -1;
}

std::vector<ui::ChildBox> Container::childBoxes() const
{
    std::vector<ui::ChildBox> boxes;
    boxes.reserve(children.size());
    for (const auto& [pos, child] : children)
        boxes.push_back({pos, child ? child->getSize() : glm::vec2(0.0f), child && child->isContainer(),
                         child && child->getImportant()});
    return boxes;
}

bool Container::importantAt(glm::vec2 point)
{
    const std::vector<ui::ChildBox> boxes = childBoxes();
    // Routed without a holder, so only the children's positions and flags decide.
    const ui::MouseRoute route = ui::routeMouse(boxes, point, scroll);
    if (route.taker >= 0)
        return true;
    // Each receiving container is asked in its own pixels.
    for (int i : route.receivers) {
        const auto& [pos, child] = children[size_t(i)];
        auto* missable = boxes[size_t(i)].container ? dynamic_cast<ui::Missable*>(child) : nullptr;
        if (missable && missable->importantAt(glm::vec2(ui::localise(point, pos, scroll))))
            return true;
    }
    return false;
}

void ui::rehover(Component& root, glm::ivec2 pointer)
{
    // Sends a synthetic motion at the pointer so the hover flags follow a changed layout without
    // the mouse moving. With no button state, it also ends any hold.
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = pointer.x;
    e.motion.y = pointer.y;
    root.handleEvent(e);
}
