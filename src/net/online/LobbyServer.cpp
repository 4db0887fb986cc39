/*
 * Runs a lobby server for peers numbered by the caller: connected records each client's address
 * and join pace, receive dispatches packets by their first byte (0 name, 18 chat, 19 host status,
 * 20 join request), and disconnected withdraws the peer's game and keeps a pace that is not yet
 * refilled under its address. Games are kept by id from 1 to 255, and every change is announced to
 * the named clients and to the game's host. A join that passes the pace and the password hash
 * check sends each side the other's address. A peer must be connected before its packets are
 * taken; a malformed packet is logged and answered with false.
 */
#include "net/online/LobbyServer.h"

#include <algorithm>
#include <cstring>
#include <iostream>

#include <enet/enet.h>

#include "engine/ByteStream.h"
#include "net/Packet.h"
#include "net/online/Lobby.h"

namespace {

constexpr int kMaxGameId = 255;
constexpr size_t kMaxLine = 255;

// Builds a chat packet (18): two zero bytes, the line cut to kMaxLine characters, and a closing
// zero, which is the same shape receive accepts for incoming chat.
std::vector<uint8_t> chatLine(const std::string& line)
{
    ByteWriter out;
    out.u8(18);
    out.u8(0);
    out.u8(0);
    out.text8(line.substr(0, kMaxLine));
    out.u8(0);
    return out.data();
}

// A full bucket in ms: 16 joins times 100 ms is 1600. A new client starts with this, because it is
// also Pace's default credit.
constexpr uint32_t kJoinCredit = kJoinBurst * kJoinEveryMs;

// Puts the host in bits 16 to 47 and the port in the low 16 bits, so each host and port pair gets
// its own key.
uint64_t keyOf(uint32_t host, uint16_t port)
{
    return uint64_t(host) << 16 | port;
}

} // namespace

// All pace arithmetic uses uint32 differences, so elapsed times stay correct when the clock wraps.
LobbyServer::LobbyServer(Send send, Clock nowMs) : send(std::move(send)), nowMs(std::move(nowMs))
{
    if (!this->nowMs)
        this->nowMs = [] { return uint32_t(enet_time_get()); };
}

// The sum is taken in 64 bits so it cannot wrap. Example: a credit of 1000 checked 300 ms after
// last gives 1300, which is below 1600 and so not full.
bool LobbyServer::Pace::full(uint32_t now) const
{
    return credit + uint64_t(now - last) >= kJoinCredit;
}

// Refills by the elapsed ms, capped at 1600, then spends 100 per join. Example: a fresh client
// asking 17 joins at one instant gets 16 (1600 down to 0) and the 17th is refused; 100 ms later
// one more is allowed.
bool LobbyServer::Pace::take(uint32_t now)
{
    credit = uint32_t(std::min<uint64_t>(kJoinCredit, credit + uint64_t(now - last)));
    last = now;
    if (credit < kJoinEveryMs)
        return false;
    credit -= kJoinEveryMs;
    return true;
}

void LobbyServer::forgetRefilled(uint32_t now)
{
    // Departures are queued oldest first, so the loop stops at the first one younger than 1600 ms,
    // by which time any pace has refilled.
    while (!leftAt.empty() && now - leftAt.front().second >= kJoinCredit) {
        auto it = owed.find(leftAt.front().first);
        // The full check keeps an entry that a later departure from the same key replaced and that
        // has not refilled yet; its own queue entry removes it later.
        if (it != owed.end() && it->second.full(now))
            owed.erase(it);
        leftAt.pop_front();
    }
}

void LobbyServer::connected(int peer, uint32_t host, uint16_t port)
{
    const uint32_t now = nowMs();
    forgetRefilled(now);
    Client c{host, port, {}, {}};
    c.joins.last = now;
    // A client that reconnects from the same host and port takes back what it owed, so
    // reconnecting does not reset its pace.
    if (auto it = owed.find(keyOf(host, port)); it != owed.end()) {
        c.joins = it->second;
        owed.erase(it);
    }
    clients[peer] = c;
}

