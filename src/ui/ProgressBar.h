#pragma once

#include "ui/Component.h"
#include "ui/Draw.h"

/**
 * The loading screen's bar: a blue band over the upper 70 % shrinking to the
 * left and a red band over the lower 70 % shrinking to the right as progress
 * grows; where they overlap the red shows. Redraws on every update.
 */
class ProgressBar : public Component {
public:
    ProgressBar(int width, int height);

    bool update() override;
    void handleEvent(SDL_Event&) override {}

    // 0 to 1.
    void setProgress(float value) { progress = value; }
    float getProgress() const { return progress; }

private:
    ui::ColorMesh mesh;
    float progress = 0.0f;
};
