#pragma once

#include <cstdint>
#include <functional>
#include <string>

/** An online game as the lobby server lists it (packet 19). */
struct HostStatus {
    int gameId = 0;
    int maxPlayers = 0;
    int players = 0;
    uint16_t password = 0;   // the password's hash; 0 none
    std::string name;
};

/**
 * What the network asks of the screens. The front end fills it at start-up;
 * tests fill it with a recorder. Every entry is called on the main thread
 * while the inbox drains; an empty entry is skipped.
 */
struct NetScreens {
    // Fires the menu loop's user event of that code (0 lobby refresh,
    // 1 loading, 2 start, 3 client loading, 4 client skinning, 5 online list
    // changed, 6 joined an online game, 8 connection to the game host lost).
    std::function<void(int code)> triggerEvent;
    // The multiplayer lobby's world type and size (packet 3).
    std::function<void(int type, int size)> setWST;
    // The multiplayer lobby's map name (packet 21).
    std::function<void(const std::string& name)> setMapName;
    // A line for the online screen's chat box (packet 18 without a world).
    std::function<void(const std::string& line)> addLobbyChat;
    // The message label of the multiplayer and online screens.
    std::function<void(const std::string& text)> setDCMessage;
    // The online lobby server is gone (its message already set): a game's
    // lobby is left with its network roles and world, and the multiplayer
    // screen shows; a game past its lobby goes on without the server.
    std::function<void()> lobbyServerLost;
    // An online game's status (packet 19), after the online game list took
    // it; event 5 follows it.
    std::function<void(const HostStatus& game)> gameStatus;
    // The world type and size chosen on the multiplayer lobby (a host sends
    // them with the lobby state); empty: 0 and 0.
    std::function<int()> lobbyWorldType;
    std::function<int()> lobbyWorldSize;
    // A client's loading: the fraction of the world's sectors received.
    std::function<void(float fraction)> sectorsReceived;
};

// The one set of screen calls, empty until filled.
NetScreens& netScreens();
// Fires the menu loop's user event of that code through the screens'
// `triggerEvent`; nothing while it is empty.
void fireEvent(int code);
