/*
 * Builds the reliable ENet packets the game sends, each a type byte followed by fields written
 * through a ByteWriter, and delivers them either to one peer (`sendPacket`) or to every admitted
 * peer of the hosted server (`broadcastPacket`). Callers give up each packet they pass in: both
 * delivery paths first show it to an optional tap, and free any packet that no peer queued.
 * Broadcasts are also recorded into the network world's replay before they are sent. The two taps
 * are function-local statics, so setting or reading them does not depend on the order in which
 * globals are constructed.
 */
#include "net/Packet.h"

#include <vector>

#include "engine/ByteStream.h"
#include "net/Network.h"
#include "net/Replay.h"
#include "net/Service.h"
#include "units/Player.h"
#include "units/Unit.h"
#include "world/Pallet.h"
#include "world/Sector.h"
#include "world/World.h"

std::atomic<ENetHost*> server{nullptr};
std::atomic<ENetPeer*> clientPeer{nullptr};

namespace {

BroadcastTap& tap()
{
    // Made on first use, so a tap can be set before any packet is built.
    static BroadcastTap t;
    return t;
}

BroadcastTap& sendTap()
{
    static BroadcastTap t;
    return t;
}

}

bool takesRecords()
{
    // A client connection decides it alone; otherwise only a current world whose replay is being
    // read, that is played back, takes records.
    if (clientPeer)
        return true;
    const Replay* replay = theWorld ? theWorld->getReplay() : nullptr;
    return replay && replay->isReadReplay();
}

ENetPacket* makeStringPacket(int type, std::span<const uint8_t> bytes)
{
    std::vector<uint8_t> out;
    // Room for the type byte and the closing zero: type 9 with 3 bytes gives 5 bytes, namely 9,
    // the three bytes, then 0.
    out.reserve(bytes.size() + 2);
    out.push_back(static_cast<uint8_t>(type));
    out.insert(out.end(), bytes.begin(), bytes.end());
    out.push_back(0);
    return enet_packet_create(out.data(), out.size(), ENET_PACKET_FLAG_RELIABLE);
}