void LobbyServer::disconnected(int peer)
{
    // The game is withdrawn while the client is still listed, so the withdrawal also reaches it.
    if (const int id = gameOf(peer))
        withdraw(id);
    auto it = clients.find(peer);
    if (it == clients.end())
        return;
    const uint32_t now = nowMs();
    forgetRefilled(now);
    const Client& c = it->second;
    if (c.joins.refused > 0)
        std::cout << "peer " << peer << ": " << c.joins.refused << " joins refused (asked too often)" << std::endl;
    // Only a bucket that is not yet full is kept. Its refused count is reset because that count
    // has just been printed.
    if (!c.joins.full(now)) {
        Pace& left = owed[keyOf(c.host, c.port)];
        left = c.joins;
        left.refused = 0;
        leftAt.push_back({keyOf(c.host, c.port), now});
    }
    clients.erase(it);
}

// Only logs; it returns false for the handlers to pass up from receive.
bool LobbyServer::drop(int peer, const std::string& fault) const
{
    std::cerr << "peer " << peer << ": " << fault << "; dropped" << std::endl;
    return false;
}

int LobbyServer::gameOf(int peer) const
{
    // Linear search. Game ids start at 1, so 0 means none.
    for (const auto& [id, game] : games)
        if (game.hostPeer == peer)
            return id;
    return 0;
}

std::vector<uint8_t> LobbyServer::status(int id, const Game& game) const
{
    ByteWriter out;
    out.u8(19);
    // The casts cut the id and the counts to one byte each.
    out.u8(uint8_t(id));
    out.u8(uint8_t(game.maxPlayers));
    out.u8(uint8_t(game.players));
    out.u16(game.password);
    out.text8(game.name);
    out.u8(0);
    return out.data();
}

std::vector<uint8_t> LobbyServer::address(uint32_t host, uint16_t port) const
{
    ByteWriter out;
    out.u8(20);
    uint8_t raw[4];
    // The four bytes of host are copied in memory order, not converted to another byte order.
    std::memcpy(raw, &host, sizeof raw);   // as ENet stores it
    out.bytes(raw);
    out.u16(port);
    // The answer to a join ends in a zero u16. Host 0 with port 0 means a wrong password or an
    // unknown game; host 0 with port kJoinsTooOften means the join was refused by the pace.
    out.u16(0);
    return out.data();
}

void LobbyServer::announce(int id, const Game& game)
{
    const std::vector<uint8_t> packet = status(id, game);
    for (const auto& [peer, c] : clients)
        if (!c.name.empty() || peer == game.hostPeer)
            send(peer, packet);
}

void LobbyServer::withdraw(int id)
{
    // An unknown id, including 0 for a peer that hosts nothing, does nothing.
    auto it = games.find(id);
    if (it == games.end())
        return;
    Game gone = it->second;
    games.erase(it);
    // Clients receive the withdrawal as a status whose counts and password are zero.
    gone.maxPlayers = 0;
    gone.players = 0;
    gone.password = 0;
    std::cout << "game " << id << " withdrawn" << std::endl;
    announce(id, gone);
}

bool LobbyServer::hostStatus(int peer, std::span<const uint8_t> body)
{
    ByteReader in(body);
    const int id = in.u8();
    Game g;
    g.hostPeer = peer;
    g.maxPlayers = in.u8();
    g.players = in.u8();
    g.password = in.u16();
    g.name = in.text8();
    if (in.u8() != 0 || !in.ok() || !in.atEnd())
        return drop(peer, "game status of the wrong length");
    // The server chooses the id; a host must send 0.
    if (id != 0)
        return drop(peer, "game status naming a game id");
    const int own = gameOf(peer);
    // The name dead or a maximum of 0 withdraws the host's game, if it has one.
    if (g.name == "dead" || g.maxPlayers == 0) {
        withdraw(own);
        return true;
    }
    int at = own;
    // A host that already has a game keeps its id; otherwise the lowest free id is taken. Example:
    // with ids 1 and 2 in use a new host gets 3; with all 255 in use its status is dropped.
    for (int free = 1; at == 0 && free <= kMaxGameId; ++free)
        if (!games.count(free))
            at = free;
    if (at == 0)
        return drop(peer, "no free game id");
    // Replaces the whole entry, so a host's later status updates its listing in place.
    games[at] = g;
    std::cout << "game " << at << " \"" << g.name << "\" " << g.players << "/" << g.maxPlayers << std::endl;
    announce(at, g);
    return true;
}

