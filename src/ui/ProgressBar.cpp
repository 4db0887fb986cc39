/*
 * Uploads both bands once; each update then redraws them into the bar, scaled in x by 1 -
 * progress.
 */
#include "ui/ProgressBar.h"

#include <glm/gtc/matrix_transform.hpp>

#include "ui/Shapes.h"

ProgressBar::ProgressBar(int w, int h) : Component(w, h, false)
{
    const ui::FrameShape f = ui::progressBands(float(w), float(h));
    mesh.upload(f.pos.data(), f.color.data(), 8, GL_STATIC_DRAW);
}

bool ProgressBar::update()
{
    ui::beginDraw(*this);
    ui::setMode(1);
    const glm::vec3 shrink(1.0f - progress, 1.0f, 1.0f);
    ui::setModel(glm::scale(glm::mat4(1.0f), shrink));
    mesh.drawFan(0);
    // The scale applies before the move, so the red band's x from -w to 0 shrinks toward 0 and
    // lands at the right edge. At progress 0.25 it covers 0.25w to w.
    ui::setModel(glm::scale(glm::translate(glm::mat4(1.0f), glm::vec3(width, 0.0f, 0.0f)), shrink));
    mesh.drawFan(4);
    ui::endDraw();
    return true;
}
