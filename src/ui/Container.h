#pragma once

#include <memory>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "ui/Component.h"
#include "ui/Layout.h"

/** Children with their positions (top-left corners), in order of addition. */
using PairList = std::vector<std::pair<glm::vec2, Component*>>;

/**
 * Holds positioned child widgets, which it owns: lays them out by one of five
 * modes, composites their images into its own framebuffer when one of them
 * changed, and routes events to them in their own pixels.
 */
class Container : public Component, public ui::Missable {
public:
    // Layout 0, background opaque black, not scrollable, no children.
    Container(int width, int height);
    // Deletes the children.
    ~Container() override;

    // Updates every child; recomposites when it or one of them changed.
    bool update() override;
    void handleEvent(SDL_Event& e) override { hitEvent(e); }
    bool isContainer() override { return true; }

    // Deletes every child and empties the list.
    virtual void clear();
    // Empties the list; the caller takes the widgets back.
    virtual void clearWithoutDelete();
    // Keyboard, text and wheel events go to every child; mouse buttons and
    // motion to the first important child under the pointer alone, else to
    // every container child and every child under the pointer (strict edges).
    // A button event clears the focus of every other child it passes. The
    // children's callbacks run after the routing (`ui::Routing`).
    //
    // A press that an important child takes (an open list: the press that
    // picks from it or closes it) is that child's to its release: the
    // motion while the button is held and the release go to it alone,
    // wherever the pointer is, so a list that closed under the press never
    // hands its release to what it covered. Once the release is in and the
    // child is no longer important, a motion at the release point follows,
    // so hover and the listeners learn what lies under the pointer now.
    // Another press, or a motion without that button down (a release that
    // went elsewhere), ends the hold.
    bool hitEvent(SDL_Event& e) override;
    // Along the children a press at the point would be routed to.
    bool importantAt(glm::vec2 point) override;

    // Appends at (0, 0) and lays every child out again; the container owns it.
    void add(Component* child);
    // 0 flow, 1 centred column, 2 row, 3 column, 4 flow with gaps; any other
    // value leaves the positions alone.
    void setLayout(int mode);
    void setBackground(glm::vec4 color) { background = color; }
    void setScrollable(bool value) { scrollable = value; }
    bool isScrollable() const { return scrollable; }
    void setScrollScale(float value) { scrollScale = value; }

    const PairList& getChildren() const { return children; }
    // What the routing rules know of the children, in order.
    std::vector<ui::ChildBox> childBoxes() const;
    float getScroll() const { return scroll; }
    glm::vec4 getBackground() const { return background; }

protected:
    void updateLayout();
    // The index of the child that holds the pointer for this event, -1 for
    // none; ends the hold the event is past (see `hitEvent`).
    int holderFor(const SDL_Event& e);

    int layout = 0;
    PairList children;
    bool needUpdate = true;
    bool scrollable = false;
    glm::vec4 background{0.0f, 0.0f, 0.0f, 1.0f};
    float scroll = 0.0f;
    float scrollScale = 1.0f;

private:
    /** The child that took a press as an important child, until the release. */
    struct Hold {
        Component* child = nullptr;
        std::shared_ptr<const bool> alive;   // the child's; a deleted child holds nothing
        Uint8 button = 0;
    };
    Hold hold;
};

namespace ui {

// Routes a motion that moves nothing to `root` at `pointer` (in its own
// pixels), so that hover follows what the tree shows now: for a tree shown
// again, or a page put in front. A point outside the tree clears every hover.
void rehover(Component& root, glm::ivec2 pointer);

} // namespace ui
