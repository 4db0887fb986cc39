#pragma once

#include <string>

#include "ui/Component.h"
#include "ui/KButton.h"

namespace ui {
// Shows a tooltip at (x, y) in window pixels from the bottom-left; an empty
// tip hides it. Set by the running game world while it exists, null otherwise.
using TooltipHook = void (*)(int x, int y, const std::string& tip);
void setTooltipHook(TooltipHook hook);
TooltipHook getTooltipHook();
} // namespace ui

/**
 * A picture button (the command card's): shown two pixels smaller while a
 * press is held on it, calling back on the release of that press; in a game
 * it shows its tip while the pointer rests on it. The picture is not owned.
 */
class IconButton : public Component {
public:
    IconButton(int width, int height, ButtonCallback callback, GLuint texture, const std::string& tip);
    ~IconButton() override;

    bool update() override;
    // Press (any button): held. Release: let go, and call back when it is the
    // release of the button that pressed it here; a release over it whose
    // press was elsewhere (a box dragged onto it) does nothing. The editable
    // flag is not consulted.
    void handleEvent(SDL_Event& e) override;
    // Losing the focus (a press or release its container routed elsewhere)
    // lets go of a press held on it.
    void setLastClick(bool value) override;

    void setArg(void* value) { arg = value; }
    bool isClicked() const { return heldBy != 0; }
    int getHoverTime() const { return hoverTime; }

private:
    void letGo();

    GLuint vao = 0;
    GLuint vbo[2] = {0, 0};  // positions (attribute 0), texture coordinates (attribute 2)
    GLuint tex = 0;
    std::string tip;
    int hoverTime = 0;  // updates spent under the pointer, while a world shows tips
    Uint8 heldBy = 0;  // the SDL button whose press is held on it; 0 for none
    bool needsUpdate = true;
    ButtonCallback callback = nullptr;
    void* arg = nullptr;
};
