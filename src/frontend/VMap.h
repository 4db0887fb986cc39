#pragma once

#include <memory>

#include "engine/RenText.h"
#include "engine/Vao.h"
#include "ui/Component.h"
#include "ui/Draw.h"

class Campaign;
struct VNode;

/**
 * The galaxy map of the campaign screen: the links coloured by owner, a
 * marker per system, the name of the system under the pointer and a white
 * mark on the selected one. A click selects the first system within 2
 * galaxy units (or none) and tells the campaign. Redrawn every frame.
 */
class VMap : public Component {
public:
    VMap(int width, int height);
    ~VMap() override;

    // Shows the campaign (not owned) and builds its link lines.
    void setCampaign(Campaign* campaign);
    // Rebuilds the link lines from the campaign's owners now.
    void genGalaxy(VNode* root);

    bool update() override;
    void handleEvent(SDL_Event& e) override;

    VNode* getPresel() const { return presel; }
    VNode* getSelected() const { return selected; }
    int lineVertices() const { return vsize; }

private:
    vao::CenterSquare qVao;
    ui::ColorMesh lines;
    int vsize = 0;
    Campaign* mCamp = nullptr;
    RenText rText;
    VNode* presel = nullptr;
    VNode* selected = nullptr;
};
