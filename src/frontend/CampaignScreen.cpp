/*
 * Lays out and fills the campaign screen. The `camp` helpers turn the resolution and campaign data
 * into sizes, colours, map coordinates and text lines. `Campaign::buildScreen` builds the widgets
 * once and keeps `textBox`, `viewButton`, `bigBox` and `vmap` as members. `select`, `tell` and
 * `toggleRewards` refill those widgets and return early if `textBox` or `bigBox` was never built.
 * They size from the `screenW` and `screenH` stored by `buildScreen`, so later layouts match the
 * first.
 */
#include "frontend/CampaignScreen.h"

#include <algorithm>

#include "editors/ModulePalette.h"
#include "engine/Local.h"
#include "engine/NumericSettings.h"
#include "frontend/Campaign.h"
#include "frontend/CampaignFlows.h"
#include "frontend/Menus.h"
#include "frontend/VMap.h"
#include "hud/TipBox.h"
#include "ui/Container.h"
#include "ui/KButton.h"
#include "ui/Label.h"
#include "ui/MultiContainer.h"

namespace camp {

ScreenSizes screenSizes(int xres, int yres)
{
    ScreenSizes s;
    // At yres 1080 the row is 51, and the box gets 1080 - 5 × 56 = 824, leaving five rows of
    // 5-pixel-padded height for the side column's other widgets.
    s.row = std::max(yres / 21, 50);
    s.boxHeight = yres - 5 * (s.row + 5);
    // The map takes the width left after the 50-pixel spacer and the 350-pixel side column that
    // `buildScreen` places.
    s.map = glm::ivec2(xres - 400, yres);
    s.techColumn = (xres - 400) / 2;
    // The unlock row is yres / 19, capped at 40: 1080 gives 40, 570 gives 30.
    s.unlockRow = std::min(yres / 19, 40);
    return s;
}

glm::vec2 galaxyToPixel(glm::vec2 g, glm::vec2 widget)
{
    // A galaxy of -100..100 maps onto 0..widget: (100, -100) on an 800 × 600 widget gives (800,
    // 0), and (0, 0) the centre.
    return (g / 200.0f + 0.5f) * widget;
}

glm::vec2 pixelToGalaxy(glm::vec2 px, glm::vec2 widget)
{
    return (px / widget - 0.5f) * 200.0f;
}

glm::vec4 linkColour(int a, int b)
{
    if (a == 0 && b == 0)
        return {0, 1, 0, 1};
    if (a != 0 && b != 0)
        return {1, 0, 0, 1};
    return {1, 1, 1, 1};
}

glm::vec3 ownerColour(int owner)
{
    switch (owner) {
    case 0: return {0, 1, 0};
    case 1: return {1, 0, 0};
    case 2: return {1, 1, 0};
    case 3: return {0.2f, 0.2f, 1};
    case 4: return {1, 0, 1};
    default: return glm::vec3(1.0f);
    }
}

void linkLines(const std::vector<VNode*>& nodes, std::vector<glm::vec3>& positions, std::vector<glm::vec4>& colours)
{
    positions.clear();
    colours.clear();
    for (const VNode* n : nodes) {
        for (const VNode* to : n->path) {
            const glm::vec4 c = linkColour(n->owner, to->owner);
            positions.emplace_back(n->pos, 0.0f);
            positions.emplace_back(to->pos, 0.0f);
            colours.push_back(c);
            colours.push_back(c);
        }
    }
}

std::vector<std::string> systemLines(const VNode& n)
{
    // Each reward module pair is a kind in `x` and an amount in `y`.
    std::vector<std::string> lines = {"System " + n.name, "Strength " + std::to_string(n.cRating), "Rewards",
                                      "C " + std::to_string(n.rCarb) + " : H " + std::to_string(n.rHydro)};
    for (glm::ivec2 m : n.rMods)
        lines.push_back(getModName(m.x) + " +" + std::to_string(m.y));
    return lines;
}

InfoRows infoRows(const std::vector<std::string>& lines, int boxHeight, int row)
{
    InfoRows out;
    // A count of at least 1 keeps an empty list from dividing by zero.
    const int count = std::max(int(lines.size()), 1);
    // The lower bound is min(25, row), so a standard row below 25 is never exceeded. With box 824,
    // row 51 and 40 lines: 824 / 40 = 20, clamped to 25, `fit` 32, so 31 lines and "+ 9 more".
    out.row = std::clamp(boxHeight / count, std::min(kLeastInfoRow, row), row);
    // With `fit` 1 and more than one line, only the "+ N more" row remains.
    const size_t fit = size_t(std::max(boxHeight / out.row, 1));
    out.lines = lines;
    if (lines.size() > fit) {
        out.lines.resize(fit - 1);
        out.lines.push_back("+ " + std::to_string(lines.size() - (fit - 1)) + " more");
    }
    return out;
}

std::vector<std::string> totalsLines(const Campaign& c)
{
    return {std::to_string(c.getPreCarb()) + " allowed precursor carbon",
            std::to_string(c.getPreHydro()) + " allowed precursor hydrogen",
            std::to_string(c.getPrintSlots()) + " slots unlocked"};
}

std::vector<std::string> unlockLines(const Campaign& c)
{
    std::vector<std::string> lines;
    for (int kind = 1; kind <= 19; ++kind)
        lines.push_back(getModName(kind) + " level " + std::to_string(c.getUnlocks(kind)) + " unlocked");
    return lines;
}

} // namespace camp

