// The lobby's player table: one row per player of the bound world (faction 0,
// the neutral one, has none) in six columns: name or computer-player script,
// start unit, precursor, colours, team, start position. Each row's widgets
// write into their `Player` in place; the table is refreshed after every
// change of the world's players, before the next edit.

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "ai/AI.h"
#include "ai/InstalledAIs.h"
#include "engine/Local.h"
#include "engine/NumericSettings.h"
#include "engine/Random.h"
#include "frontend/Lobby.h"
#include "frontend/LobbyHooks.h"
#include "frontend/StartUnits.h"
#include "net/Network.h"
#include "ui/Container.h"
#include "ui/KButton.h"
#include "ui/KComboBox.h"
#include "ui/KDoubleDropMenu.h"
#include "ui/KNameMenu.h"
#include "ui/KSlider.h"
#include "ui/KTextField.h"
#include "ui/MenuItem.h"
#include "units/BluePrint.h"
#include "units/Player.h"
#include "world/World.h"

namespace {

const glm::vec3 kItemColour(0.6f, 1.0f, 0.8f);

// The built-in precursor designs, by `precursorChoice`.
const char* const kPrecursors[] = {"Proto", "Stryder", "Explorer", "Ostrel", "Fist", "Micro"};

lobby::Sizes tableSizes()
{
    return lobby::sizes(intSetting(Setting::XRes), intSetting(Setting::YRes), 0);
}

TextItem* textItem(int width, const std::string& text)
{
    return new TextItem(width, tableSizes().rowItemH, text, kItemColour);
}

World* boundWorld(void* worldAddress)
{
    return worldAddress ? *static_cast<World**>(worldAddress) : nullptr;
}

// Whether a game is being prepared at all: the start-unit and team fields
// ignore edits without one.
bool preparing()
{
    return (lobbyHooks.netWorld && lobbyHooks.netWorld()) || (lobbyHooks.preWorld && lobbyHooks.preWorld());
}

// The name of a computer player led by installed script `id`: the script's
// name and "(AI)". Its row's menu lists the scripts by these names, the
// chosen one by the player's own name, so the name the host picks is the
// one every screen shows. Empty for an index that names no script.
std::string computerName(int id)
{
    if (id < 0 || id >= int(installedAIs.size()))
        return {};
    return installedAIs[size_t(id)].name + " " + getLocalText("AI");
}

// A computer player named after its script `id`, in the lobby of `present`
// (its own entry, if it stands there, aside): another player there, human or
// not, keeps the name it has, and this one takes the first free number
// after it ("standard (AI) 2"). An index that names no script leaves the
// name as it is, made distinct all the same.
void nameComputer(Player& p, int id, const std::vector<Player>& present)
{
    if (const std::string name = computerName(id); !name.empty())
        p.name = name;
    p.takeFreeName(present);
}

// The world of a shown lobby whose faction list holds the player; null
// when none does.
World* worldHolding(const Player* p)
{
    for (Lobby* lobby : {singleLobby, multiLobby, replayLobby, tutLobby}) {
        World* w = lobby ? lobby->getWorld() : nullptr;
        for (int i = 0; w && i < w->playerCount(); ++i)
            if (w->getPlayer(i) == p)
                return w;
    }
    return nullptr;
}

// The computer players changed: a host tells every player the lobby and
// the ready flags (a computer player is ready from the start); anywhere
// else it is shared as any other change.
void shareComputerPlayers()
{
    if (!lobbyHooks.sharePlayers || !lobbyHooks.sharePlayers())
        informOthers();
}

} // namespace

void addPrecursors(KDropMenu* m)
{
    for (const char* name : kPrecursors)
        m->addItem(textItem(tableSizes().textItemW, name));
}

void setStartChoices(KDropMenu* m, int i)
{
    if (m->getItemNum() == i + 1)
        return;
    m->clearItems();
    const int width = tableSizes().posItemW;
    m->addItem(textItem(width, "Obs"));
    for (int k = 1; k <= i; ++k)
        m->addItem(textItem(width, std::to_string(k)));
}

void setStartUnits(KDropMenu* m)
{
    const int width = tableSizes().startItemW;
    for (const std::string& name : startUnitList)
        m->addItem(textItem(width, name));
}

void addColors(KDropMenu* m)
{
    const lobby::Sizes s = tableSizes();
    for (int i = 0; i < 18; ++i)
        m->addItem(new ColorItem(s.colourItemW, s.rowItemH, int2PColor(i)));
}