ENetPacket* makeStringPacket(int type, const std::string& text)
{
    // The string's bytes as stored, zero bytes included; its own terminator is not copied, and the
    // span overload adds the closing zero.
    return makeStringPacket(type, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

ENetPacket* makeUnitPosPacket(const Unit* unit)
{
    ByteWriter out;
    unit->writePPacket(out);
    return makeStringPacket(9, out.data());
}

namespace {

ENetPacket* reliable(const ByteWriter& out)
{
    // ENet copies the writer's bytes into the new packet, so the writer may go out of scope
    // afterwards.
    return enet_packet_create(out.data().data(), out.data().size(), ENET_PACKET_FLAG_RELIABLE);
}

}

ENetPacket* makeIntPacket(char type, int v)
{
    ByteWriter out;
    out.u8(uint8_t(type));
    out.i32(v);
    return reliable(out);
}

ENetPacket* make2fPacket(char type, float a, float b)
{
    ByteWriter out;
    out.u8(uint8_t(type));
    out.f32(a);
    out.f32(b);
    return reliable(out);
}

ENetPacket* makeChatPacket(int sender, int kind, const std::string& text)
{
    ByteWriter out;
    out.u8(18);
    out.u8(uint8_t(sender));
    out.u8(uint8_t(kind));
    out.text8(text);
    out.u8(0);
    return reliable(out);
}

namespace {

// The players' figures after the type: the count, then for each player from
// 1 on its unit count and statistics (game over and standings alike).
ENetPacket* makeFiguresPacket(uint8_t type, const std::vector<Player>& players)
{
    ByteWriter out;
    out.u8(type);
    out.u8(uint8_t(players.size()));
    // Player 0 is counted but not written. With three players the packet is 2 + 60 × 2 = 122
    // bytes: per player a 4-byte unit count, two 4-byte integers and twelve 4-byte floats.
    for (size_t x = 1; x < players.size(); ++x) {
        out.i32(players[x].units);
        const PlayerStats& s = players[x].stats;
        out.i32(s.built);
        out.i32(s.deaths);
        for (float f : {s.cMined, s.cUsed, s.hMined, s.hUsed, s.ldps, s.hdps, s.hp, s.lhp, s.hhp, s.crate, s.hrate, s.brate})
            out.f32(f);
    }
    return reliable(out);
}

}

ENetPacket* makeGOPacket(const std::vector<Player>& players)
{
    return makeFiguresPacket(15, players);
}

ENetPacket* makeStandingsPacket(const std::vector<Player>& players)
{
    return makeFiguresPacket(23, players);
}

ENetPacket* makeSafeStringPacket(int type, const std::string& text)
{
    ByteWriter out;
    out.u8(uint8_t(type));
    out.text8(text);
    return reliable(out);
}

ENetPacket* make2BPacket(char type, char a, char b)
{
    const uint8_t bytes[] = {uint8_t(type), uint8_t(a), uint8_t(b)};
    return enet_packet_create(bytes, sizeof bytes, ENET_PACKET_FLAG_RELIABLE);
}

ENetPacket* make4BPacket(char type, char a, char b, char c, char d)
{
    const uint8_t bytes[] = {uint8_t(type), uint8_t(a), uint8_t(b), uint8_t(c), uint8_t(d)};
    return enet_packet_create(bytes, sizeof bytes, ENET_PACKET_FLAG_RELIABLE);
}

ENetPacket* makePrintPacket(int type, const std::string& name, std::span<const uint8_t> print)
{
    ByteWriter out;
    out.u8(uint8_t(type));
    out.text8(name);
    out.bytes(print);
    return reliable(out);
}

ENetPacket* makeLobbyPacket(const std::vector<Player>& players, int receiver, int worldType, int worldSize,
                            int maxPlayers, int victoryMode)
{
    ByteWriter out;
    out.u8(3);
    // The count written is players.size(), index 0 included, while lobby records follow only for
    // players 1 on.
    for (int v : {receiver, worldType, worldSize, maxPlayers, victoryMode, int(players.size())})
        out.u8(uint8_t(v));
    for (size_t i = 1; i < players.size(); ++i)
        players[i].writeLobby(out);
    out.u8(0);
    return reliable(out);
}

ENetPacket* makeSecPacket(const Sector& sector)
{
    ByteWriter out;
    out.u8(17);
    const glm::ivec3 at = sector.getIndex();
    // Each grid index component is narrowed to one byte.
    out.u8(uint8_t(at.x));
    out.u8(uint8_t(at.y));
    out.u8(uint8_t(at.z));
    sector.getBlocks()->forEach([&out](const Block& b) {
        out.i8(b.type);
        out.i8(b.pos[0]);
        out.i8(b.pos[1]);
        out.i8(b.pos[2]);
    });
    return reliable(out);
}

ENetPacket* makePalletPacket(const Pallet& pallet)
{
    ByteWriter out;
    out.u8(22);
    pallet.write(out);
    return reliable(out);
}

ENetPacket* makeHostStatPacket(const std::string& name, int gameId, int maxPlayers, int players, uint16_t password)
{
    ByteWriter out;
    out.u8(19);
    out.u8(uint8_t(gameId));
    out.u8(uint8_t(maxPlayers));
    out.u8(uint8_t(players));
    out.u16(password);
    out.text8(name);
    out.u8(0);
    return reliable(out);
}

ENetPacket* makeAddressPacket(const ENetAddress& address)
{
    ENetAddress to = address;
    ENetAddress placeholder{};
    // The placeholder is parsed on each call so that it is compared in ENet's stored form. It is
    // replaced only when `lobbyAddress` gives an address; otherwise the placeholder is sent as it
    // is.
    enet_address_set_host_ip(&placeholder, "192.168.1.1");
    if (to.host == placeholder.host)
        if (const ENetAddress* lobby = lobbyAddress())
            to.host = lobby->host;
    ByteWriter out;
    out.u8(20);
    // The host is copied byte by byte as stored, so it keeps network order, while the port goes
    // through `u16`.
    const auto* host = reinterpret_cast<const uint8_t*>(&to.host);
    out.bytes(std::span(host, sizeof to.host));
    out.u16(to.port);
    out.u16(0);
    return reliable(out);
}

std::array<ENetPacket*, 3> makeNewUnitPackets(const Unit* unit)
{
    ByteWriter summary;
    unit->writeBPacket(summary);
    ByteWriter structure;
    unit->writeSPacket(structure, nullptr);
    // Clients take these in this order: summary 10, structure 8, then position 9.
    return {makeStringPacket(10, summary.data()), makeStringPacket(8, structure.data()), makeUnitPosPacket(unit)};
}

void broadcastNewUnit(const Unit* unit)
{
    for (ENetPacket* p : makeNewUnitPackets(unit))
        broadcastPacket(p);
}

void sendPacket(ENetPeer* peer, ENetPacket* packet)
{
    if (!packet)
        return;
    // The tap sees the packet before the peer and size checks, so it also records packets that end
    // up freed unsent.
    if (sendTap())
        sendTap()(*packet);
    std::lock_guard hold(netLock());
    // When the peer is null, the packet is too large, or `enet_peer_send` fails, ENet has not
    // taken the packet, so it is freed here.
    if (!peer || packet->dataLength > kMaxPacket || enet_peer_send(peer, 0, packet) != 0)
        enet_packet_destroy(packet);
}

void sendPacket(const PeerLink& to, ENetPacket* packet)
{
    if (!packet)
        return;
    std::lock_guard hold(netLock());
    // Checked under the network lock, where connections also end, so the connection cannot end
    // between this check and the send.
    if (isCurrent(to)) {
        sendPacket(to.peer, packet);
        return;
    }
    // A link to an ended connection still shows its packet to the send tap before the packet is
    // freed.
    if (sendTap())
        sendTap()(*packet);
    enet_packet_destroy(packet);
}

void broadcastPacket(ENetPacket* packet)
{
    if (!packet)
        return;
    if (tap())
        tap()(*packet);
    // What a host tells everybody goes into its recording first.
    if (netWorld)
        netWorld->recordPacket(*packet);
    std::lock_guard hold(netLock());
    ENetHost* host = server.load();
    if (host && packet->dataLength <= kMaxPacket) {
        // The game's players only: a peer's user data is its player index,
        // 0 until the host lets it in (and always for the lobby server's
        // connection on an online host's one ENet host).
        for (ENetPeer* p = host->peers; p < host->peers + host->peerCount; ++p)
            if (p->state == ENET_PEER_STATE_CONNECTED && p->data != nullptr)
                enet_peer_send(p, 0, packet);
    }
    // `enet_peer_send` raises the reference count for each peer queue it joins. Zero means no peer
    // took the packet; otherwise ENet frees it once every peer is done with it.
    if (packet->referenceCount == 0)
        enet_packet_destroy(packet);   // no peer took it
}

void setBroadcastTap(BroadcastTap t)
{
    // An empty function makes the tap checks in `broadcastPacket` skip it.
    tap() = std::move(t);
}

void setSendTap(BroadcastTap t)
{
    sendTap() = std::move(t);
}
