#pragma once

#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "ui/Component.h"
#include "ui/Draw.h"
#include "ui/MenuItem.h"
#include "ui/MenuRules.h"

class KDropMenu;
// A menu's callback on each closing press: the menu and the argument given to it.
using DropCallback = void (*)(KDropMenu*, void*);

/**
 * The drop-down list. Closed, a bevelled head shows the selected row; a press
 * opens the rows in a column below the head (the widget grows to hold them,
 * clears to opaque black, lays a bordered panel of `kListBackground` under
 * the rows, so that they read apart from the screen below them, and becomes
 * important, so it is drawn over its neighbours and gets the mouse first);
 * the next press closes it, selects the row under it, if any, and calls back.
 * The head's frame widens from 90 per cent to the full width and turns from
 * the closed to the open colour over 60 updates. The menu owns its rows.
 * Multisampled when "MSAA" allows; redraws on every update.
 */
class KDropMenu : public Component {
public:
    // The open list's panel and its border.
    static constexpr glm::vec3 kListBackground{0.03f, 0.06f, 0.11f};
    static constexpr glm::vec3 kListBorder{0.25f, 0.4f, 0.55f};

    KDropMenu(int width, int height, DropCallback callback);

    bool update() override;
    // Presses (only while editable) open and close; motion over the open list
    // moves the highlight, which stays where it was last put.
    void handleEvent(SDL_Event& e) override;
    // The menu's own flag: a menu that is not editable ignores presses and
    // draws its frame black to grey. An open menu stays open.
    void setEditable(bool value) override;
    // The closed size, open or not.
    glm::vec2 layoutSize() const override { return startSize; }

    // A valid row index becomes the selection; anything else prints the line
    // "Bad menu Selection " and the index on standard output and keeps it.
    // Nobody is called back.
    virtual void setSelection(int index);
    // Appends a row, which the menu then owns; the list shows it from the
    // next opening. A text row too wide for the head is made smaller until
    // it fits there (`ui::dropHeadRoom`), where the slanted edge leaves it
    // least room: at its foot.
    virtual void addItem(MenuItem* item);
    // Deletes every row; the selection and the highlight keep their indices.
    virtual void clearItems();
    // The frame's colours closed and fully open.
    virtual void setColors(glm::vec3 closed, glm::vec3 open);
    // Closes an open list without choosing a row; nobody is called back.
    // For a list whose place no longer means what it meant when it opened.
    void close();

    void setArg(void* value) { arg = value; }
    int getItemNum() const { return int(items.size()); }
    int getSelection() const { return itemSelected; }
    // The selected row; null when the selection is not a valid index.
    MenuItem* getItem() const;
    MenuItem* getItem(int index) const;
    int getItemHover() const { return itemHover; }
    bool isDropped() const { return dropped; }
    int getHoverTime() const { return hoverTime; }
    glm::vec2 getStartSize() const { return startSize; }
    // Where row `index` starts in the open list, from the widget's top.
    float rowTop(int index) const;
    // The frame's colour closed (`setColors`' first).
    glm::vec3 getClosedColor() const { return color1; }

protected:
    // The line a refused selection index prints.
    static void refuseSelection(int index);
    // Rewrites the frame (0-7) and the highlight outline (8-11) from the
    // closed size and the fade; black to grey unless `coloured`.
    void refreshVAO(bool coloured);
    // Whether the frame is drawn in colour: while editable.
    virtual bool colouredFrame() const { return editable; }
    // Whether the fade runs towards open: while the list is open.
    virtual bool fadeOpen() const { return dropped; }
    // Moves the fade a step towards open (`up`) or closed and applies a pending rebuild.
    void animate(bool up);

    // Opens or closes; true when the press opened the list.
    bool toggle();
    // The height of every row, in order.
    std::vector<int> rowHeights() const;
    // After opening: the widget grows by the list's panel (`ui::listHeight`).
    void grow();
    // After closing: back to the closed size, not important.
    void shrink();
    // The row under `y` (`ui::rowAt`).
    int rowUnder(float y, ui::RowWalk walk) const;
    // Motion over the open list: the highlight follows the walk.
    void hoverAt(float y);
    // Calls back with `arg` at once.
    void call();
    // Calls back once the routing under way ends (`ui::later`).
    void callLater();

    // Binds the framebuffer (clearing to black while open) and draws the
    // head's frame, and while open the list's panel.
    void drawFrame();
    // Draws row `index`, if valid, placed by `at`.
    void drawRow(int index, const glm::mat4& at) const;
    // Draws the open column of rows below the head, outlining the highlight when asked.
    void drawList(bool highlight) const;

    ui::ColorMesh mesh;
    ui::ColorMesh panel;   // a unit square filled (0-3) and outlined (4-7)
    DropCallback callback = nullptr;
    void* arg = nullptr;
    bool dropped = false;
    bool refresh = true;
    std::vector<std::unique_ptr<MenuItem>> items;
    int itemSelected = 0;
    int itemHover = -1;
    glm::vec2 startSize;
    int hoverTime = 0;  // the opening fade, 0 (closed) to 60 (open)
    glm::vec3 color1{0.0f, 0.1f, 0.2f};
    glm::vec3 color2{0.2f, 0.0f, 0.0f};
};
