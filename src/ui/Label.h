#pragma once

#include <string>

#include "engine/RenText.h"
#include "ui/Component.h"

class Container;

/**
 * One line of centred text; ignores every event. It clears to its
 * container's background, or to a backing of its own (a caption over a 3D
 * view reads on an opaque one).
 */
class Label : public Component {
public:
    // Font size min(height x "FONT_RATIO", size); size 0 asks for
    // width / code points x 1.5, and a text without code points for the first.
    // A label made with size 0 fits each text it is given again.
    Label(int width, int height, const std::string& text, float size);

    // Rasterises and draws again when the text was changed.
    bool update() override;
    void handleEvent(SDL_Event&) override {}

    void setText(const std::string& value);
    const std::string& getText() const { return text; }
    // Drawn on this colour from the next draw on, not on the container's.
    void setBacking(glm::vec4 colour);
    // The label's own backing; none (alpha 0) unless set.
    glm::vec4 getBacking() const { return backing; }
    float getFontSize() const { return rText.getFontSize(); }

    // One label per line of the text, lines being separated by "\n" (a final
    // "\n" adds none), all at one size: the largest at which every line fits
    // (`ui::linesFontSize`).
    static void addLabels(Container* container, int width, int height, const std::string& text);
    // Word-wraps the text into labels of the size, then resizes the container
    // to width by (labels x height).
    static void addLabels(Container* container, int width, int height, float size, const std::string& text);

private:
    std::string text;
    float askedSize;  // 0: fitted to the text
    bool needUpdate = true;
    bool ownBacking = false;
    glm::vec4 backing{0.0f};
    RenText rText;
};
