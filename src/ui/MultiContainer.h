#pragma once

#include <vector>

#include "ui/Container.h"

/**
 * A set of container pages of one size, of which only the current one is
 * drawn and receives events. Its own framebuffer is never drawn into.
 */
class MultiContainer : public Component, public ui::Missable {
public:
    // `pages` new containers of the same size; page 0 current.
    MultiContainer(int width, int height, int pages);
    // Deletes every page.
    ~MultiContainer() override;

    bool update() override { return page().update(); }
    void handleEvent(SDL_Event& e) override { page().hitEvent(e); }
    bool isContainer() override { return true; }
    GLuint getTexture() override { return page().getTexture(); }
    GLuint getFBO() const override { return containers[size_t(current)]->getFBO(); }
    // The current page's.
    virtual void clear() { page().clear(); }
    virtual void clearWithoutDelete() { page().clearWithoutDelete(); }
    bool hitEvent(SDL_Event& e) override { return page().hitEvent(e); }
    bool importantAt(glm::vec2 point) override { return page().importantAt(point); }

    // Callers keep 0 <= i < number of pages; changing pages marks nothing.
    void setCurrentPane(int i) { current = i; }
    int getCurrentPane() const { return current; }
    int getPageCount() const { return size; }
    Container* getPane(int i) { return containers[size_t(i)]; }

    // Act on the current page.
    void add(Component* child) { page().add(child); }
    void setLayout(int mode) { page().setLayout(mode); }
    void setBackground(glm::vec4 color) { page().setBackground(color); }

private:
    Container& page() { return *containers[size_t(current)]; }

    int current = 0;
    int size = 0;
    std::vector<Container*> containers;
};
