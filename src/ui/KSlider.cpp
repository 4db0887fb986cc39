/*
 * Implements the plain and numeric sliders. A press, motion or release reaches handleEvent and
 * goes to ui::sliderValue or ui::numSliderPress, using the track each kind describes. letGo queues
 * the callback through ui::later. Drawing builds the mesh lazily, then draws the track fans, a
 * knob fan placed by ui::sliderKnobX, and a readout that is rebuilt only when the value has
 * changed.
 */
#include "ui/KSlider.h"

#include <array>

#include <glm/gtc/matrix_transform.hpp>

#include "ui/Deferred.h"
#include "ui/Shapes.h"

KSlider::KSlider(int w, int h, float low, float high, float v, SliderCallback fn)
    : Component(w, h, true), callback(fn), vMin(low), vMax(high), value(v),
      rText("", float(h) * ui::fontRatio())
{
}

KNumSlider::KNumSlider(int w, int h, float low, float high, float v, SliderCallback fn)
    : KSlider(w, h, low, high, v, fn)
{
}

ui::SliderTrack KSlider::track() const
{
    // The plain track is not numeric; KNumSlider turns the flag on for its stepping ends.
    return {width, height, vMin, vMax, false};
}

ui::SliderTrack KNumSlider::track() const
{
    ui::SliderTrack t = KSlider::track();
    t.numeric = true;
    return t;
}

glm::vec3 KSlider::baseColor() const
{
    return editable ? glm::vec3(0.0f, 0.1f, 0.2f) : glm::vec3(0.0f);
}

void KSlider::refreshVAO()
{
    if (!mesh)
        mesh = std::make_unique<ui::ColorMesh>();
    // The track leaves 1.5 heights for the readout zone: width 200 and height 20 give a length of
    // 170.
    const float length = width - 1.5f * height;
    const ui::FrameShape f = ui::bevelFrameSpan(length, width, height, baseColor());
    mesh->upload(f.pos.data(), f.color.data(), 8, GL_STREAM_DRAW);
}

void KNumSlider::refreshVAO()
{
    if (!mesh)
        mesh = std::make_unique<ui::ColorMesh>();
    const float w = width, h = height, length = w - 1.5f * h;
    const float gx = w / 20.0f, gy = h / 20.0f, cut = 0.15f * w;
    const glm::vec3 col = baseColor();
    const glm::vec4 dark(2.0f * col, 1.0f), bottom(col + 0.6f, 1.0f), top(col + 0.7f, 1.0f);
    const glm::vec4 black(0.0f, 0.0f, 0.0f, 1.0f);
    // Vertices 0 to 3 are the outer frame and 4 to 7 a black inset, a twentieth of each dimension
    // in from the edges. Vertices 8 to 11 are the knob shape, whose top-right corner is pulled in
    // by 15 per cent of the width; update draws fan 8 as the knob.
    const std::array<glm::vec3, 12> pos = {
        glm::vec3(0, 0, 0), glm::vec3(0, h, 0), glm::vec3(length, h, 0), glm::vec3(length, 0, 0),
        glm::vec3(gx, gy, 0), glm::vec3(gx, h - gy, 0), glm::vec3(length - gx, h - gy, 0),
        glm::vec3(length - gx, gy, 0),
        glm::vec3(0, 0, 0), glm::vec3(0, h, 0), glm::vec3(length - cut, h, 0), glm::vec3(length, 0, 0)};
    const std::array<glm::vec4, 12> colors = {dark, dark, bottom, top, black, black, black, black,
                                              dark, dark, bottom, top};
    mesh->upload(pos.data(), colors.data(), 12, GL_STREAM_DRAW);
}

void KSlider::setEditable(bool value)
{
    editable = value;
    refreshVAO();
}

void KSlider::letGo()
{
    held = false;
    drag = false;
    // The callback and argument are captured by value, so a later setArg does not change a call
    // that is already queued.
    if (callback)
        ui::later(*this, [this, fn = callback, a = arg] { fn(this, a); });
}

void KSlider::setLastClick(bool value)
{
    lastClick = value;
    // Only a press that is still held is ended here, so losing the focus with no press held calls
    // nobody back.
    if (!value && held)
        letGo();
}

void KSlider::followPointer(SDL_Event& e)
{
    if (e.type == SDL_MOUSEBUTTONUP)
        letGo();
    else if (e.type == SDL_MOUSEMOTION && drag)
        value = ui::sliderValue(track(), float(e.motion.x), intLock);
}

void KSlider::handleEvent(SDL_Event& e)
{
    if (!editable)
        return;
    if (e.type == SDL_MOUSEBUTTONDOWN) {
        held = true;
        drag = true;
        // A press moves the value straight to the pointer, so a click without any drag still
        // changes it.
        value = ui::sliderValue(track(), float(e.button.x), intLock);
        return;
    }
    followPointer(e);
}

void KNumSlider::handleEvent(SDL_Event& e)
{
    if (!editable)
        return;
    if (e.type == SDL_MOUSEBUTTONDOWN) {
        bool sliding = false;
        value = ui::numSliderPress(track(), value, float(e.button.x), intLock, sliding);
        held = true;
        // An ongoing drag is kept. A press for which numSliderPress leaves `sliding` false changes
        // the value without starting a drag.
        drag = drag || sliding;
        return;
    }
    followPointer(e);
}

void KSlider::draw(int knobFan)
{
    if (!mesh)
        refreshVAO();
    const float w = width, h = height;
    ui::beginDraw(*this);
    ui::setMode(1);
    // The track starts 1.5 heights in and a quarter height down, and is drawn at half height,
    // which keeps the readout zone clear.
    ui::setModel(glm::scale(glm::translate(glm::mat4(1.0f), glm::vec3(1.5f * h, h / 4.0f, 0.0f)),
                            glm::vec3(1.0f, 0.5f, 1.0f)));
    mesh->drawFan(0);
    mesh->drawFan(4);

    const float k = ui::sliderKnobX(track(), value);
    glm::mat4 knob = glm::translate(glm::mat4(1.0f), glm::vec3(k, 0.9f * h, 0.0f));
    // Scaling by h/w makes a mesh built in width units come out at the slider's height; the knob
    // is then turned by minus pi/2 about the view axis.
    knob = glm::scale(knob, glm::vec3(h / w, h / w, 1.0f));
    knob = glm::rotate(knob, -1.5708f, glm::vec3(0.0f, 0.0f, 1.0f));
    ui::setModel(knob);
    mesh->drawFan(knobFan);

    // The readout is rasterised again only on the first draw or after the value has changed.
    if (!shown || value != oValue) {
        shown = true;
        oValue = value;
        rText.setText(ui::sliderReadout(value));
    }
    ui::setMode(0);
    const glm::ivec2 size = rText.getSize();
    // Centres the readout in the 1.5-height zone: height 20 and a text 18 pixels wide give x = 6.
    ui::setModel(ui::placed((1.5f * h - float(size.x)) / 2.0f, 0.6f * h - rText.getBearing(), 5.0f, size));
    rText.render();
    ui::endDraw();
}

bool KSlider::update()
{
    // Fan 0, the frame's outer quad, serves as the plain slider's knob.
    draw(0);
    return true;
}

bool KNumSlider::update()
{
    // The numeric slider draws its own knob shape, fan 8, instead.
    draw(8);
    return true;
}
