#pragma once
// A host's lobby served on loopback for a network test.
#include "net/HostLobby.h"
#include "net/Network.h"
#include "net/Service.h"
#include "units/Player.h"
#include "world/World.h"

/**
 * While it lives, the world is a host's network world in its lobby, player 0
 * and the host 1, with the game's own handlers installed and the server role
 * on a port of its own. Made after the world and the game's network, it goes
 * before them.
 */
struct ServedLobby {
    explicit ServedLobby(World& world)
    {
        world.addPlayer(Player(1, "Host", false));
        world.setSize(2, 1, 2);
        netWorld = &world;
        theWorld = &world;
        installHostLobby();
        setupServer(0);
    }
    ~ServedLobby()
    {
        resetHosts();
        hostLobbyHooks() = HostLobbyHooks();
        netWorld = nullptr;
        theWorld = nullptr;
    }
    ServedLobby(const ServedLobby&) = delete;
    ServedLobby& operator=(const ServedLobby&) = delete;
};
