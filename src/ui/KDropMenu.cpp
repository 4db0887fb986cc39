/*
 * Implements the base drop-down list. Presses toggle it open and closed; opening grows the widget
 * by the rows' heights, closing shrinks it back to `startSize`. `animate` steps `hoverTime`
 * between 0 and 60 and rebuilds the frame mesh whenever it moves or a `refresh` is pending.
 * `update` draws the frame, then the selected row in the head, then, while open, the column of
 * rows. Rows are owned through unique pointers, and the callback runs deferred via `callLater`
 * after each closing press.
 */
#include "ui/KDropMenu.h"

#include <array>
#include <iostream>

#include <glm/gtc/matrix_transform.hpp>

#include "ui/Deferred.h"
#include "ui/Shapes.h"

KDropMenu::KDropMenu(int w, int h, DropCallback fn)
    : Component(w, h, true), callback(fn), startSize(float(w), float(h))
{
    // The frame mesh exists before the first update. The panel's unit square goes up once: fill
    // vertices first, border second, drawn as a fan from 0 and a loop from 4.
    refreshVAO(true);
    const glm::vec3 square[8] = {glm::vec3(0, 0, 0), glm::vec3(0, 1, 0), glm::vec3(1, 1, 0), glm::vec3(1, 0, 0),
                                 glm::vec3(0, 0, 0), glm::vec3(0, 1, 0), glm::vec3(1, 1, 0), glm::vec3(1, 0, 0)};
    const glm::vec4 fill(kListBackground, 1.0f), edge(kListBorder, 1.0f);
    const glm::vec4 colours[8] = {fill, fill, fill, fill, edge, edge, edge, edge};
    panel.upload(square, colours, 8, GL_STATIC_DRAW);
}

void KDropMenu::refreshVAO(bool coloured)
{
    // `t` runs 0 to 1 over the fade: `hoverTime` 30 gives the colour halfway from `color1` to
    // `color2`.
    const float t = float(hoverTime) / 60.0f;
    const glm::vec3 col = coloured ? color1 + (color2 - color1) * t : glm::vec3(0.0f);
    const ui::FrameShape f = ui::bevelFrame(startSize.x, startSize.y, hoverTime, col);
    const float w = startSize.x;
    // A strip `w` wide and 1 high; `drawList` scales its height to the row's.
    const std::array<glm::vec3, 4> outline = {glm::vec3(0, 0, 0), glm::vec3(0, 1, 0), glm::vec3(w, 1, 0),
                                              glm::vec3(w, 0, 0)};
    mesh.uploadFrame(f, outline, glm::vec4(0.0f, 1.0f, 0.0f, 1.0f));
}

void KDropMenu::setEditable(bool value)
{
    editable = value;
    refreshVAO(value);
}

void KDropMenu::setSelection(int index)
{
    if (index >= 0 && index < getItemNum()) {
        itemSelected = index;
        return;
    }
    refuseSelection(index);
}

void KDropMenu::refuseSelection(int index)
{
    std::cout << "Bad menu Selection " << index << std::endl;
}

void KDropMenu::addItem(MenuItem* item)
{
    // Only text rows are fitted; other items are stored as given.
    if (auto* row = dynamic_cast<TextItem*>(item)) {
        // The head shows the selected row a quarter down its height.
        const float top = 0.25f * startSize.y;
        // The predicate gets a candidate's width and foot; the foot is offset by the head's row
        // placement at a quarter height.
        row->fitTo([this, top](float width, float foot) {
            return width <= ui::dropHeadRoom(startSize.x, startSize.y, top + foot);
        });
    }
    items.emplace_back(item);
}

void KDropMenu::clearItems()
{
    items.clear();
}

void KDropMenu::setColors(glm::vec3 closed, glm::vec3 open)
{
    color1 = closed;
    color2 = open;
    refreshVAO(colouredFrame());
}

MenuItem* KDropMenu::getItem(int index) const
{
    // Any index out of range, -1 included, gives null.
    return index >= 0 && index < getItemNum() ? items[size_t(index)].get() : nullptr;
}

MenuItem* KDropMenu::getItem() const
{
    return getItem(itemSelected);
}

void KDropMenu::animate(bool up)
{
    // The fade is clamped to 0..60, and each step rebuilds the mesh, so a full open or close takes
    // 60 updates.
    if (up && hoverTime < 60) {
        ++hoverTime;
        refreshVAO(colouredFrame());
    } else if (!up && hoverTime > 0) {
        --hoverTime;
        refreshVAO(colouredFrame());
    }
    // A rebuild asked for by `toggle`, `hoverAt` or `close` applies even when the fade does not
    // move.
    if (refresh) {
        refreshVAO(colouredFrame());
        refresh = false;
    }
}

