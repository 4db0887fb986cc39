// A hostile client of a game host on loopback, on raw ENet rather than the
// game's own net code. It connects, joins as "flood" (packet 0), waits for
// the host's first packet (it is let in) and then
//   hostile_client <port> chat <lines> <kind> [<lines a second>]
//     sends that many chat lines (18) of 200 bytes of that kind, as fast as
//     ENet takes them or at the pace given, then leaves once they are out;
//   hostile_client <port> bytes <packets>
//     sends that many design images (7) of 1 MiB each and stays until the
//     host cuts it off or 60 seconds pass;
//   hostile_client <port> commands <packets>
//     queues that many right-click commands (11) for no unit and sends them
//     in one flush, then stays as `bytes` does;
//   hostile_client <port> lobby <records>
//     sends that many lobby records (2) as fast as ENet takes them and leaves;
//   hostile_client <port> refused <packets>
//     sends that many one-byte packets of a type for clients (3) and stays;
//   hostile_client <port> rejoin <cycles> <lines>
//     that many times: connects, joins, sends that many chat lines, leaves.
// Without joining:
//   hostile_client <port> strangers <connections> <images>
//     opens that many connections and sends that many design images of
//     4 MiB on each, prints "delivered" once the host has them all, and
//     stays until cut off or 60 seconds pass.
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
int connected = 0;
bool letIn = false;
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
            ++connected;
        } else if (e.type == ENET_EVENT_TYPE_DISCONNECT) {
            gone = true;
            goneData = e.data;
        } else if (e.type == ENET_EVENT_TYPE_RECEIVE) {
            letIn = true;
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

void send(const Bytes& bytes, ENetPeer* to = peer)
{
    ENetPacket* p = enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE);
    if (enet_peer_send(to, 0, p) != 0)
        enet_packet_destroy(p);
}

// Whether everything sent to the peer has arrived (been acknowledged).
bool delivered(const ENetPeer* p)
{
    return p->reliableDataInTransit == 0 && enet_list_empty(&p->outgoingCommands) &&
           enet_list_empty(&p->sentReliableCommands);
}

ENetPeer* dial(const ENetAddress& to)
{
    const int before = connected;
    ENetPeer* p = enet_host_connect(host, &to, 2, 3);
    if (!p || !serviceUntil([&] { return connected > before; }, 10000))
        return nullptr;
    return p;
}

const Bytes kJoin{0, 'f', 'l', 'o', 'o', 'd', 0};

// Joins on `peer` and waits until the host lets it in (its first packet).
bool join()
{
    letIn = false;
    send(kJoin);
    return serviceUntil([] { return letIn; }, 20000);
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

Bytes designImage(size_t size = 1u << 20)
{
    Bytes b{7, 1, 'x'};
    b.resize(size, 0);
    return b;
}

// A lobby record (2): name, start design and team (length and bytes),
// start position, colours and precursor choice, and the closing zero.
Bytes lobbyRecord(int n)
{
    Bytes b{2, 5, 'f', 'l', 'o', 'o', 'd', 0, 0, uint8_t(n % 4), uint8_t(n % 7), 0, 0, 0};
    return b;
}

// Stays until the host cuts it off or 60 seconds pass.
void stay()
{
    serviceUntil([] { return false; }, 60000);
}

// Sends the packet that many times and leaves once they are out.
void sendAndLeave(const Bytes& packet, int count, int pace = 0)
{
    sendAll(packet, count, pace);
    // Everything queued goes out before the disconnect.
    enet_peer_disconnect_later(peer, 0);
    stay();
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc < 4)
        return 2;
    const std::string mode = argv[2];
    const int count = std::atoi(argv[3]);
    const int extra = argc > 4 ? std::atoi(argv[4]) : 0;
    if (SDL_Init(SDL_INIT_TIMER) != 0 || enet_initialize() != 0)
        return 1;
    const size_t peers = mode == "strangers" ? size_t(count) : 1;
    host = enet_host_create(nullptr, peers, 2, 0, 0);
    ENetAddress to{};
    enet_address_set_host_ip(&to, "127.0.0.1");
    to.port = uint16_t(std::atoi(argv[1]));
    if (!host) {
        say("no host");
        return 1;
    }
    if (mode == "strangers") {
        std::vector<ENetPeer*> all;
        for (int i = 0; i < count; ++i)
            if (ENetPeer* p = dial(to))
                all.push_back(p);
        const Bytes image = designImage(4u << 20);
        for (int n = 0; n < extra; ++n)
            for (ENetPeer* p : all) {
                send(image, p);
                service(1);
            }
        say("sent " + std::to_string(extra * int(all.size())));
        if (serviceUntil([&] {
                for (ENetPeer* p : all)
                    if (!delivered(p))
                        return false;
                return true;
            }, 120000))
            say("delivered");
        stay();
    } else if (mode == "rejoin") {
        for (int cycle = 0; cycle < count; ++cycle) {
            gone = false;
            peer = dial(to);
            if (!peer || !join()) {
                say("no host");
                return 1;
            }
            sendAndLeave(chatLine(0), extra);
            if (goneData != 0)
                break;
        }
    } else {
        peer = dial(to);
        if (!peer) {
            say("no host");
            return 1;
        }
        say("joined");
        if (!join()) {
            say("not let in");
            return 1;
        }
        if (mode == "chat") {
            sendAndLeave(chatLine(extra), count, argc > 5 ? std::atoi(argv[5]) : 0);
        } else if (mode == "bytes") {
            sendAll(designImage(), count);
            stay();
        } else if (mode == "commands") {
            // Place data for no unit (location, target, flags, count 0), the zero.
            Bytes command(27, 0);
            command[0] = 11;
            for (int i = 0; i < count; ++i)
                send(command);
            enet_host_flush(host);
            say("sent " + std::to_string(count));
            stay();
        } else if (mode == "lobby") {
            for (int i = 0; i < count && !gone; ++i) {
                send(lobbyRecord(i));
                if (i % 64 == 63)
                    service(1);
            }
            say("sent " + std::to_string(count));
            enet_peer_disconnect_later(peer, 0);
            stay();
        } else if (mode == "refused") {
            sendAll(Bytes{3}, count);
            stay();
        } else {
            return 2;
        }
    }
    say(gone && goneData != 0 ? "disconnected " + std::to_string(goneData) : gone ? "left" : "still connected");
    enet_host_destroy(host);
    enet_deinitialize();
    return 0;
}
