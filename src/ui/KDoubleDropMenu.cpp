/*
 * Holds two selections over one list: the x of the opening press picks which selection the closing
 * press writes, and the head draws both selected rows side by side at half width.
 */
#include "ui/KDoubleDropMenu.h"

#include <glm/gtc/matrix_transform.hpp>

KDoubleDropMenu::KDoubleDropMenu(int w, int h, DropCallback fn) : KDropMenu(w, h, fn)
{
}

void KDoubleDropMenu::setSelection2(int index)
{
    if (index >= 0 && index < getItemNum()) {
        itemSelected2 = index;
        return;
    }
    refuseSelection(index);
}

void KDoubleDropMenu::handleEvent(SDL_Event& e)
{
    if (e.type != SDL_MOUSEBUTTONDOWN || !editable)
        return;
    if (toggle()) {
        // Left of 40 per cent of the width (x 30 of width 100) gives side 1, the first selection;
        // anything further right gives the second.
        dropSide = float(e.button.x) < 0.4f * width ? 1 : 0;
        grow();
        return;
    }
    const int row = rowUnder(float(e.button.y), ui::RowWalk::Press);
    if (row >= 0)
        (dropSide == 1 ? itemSelected : itemSelected2) = row;
    shrink();
    callLater();
}

bool KDoubleDropMenu::update()
{
    animate(dropped);
    drawFrame();
    const glm::vec2 s = startSize;
    for (const auto& [index, x] : {std::pair(itemSelected, 0.15f), std::pair(itemSelected2, 0.4f)})
        drawRow(index, glm::scale(glm::translate(glm::mat4(1.0f), glm::vec3(x * s.x, 0.25f * s.y, 5.0f)),
                                  glm::vec3(0.5f, 1.0f, 1.0f)));
    if (dropped)
        drawList(false);
    ui::endDraw();
    return true;
}
