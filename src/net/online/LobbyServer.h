#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <vector>

// How many join requests (20) a client may ask at once, then one more each
// `kJoinEveryMs`: a person asking again after a refusal, or leaving a game
// and joining again, never asks faster; the lobby server introduces the
// host to no flood. Past the pace a join is refused (host 0, port
// `kJoinsTooOften`), and a client that leaves and connects again from the
// same address and port keeps what it owed.
inline constexpr uint32_t kJoinBurst = 16;
inline constexpr uint32_t kJoinEveryMs = 100;

/**
 * A stand-in for the online lobby server (the real one is an outside
 * service), for tests and local play: it lists hosted games, relays the
 * online chat and introduces a joining player and a game's host to each
 * other when the joiner's password hash matches the game's, each client's
 * join requests at the pace above. Peers are ids of the caller's choosing;
 * every packet goes out through `send`. Nothing here prints a password hash.
 */
class LobbyServer {
public:
    using Send = std::function<void(int peer, const std::vector<uint8_t>& packet)>;
    // The clock join requests are paced by (ms); ENet's when none is given.
    using Clock = std::function<uint32_t()>;
    explicit LobbyServer(Send send, Clock nowMs = nullptr);

    // A peer connected from the address (host as ENet stores it, port).
    void connected(int peer, uint32_t host, uint16_t port);
    // A peer left: a game it hosted is withdrawn.
    void disconnected(int peer);
    // One packet of the peer; false (one line on standard error) when dropped.
    bool receive(int peer, std::span<const uint8_t> packet);

    // The games listed, by id (tests).
    size_t gameCount() const { return games.size(); }

private:
    // A client's join requests: credit in ms, a burst refilled with time.
    struct Pace {
        uint32_t credit = kJoinBurst * kJoinEveryMs;
        uint32_t last = 0;
        uint32_t refused = 0;   // refused since the last told
        // One join at `now`, when the pace allows it.
        bool take(uint32_t now);
        bool full(uint32_t now) const;
    };
    struct Client {
        uint32_t host = 0;
        uint16_t port = 0;
        std::string name;   // empty until its packet 0
        Pace joins;
    };
    struct Game {
        int hostPeer = 0;
        std::string name;
        int maxPlayers = 0;
        int players = 0;
        uint16_t password = 0;
    };

    bool hostStatus(int peer, std::span<const uint8_t> body);
    bool joinRequest(int peer, std::span<const uint8_t> body);
    // The game the peer hosts; 0 for none.
    int gameOf(int peer) const;
    void withdraw(int id);
    void announce(int id, const Game& game);
    std::vector<uint8_t> status(int id, const Game& game) const;
    std::vector<uint8_t> address(uint32_t host, uint16_t port) const;
    bool drop(int peer, const std::string& fault) const;
    // Forgets what clients that left owed once it has refilled.
    void forgetRefilled(uint32_t now);

    Send send;
    Clock nowMs;
    std::map<int, Client> clients;   // by peer
    // What clients that left still owed of their pace, by address and port,
    // and when each left, oldest first.
    std::map<uint64_t, Pace> owed;
    std::deque<std::pair<uint64_t, uint32_t>> leftAt;
    std::map<int, Game> games;       // by game id, 1 to 255
};
