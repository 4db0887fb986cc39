// A host's resending of the whole world to one peer.
#include "net/Packet.h"
#include "units/Unit.h"
#include "world/Sector.h"
#include "world/World.h"

void World::resendData(const PeerLink& peer)
{
    if (!peer)
        return;
    for (const Sector* s : sectors)
        sendPacket(peer, makeSecPacket(*s));
    for (const auto& [id, u] : unitLookup)
        if (u->isAlive())
            for (ENetPacket* p : makeNewUnitPackets(u))
                sendPacket(peer, p);
}
