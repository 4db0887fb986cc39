#pragma once

#include <string>

#include "engine/RenText.h"
#include "ui/Component.h"
#include "ui/Draw.h"

// A push button's callback, with the argument given to the button.
using ButtonCallback = void (*)(void*);

/**
 * The bevelled text push button of the menus: its right edge slides out and
 * its colours turn from blue to red over 60 updates while the pointer rests
 * on it. Multisampled when "MSAA" allows. Redraws on every update.
 */
class KButton : public Component {
public:
    KButton(int width, int height, ButtonCallback callback, const std::string& text, void* arg);

    bool update() override;
    // A press (any button) resets the fade and, when editable, calls back.
    void handleEvent(SDL_Event& e) override;
    // Stores the flag; the next update refreshes the colours.
    void setEditable(bool value) override;

    void setCB(ButtonCallback fn) { callback = fn; }
    void setArg(void* value) { arg = value; }
    // The new label shows at the next update.
    void setText(const std::string& value);
    const std::string& getText() const { return text; }
    int getHoverTime() const { return hoverTime; }

private:
    void refreshVAO();

    ui::ColorMesh mesh;
    std::string text;
    ButtonCallback callback = nullptr;
    void* arg = nullptr;
    int hoverTime = 0;  // the fade, 0 to 60
    bool refreshPending = false;
    RenText rText;
};
