/*
 * Turns a finished world's factions into a `ScoreTable` of text cells and an outcome key, then
 * rebuilds the end screen from it. `generateScoreScreen` gathers the world's players, passes them
 * to `scoreTable` with `thisPlayer` and whether the game was decided, and then fills
 * `gameStatContainer` with a header row, a scrollable block of faction rows and the buttons. It
 * also sets the shared `outcome` label and `saveReplayButton`. `statText` turns each float
 * statistic into an int's text.
 */
#include "frontend/ScoreScreen.h"

#include <climits>
#include <cmath>

#include "engine/Local.h"
#include "engine/NumericSettings.h"
#include "frontend/MenuLayout.h"
#include "frontend/Menus.h"
#include "frontend/MultiFlows.h"
#include "frontend/ReplayFlows.h"
#include "net/Replay.h"
#include "ui/Container.h"
#include "ui/KButton.h"
#include "ui/Label.h"
#include "units/Player.h"
#include "world/World.h"

namespace {

// Column keys in the order of every row's cells.
const std::array<const char*, 7> kHeaders = {"NM", "UB", "UL", "CM", "CU", "HM", "HU"};

// One row of seven labels, each `cell.x` wide.
Container* row(const std::array<std::string, 7>& cells, glm::ivec2 cell, int width)
{
    auto* r = new Container(width, cell.y);
    r->setLayout(0);
    for (const std::string& text : cells)
        r->add(new Label(cell.x, cell.y, text, 0));
    return r;
}

} // namespace

// Clamps before the cast, because converting an out-of-range double to int is undefined: 3.9 gives
// "3", -2.7 gives "-2", 1e12 gives the text of INT_MAX.
std::string statText(double value)
{
    if (std::isnan(value))
        return "0";
    if (value >= double(INT_MAX))
        return int2str(INT_MAX);
    if (value <= double(INT_MIN))
        return int2str(INT_MIN);
    return int2str(int(value));
}

ScoreTable scoreTable(const std::vector<const Player*>& factions, int localPid, bool decided)
{
    // A side has won when some faction other than 0 with units left is `p` itself or shares its
    // non-empty team. A player with team "A" and no units still wins if a teammate in "A" keeps 5
    // units; an empty team counts only itself.
    const auto won = [&factions](const Player& p) {
        for (const Player* f : factions)
            if (f->pid != 0 && f->units > 0 && (f == &p || (!p.team.empty() && f->team == p.team)))
                return true;
        return false;
    };
    ScoreTable table;
    const Player* local = nullptr;
    for (const Player* f : factions) {
        const Player& p = *f;
        if (p.pid == 0)
            continue;
        if (p.pid == localPid)
            local = &p;
        // Every faction of a winning team is named, once each.
        if (decided && won(p))
            table.winners += (table.winners.empty() ? "" : ", ") + p.name;
        const PlayerStats& s = p.stats;
        table.rows.push_back({p.name, int2str(s.built), int2str(s.deaths), statText(s.cMined),
                              statText(s.cUsed), statText(s.hMined), statText(s.hUsed)});
    }
    if (!decided)
        table.outcomeKey = "NF";
    else if (local)
        table.outcomeKey = won(*local) ? "VY" : "DF";
    else
        table.outcomeKey = table.winners.empty() ? "NW" : "WB";
    return table;
}

void generateScoreScreen(World* w)
{
    if (!gameStatContainer || !w)
        return;
    // The save button goes with the rows.
    gameStatContainer->clear();
    saveReplayButton = nullptr;

    const int xres = intSetting(Setting::XRes), yres = intSetting(Setting::YRes);
    const glm::ivec2 cell = menus::scoreCellSize(xres, yres);
    std::array<std::string, 7> header;
    for (size_t i = 0; i < header.size(); ++i)
        header[i] = getLocalText(kHeaders[i]);
    gameStatContainer->add(row(header, cell, xres));

    std::vector<const Player*> factions;
    for (int i = 0; i < w->playerCount(); ++i)
        factions.push_back(w->getPlayer(i));
    // During a replay `thisPlayer` is 0, and faction 0 is skipped, so no local faction is found
    // and the viewer's keys apply.
    const ScoreTable table = scoreTable(factions, thisPlayer, w->isDecided());
    if (outcome)
        outcome->setText(getLocalText(table.outcomeKey) +
                         (table.outcomeKey == "WB" ? " " + table.winners : std::string()));
    const glm::ivec2 rowsSize = menus::scoreRowsSize(xres, yres);
    auto* rows = new Container(rowsSize.x, rowsSize.y);
    rows->setScrollable(true);
    rows->setScrollScale(10);
    for (const auto& cells : table.rows)
        rows->add(row(cells, cell, xres));
    // A recording that ran out before the game's end (cut short, or its
    // host left) played what it had: the figures are not the game's.
    if (playsReplay(w) && !w->isDecided())
        rows->add(new Label(xres, cell.y, getLocalText("RPE"), 0));
    gameStatContainer->add(rows);

    gameStatContainer->add(new KButton(cell.x, cell.y, resetMulti, getLocalText("AC"), nullptr));
    // Only a world that records, not one playing a recording back, can keep its replay.
    if (w->getReplay() && !w->getReplay()->isReadReplay()) {
        saveReplayButton = new KButton(cell.x, cell.y, saveReplay, getLocalText("SR"), w);
        gameStatContainer->add(saveReplayButton);
    }
}
