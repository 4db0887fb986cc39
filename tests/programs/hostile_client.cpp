// A hostile client of a game host on loopback, on raw ENet rather than the
// game's own net code. It connects, joins as "flood" (packet 0), waits for
// the host's first packet (it is let in) and then
//   hostile_client <port> chat <lines> <kind> [<lines a second>]
//     sends that many chat lines (18) of 200 bytes of that kind, as fast as
//     ENet takes them or at the pace given, then leaves once they are out;
//   hostile_client <port> bytes <packets> [<bytes each>]
//     sends that many design images (7) of 1 MiB each (or of that size) and
//     stays until the host cuts it off or 60 seconds pass;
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
//   hostile_client <port> slots <connections>
//     from 127.0.0.9 starts that many connections at once and sends nothing;
//     prints "disconnected <data>" and ends once the host ends one of them,
//     else stays 60 seconds.
// From several addresses:
//   hostile_client <port> crowd <addresses> <images>
//     joins once from each of that many addresses (127.0.0.2 on), sends that
//     many design images of 1 MiB from each, prints "disconnected <data>
//     from <address>" for each connection the host ends, and stays until
//     all are ended or 60 seconds pass.
//   hostile_client <port> fragments <addresses> <connections>
//     from each of that many addresses (127.0.0.2 on) opens that many
//     connections that never join and starts a design image of 4 MiB on
//     each, all of it but the last fragment, which never goes; prints
//     "held <n> ended <m>" once each connection has had all the rest taken
//     (n) or was ended by the host (m), then stays until all are ended or
//     60 seconds pass.
// It prints "joined", "sent <n>" when all are queued, "disconnected <data>"
// when the host cuts it off and "left" when it left by itself.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <SDL.h>
#include <enet/enet.h>

