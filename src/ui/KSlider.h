#pragma once

#include <memory>
#include <string>

#include "engine/RenText.h"
#include "ui/Component.h"
#include "ui/Draw.h"
#include "ui/MenuRules.h"

class KSlider;
// A slider's callback on each release of a press made on it, or of none over
// it: the slider and the argument given to it.
using SliderCallback = void (*)(KSlider*, void*);

/**
 * Chooses a number in a range by pressing and dragging along a track, the
 * value written at its left end (the readout zone, 1.5 heights wide); calls
 * back on each release. The integer lock makes values from the pointer whole.
 * Multisampled when "MSAA" allows; redraws on every update.
 */
class KSlider : public Component {
public:
    KSlider(int width, int height, float vMin, float vMax, float value, SliderCallback callback);

    bool update() override;
    // Only while editable: a press sets the value from the pointer and starts
    // a drag, motion while dragging follows it, a release ends the drag and
    // calls back.
    void handleEvent(SDL_Event& e) override;
    // Losing the focus while a press is held on it (the press was released,
    // or another made, off the slider) ends the drag and calls back as a
    // release over it does: a slider never follows a pointer with no button
    // held, and its callback sees the value the drag left.
    void setLastClick(bool value) override;
    // The frame and knob are black to grey while not editable.
    void setEditable(bool value) override;
    // Creates the vertex array at the first call, then rewrites it.
    virtual void refreshVAO();

    void setArg(void* value) { arg = value; }
    // Stored as given, neither clamped nor made whole; nobody is called back.
    void setValue(float value) { this->value = value; }
    float getValue() const { return value; }
    // Acts on later pointer input only.
    void setInt(bool value) { intLock = value; }
    bool isDragging() const { return drag; }
    // The text the readout shows, as last drawn.
    const std::string& getReadout() const { return rText.getText(); }

protected:
    // The track as the value rules see it.
    virtual ui::SliderTrack track() const;
    // The base colour of the frame and knob.
    glm::vec3 baseColor() const;
    // Release and motion, shared by both kinds.
    void followPointer(SDL_Event& e);
    // Ends the press and its drag, and calls back.
    void letGo();
    // Draws track, knob (the fan from `knobFan`) and readout.
    void draw(int knobFan);

    std::unique_ptr<ui::ColorMesh> mesh;  // made at the first drawing
    SliderCallback callback = nullptr;
    void* arg = nullptr;
    bool held = false;  // a press made on the slider has not been released yet
    bool drag = false;
    bool intLock = false;
    float vMin, vMax;
    float value;
    float oValue = 0.0f;
    bool shown = false;  // the readout has been written once
    RenText rText;
};

/**
 * A slider whose track ends, each a twentieth of the width, step the value
 * down and up by one; the knob slides between them.
 */
class KNumSlider : public KSlider {
public:
    KNumSlider(int width, int height, float vMin, float vMax, float value, SliderCallback callback);

    bool update() override;
    void handleEvent(SDL_Event& e) override;
    void refreshVAO() override;

protected:
    ui::SliderTrack track() const override;
};
