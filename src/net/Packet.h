#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include <enet/enet.h>

#include "net/PeerLink.h"

class Pallet;
class Player;
class Sector;
class Unit;

// The largest packet this program builds, sends or takes: 4 MiB, far above
// the records of a full 16-cube design. ENet refuses bigger ones and keeps
// no more than this much waiting per peer.
inline constexpr size_t kMaxPacket = 4u << 20;

// The longest player name, in bytes, that a host and the lobby server keep
// (a longer one is cut); a name of none is refused by the lobby server.
inline constexpr size_t kMaxPlayerName = 127;

// The host of a network game this process hosts, else null: only then are
// unit records broadcast.
extern std::atomic<ENetHost*> server;
// The connection to the host when this process is a network client, else
// null: the host then decides path finding, module adding and mining, and
// the client takes module lists and order queues from the records.
extern std::atomic<ENetPeer*> clientPeer;

// Whether this process takes module lists and orders from records rather
// than deciding them: a network client, or a world playing back a replay.
bool takesRecords();

// A reliable packet of the type byte, every byte of the text (zero bytes
// included) and one closing zero byte. The caller hands it to `sendPacket`
// or `broadcastPacket`.
ENetPacket* makeStringPacket(int type, const std::string& text);
ENetPacket* makeStringPacket(int type, std::span<const uint8_t> bytes);

// String packet 9: the unit's position record.
ENetPacket* makeUnitPosPacket(const Unit* unit);

// A unit new to the clients: its summary, structure and position records,
// in that order (string packets 10, 8 and 9).
std::array<ENetPacket*, 3> makeNewUnitPackets(const Unit* unit);
// Announces a unit new to the clients through `broadcastPacket`.
void broadcastNewUnit(const Unit* unit);

// 5 bytes: the type and v as a little-endian 32-bit integer (a unit's
// removal, 13).
ENetPacket* makeIntPacket(char type, int v);
// 9 bytes: the type and two 32-bit floats (a player's resources, 14).
ENetPacket* make2fPacket(char type, float a, float b);
// Chat (18): the sender's faction and the kind (u8 each), n = the text's
// length cut to 255 (u8), the first n bytes of the text and a zero byte.
ENetPacket* makeChatPacket(int sender, int kind, const std::string& text);
// Game over (15): the player count, then for each player from 1 on its unit
// count and its 56-byte statistics; 2 + 60 x (count - 1) bytes.
ENetPacket* makeGOPacket(const std::vector<Player>& players);
// Standings (23): laid out as the game over, the figures of a game going on
// or left before its end.
ENetPacket* makeStandingsPacket(const std::vector<Player>& players);

// The type, n = the text's length cut to 255 (u8) and the first n bytes; no
// terminator (the map name, 21).
ENetPacket* makeSafeStringPacket(int type, const std::string& text);
// The type and two or four bytes (4 ready, 5 phase; 16 the world size).
ENetPacket* make2BPacket(char type, char a, char b);
ENetPacket* make4BPacket(char type, char a, char b, char c, char d);
// A design's file image (7): the type, n = the name's length cut to 255
// (u8), the first n bytes of the name, then the image.
ENetPacket* makePrintPacket(int type, const std::string& name, std::span<const uint8_t> print);
// The lobby state for one receiver (3): its index, the world type and size,
// the max players, the victory mode, the player count n (one byte each),
// the lobby records of players 1 to n - 1 and a zero byte.
ENetPacket* makeLobbyPacket(const std::vector<Player>& players, int receiver, int worldType, int worldSize,
                            int maxPlayers, int victoryMode);
// A sector's terrain (17): its grid index (3 u8), then type, x, y, z (u8
// each) of every block in the octree's order; 4 x (blocks + 1) bytes.
ENetPacket* makeSecPacket(const Sector& sector);
// A palette (22): the type, then the palette's stored form.
ENetPacket* makePalletPacket(const Pallet& pallet);
// An online game's status (19): game id, max players, player count (u8
// each), password hash (u16), name length n cut to 255 (u8), n bytes, zero.
ENetPacket* makeHostStatPacket(const std::string& name, int gameId, int maxPlayers, int players, uint16_t password);
// An ENet address (20): its host as ENet stores it (network order), the
// port (u16) and two zero bytes; 9 bytes. The host 192.168.1.1 stands for
// the online lobby server and is replaced by its address when connected.
ENetPacket* makeAddressPacket(const ENetAddress& address);

// Queues the packet reliably for the peer on channel 0 and gives it up; a
// null peer or packet sends nothing (the packet is freed). The send tap,
// when set, sees every packet first.
void sendPacket(ENetPeer* peer, ENetPacket* packet);
// The same to a connection: only while it lasts; a link to a connection
// that ended sends nothing (the packet is freed), whoever has its slot now.
void sendPacket(const PeerLink& to, ENetPacket* packet);

// Records the packet into `netWorld`'s replay, then sends it reliably to
// every connected peer of `server` on channel 0 that the host has let into
// its game (one with a player index), and gives it up; without a server nothing is sent (the packet is
// freed). The broadcast tap, when set, sees every packet first.
void broadcastPacket(ENetPacket* packet);

// Sees each broadcast packet (the tests record them); empty removes it.
using BroadcastTap = std::function<void(const ENetPacket&)>;
void setBroadcastTap(BroadcastTap tap);

// Sees each packet handed to `sendPacket` (the tests record them); empty
// removes it.
void setSendTap(BroadcastTap tap);
