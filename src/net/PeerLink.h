#pragma once

#include <cstdint>

typedef struct _ENetPeer ENetPeer;

/**
 * One connection of a peer: its ENet slot and the id the connection was
 * given when it was made (`openLink`). ENet hands a slot to the next
 * connection as soon as one ends; an id is never given twice, so a link
 * kept past its connection's end matches no later connection of the slot,
 * and sends, kicks and packets through it reach nobody.
 */
struct PeerLink {
    ENetPeer* peer = nullptr;
    uint32_t id = 0;   // 0: no connection

    explicit operator bool() const { return peer != nullptr; }
    bool operator==(const PeerLink&) const = default;
};
