#pragma once

#include "editors/StudioPorts.h"

class TipBox;

/**
 * The studio's box as a real tip box: at most one, held in the studio's
 * `mTipBox`, where the box's own "No More Tips!" and "Dismiss" find it to
 * hide it. A box makes no GL object before its first draw, so the studio
 * edits headless with this attached.
 */
class StudioTipBox final : public StudioTips {
public:
    explicit StudioTipBox(TipBox*& box) : box(box) {}
    ~StudioTipBox() override;
    StudioTipBox(const StudioTipBox&) = delete;
    StudioTipBox& operator=(const StudioTipBox&) = delete;

    void show(const std::string& text, bool message, glm::vec2 pos) override;
    void showTutorial(Tutorial* tut, glm::vec2 pos) override;
    void tellTutorial(Tutorial* tut, int carbon, int hydrogen, const std::string& name) override;
    void clear() override;
    bool input(SDL_Event& event) override;
    void render() override;

private:
    void replace(TipBox* next, glm::vec2 pos);

    TipBox*& box;
};
