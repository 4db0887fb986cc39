#pragma once
// Loopback networking for tests: the game's own host and threads started
// and ended around a test, and raw ENet peers of the test's own that play
// game hosts, clients, lobby servers and strangers on 127.0.0.1.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <SDL.h>
#include <enet/enet.h>
#include <gtest/gtest.h>

#include "engine/GameOptions.h"
#include "net/Inbox.h"
#include "net/Packet.h"
#include "net/Service.h"
#include "support/OneEvent.h"

/** A raw ENet host of the test's, serviced by the test's own thread. */
struct RawHost {
    // Listens on a port of its own (0: any) on loopback, at 127.0.0.1 or the
    // loopback address given (a peer from an address of its own).
    explicit RawHost(bool listen = true, const char* ip = "127.0.0.1")
    {
        ENetAddress any{};
        enet_address_set_host_ip(&any, ip);
        any.port = 0;
        host = enet_host_create(listen ? &any : nullptr, 8, 2, 0, 0);
    }
    ~RawHost()
    {
        if (host)
            enet_host_destroy(host);
    }
    RawHost(const RawHost&) = delete;
    RawHost& operator=(const RawHost&) = delete;

    uint16_t port() const { return host->address.port; }

    ENetPeer* connect(uint16_t to, uint32_t data)
    {
        ENetAddress a{};
        enet_address_set_host_ip(&a, "127.0.0.1");
        a.port = to;
        return enet_host_connect(host, &a, 2, data);
    }

    // Services for a millisecond or so, recording what happened (one event
    // at most with `oneEventAService`).
    void service()
    {
        serviceEvents(host, 1, [this](const ENetEvent& e) {
            if (e.type == ENET_EVENT_TYPE_CONNECT)
                connected.push_back(e.peer);
            else if (e.type == ENET_EVENT_TYPE_DISCONNECT)
                disconnects.push_back(e.data);
            else if (e.type == ENET_EVENT_TYPE_RECEIVE) {
                received.emplace_back(e.packet->data, e.packet->data + e.packet->dataLength);
                enet_packet_destroy(e.packet);
            }
        });
    }

    void send(ENetPeer* to, const std::vector<uint8_t>& bytes)
    {
        ENetPacket* p = enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE);
        if (enet_peer_send(to, 0, p) != 0)   // a peer already gone takes nothing
            enet_packet_destroy(p);
    }

    ENetHost* host = nullptr;
    std::vector<ENetPeer*> connected;
    std::vector<uint32_t> disconnects;
    std::vector<std::vector<uint8_t>> received;
};

// How long a wait for a state a peer reaches gives up after (ms): it ends as
// soon as the state shows, so this is the limit of a failure only, and a
// slow, busy machine, whose threads and peer processes wait their turn for
// seconds, stays well inside it.
inline constexpr uint32_t kGiveUpMs = 60000;

// ENet gives a silent connection of the peer up only after ten minutes, far
// past any wait of a test (`kGiveUpMs`): an end, a refusal or a disconnect a
// test waits for is then one the code under test made, never ENet's own
// time-out (about 7 s for an end nobody takes, 31 s for a silent stranger).
inline void bePatient(ENetPeer* p)
{
    enet_peer_timeout(p, ENET_PEER_TIMEOUT_LIMIT, 600000, 600000);
}

// The same for every connection the game's host holds now (`server`, else
// `client`), those still in ENet's handshake among them: ENet's time-outs
// are no bound of the game's, which leaves them as ENet sets them.
inline void gamePeersPatient()
{
    std::lock_guard hold(netLock());
    ENetHost* host = server.load() ? server.load() : client.load();
    for (ENetPeer* p = host->peers; p < host->peers + host->peerCount; ++p)
        if (p->state != ENET_PEER_STATE_DISCONNECTED)
            bePatient(p);
}

