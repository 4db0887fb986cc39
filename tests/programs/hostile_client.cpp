// A hostile client of a game host on loopback, on raw ENet rather than the
// game's own net code. It connects, joins as "flood" (packet 0) and then
//   hostile_client <port> chat <lines> <kind> [<lines a second>]
//     sends that many chat lines (18) of 200 bytes of that kind, as fast as
//     ENet takes them or at the pace given, then leaves once they are out;
//   hostile_client <port> bytes <packets>
//     sends that many design images (7) of 1 MiB each and stays until the
//     host cuts it off or 60 seconds pass.
// It prints "joined", "sent <n>" when all are queued, "disconnected <data>"
// when the host cuts it off and "left" when it left by itself.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <SDL.h>
#include <enet/enet.h>

namespace {

using Bytes = std::vector<uint8_t>;

ENetHost* host = nullptr;
ENetPeer* peer = nullptr;
bool connected = false;
bool gone = false;
uint32_t goneData = 0;

void say(const std::string& line)
{
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

void service(uint32_t ms)
{
    ENetEvent e;
    while (enet_host_service(host, &e, ms) > 0) {
        if (e.type == ENET_EVENT_TYPE_CONNECT) {
            connected = true;
        } else if (e.type == ENET_EVENT_TYPE_DISCONNECT) {
            gone = true;
            goneData = e.data;
        } else if (e.type == ENET_EVENT_TYPE_RECEIVE) {
            enet_packet_destroy(e.packet);
        }
        ms = 0;
    }
}

// Services until `done` holds, the host is gone or the time (ms) is up.
template <typename Done>
bool serviceUntil(Done done, uint32_t ms)
{
    const uint32_t start = SDL_GetTicks();
    while (!gone && !done()) {
        if (SDL_GetTicks() - start >= ms)
            return false;
        service(1);
    }
    return done();
}

void send(const Bytes& bytes)
{
    ENetPacket* p = enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE);
    if (enet_peer_send(peer, 0, p) != 0)
        enet_packet_destroy(p);
}

// Sends the packets, servicing between them so that ENet's queue drains;
// `pace` a second when given.
void sendAll(const Bytes& packet, int count, int pace = 0)
{
    const uint32_t start = SDL_GetTicks();
    int sent = 0;
    for (; sent < count && !gone; ++sent) {
        send(packet);
        if (pace > 0)
            serviceUntil([&] { return SDL_GetTicks() - start >= uint32_t(uint64_t(sent) * 1000 / uint64_t(pace)); },
                         60000);
        else if (sent % 64 == 63 || packet.size() > 65536)
            service(1);
    }
    if (!gone)
        say("sent " + std::to_string(sent));
}

Bytes chatLine(int kind)
{
    Bytes b{18, 2, uint8_t(kind), 200};
    b.insert(b.end(), 200, 'x');
    b.push_back(0);
    return b;
}

Bytes designImage()
{
    Bytes b{7, 1, 'x'};
    b.resize(1u << 20, 0);
    return b;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc < 4)
        return 2;
    const std::string mode = argv[2];
    const int count = std::atoi(argv[3]);
    if (SDL_Init(SDL_INIT_TIMER) != 0 || enet_initialize() != 0)
        return 1;
    host = enet_host_create(nullptr, 1, 2, 0, 0);
    ENetAddress to{};
    enet_address_set_host_ip(&to, "127.0.0.1");
    to.port = uint16_t(std::atoi(argv[1]));
    peer = host ? enet_host_connect(host, &to, 2, 3) : nullptr;
    if (!peer || !serviceUntil([] { return connected; }, 10000)) {
        say("no host");
        return 1;
    }
    say("joined");
    send(Bytes{0, 'f', 'l', 'o', 'o', 'd', 0});
    if (mode == "chat") {
        sendAll(chatLine(argc > 4 ? std::atoi(argv[4]) : 0), count, argc > 5 ? std::atoi(argv[5]) : 0);
        // Everything queued goes out before the disconnect.
        enet_peer_disconnect_later(peer, 0);
        serviceUntil([] { return false; }, 60000);
    } else if (mode == "bytes") {
        sendAll(designImage(), count);
        serviceUntil([] { return false; }, 60000);
    } else {
        return 2;
    }
    say(gone && goneData != 0 ? "disconnected " + std::to_string(goneData) : gone ? "left" : "still connected");
    enet_host_destroy(host);
    enet_deinitialize();
    return 0;
}
