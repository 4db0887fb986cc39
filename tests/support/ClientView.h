#pragma once
// What a client of a game host shows of its lobby: the packets a raw client
// of the test's received from the host, applied in order by the client's own
// dispatch to a network world of its own, without screens (the process's
// lobby screens are the host's).
#include <string>
#include <vector>

#include "net/NetScreens.h"
#include "net/Network.h"
#include "support/NetPeers.h"
#include "units/Player.h"
#include "world/World.h"

struct ClientView {
    // Applies what `from` received since the last look. While it does, the
    // view's world is `netWorld`, its local index `thisPlayer` and the
    // screens none; the host's are put back afterwards.
    void look(const RawHost& from)
    {
        World* const hostWorld = netWorld;
        const int hostPlayer = thisPlayer;
        const NetScreens hostScreens = netScreens();
        netScreens() = NetScreens();
        netWorld = &world;
        thisPlayer = me;
        for (; seen < from.received.size(); ++seen)
            handleClientPacket(from.received[seen]);
        me = thisPlayer;
        netWorld = hostWorld;
        thisPlayer = hostPlayer;
        netScreens() = hostScreens;
    }

    // Each row as the client shows it: the player's name, then "+" when ready.
    std::vector<std::string> rows() const
    {
        std::vector<std::string> out;
        for (const Player& p : world.getPlayers())
            if (p.pid != 0)
                out.push_back(p.name + (p.ready ? "+" : ""));
        return out;
    }

    World world{false};
    int me = 1;   // the client's `thisPlayer`, as the host's lobby states set it
    size_t seen = 0;
};
