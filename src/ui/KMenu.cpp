/*
 * Turns the drop-down list into a menu of actions. The head always shows row 0, the title, and
 * each row keeps its own callback and argument in `calls` and `args`, parallel to the rows. A
 * closing press on a row queues that row's callback; rows added through the one-argument `addItem`
 * have none.
 */
#include "ui/KMenu.h"

#include "ui/Deferred.h"

KMenu::KMenu(int w, int h, const std::string& title) : KDropMenu(w, h, nullptr)
{
    KMenu::addItem(new TextItem(w / 2, h / 2, title, glm::vec3(0.6f, 1.0f, 0.8f)));
}

void KMenu::setSelection(int)
{
    itemSelected = 0;
}

void KMenu::addItem(MenuItem* item)
{
    addItem(item, nullptr, nullptr);
}

void KMenu::addItem(MenuItem* item, MenuCallback fn, void* a)
{
    KDropMenu::addItem(item);
    calls.push_back(fn);
    args.push_back(a);
}

void KMenu::clearItems()
{
    KDropMenu::clearItems();
    calls.clear();
    args.clear();
}

void KMenu::handleEvent(SDL_Event& e)
{
    if (e.type == SDL_MOUSEMOTION && dropped) {
        hoverAt(float(e.motion.y));
        return;
    }
    if (e.type != SDL_MOUSEBUTTONDOWN || !editable)
        return;
    if (toggle()) {
        grow();
        return;
    }
    const int row = rowUnder(float(e.button.y), ui::RowWalk::Press);
    // A press on the head counts as row 0, the title.
    const int chosen = row == ui::kHeadRow ? 0 : row;
    shrink();
    // A row without a callback, or a press off the rows, closes the list silently.
    if (chosen >= 0 && chosen < int(calls.size()) && calls[size_t(chosen)])
        ui::later(*this, [fn = calls[size_t(chosen)], a = args[size_t(chosen)]] { fn(a); });
}
