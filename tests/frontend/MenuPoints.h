#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "frontend/MenuLayout.h"
#include "hud/HudRules.h"
#include "support/GameDriver.h"
#include "ui/Layout.h"

// Where the end-to-end tests click and look: points of the menus, the HUD
// and the in-game menu from the game's own layout, for a window of kW by kH.
namespace menupoints {

constexpr int kW = 800, kH = 600;

// The centres of children of these sizes under a container layout, offset
// by the container's corner.
inline std::vector<glm::vec2> laidOut(int layout, float width, const std::vector<glm::vec2>& sizes,
                                      glm::vec2 corner = {})
{
    std::vector<ui::ChildBox> boxes;
    for (glm::vec2 size : sizes)
        boxes.push_back({glm::vec2(0.0f), size, false, false});
    std::vector<glm::vec2> at = ui::layoutChildren(layout, width, boxes);
    for (size_t i = 0; i < at.size(); ++i)
        at[i] += corner + sizes[i] * 0.5f;
    return at;
}

inline glm::vec2 mainButton(int index)
{
    return menus::columnWidgetCentre(kW, kH, false, menus::mainMenuColumn(kH), index + 2);
}

// Widget `index` of single-player page `page`: page 0 lays its buttons out
// with gaps (layout 4), pages 1 and 2 without (layout 0).
inline glm::vec2 pageWidget(int page, int index)
{
    return menus::nestedWidgetCentre(kW, kH, menus::spColumn(kH), 2, page == 0 ? 4 : 0, menus::spPage0(kH),
                                     index);
}

// The in-game menu, in the window's top left corner once it has slid in:
// "MU", then "ST", "QT" and "BK" rows.
inline glm::vec2 gameMenuWidget(int index)
{
    const hud::Geometry g = hud::geometry(kW, kH, 0.1f, 300);
    const glm::vec2 row(float(g.menuWidth), float(g.rowHeight));
    return laidOut(0, row.x, {row, row, row, row})[size_t(index)];
}

// The HUD's panel strip along the bottom edge, drawn over most of its width.
inline bool hudShown(const Frame& f)
{
    const int h = hud::geometry(kW, kH, 0.1f, 300).hudHeight;
    return f.lit(0, kH - h + 4, kW / 2, kH - 4) > (kW / 2) * (h - 8) * 9 / 10;
}

} // namespace menupoints