bool LobbyServer::joinRequest(int peer, std::span<const uint8_t> body)
{
    ByteReader in(body);
    // The body is a u32 hash, a u16 game id and a u16 that is read but ignored. A hash above
    // 0xFFFF never equals a game's u16 password.
    const uint32_t hash = in.u32();
    const int id = in.u16();
    in.u16();
    if (!in.ok() || !in.atEnd())
        return drop(peer, "join request of the wrong length");
    Client& joiner = clients[peer];
    // Past the pace: refused, told in one line for the run (its count with
    // the client's next join taken, or as it leaves).
    if (!joiner.joins.take(nowMs())) {
        if (joiner.joins.refused++ == 0)
            std::cout << "peer " << peer << ": joins asked too often; refused" << std::endl;
        // A join refused by the pace is still answered, so the client learns the reason.
        send(peer, address(0, kJoinsTooOften));
        return true;
    }
    if (joiner.joins.refused > 0) {
        std::cout << "peer " << peer << ": " << joiner.joins.refused << " joins refused (asked too often)"
                  << std::endl;
        joiner.joins.refused = 0;
    }
    auto game = games.find(id);
    // A game with password 0 admits any hash.
    if (game == games.end() || (game->second.password != 0 && game->second.password != hash)) {
        std::cout << "join of game " << id << " refused" << std::endl;
        send(peer, address(0, 0));
        return true;
    }
    // The host is still a client here, because disconnecting withdraws its game first.
    const Client& host = clients[game->second.hostPeer];
    std::cout << "join of game " << id << " introduced" << std::endl;
    // Each side is sent the other's address, the host first.
    send(game->second.hostPeer, address(joiner.host, joiner.port));
    send(peer, address(host.host, host.port));
    return true;
}

bool LobbyServer::receive(int peer, std::span<const uint8_t> packet)
{
    if (!clients.count(peer))
        return drop(peer, "a packet before its connection");
    if (packet.empty())
        return drop(peer, "empty packet");
    // The body is everything after the type byte.
    const std::span<const uint8_t> body = packet.subspan(1);
    Client& c = clients[peer];
    switch (packet[0]) {
    case 0: {
        ByteReader in(body);
        // A name is a zero-terminated string that must fill the body and must not be empty.
        std::string name = in.cstr();
        if (!in.ok() || !in.atEnd() || name.empty())
            return drop(peer, "name of the wrong length");
        c.name = name.substr(0, kMaxPlayerName);
        // Sends every listed game to the newly named client, so it starts with the full list.
        for (const auto& [id, game] : games)
            send(peer, status(id, game));
        return true;
    }
    case 18: {
        ByteReader in(body);
        in.u8();
        in.u8();
        const std::string text = in.text8();
        if (in.u8() != 0 || !in.ok() || !in.atEnd())
            return drop(peer, "chat of the wrong length");
        // Only named clients may chat.
        if (c.name.empty())
            return drop(peer, "chat before a name");
        const std::vector<uint8_t> line = chatLine(c.name + ": " + text);
        // Relays the line to every named client, the sender included.
        for (const auto& [to, other] : clients)
            if (!other.name.empty())
                send(to, line);
        return true;
    }
    case 19:
        return hostStatus(peer, body);
    case 20:
        return joinRequest(peer, body);
    default:
        return drop(peer, "packet " + std::to_string(int(packet[0])) + " is not for the lobby server");
    }
}
