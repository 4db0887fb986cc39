#pragma once

#include "hud/KeyBind.h"
#include "ui/Component.h"

/**
 * The key-binding screen's capture widget: armed with a binding, it writes
 * the next pressed key's code into it (the modifiers stay as they were) and
 * shows the key's name on the binding's button, then disarms. It draws
 * nothing of its own and saves nothing.
 */
class KeyListener : public Component {
public:
    KeyListener(int width, int height);

    // The first update clears the image to the container's background.
    bool update() override;
    void handleEvent(SDL_Event& e) override;

    // Arms the listener, replacing any armed binding; the binding needs its button.
    void setKey(KeyBind* binding) { targ = binding; }
    bool isArmed() const { return targ != nullptr; }

private:
    bool needUpdate = true;
    KeyBind* targ = nullptr;  // not owned
};
