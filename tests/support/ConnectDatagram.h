#pragma once
// ENet's connect as raw bytes, for senders of the tests' own that are no ENet
// host: one that sends it and never answers the host's acknowledgement leaves
// its connection in ENet's handshake. And the check that a datagram a raw
// socket of the tests' received is a connect, as a dial of the game's sends it.
#include <cstdint>
#include <cstring>
#include <vector>

#include <enet/enet.h>

// A connect as ENet sends it (the header with its send time, then the
// command), for the connection `n` of its sender, with the connect data.
inline std::vector<uint8_t> connectDatagram(uint16_t n, uint32_t connectID, uint32_t data)
{
    ENetProtocolHeader header{};
    header.peerID = ENET_HOST_TO_NET_16(ENET_PROTOCOL_MAXIMUM_PEER_ID | ENET_PROTOCOL_HEADER_FLAG_SENT_TIME);
    header.sentTime = ENET_HOST_TO_NET_16(uint16_t(enet_time_get()));
    ENetProtocolConnect c{};
    c.header.command = ENET_PROTOCOL_COMMAND_CONNECT | ENET_PROTOCOL_COMMAND_FLAG_ACKNOWLEDGE;
    c.header.channelID = 0xFF;
    c.header.reliableSequenceNumber = ENET_HOST_TO_NET_16(1);
    c.outgoingPeerID = ENET_HOST_TO_NET_16(n);
    c.incomingSessionID = 0xFF;
    c.outgoingSessionID = 0xFF;
    c.mtu = ENET_HOST_TO_NET_32(ENET_HOST_DEFAULT_MTU);
    c.windowSize = ENET_HOST_TO_NET_32(ENET_PROTOCOL_MAXIMUM_WINDOW_SIZE);
    c.channelCount = ENET_HOST_TO_NET_32(2);
    c.packetThrottleInterval = ENET_HOST_TO_NET_32(ENET_PEER_PACKET_THROTTLE_INTERVAL);
    c.packetThrottleAcceleration = ENET_HOST_TO_NET_32(ENET_PEER_PACKET_THROTTLE_ACCELERATION);
    c.packetThrottleDeceleration = ENET_HOST_TO_NET_32(ENET_PEER_PACKET_THROTTLE_DECELERATION);
    c.connectID = connectID;
    c.data = ENET_HOST_TO_NET_32(data);
    std::vector<uint8_t> b(sizeof header + sizeof c);
    std::memcpy(b.data(), &header, sizeof header);
    std::memcpy(b.data() + sizeof header, &c, sizeof c);
    return b;
}

// Whether the datagram is ENet's connect (a datagram to no peer yet whose
// first command is a connect), as a host sends it when it dials.
inline bool isConnectDatagram(const uint8_t* data, size_t length)
{
    if (length < sizeof(enet_uint16))
        return false;
    enet_uint16 peerID;
    std::memcpy(&peerID, data, sizeof peerID);
    peerID = ENET_NET_TO_HOST_16(peerID);
    size_t at = (peerID & ENET_PROTOCOL_HEADER_FLAG_SENT_TIME) ? sizeof(ENetProtocolHeader) : sizeof(enet_uint16);
    if ((peerID & ENET_PROTOCOL_HEADER_FLAG_COMPRESSED) || length <= at)
        return false;
    peerID &= ~(ENET_PROTOCOL_HEADER_FLAG_MASK | ENET_PROTOCOL_HEADER_SESSION_MASK);
    return peerID == ENET_PROTOCOL_MAXIMUM_PEER_ID &&
           (data[at] & ENET_PROTOCOL_COMMAND_MASK) == ENET_PROTOCOL_COMMAND_CONNECT;
}
