#pragma once

#include <memory>

#include <GL/glew.h>
#include <glm/glm.hpp>
#include <SDL.h>

/**
 * The base of every widget: a rectangle of pixels with its own framebuffer,
 * into which it draws its image, y downward from its top-left corner (row 0
 * of the framebuffer is the widget's top row). Its container sets its hover
 * and focus flags and hands it the events that reach it, in its own pixels.
 * Made, used and destroyed on the main thread, with the OpenGL context.
 */
class Component {
public:
    // The framebuffer is multisampled when `aa` asks for it and "MSAA"
    // (default 4) is above 0, with "MSAA" samples, or the most the context's
    // multisample textures take where that is fewer. It and its storage are
    // made at the first use of `getFBO`, `getTexture` or `ownFBO`: most
    // screens are built at start-up and many never drawn. An incomplete
    // framebuffer is reported then and the widget stays usable.
    Component(int width, int height, bool aa);
    // Deletes the framebuffer and both textures.
    virtual ~Component();
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    // Brings the framebuffer up to date; true when the image changed.
    virtual bool update() = 0;
    virtual void handleEvent(SDL_Event& e) = 0;
    // True for the widgets that route mouse events on to children of their own
    // (they implement `ui::Missable`).
    virtual bool isContainer() { return false; }
    virtual GLuint getTexture() { return ownImage(); }
    virtual GLuint getFBO() const { return ownFBO(); }
    virtual void setHover(bool value) { hover = value; }
    virtual void setLastClick(bool value) { lastClick = value; }
    virtual void setEditable(bool value) { editable = value; }
    virtual bool getLastClick() { return lastClick; }
    virtual bool getHover() { return hover; }
    // False for a widget that never draws: its container does not copy it.
    virtual bool drawsImage() const { return true; }

    // Re-specifies the image and depth storage, once made, at the new size
    // (truncated); nothing is laid out again or redrawn.
    void setSize(float w, float h);
    void setSize(glm::vec2 size) { setSize(size.x, size.y); }
    glm::vec2 getSize() const { return glm::vec2(width, height); }
    // The size its container lays it out by: its own, but an open drop
    // list's closed one, so the list lies over its neighbours and a layout
    // made while it is open leaves nobody where the list ends.
    virtual glm::vec2 layoutSize() const { return getSize(); }
    bool isAA() const { return glAA; }
    bool getImportant() const { return important; }
    bool getEditable() const { return editable; }
    // True until the widget is destroyed; a callback queued for the widget
    // holds it and is dropped once it turns false (`ui::later`).
    std::shared_ptr<const bool> lifetime() const { return alive; }

protected:
    bool glAA = false;
    bool hover = false;
    bool lastClick = false;
    bool important = false;
    bool editable = true;
    float width = 0.0f;
    float height = 0.0f;

    // The widget's own framebuffer and image, made on first use.
    GLuint ownFBO() const;
    GLuint ownImage() const;

private:
    void makeFramebuffer() const;
    void specifyStorage(int samples) const;

    mutable GLuint framebuffer = 0;
    mutable GLuint image = 0;
    mutable GLuint depth = 0;

    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

namespace ui {

/** A widget that routes mouse events on to children of its own. */
class Missable {
public:
    virtual ~Missable() = default;
    // Routes the event, in the widget's own pixels, to its children; true
    // when one of them took it.
    virtual bool hitEvent(SDL_Event& e) = 0;
    // True when a widget drawn over its neighbours (an open list) lies under
    // the point, in the widget's own pixels, where a press there would reach
    // it first.
    virtual bool importantAt(glm::vec2 /*point*/) { return false; }
};

} // namespace ui
