#pragma once

#include <string>

#include <enet/enet.h>

// A reliable packet of the type byte, every byte of the text (zero bytes
// included) and one closing zero byte. The caller hands it to `sendPacket`.
ENetPacket* makeStringPacket(int type, const std::string& text);

// Queues the packet reliably for the peer on channel 0 and gives it up; a
// null peer or packet sends nothing (the packet is freed).
void sendPacket(ENetPeer* peer, ENetPacket* packet);
