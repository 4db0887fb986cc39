#pragma once

#include <functional>
#include <string>

class World;

/**
 * What the lobby calls outside itself: the menu flows behind its buttons,
 * the worlds the menus and the network hold, and the network's share of a
 * lobby change. The menu set-up and the network fill these before the first
 * lobby is shown; an empty entry does nothing (or answers null, false).
 * Main thread only.
 */
struct LobbyHooks {
    // The ready buttons by mode, and "QT" in every mode; each is given the
    // address of the lobby's bound world pointer (`World**`).
    std::function<void(void*)> startSingleGame;  // mode 0 "BG"
    std::function<void(void*)> ready;            // mode 1 "RD"
    std::function<void(void*)> startReplay;      // mode 2 "BG"
    std::function<void(void*)> startTutGame;     // mode 3 "BG"
    std::function<void(void*)> resetMulti;       // "QT"

    // The skirmish or tutorial world while its lobby or score screen is up.
    std::function<World*()> preWorld;
    // The network game's or replay's world.
    std::function<World*()> netWorld;

    // The host's and the client's share of a lobby change: true when this
    // process is one of them and the change was shared (the host also
    // refreshes the multiplayer lobby); false leaves a single-player lobby.
    std::function<bool()> shareLobby;
    // The host's share of a change of its lobby's players (a computer player
    // added or removed): the lobby and every ready flag sent, the
    // multiplayer lobby refreshed; false when this process does not host.
    std::function<bool()> sharePlayers;
    // A world option (type, size, victory mode, maximum of players) changed
    // in the lobby that shows this world: a host sends its players the lobby
    // when it is the network world. A client sends nothing for them.
    std::function<void(const World*)> worldChosen;
    // A host announces the accepted map by name (packet 21).
    std::function<void(const std::string&)> mapChosen;
    // The maximum of players changed: an online host sends its status.
    std::function<void()> maxPlayersChanged;
};

extern LobbyHooks lobbyHooks;

// Shares the local player's lobby choices after an edit: the network's share
// when it takes it, otherwise a refresh of the table of the lobby that shows
// the edited world (skirmish, tutorial or replay).
void informOthers();
