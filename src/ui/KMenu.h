#pragma once

#include <string>
#include <vector>

#include "ui/KDropMenu.h"

// A command row's callback, with the argument given with the row.
using MenuCallback = void (*)(void*);

/**
 * A menu of commands: its first row is the title, which the head always
 * shows, and every row carries its own callback, called when a closing press
 * chooses that row. The menu's own callback is not used.
 */
class KMenu : public KDropMenu {
public:
    // The title row is a text half the width and half the height, in (0.6, 1, 0.8).
    KMenu(int width, int height, const std::string& title);

    // Presses (only while editable) open and close; motion moves the highlight.
    void handleEvent(SDL_Event& e) override;
    // Always selects the title.
    void setSelection(int index) override;
    // A row without a command.
    void addItem(MenuItem* item) override;
    virtual void addItem(MenuItem* item, MenuCallback fn, void* arg);
    // Deletes every row, the title too, with their commands.
    void clearItems() override;

private:
    std::vector<MenuCallback> calls;  // one per row, null for none
    std::vector<void*> args;          // one per row; not owned
};