void Lobby::updatePlayers()
{
    if (!thisWorld)
        return;
    const size_t wanted = size_t(std::max(0, thisWorld->playerCount() - 1));
    while (pData[0].size() < wanted)
        addRow(*thisWorld->getPlayer(int(pData[0].size()) + 1));
    keepTypingWithItsPlayer(wanted);
    if (pData[0].size() > wanted)
        trimRows(wanted);

    // A local faction the world does not hold (a network index gone wrong)
    // locks every row, as a ready one does.
    const Player* local = thisWorld->getPlayer(thisPlayer);
    const bool localReady = !local || local->ready;
    holders.resize(wanted);
    for (size_t r = 0; r < wanted; ++r) {
        Player& p = *thisWorld->getPlayer(int(r) + 1);
        const RowHolder holder{p.ai.get(), p.pid == thisPlayer};
        if (holders[r] != holder)
            closeLists(r);
        holders[r] = holder;
        refreshRow(r, p, localReady);
    }

    Component* const options[] = {worldSize, worldFile, worldType, winOpts, addAIButton, remAIButton};
    for (Component* option : options)
        option->setEditable(!joined);
    maxPlayers->setText(std::to_string(thisWorld->maxPlayers));
    winOpts->setSelection(thisWorld->getWinMode());
}

void refreshLobbiesOf(const World* world)
{
    for (Lobby* lobby : {singleLobby, multiLobby, replayLobby, tutLobby})
        if (lobby && lobby->getWorld() && (!world || lobby->getWorld() == world))
            lobby->updatePlayers();
}

void Lobby::trimRows(size_t n)
{
    for (Container* column : pTypes)
        column->clearWithoutDelete();
    for (auto& column : pData) {
        while (column.size() > n) {
            delete column.back();
            column.pop_back();
        }
    }
    restackColumns();
}

void Lobby::restackColumns()
{
    for (size_t c = 0; c < pData.size(); ++c) {
        pTypes[c]->clearWithoutDelete();
        for (Component* widget : pData[c])
            pTypes[c]->add(widget);
    }
}

void Lobby::keepTypingWithItsPlayer(size_t wanted)
{
    const size_t rows = std::min(holders.size(), pData[0].size());
    std::vector<bool> settled(pData[0].size(), false);
    bool moved = false;
    for (size_t from = 0; from < rows; ++from) {
        const RowHolder held = holders[from];
        // Only the local player and a computer player are told apart, and
        // only their rows take typing.
        if (settled[from] || (!held.ai && !held.local))
            continue;
        const auto* start = static_cast<const KComboBox*>(pData[1][from]);
        const auto* team = static_cast<const KTextField*>(pData[4][from]);
        if (!start->isEditing() && !team->isEditing())
            continue;
        for (size_t to = 0; to < wanted; ++to) {
            const Player& p = *thisWorld->getPlayer(int(to) + 1);
            if (RowHolder{p.ai.get(), p.pid == thisPlayer} != held)
                continue;
            if (to != from && !settled[to]) {
                for (auto& column : pData)
                    std::swap(column[from], column[to]);
                settled[to] = true;
                moved = true;
            }
            break;
        }
    }
    if (moved)
        restackColumns();
}

void Lobby::addRow(Player& p)
{
    const int h = dims.rowH;
    auto* name = new KNameMenu(dims.column[0], h, updateAIType);
    auto* start = new KComboBox(dims.column[1], h, updateStartData, "");
    start->setText(p.startPrint);
    setStartUnits(start);
    auto* precursor = new KDropMenu(dims.column[2], h, updatePrecursorData);
    addPrecursors(precursor);
    auto* colours = new KDoubleDropMenu(dims.column[3], h, updateColorData);
    addColors(colours);
    auto* team = new KTextField(dims.column[4], h, updateTeamData, "");
    team->setCallOnChange(true);
    auto* position = new KDropMenu(dims.column[5], h, updateStartPos);

    Component* const row[kColumns] = {name, start, precursor, colours, team, position};
    for (size_t c = 0; c < size_t(kColumns); ++c) {
        pData[c].push_back(row[c]);
        pTypes[c]->add(row[c]);
    }
}

void Lobby::closeLists(size_t r)
{
    for (auto& column : pData)
        if (auto* list = dynamic_cast<KDropMenu*>(column[r]))
            list->close();
}

