#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include <enet/enet.h>

#include "net/Inbox.h"

class Player;
class World;

// The world of the current network or replay game, from the lobby through
// loading and play; null otherwise. Set and cleared by the front end, read
// and changed only on the main thread.
extern World* netWorld;

// Where a packet a client takes came from: the game host (`clientPeer`), the
// online lobby server (`lobbyPeer`), a replay (trusted like the host), or
// anybody else (refused).
enum class PacketSource { Host, Lobby, Replay, Stranger };

// The text naming a peer in console lines: its address and port.
std::string peerName(const ENetAddress& address);

// ---- client side ---------------------------------------------------------------
// Decodes one packet a client takes: the whole packet checked against its
// type's layout and ranges needing no world. Null when dropped: "unrecognised
// packet <type>" on standard output for a type a client has no handler for,
// else one line naming `from` and the fault on standard error.
std::unique_ptr<NetMessage> decodeClientPacket(std::span<const uint8_t> packet, PacketSource source,
                                               const std::string& from);
// What the network thread queues of a packet a client received: the
// decoded packet, which a game host's packet records into the network
// world's replay when it is applied.
std::unique_ptr<NetMessage> decodeReceivedPacket(std::span<const uint8_t> packet, PacketSource source,
                                                 const std::string& from);
// Whether the packet would be taken: what `decodeClientPacket` checks, but a
// packet of fixed length is checked by its length alone, making nothing (a
// whole recording is checked so when it opens).
bool checkClientPacket(std::span<const uint8_t> packet, PacketSource source, const std::string& from);
// Decodes and applies at once on the main thread (a replay's packets; a
// design request, 6, is not answered).
void handleClientPacket(std::span<const uint8_t> packet);

// ---- host side -----------------------------------------------------------------
// Decodes one packet a client sent the host (types 0, 2, 4, 5, 7, 11, 12, 18);
// null with `fault` saying why when refused (the host's admission tells it).
// The sender is found when applied: the player whose `peer` it is.
std::unique_ptr<NetMessage> decodeServerPacket(std::span<const uint8_t> packet, std::string& fault);
// A client's packet the host refuses as it applies it: the reason is counted
// and told with the sender's address's other refusals, at most one line a
// second for each address (`Admission`), not one line a packet. A sender
// refused faster than a person could be is cut off as the admission cuts
// one off: disconnected with data 4 and what it has waiting dropped.
void refuseApplied(const PeerLink& from, const std::string& reason);
// What the host queues when its admission refused a lobby record (2) of a
// connection that has joined: the player is told the lobby as the host
// holds it (`HostLobbyHooks::recordRefused`), so its row goes back. Null
// while one is queued for the connection and not yet applied: however many
// are refused meanwhile, the one lobby state it sends covers them all.
std::unique_ptr<NetMessage> lobbyRecordRefused(uint32_t connection);

/**
 * The host's lobby handling of what clients send, filled by the host lobby.
 * Called on the main thread with the sender's player index (the peer for
 * 0, which has none yet); an empty entry drops the packet.
 */
struct HostLobbyHooks {
    std::function<void(const PeerLink& peer, const std::string& name)> join;      // 0
    std::function<void(int pid, const Player& record)> lobbyRecord;               // 2
    std::function<void(int pid, bool ready)> ready;                               // 4
    std::function<void(int pid, int phase, int argument)> phase;                  // 5
    std::function<void(int pid, const std::string& name, std::span<const uint8_t> print)> print; // 7
    // A lobby record of the player's (2) was refused by the admission.
    std::function<void(int pid)> recordRefused;
    // A player left the lobby, or was kicked from it (the others are sent
    // the lobby and the ready flags, the online host resends its status,
    // 19), or lost its peer while loading (the host tests again whether all
    // loaded).
    std::function<void()> playersChanged;
};
HostLobbyHooks& hostLobbyHooks();

// Copies the lobby record's fields (name, start design, team, start
// position, colour and precursor choices) of a record `readLobby` filled.
void takeLobby(Player& to, const Player& record);

// The index of the player of `netWorld` whose connection it is; -1 for none
// (a connection that ended matches nobody, whoever has its slot now).
int playerOfPeer(const PeerLink& peer);
// Sets every player's `pid` to its index and its peer's user data to the
// same (lobby removals: a player who left, a computer player removed).
void renumberPlayers(World& world);
// A host's "/kick": the player leaves at once, as a leaver does (whatever
// its remote does, and whether or not its connection lasts), and a
// connection that lasts is ended with data 3 (`endConnection`: told
// reliably, and ended at once if its remote has not taken it within
// `kEndWaitMs`). Main thread.
void kickPlayer(const PeerLink& peer);

// ---- connections (network thread, under the network lock) ----------------------
// A connection was established (connect data already accepted). Its line
// ("A new client connected from") is told by the host's admissions, at most
// one line a second for an address.
void onAccept(ENetPeer* peer);
// A connection ended. `wasClient` and `wasLobby` say whether it was
// `clientPeer` or `lobbyPeer` (still set while this runs); `game` the game it
// served (0: the lobby server's). The peer bookkeeping happens here; players,
// messages, events and the line naming a host's player who left
// ("<name> disconnected.") are for the main thread.
void onDisconnect(const PeerLink& peer, uint32_t data, bool wasClient, bool wasLobby, uint32_t game);