// Services the raw hosts and (with `drain`) drains the inbox until `done`
// holds or the time (ms) is up; whether it held.
inline bool pumpUntil(std::vector<RawHost*> hosts, const std::function<bool()>& done, uint32_t ms = kGiveUpMs,
                      bool drain = true)
{
    const uint32_t start = SDL_GetTicks();
    while (SDL_GetTicks() - start < ms) {
        for (RawHost* h : hosts)
            h->service();
        if (drain)
            drainInbox();
        if (done())
            return true;
    }
    return false;
}

/** Services raw hosts on a thread of the test's while a blocking call of the game waits. */
class Servicing {
public:
    explicit Servicing(std::vector<RawHost*> hosts) : thread([this, hosts] {
        while (!done)
            for (RawHost* h : hosts)
                h->service();
    })
    {
    }
    ~Servicing()
    {
        done = true;
        thread.join();
    }
    Servicing(const Servicing&) = delete;
    Servicing& operator=(const Servicing&) = delete;

private:
    std::atomic<bool> done{false};
    std::thread thread;
};

/**
 * ENet made ready for the raw hosts declared after it, in a test that does
 * not start the game's network (`GameNet` does), and let go after them.
 */
struct ENetUse {
    ENetUse() { enet_initialize(); }
    ~ENetUse() { enet_deinitialize(); }
    ENetUse(const ENetUse&) = delete;
    ENetUse& operator=(const ENetUse&) = delete;
};

/** The game's network started for a test and ended after it. */
struct GameNet {
    GameNet()
    {
        inbox::clear();
        setupENet();
        EXPECT_NE(client.load(), nullptr);
    }
    ~GameNet()
    {
        cleanupENet();
        inbox::clear();
    }
    GameNet(const GameNet&) = delete;
    GameNet& operator=(const GameNet&) = delete;
};

/**
 * While it lives, one of the game's clocks (`setNetClock`, `setHostClock`)
 * reads a clock of the test's instead of SDL's. It starts just before the
 * 32-bit wrap (`NearWrap`), else just after SDL's clock or where it last
 * stood, and moves on `kStep` ms at each look and by `step`: what waits on it
 * passes or holds however fast the machine runs. Safe on any thread.
 */
template <void (*Install)(NetClock), uint32_t PerLook, bool NearWrap = true>
class TestClock {
public:
    static constexpr uint32_t kStep = PerLook;

    TestClock()
    {
        now = NearWrap ? 0xFFFFFFFFu - 3000 : std::max(now.load(), SDL_GetTicks()) + 1;
        looked = false;
        Install(&look);
    }
    ~TestClock() { Install(nullptr); }
    TestClock(const TestClock&) = delete;
    TestClock& operator=(const TestClock&) = delete;

    // The clock's time from the first look since the start (or `restart`) to the last.
    uint32_t waited() const { return last - first; }
    void restart() { looked = false; }
    // Moves the clock on by that many milliseconds.
    void step(uint32_t ms) { now += ms; }

private:
    static uint32_t look()
    {
        const uint32_t t = now.fetch_add(PerLook) + PerLook;
        if (!looked.exchange(true))
            first = t;
        last = t;
        return t;
    }

    static inline std::atomic<uint32_t> now{0}, first{0}, last{0};
    static inline std::atomic<bool> looked{false};
};

// The game's connection waits: a time-out passes in a few dozen looks.
using SteppingNetClock = TestClock<&setNetClock, 100>;
// The host role's admission (join deadlines, rates, refusal lines): still
// but for the test's steps, so no deadline of the host races the test. It
// starts where SDL's clock or the last held one stood, whichever is later,
// for the admission's clock never goes back.
using HeldHostClock = TestClock<&setHostClock, 0, false>;

// Our client connects to the raw host as its online lobby server (served
// meanwhile by a thread of the test's: the connect blocks).
inline void connectLobby(RawHost& lobby)
{
    gameOptions.setString("LOBBY_PORT", std::to_string(lobby.port()));
    // It only services the raw host: the inbox is the main thread's.
    std::thread serve([&] { pumpUntil({&lobby}, [&] { return !lobby.connected.empty(); }, kGiveUpMs, false); });
    EXPECT_TRUE(lobbyConnect("127.0.0.1"));
    serve.join();
}