void Lobby::refreshRow(size_t r, Player& p, bool localReady)
{
    const bool own = lobby::owns(localReady, p.pid, thisPlayer, p.ai != nullptr, joined);

    auto* name = static_cast<KNameMenu*>(pData[0][r]);
    name->setReady(p.ready);
    name->setArg(&p);
    // Rows are reused for whichever player comes to stand in them (a removal
    // moves the players up), so the menu always shows this player's script
    // or name, whatever the row's previous player had selected. A computer
    // player's script shows under the player's own name, which is numbered
    // when another player had the script's name first.
    if (p.ai) {
        const int id = p.ai->getScriptID();
        const bool scripted = id >= 0 && id < int(installedAIs.size());
        if (name->getItemNum() != int(installedAIs.size()) ||
            (scripted && (name->getSelection() != id || name->getName() != p.name))) {
            name->clearItems();
            for (int script = 0; script < int(installedAIs.size()); ++script)
                name->addItem(textItem(tableSizes().textItemW, script == id ? p.name : computerName(script)));
            name->setSelection(id);
        }
    } else if (name->getName() != p.name) {
        name->clearItems();
        name->addItem(textItem(tableSizes().textItemW, p.name));
        name->setSelection(0);
    }

    // What the local player is typing, or has typed and not yet stored (a
    // press elsewhere took the focus, and its callbacks are running), stays;
    // the rest shows the world.
    auto* start = static_cast<KComboBox*>(pData[1][r]);
    if (!(own && start->isEditing()))
        start->setText(p.startPrint);
    start->setArg(&p);

    auto* precursor = static_cast<KDropMenu*>(pData[2][r]);
    precursor->setSelection(p.precursorChoice);
    precursor->setArg(&p);

    auto* colours = static_cast<KDoubleDropMenu*>(pData[3][r]);
    colours->setSelection(p.colorChoice);
    colours->setSelection2(p.colorChoice2);
    colours->setArg(&p);

    auto* team = static_cast<KTextField*>(pData[4][r]);
    if (!(own && team->isEditing()))
        team->setText(p.team);
    team->setArg(&p);

    auto* position = static_cast<KDropMenu*>(pData[5][r]);
    position->setArg(&p);
    setStartChoices(position, thisWorld->maxPlayers);
    position->setSelection(p.startPos);

    for (auto& column : pData)
        column[r]->setEditable(own);
}

namespace {

// Stores a row's value in its player and shares the change. The fields call
// back on every press elsewhere and as they lose the focus, and show the
// values the host's lobby state set: a value the player holds already is a
// press that changed nothing, and is neither stored nor shared again.
template <class T>
void change(T& held, const T& value)
{
    if (held == value)
        return;
    held = value;
    informOthers();
}

} // namespace

void updateAIType(KDropMenu* m, void* player)
{
    auto* p = static_cast<Player*>(player);
    if (!p->ai || p->ai->getScriptID() == m->getSelection())
        return;
    p->ai->setEquations(m->getSelection());
    static const std::vector<Player> nobody;
    const World* w = worldHolding(p);
    nameComputer(*p, m->getSelection(), w ? w->getPlayers() : nobody);
    informOthers();
}

void updateStartData(KDropMenu* m, void* player)
{
    if (!preparing())
        return;
    auto* combo = static_cast<KComboBox*>(m);
    auto* p = static_cast<Player*>(player);
    const glm::vec3 found = printExists(combo->getText()) ? glm::vec3(0.0f, 0.2f, 0.0f) : glm::vec3(0.2f, 0.0f, 0.0f);
    combo->setColors(found, glm::vec3(0.0f, 0.1f, 0.2f));
    change(p->startPrint, combo->getText());
}

void updateTeamData(KTextField* t, void* player)
{
    if (!preparing())
        return;
    change(static_cast<Player*>(player)->team, t->getText());
}

void updateColorData(KDropMenu* m, void* player)
{
    auto* p = static_cast<Player*>(player);
    auto* colours = static_cast<KDoubleDropMenu*>(m);
    const int first = colours->getSelection(), second = colours->getSelection2();
    if (p->colorChoice == first && p->colorChoice2 == second)
        return;
    p->colorChoice = first;
    p->colorChoice2 = second;
    informOthers();
}

void updatePrecursorData(KDropMenu* m, void* player)
{
    change(static_cast<Player*>(player)->precursorChoice, m->getSelection());
}

void updateStartPos(KDropMenu* m, void* player)
{
    change(static_cast<Player*>(player)->startPos, m->getSelection());
}

void addAI(void* worldAddress)
{
    World* w = boundWorld(worldAddress);
    if (w && w->maxPlayers > w->playerCount() - 1) {
        const int index = w->playerCount();
        Player newcomer(index, "ai" + std::to_string(index - 1), false);
        newcomer.ai = std::make_shared<AI>();
        nameComputer(newcomer, newcomer.ai->getScriptID(), w->getPlayers());
        newcomer.takeFreeColours(w->getPlayers());
        newcomer.takeFreeStartPos(w->getPlayers(), w->maxPlayers);
        w->addPlayer(newcomer);
        Player* added = w->getPlayer(index);
        added->startPrint = "HR Base";
        added->precursorChoice = randomInt() % 6;
        added->ready = true;
    }
    shareComputerPlayers();
}

void remAI(void* worldAddress)
{
    if (World* w = boundWorld(worldAddress)) {
        for (int i = 0; i < w->playerCount(); ++i)
            if (w->getPlayer(i)->ai) {
                w->removePlayer(i);
                break;
            }
        renumberPlayers(*w);
    }
    shareComputerPlayers();
}