bool KDropMenu::toggle()
{
    dropped = !dropped;
    // Important exactly while open, so the open list is drawn over its neighbours and gets the
    // mouse first.
    important = dropped;
    refresh = true;
    return dropped;
}

std::vector<int> KDropMenu::rowHeights() const
{
    std::vector<int> heights;
    heights.reserve(items.size());
    for (const auto& item : items)
        heights.push_back(item->getSizeY());
    return heights;
}

void KDropMenu::grow()
{
    // Adds to the current height, so it follows `toggle` once per opening.
    setSize(width, height + ui::listHeight(rowHeights()));
}

void KDropMenu::shrink()
{
    // Unlike `close`, asks for no rebuild.
    dropped = false;
    important = false;
    setSize(startSize);
}

void KDropMenu::close()
{
    // Closed already: nothing happens.
    if (!dropped)
        return;
    shrink();
    refresh = true;
}

int KDropMenu::rowUnder(float y, ui::RowWalk walk) const
{
    return ui::rowAt(y, startSize.y, rowHeights(), walk);
}

void KDropMenu::hoverAt(float y)
{
    const int row = rowUnder(y, ui::RowWalk::Motion);
    // A position off the rows keeps the old highlight, but a rebuild is still asked for.
    if (row >= 0)
        itemHover = row;
    refresh = true;
}

void KDropMenu::call()
{
    // A null callback is skipped.
    if (callback)
        callback(this, arg);
}

void KDropMenu::callLater()
{
    ui::later(*this, [this] { call(); });
}

void KDropMenu::handleEvent(SDL_Event& e)
{
    if (e.type == SDL_MOUSEBUTTONDOWN) {
        if (!editable)
            return;
        // `toggle` true means this press opened the list. Otherwise it is the closing press, and a
        // row of -1 still closes and calls back.
        if (toggle()) {
            grow();
            return;
        }
        const int row = rowUnder(float(e.button.y), ui::RowWalk::Press);
        if (row >= 0)
            setSelection(row);
        shrink();
        callLater();
    } else if (e.type == SDL_MOUSEMOTION && dropped) {
        hoverAt(float(e.motion.y));
    }
}

void KDropMenu::drawFrame()
{
    // Set before `beginDraw`, so the open widget clears to opaque black.
    if (dropped)
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    ui::beginDraw(*this);
    ui::setMode(1);
    mesh.drawFan(0);
    mesh.drawFan(4);
    // No panel unless open and grown past the head.
    if (!dropped || height <= startSize.y)
        return;
    // The panel under the rows; its border on the pixels' centres.
    const float listHeight = height - startSize.y;
    ui::setModel(glm::scale(glm::translate(glm::mat4(1.0f), glm::vec3(0.0f, startSize.y, 0.0f)),
                            glm::vec3(width, listHeight, 1.0f)));
    panel.drawFan(0);
    // The border is inset half a pixel so its lines fall on pixel centres.
    ui::setModel(glm::scale(glm::translate(glm::mat4(1.0f), glm::vec3(0.5f, startSize.y, 0.0f)),
                            glm::vec3(width - 1.0f, listHeight - 0.5f, 1.0f)));
    panel.drawLoop(4);
    ui::setModel(glm::mat4(1.0f));
}

void KDropMenu::drawRow(int index, const glm::mat4& at) const
{
    if (const MenuItem* item = getItem(index))
        item->render(at);
}

float KDropMenu::rowTop(int index) const
{
    return ui::listRowTop(startSize.y, rowHeights(), index);
}

void KDropMenu::drawList(bool highlight) const
{
    // Each row's top is the previous top plus that row's height, starting from row 0's.
    float y = rowTop(0);
    for (size_t i = 0; i < items.size(); ++i) {
        const float rowHeight = float(items[i]->getSizeY());
        items[i]->render(glm::translate(glm::mat4(1.0f), glm::vec3(0.15f * startSize.x, y, 5.0f)));
        // The highlight reuses mesh vertices 8-11, scaled to the row's height; the x scale stays 1
        // because the strip already spans the width.
        if (highlight && int(i) == itemHover) {
            ui::setMode(1);
            ui::setModel(glm::scale(glm::translate(glm::mat4(1.0f), glm::vec3(0.0f, y, 5.0f)),
                                    glm::vec3(1.0f, rowHeight, 1.0f)));
            mesh.drawLoop(8);
        }
        y += rowHeight;
    }
}

bool KDropMenu::update()
{
    animate(fadeOpen());
    drawFrame();
    // The selected row sits at 0.15 of the width and a quarter of the height, at depth 5.
    drawRow(itemSelected, glm::translate(glm::mat4(1.0f), glm::vec3(0.15f * startSize.x, 0.25f * startSize.y, 5.0f)));
    if (dropped)
        drawList(true);
    ui::endDraw();
    return true;
}