namespace {

using Bytes = std::vector<uint8_t>;

/** One ENet host of the client's and what it has seen of its connection to the game host. */
struct Side {
    ENetHost* host = nullptr;
    ENetPeer* peer = nullptr;
    int connected = 0;
    bool letIn = false;
    bool gone = false;
    uint32_t goneData = 0;
};

// The side the helpers below act on: the client's one host, or in turn each
// of a crowd's.
Side own;
Side* at = &own;

void say(const std::string& line)
{
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

void service(uint32_t ms)
{
    ENetEvent e;
    while (enet_host_service(at->host, &e, ms) > 0) {
        if (e.type == ENET_EVENT_TYPE_CONNECT) {
            ++at->connected;
        } else if (e.type == ENET_EVENT_TYPE_DISCONNECT) {
            at->gone = true;
            at->goneData = e.data;
        } else if (e.type == ENET_EVENT_TYPE_RECEIVE) {
            at->letIn = true;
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
    while (!at->gone && !done()) {
        if (SDL_GetTicks() - start >= ms)
            return false;
        service(1);
    }
    return done();
}

void send(const Bytes& bytes)
{
    ENetPacket* p = enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE);
    if (enet_peer_send(at->peer, 0, p) != 0)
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
    const int before = at->connected;
    ENetPeer* p = enet_host_connect(at->host, &to, 2, 3);
    if (!p || !serviceUntil([&] { return at->connected > before; }, 10000))
        return nullptr;
    return p;
}

// Services every one of the sides once, without waiting; `at` is left as it was.
void serviceEach(std::vector<Side>& sides)
{
    Side* was = at;
    for (Side& s : sides) {
        at = &s;
        service(0);
    }
    at = was;
}

// Dials from the side `at` while servicing every side, so that none of their
// connections goes unanswered meanwhile; the new peer, or null.
ENetPeer* dialServicing(const ENetAddress& to, std::vector<Side>& sides)
{
    Side* side = at;
    const int before = side->connected;
    ENetPeer* p = enet_host_connect(side->host, &to, 2, 3);
    const uint32_t start = SDL_GetTicks();
    while (p && side->connected == before && SDL_GetTicks() - start < 10000) {
        serviceEach(sides);
        SDL_Delay(1);
    }
    return side->connected > before ? p : nullptr;
}

const Bytes kJoin{0, 'f', 'l', 'o', 'o', 'd', 0};

// Joins on the side's peer and waits until the host lets it in (its first packet).
bool join()
{
    at->letIn = false;
    send(kJoin);
    return serviceUntil([] { return at->letIn; }, 20000);
}

// Sends the packets, servicing between them so that ENet's queue drains;
// `pace` a second when given.
void sendAll(const Bytes& packet, int count, int pace = 0)
{
    const uint32_t start = SDL_GetTicks();
    int sent = 0;
    for (; sent < count && !at->gone; ++sent) {
        send(packet);
        if (pace > 0)
            serviceUntil([&] { return SDL_GetTicks() - start >= uint32_t(uint64_t(sent) * 1000 / uint64_t(pace)); },
                         60000);
        else if (sent % 64 == 63 || packet.size() > 65536)
            service(1);
    }
    if (!at->gone)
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
// start position, colours and precursor choices, and the closing zero.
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
    enet_peer_disconnect_later(at->peer, 0);
    stay();
}

// From each of `addresses` addresses its own host joins the game host at
// `to`, then each sends `images` design images of 1 MiB, in turns; each
// connection the host ends is named. 0 when all were let in.
int crowd(const ENetAddress& to, int addresses, int images)
{
    std::vector<Side> sides(static_cast<size_t>(addresses));
    for (size_t i = 0; i < sides.size(); ++i) {
        ENetAddress from{};
        enet_address_set_host_ip(&from, ("127.0.0." + std::to_string(i + 2)).c_str());
        sides[i].host = enet_host_create(&from, 1, 2, 0, 0);
    }
    for (Side& s : sides) {
        at = &s;
        if (!at->host || !(at->peer = dialServicing(to, sides))) {
            say("not let in");
            return 1;
        }
        // Joins, the others answered meanwhile.
        at->letIn = false;
        send(kJoin);
        const uint32_t start = SDL_GetTicks();
        while (!at->letIn && !at->gone && SDL_GetTicks() - start < 20000) {
            serviceEach(sides);
            SDL_Delay(1);
        }
        if (!at->letIn) {
            say("not let in");
            return 1;
        }
    }
    const auto name = [&](const Side& s) { return "127.0.0." + std::to_string(&s - sides.data() + 2); };
    const auto serviceAll = [&] {
        for (Side& s : sides) {
            const bool was = s.gone;
            at = &s;
            service(0);
            if (s.gone && !was)
                say("disconnected " + std::to_string(s.goneData) + " from " + name(s));
        }
    };
    const Bytes image = designImage();
    for (int n = 0; n < images; ++n)
        for (Side& s : sides) {
            at = &s;
            if (!s.gone)
                send(image);
            serviceAll();
        }
    say("sent " + std::to_string(images * addresses));
    const uint32_t start = SDL_GetTicks();
    while (SDL_GetTicks() - start < 60000 &&
           std::any_of(sides.begin(), sides.end(), [](const Side& s) { return !s.gone; })) {
        serviceAll();
        SDL_Delay(1);
    }
    for (Side& s : sides)
        enet_host_destroy(s.host);
    return 0;
}

// Sends the packet but for its last fragment, which never goes out: the
// receiver keeps the rest waiting for it.
void sendAllButLast(const Bytes& bytes, ENetPeer* to)
{
    ENetPacket* p = enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE);
    if (enet_peer_send(to, 0, p) != 0) {
        enet_packet_destroy(p);
        return;
    }
    auto* last = static_cast<ENetOutgoingCommand*>(enet_list_back(&to->outgoingCommands));
    enet_list_remove(&last->outgoingCommandList);
    --last->packet->referenceCount;
    enet_free(last);
}

bool ended(const ENetPeer* p)
{
    return p->state == ENET_PEER_STATE_DISCONNECTED || p->state == ENET_PEER_STATE_ZOMBIE;
}

int fragments(const ENetAddress& to, int addresses, int each)
{
    std::vector<Side> sides(static_cast<size_t>(addresses));
    std::vector<ENetPeer*> all;
    for (size_t i = 0; i < sides.size(); ++i) {
        ENetAddress from{};
        enet_address_set_host_ip(&from, ("127.0.0." + std::to_string(i + 2)).c_str());
        sides[i].host = enet_host_create(&from, size_t(each), 2, 0, 0);
    }
    for (Side& s : sides) {
        at = &s;
        for (int n = 0; at->host && n < each; ++n)
            if (ENetPeer* p = dialServicing(to, sides))
                all.push_back(p);
    }
    if (all.size() != size_t(addresses * each)) {
        say("no host");
        return 1;
    }
    const Bytes image = designImage(4u << 20);
    for (ENetPeer* p : all) {
        sendAllButLast(image, p);
        serviceEach(sides);
    }
    const auto serviceAll = [&] {
        for (Side& s : sides) {
            at = &s;
            service(0);
        }
    };
    const uint32_t start = SDL_GetTicks();
    size_t gone = 0;
    for (;;) {
        serviceAll();
        gone = size_t(std::count_if(all.begin(), all.end(), ended));
        if (std::all_of(all.begin(), all.end(), [](const ENetPeer* p) { return ended(p) || delivered(p); }) ||
            SDL_GetTicks() - start >= 120000)
            break;
    }
    say("held " + std::to_string(all.size() - gone) + " ended " + std::to_string(gone));
    while (SDL_GetTicks() - start < 60000 && !std::all_of(all.begin(), all.end(), ended)) {
        serviceAll();
        SDL_Delay(1);
    }
    for (Side& s : sides)
        enet_host_destroy(s.host);
    return 0;
}

int slots(const ENetAddress& to, int connections)
{
    ENetAddress from{};
    enet_address_set_host_ip(&from, "127.0.0.9");
    own.host = enet_host_create(&from, size_t(connections), 2, 0, 0);
    if (!own.host)
        return 1;
    for (int n = 0; n < connections; ++n)
        enet_host_connect(own.host, &to, 2, 3);
    const uint32_t start = SDL_GetTicks();
    ENetEvent e;
    while (SDL_GetTicks() - start < 60000)
        if (enet_host_service(own.host, &e, 1) > 0 && e.type == ENET_EVENT_TYPE_DISCONNECT && e.data != 0) {
            say("disconnected " + std::to_string(e.data));
            break;
        }
    enet_host_destroy(own.host);
    return 0;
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
    ENetAddress to{};
    enet_address_set_host_ip(&to, "127.0.0.1");
    to.port = uint16_t(std::atoi(argv[1]));
    if (mode == "crowd" || mode == "fragments" || mode == "slots") {
        const int status = mode == "crowd" ? crowd(to, count, extra)
                           : mode == "fragments" ? fragments(to, count, extra)
                                                 : slots(to, count);
        enet_deinitialize();
        return status;
    }
    own.host = enet_host_create(nullptr, 1, 2, 0, 0);
    if (!own.host) {
        say("no host");
        return 1;
    }
    if (mode == "rejoin") {
        for (int cycle = 0; cycle < count; ++cycle) {
            own.gone = false;
            own.peer = dial(to);
            if (!own.peer || !join()) {
                say("no host");
                return 1;
            }
            sendAndLeave(chatLine(0), extra);
            if (own.goneData != 0)
                break;
        }
    } else {
        own.peer = dial(to);
        if (!own.peer) {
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
            sendAll(extra > 0 ? designImage(size_t(extra)) : designImage(), count);
            stay();
        } else if (mode == "commands") {
            // Place data for no unit (location, target, flags, count 0), the zero.
            Bytes command(27, 0);
            command[0] = 11;
            for (int i = 0; i < count; ++i)
                send(command);
            enet_host_flush(own.host);
            say("sent " + std::to_string(count));
            stay();
        } else if (mode == "lobby") {
            for (int i = 0; i < count && !own.gone; ++i) {
                send(lobbyRecord(i));
                if (i % 64 == 63)
                    service(1);
            }
            say("sent " + std::to_string(count));
            enet_peer_disconnect_later(own.peer, 0);
            stay();
        } else if (mode == "refused") {
            sendAll(Bytes{3}, count);
            stay();
        } else {
            return 2;
        }
    }
    say(own.gone && own.goneData != 0 ? "disconnected " + std::to_string(own.goneData)
                                       : own.gone ? "left" : "still connected");
    enet_host_destroy(own.host);
    enet_deinitialize();
    return 0;
}
