#pragma once

#include "ui/KDropMenu.h"

/**
 * A drop-down list holding two selections (a player's two colours): a press
 * on the left 40 per cent of the head opens the list for the first, one
 * further right for the second, and the closing press sets that one. The head
 * shows both selected rows at half width, side by side. No highlight.
 */
class KDoubleDropMenu : public KDropMenu {
public:
    KDoubleDropMenu(int width, int height, DropCallback callback);

    bool update() override;
    // Presses only, while editable.
    void handleEvent(SDL_Event& e) override;

    int getSelection2() const { return itemSelected2; }
    // As `setSelection`, for the second selection.
    void setSelection2(int index);

private:
    int itemSelected2 = 0;
    int dropSide = 0;  // 1 while open for the first selection, 0 for the second
};
