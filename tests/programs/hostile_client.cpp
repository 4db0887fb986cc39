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
//     prints "disconnected <data>" and ends once the host ends one of them
//     or a SIGTERM comes.
// From several addresses:
//   hostile_client <port> crowd <addresses> <images>
//     joins once from each of that many addresses (127.0.0.2 on), sends that
//     many design images of 1 MiB from each, prints "disconnected <data>
//     from <address>" for each connection the host ends, and stays until
//     all are ended or a SIGTERM comes.
//   hostile_client <port> readies <players> <seconds>
//     joins that many players, four from each address (127.0.0.2 on), and
//     an honest player from 127.0.0.250; for that many seconds each of the
//     players presses Ready (4) four times a second, and the honest player
//     sends a chat line each second; prints the presses sent, how many
//     lines came back from the host, the latest of them and how many came
//     back more than a second late; then all leave.
//   hostile_client <port> mixed <cycles> <lines>
//     joins, and an honest player from 127.0.0.250 joins too; then that
//     many times (for at most 20 seconds) sends one command (11) and that
//     many chat lines, while the honest player sends a command each 200 ms
//     and a chat line each 400 ms; prints what the flooder sent and how it
//     ended, and what came back of the honest player's lines, the latest of
//     them, and whether the honest player stayed.
//   hostile_client <port> fragments <addresses> <connections>
//     from each of that many addresses (127.0.0.2 on) opens that many
//     connections that never join and starts a design image of 4 MiB on
//     each, all of it but the last fragment, which never goes; prints
//     "held <n> ended <m>" once each connection has had all the rest taken
//     (n) or was ended by the host (m), then stays until all are ended, 60
//     seconds pass or a SIGTERM. (The host's disconnect is one datagram: if
//     it is lost, the connection is neither, and the line waits 120 s.)
//   hostile_client <port> halfopen <addresses> <connects> <rounds>
//     from each of that many addresses (127.0.0.2 on, past 127.0.0.255 on
//     into 127.0.1.x) sends that many connects (raw datagrams, each its own
//     connection) and never answers the host, so each stays in ENet's
//     handshake; sends them all again
//     each second, that many rounds in all, and ends. Prints "sent <n>"
//     after the first round.
//   hostile_client <port> strangers <addresses> <connections> <seconds>
//     from each of that many addresses (127.0.0.2 on) keeps that many
//     connections that never join, making each again as soon as it ends
//     (one the host does not answer is given up after about a second);
//     ends after that many seconds, 100000 connects or a SIGTERM, printing "made <n>
//     connected <m> ended <k>" (connects, connections made, ended by the
//     host).
//   hostile_client <port> closers <addresses> <wrong|junk|ghost> <seconds>
//     from each of that many addresses (127.0.0.2 on), again and again:
//     connects from a socket of its own, takes the connection (acknowledges
//     the host's answer) and closes the socket, never acknowledging what the
//     host sends next; with "wrong" the connect carries data the host
//     refuses (7), with "junk" a good connect (3) is followed by 501
//     one-byte packets no stranger may send (3), with "ghost" by the same
//     and a join behind them, all in one flush. A connect the host does not
//     answer within a second is given up. Prints "cycling" once every
//     address has closed one; after that many seconds or a SIGTERM, "closed
//     <n> given up <m>".
// It prints "joined", "sent <n>" when all are queued, "disconnected <data>"
// when the host cuts it off and "left" when it left by itself. Like the
// tests' own peers, it takes one ENet event a service with KORV_TEST_ONE_EVENT
// set (support/OneEvent.h).
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <SDL.h>
#include <enet/enet.h>

#include "support/ConnectDatagram.h"
#include "support/OneEvent.h"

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
    bool keepChat = false;
    std::vector<std::pair<std::string, uint32_t>> chat;   // lines received and when
};

// The side the helpers below act on: the client's one host, or in turn each
// of a crowd's.
Side own;
Side* at = &own;

// Set by SIGTERM: a mode that runs for a while ends early and says how far it got.
volatile std::sig_atomic_t stopAsked = 0;

