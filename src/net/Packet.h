#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include <enet/enet.h>

class Unit;

// The host of a network game this process hosts, else null: only then are
// unit records broadcast.
extern ENetHost* server;
// The connection to the host when this process is a network client, else
// null: the host then decides path finding, module adding and mining, and
// the client takes module lists and order queues from the records.
extern ENetPeer* clientPeer;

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

// Announces a unit new to the clients: its summary, structure and position
// records, in that order (string packets 10, 8 and 9), through
// `broadcastPacket`.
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
class Player;
ENetPacket* makeGOPacket(const std::vector<Player>& players);

// Queues the packet reliably for the peer on channel 0 and gives it up; a
// null peer or packet sends nothing (the packet is freed). The send tap,
// when set, sees every packet first.
void sendPacket(ENetPeer* peer, ENetPacket* packet);

// Sends the packet reliably to every connected peer of `server` on channel 0
// and gives it up; without a server nothing is sent (the packet is freed).
// The broadcast tap, when set, sees every packet first.
void broadcastPacket(ENetPacket* packet);

// Sees each broadcast packet (the tests record them); empty removes it.
using BroadcastTap = std::function<void(const ENetPacket&)>;
void setBroadcastTap(BroadcastTap tap);

// Sees each packet handed to `sendPacket` (the tests record them); empty
// removes it.
void setSendTap(BroadcastTap tap);
