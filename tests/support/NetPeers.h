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
#include "net/Service.h"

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

    // Services for a millisecond or so, recording what happened.
    void service()
    {
        ENetEvent e;
        while (enet_host_service(host, &e, 1) > 0) {
            if (e.type == ENET_EVENT_TYPE_CONNECT)
                connected.push_back(e.peer);
            else if (e.type == ENET_EVENT_TYPE_DISCONNECT)
                disconnects.push_back(e.data);
            else if (e.type == ENET_EVENT_TYPE_RECEIVE) {
                received.emplace_back(e.packet->data, e.packet->data + e.packet->dataLength);
                enet_packet_destroy(e.packet);
            }
        }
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

// Services the raw hosts and (with `drain`) drains the inbox until `done`
// holds or the time (ms) is up; whether it held.
inline bool pumpUntil(std::vector<RawHost*> hosts, const std::function<bool()>& done, uint32_t ms = 3000,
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
 * While it lives, the game's connection waits read a clock of the test's that
 * moves on kStep ms at each look, starting just before the 32-bit wrap: a
 * time-out passes in a few dozen looks however fast the machine runs.
 */
class SteppingNetClock {
public:
    static constexpr uint32_t kStep = 100;

    SteppingNetClock()
    {
        state() = State();
        setNetClock(&look);
    }
    ~SteppingNetClock() { setNetClock(nullptr); }
    SteppingNetClock(const SteppingNetClock&) = delete;
    SteppingNetClock& operator=(const SteppingNetClock&) = delete;

    // The clock's time from the first look since the start (or `restart`) to the last.
    uint32_t waited() const { return state().last - state().first; }
    void restart() { state().looked = false; }

private:
    struct State {
        uint32_t now = 0xFFFFFFFFu - 3000;
        uint32_t first = 0, last = 0;
        bool looked = false;
    };
    static State& state()
    {
        static State s;
        return s;
    }
    static uint32_t look()
    {
        State& s = state();
        s.now += kStep;
        if (!s.looked)
            s.first = s.now;
        s.looked = true;
        s.last = s.now;
        return s.now;
    }
};

/**
 * While it lives, the host role's clock (its deadlines and rates) stands
 * still but for the steps the test makes: a deadline passes exactly when the
 * test moves the clock past it, however slowly the machine runs. It starts
 * where SDL's clock or the last held one stood, whichever is later, for the
 * host's admission never goes back in time.
 */
class HeldHostClock {
public:
    HeldHostClock()
    {
        now() = std::max(now().load(), SDL_GetTicks()) + 1;
        setHostClock(&look);
    }
    ~HeldHostClock() { setHostClock(nullptr); }
    HeldHostClock(const HeldHostClock&) = delete;
    HeldHostClock& operator=(const HeldHostClock&) = delete;

    void step(uint32_t ms) { now() += ms; }

private:
    static std::atomic<uint32_t>& now()
    {
        static std::atomic<uint32_t> t{0};
        return t;
    }
    static uint32_t look() { return now().load(); }
};

// Our client connects to the raw host as its online lobby server (served
// meanwhile by a thread of the test's: the connect blocks).
inline void connectLobby(RawHost& lobby)
{
    gameOptions.setString("LOBBY_PORT", std::to_string(lobby.port()));
    // It only services the raw host: the inbox is the main thread's.
    std::thread serve([&] { pumpUntil({&lobby}, [&] { return !lobby.connected.empty(); }, 3000, false); });
    EXPECT_TRUE(lobbyConnect("127.0.0.1"));
    serve.join();
}