void say(const std::string& line)
{
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

void service(uint32_t ms)
{
    serviceEvents(at->host, ms, [](const ENetEvent& e) {
        if (e.type == ENET_EVENT_TYPE_CONNECT) {
            ++at->connected;
        } else if (e.type == ENET_EVENT_TYPE_DISCONNECT) {
            at->gone = true;
            at->goneData = e.data;
        } else if (e.type == ENET_EVENT_TYPE_RECEIVE) {
            at->letIn = true;
            const uint8_t* d = e.packet->data;
            if (at->keepChat && e.packet->dataLength >= 5 && d[0] == 18 && size_t(d[3]) + 5 <= e.packet->dataLength)
                at->chat.emplace_back(std::string(d + 4, d + 4 + d[3]), SDL_GetTicks());
            enet_packet_destroy(e.packet);
        }
    });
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

// Connects from `host`, with time-outs long enough that a host starved of
// time (a slow, busy machine) is waited for rather than given up on: any
// connection of these that ends, the game host ended.
ENetPeer* connectPatiently(ENetHost* host, const ENetAddress& to)
{
    ENetPeer* p = enet_host_connect(host, &to, 2, 3);
    if (p)
        enet_peer_timeout(p, ENET_PEER_TIMEOUT_LIMIT * 8, 120000, 600000);
    return p;
}

ENetPeer* dial(const ENetAddress& to)
{
    const int before = at->connected;
    ENetPeer* p = connectPatiently(at->host, to);
    if (!p || !serviceUntil([&] { return at->connected > before; }, 120000))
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
    ENetPeer* p = connectPatiently(side->host, to);
    const uint32_t start = SDL_GetTicks();
    while (p && side->connected == before && SDL_GetTicks() - start < 120000) {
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
    return serviceUntil([] { return at->letIn; }, 120000);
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
        while (!at->letIn && !at->gone && SDL_GetTicks() - start < 120000) {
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
    while (!stopAsked &&
           std::any_of(sides.begin(), sides.end(), [](const Side& s) { return !s.gone; })) {
        serviceAll();
        SDL_Delay(1);
    }
    for (Side& s : sides)
        enet_host_destroy(s.host);
    return 0;
}

// A chat line of kind 0 with the text.
Bytes chatText(const std::string& text)
{
    Bytes b{18, 0, 0, uint8_t(text.size())};
    b.insert(b.end(), text.begin(), text.end());
    b.push_back(0);
    return b;
}

// A right-click command (11) for no unit: location, target, flags, count 0, the zero.
Bytes command()
{
    Bytes b(27, 0);
    b[0] = 11;
    return b;
}

// A side of its own from the address, dialled into the game host and let in.
bool joinFrom(Side& s, const std::string& address, const ENetAddress& to)
{
    ENetAddress from{};
    enet_address_set_host_ip(&from, address.c_str());
    s.host = enet_host_create(&from, 1, 2, 0, 0);
    at = &s;
    return s.host && (s.peer = dial(to)) && join();
}

/** An honest player's chat lines, numbered, and what came back of them. */
struct Echoes {
    std::vector<uint32_t> sentAt;

    void line(Side& s)
    {
        at = &s;
        send(chatText("echo " + std::to_string(sentAt.size())));
        sentAt.push_back(SDL_GetTicks());
    }
    void report(const Side& s, const std::string& who) const
    {
        size_t back = 0, late = 0;
        uint32_t latest = 0;
        for (size_t k = 0; k < sentAt.size(); ++k)
            for (const auto& [text, when] : s.chat)
                if (text == "echo " + std::to_string(k)) {
                    ++back;
                    latest = std::max(latest, when - sentAt[k]);
                    late += when - sentAt[k] > 1000;
                    break;
                }
        say(who + " lines back " + std::to_string(back) + " of " + std::to_string(sentAt.size()) + ", latest " +
            std::to_string(latest) + " ms, " + std::to_string(late) + " over 1 s");
    }
};

void leaveAll(std::vector<Side>& sides)
{
    for (Side& s : sides)
        if (s.peer && !s.gone)
            enet_peer_disconnect(s.peer, 0);
    const uint32_t start = SDL_GetTicks();
    while (SDL_GetTicks() - start < 3000 && std::any_of(sides.begin(), sides.end(), [](const Side& s) { return !s.gone; }))
        for (Side& s : sides) {
            at = &s;
            service(0);
        }
    for (Side& s : sides)
        enet_host_destroy(s.host);
}

int readies(const ENetAddress& to, int players, int seconds)
{
    std::vector<Side> sides(size_t(players) + 1);
    Side& honest = sides.back();
    honest.keepChat = true;
    for (int i = 0; i < players; ++i)
        if (!joinFrom(sides[size_t(i)], "127.0.0." + std::to_string(2 + i / 4), to)) {
            say("not let in");
            return 1;
        }
    if (!joinFrom(honest, "127.0.0.250", to)) {
        say("not let in");
        return 1;
    }
    say("joined " + std::to_string(players + 1));
    const uint32_t start = SDL_GetTicks(), last = uint32_t(seconds) * 1000;
    std::vector<uint32_t> next(static_cast<size_t>(players));
    for (size_t i = 0; i < next.size(); ++i)
        next[i] = start + uint32_t(i) * 250 / uint32_t(players);
    Echoes echoes;
    size_t presses = 0;
    while (SDL_GetTicks() - start < last + 5000) {
        const uint32_t now = SDL_GetTicks();
        for (size_t i = 0; i < next.size(); ++i) {
            at = &sides[i];
            service(0);
            if (now - start < last && int32_t(now - next[i]) >= 0) {
                send(Bytes{4, 0, 1});
                next[i] += 250;
                ++presses;
            }
        }
        at = &honest;
        service(0);
        if (now - start < last && now - start >= 1000 * echoes.sentAt.size())
            echoes.line(honest);
        SDL_Delay(1);
    }
    say("presses " + std::to_string(presses));
    echoes.report(honest, "honest");
    leaveAll(sides);
    return 0;
}

int mixed(const ENetAddress& to, int cycles, int lines)
{
    std::vector<Side> sides(2);
    Side &flooder = sides[0], &honest = sides[1];
    honest.keepChat = true;
    if (!joinFrom(flooder, "127.0.0.1", to) || !joinFrom(honest, "127.0.0.250", to)) {
        say("not let in");
        return 1;
    }
    say("joined");
    const Bytes line = chatLine(0), order = command();
    Echoes echoes;
    uint32_t nextCommand = SDL_GetTicks(), nextLine = nextCommand;
    const auto honestTurn = [&] {
        at = &honest;
        service(0);
        const uint32_t now = SDL_GetTicks();
        if (int32_t(now - nextCommand) >= 0) {
            send(order);
            nextCommand += 200;
        }
        if (int32_t(now - nextLine) >= 0) {
            echoes.line(honest);
            nextLine += 400;
        }
    };
    const uint32_t start = SDL_GetTicks();
    size_t sent = 0;
    for (int c = 0; c < cycles && !flooder.gone && SDL_GetTicks() - start < 20000; ++c) {
        at = &flooder;
        send(order);
        ++sent;
        for (int i = 0; i < lines && !flooder.gone; ++i) {
            at = &flooder;
            send(line);
            ++sent;
            if (i % 64 == 63) {
                service(0);
                honestTurn();
            }
        }
        at = &flooder;
        service(0);
        honestTurn();
    }
    const uint32_t took = SDL_GetTicks() - start;
    // The honest player goes on a while: what the host still holds comes back.
    for (const uint32_t after = SDL_GetTicks(); SDL_GetTicks() - after < 3000;) {
        at = &flooder;
        service(0);
        honestTurn();
        SDL_Delay(1);
    }
    say("flooder sent " + std::to_string(sent) + " in " + std::to_string(took) + " ms, " +
        (flooder.gone ? "disconnected " + std::to_string(flooder.goneData) : std::string("still connected")));
    echoes.report(honest, "honest");
    say(honest.gone ? "honest disconnected " + std::to_string(honest.goneData) : "honest stayed");
    leaveAll(sides);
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
            SDL_GetTicks() - start >= 120000 || stopAsked)
            break;
    }
    say("held " + std::to_string(all.size() - gone) + " ended " + std::to_string(gone));
    while (SDL_GetTicks() - start < 60000 && !stopAsked && !std::all_of(all.begin(), all.end(), ended)) {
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
        connectPatiently(own.host, to);
    ENetEvent e;
    while (!stopAsked)
        if (enet_host_service(own.host, &e, 1) > 0 && e.type == ENET_EVENT_TYPE_DISCONNECT && e.data != 0) {
            say("disconnected " + std::to_string(e.data));
            break;
        }
    enet_host_destroy(own.host);
    return 0;
}

int halfOpen(const ENetAddress& to, int addresses, int each, int rounds)
{
    std::vector<ENetSocket> sockets;
    for (int i = 0; i < addresses; ++i) {
        ENetAddress from{};
        // Past 127.0.0.255 on into 127.0.1.x: loopback has all of 127.0.0.0/8.
        const int n = i + 2;
        enet_address_set_host_ip(&from, ("127.0." + std::to_string(n / 256) + "." + std::to_string(n % 256)).c_str());
        const ENetSocket s = enet_socket_create(ENET_SOCKET_TYPE_DATAGRAM);
        if (s == ENET_SOCKET_NULL || enet_socket_bind(s, &from) != 0) {
            say("no socket");
            return 1;
        }
        sockets.push_back(s);
    }
    const uint32_t start = SDL_GetTicks();
    size_t sent = 0;
    for (int round = 0; round < rounds; ++round) {
        while (SDL_GetTicks() - start < uint32_t(round) * 1000)
            SDL_Delay(5);
        for (size_t i = 0; i < sockets.size(); ++i)
            for (int n = 0; n < each; ++n) {
                const Bytes d = connectDatagram(uint16_t(n), uint32_t(i * 4096 + size_t(n) + 1), 3);
                ENetBuffer buffer{const_cast<uint8_t*>(d.data()), d.size()};
                sent += enet_socket_send(sockets[i], &to, &buffer, 1) > 0;
            }
        if (round == 0)
            say("sent " + std::to_string(sent));
    }
    for (ENetSocket s : sockets)
        enet_socket_destroy(s);
    return 0;
}

int strangers(const ENetAddress& to, int addresses, int each, int seconds)
{
    constexpr int kMostConnects = 100000;
    std::vector<ENetHost*> hosts;
    for (int i = 0; i < addresses; ++i) {
        ENetAddress from{};
        enet_address_set_host_ip(&from, ("127.0.0." + std::to_string(i + 2)).c_str());
        ENetHost* h = enet_host_create(&from, size_t(each), 2, 0, 0);
        if (!h) {
            say("no host");
            return 1;
        }
        hosts.push_back(h);
    }
    int made = 0, connected = 0, ended = 0;
    const auto dialOnce = [&](ENetHost* h) {
        if (made >= kMostConnects)
            return;
        if (ENetPeer* p = enet_host_connect(h, &to, 2, 3)) {
            enet_peer_timeout(p, 4, 500, 1000);
            ++made;
        }
    };
    for (ENetHost* h : hosts)
        for (int n = 0; n < each; ++n)
            dialOnce(h);
    const uint32_t start = SDL_GetTicks();
    while (SDL_GetTicks() - start < uint32_t(seconds) * 1000 && made < kMostConnects && !stopAsked) {
        bool any = false;
        for (ENetHost* h : hosts)
            any = serviceEvents(h, 0, [&](const ENetEvent& e) {
                if (e.type == ENET_EVENT_TYPE_CONNECT) {
                    ++connected;
                } else if (e.type == ENET_EVENT_TYPE_DISCONNECT) {
                    ended += e.data != 0;
                    dialOnce(h);
                } else if (e.type == ENET_EVENT_TYPE_RECEIVE) {
                    enet_packet_destroy(e.packet);
                }
            }) > 0 || any;
        if (!any)
            SDL_Delay(1);
    }
    say("made " + std::to_string(made) + " connected " + std::to_string(connected) + " ended " +
        std::to_string(ended));
    for (ENetHost* h : hosts)
        enet_host_destroy(h);
    return 0;
}

int closers(const ENetAddress& to, int addresses, const std::string& how, int seconds)
{
    if (how != "wrong" && how != "junk" && how != "ghost") {
        say("no such kind");
        return 2;
    }
    const bool junk = how != "wrong";
    struct Closer {
        ENetAddress from{};
        ENetHost* host = nullptr;
        uint32_t since = 0;
        int closed = 0;
    };
    std::vector<Closer> all(static_cast<size_t>(addresses));
    for (size_t i = 0; i < all.size(); ++i)
        enet_address_set_host_ip(&all[i].from, ("127.0.0." + std::to_string(i + 2)).c_str());
    const Bytes refused{3};
    int closed = 0, givenUp = 0;
    bool cycling = false;
    const uint32_t start = SDL_GetTicks();
    while (SDL_GetTicks() - start < uint32_t(seconds) * 1000 && !stopAsked) {
        bool any = false;
        for (Closer& c : all) {
            if (!c.host) {
                // A socket of its own (a port of its own) each time.
                c.host = enet_host_create(&c.from, 1, 2, 0, 0);
                if (!c.host) {
                    say("no host");
                    return 1;
                }
                ENetPeer* p = enet_host_connect(c.host, &to, 2, junk ? 3 : 7);
                if (!p) {
                    say("no peer");
                    return 1;
                }
                c.since = SDL_GetTicks();
            }
            ENetEvent e;
            bool made = false;
            while (!made && enet_host_service(c.host, &e, 0) > 0) {
                any = true;
                if (e.type == ENET_EVENT_TYPE_CONNECT) {
                    made = true;
                    for (int n = 0; junk && n <= 501; ++n) {
                        const Bytes& bytes = n < 501 ? refused : kJoin;
                        if (n == 501 && how != "ghost")
                            break;
                        ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE);
                        if (enet_peer_send(e.peer, 0, packet) != 0)
                            enet_packet_destroy(packet);
                    }
                } else if (e.type == ENET_EVENT_TYPE_RECEIVE) {
                    enet_packet_destroy(e.packet);
                }
                if (oneEventAService())
                    break;
            }
            const bool late = !made && SDL_GetTicks() - c.since >= 1000;
            if (!made && !late)
                continue;
            // The acknowledgement of the host's answer (and the junk) goes
            // out; nothing after it does.
            if (made)
                enet_host_flush(c.host);
            enet_host_destroy(c.host);
            c.host = nullptr;
            if (made) {
                ++closed;
                ++c.closed;
            } else {
                ++givenUp;
            }
        }
        if (!cycling && std::all_of(all.begin(), all.end(), [](const Closer& c) { return c.closed > 0; })) {
            cycling = true;
            say("cycling");
        }
        if (!any)
            SDL_Delay(1);
    }
    say("closed " + std::to_string(closed) + " given up " + std::to_string(givenUp));
    for (Closer& c : all)
        if (c.host)
            enet_host_destroy(c.host);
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
    std::signal(SIGTERM, [](int) { stopAsked = 1; });
    ENetAddress to{};
    enet_address_set_host_ip(&to, "127.0.0.1");
    to.port = uint16_t(std::atoi(argv[1]));
    const int third = argc > 5 ? std::atoi(argv[5]) : 0;
    if (mode == "closers") {
        const int status = argc > 5 ? closers(to, count, argv[4], std::atoi(argv[5])) : 2;
        enet_deinitialize();
        return status;
    }
    if (mode == "crowd" || mode == "fragments" || mode == "slots" || mode == "halfopen" || mode == "strangers" ||
        mode == "readies" || mode == "mixed") {
        const int status = mode == "crowd"       ? crowd(to, count, extra)
                           : mode == "fragments" ? fragments(to, count, extra)
                           : mode == "halfopen"  ? halfOpen(to, count, extra, third)
                           : mode == "strangers" ? strangers(to, count, extra, third)
                           : mode == "readies"   ? readies(to, count, extra)
                           : mode == "mixed"     ? mixed(to, count, extra)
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