void showRewards(void* campaign)
{
    // A null argument does nothing.
    if (campaign)
        static_cast<Campaign*>(campaign)->toggleRewards();
}

void Campaign::buildScreen()
{
    // Later calls keep the first widgets and sizes.
    if (campView)
        return;
    // The resolution is stored for `select`, `tell` and `toggleRewards`.
    const int xres = screenW = intSetting(Setting::XRes);
    const int yres = screenH = intSetting(Setting::YRes);
    const camp::ScreenSizes s = camp::screenSizes(xres, yres);
    campView = new Container(xres, yres);
    campView->add(new Container(50, yres));
    auto* side = new Container(350, yres);
    side->setLayout(4);
    side->add(new Label(350, 30, "Korvanthel v0.49", 0));
    textBox = new Container(350, s.boxHeight);
    side->add(textBox);
    side->add(new KButton(350, s.row, campStudio, "Campaign blueprints", nullptr));
    // The campaign itself is the button's argument, which `showRewards` casts back.
    viewButton = new KButton(350, s.row, showRewards, "Show Tech", this);
    side->add(viewButton);
    side->add(new KButton(350, s.row, startCampMission, getLocalText("SM"), nullptr));
    side->add(new KButton(350, s.row, backToMain, getLocalText("QT"), nullptr));
    campView->add(side);
    // Pane 0 holds the map. `toggleRewards` switches to pane 1 for the tech view and back.
    bigBox = new MultiContainer(s.map.x, s.map.y, 2);
    vmap = new VMap(s.map.x, s.map.y);
    bigBox->add(vmap);
    campView->add(bigBox);
    vmap->setCampaign(this);
}

void Campaign::select(VNode* node)
{
    // The box is cleared before the null check, so `select(nullptr)` blanks it but leaves
    // `selected` as it was.
    if (textBox)
        textBox->clear();
    if (!node)
        return;
    if (textBox) {
        const camp::ScreenSizes s = camp::screenSizes(screenW, screenH);
        const camp::InfoRows rows = camp::infoRows(camp::systemLines(*node), s.boxHeight, s.row);
        for (const std::string& line : rows.lines)
            textBox->add(new Label(350, rows.row, line, 0));
    }
    selected = node;
}

void Campaign::tell(const std::string& text)
{
    if (!textBox)
        return;
    textBox->clear();
    // The text replaces the box's content, wrapped at the box's width.
    const HintRows h = hintRows(text, int(textBox->getSize().x), screenH);
    for (const std::string& row : h.rows)
        textBox->add(new Label(int(textBox->getSize().x), tipRowHeight(screenH), row, h.size));
}

void Campaign::toggleRewards()
{
    if (!bigBox)
        return;
    // The current pane is the toggle's state; the button text follows it.
    if (bigBox->getCurrentPane() == 1) {
        bigBox->setCurrentPane(0);
        viewButton->setText("Show Tech");
        return;
    }
    bigBox->setCurrentPane(1);
    viewButton->setText("Show Map");
    // The tech columns are rebuilt from the campaign's current values each time the tech view
    // opens.
    bigBox->clear();
    const camp::ScreenSizes s = camp::screenSizes(screenW, screenH);
    auto* totals = new Container(s.techColumn, s.map.y);
    auto* unlocks = new Container(s.techColumn, s.map.y);
    bigBox->add(totals);
    bigBox->add(unlocks);
    for (const std::string& line : camp::totalsLines(*this))
        totals->add(new Label(s.techColumn, s.row, line, 0));
    for (const std::string& line : camp::unlockLines(*this))
        unlocks->add(new Label(s.techColumn, s.unlockRow, line, 0));
}
