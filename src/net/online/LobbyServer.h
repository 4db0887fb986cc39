#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <vector>

/**
 * A stand-in for the online lobby server (the real one is an outside
 * service), for tests and local play: it lists hosted games, relays the
 * online chat and introduces a joining player and a game's host to each
 * other when the joiner's password hash matches the game's. Peers are ids of
 * the caller's choosing; every packet goes out through `send`. Nothing here
 * prints a password hash.
 */
class LobbyServer {
public:
    using Send = std::function<void(int peer, const std::vector<uint8_t>& packet)>;
    explicit LobbyServer(Send send) : send(std::move(send)) {}

    // A peer connected from the address (host as ENet stores it, port).
    void connected(int peer, uint32_t host, uint16_t port);
    // A peer left: a game it hosted is withdrawn.
    void disconnected(int peer);
    // One packet of the peer; false (one line on standard error) when dropped.
    bool receive(int peer, std::span<const uint8_t> packet);

    // The games listed, by id (tests).
    size_t gameCount() const { return games.size(); }

private:
    struct Client {
        uint32_t host = 0;
        uint16_t port = 0;
        std::string name;   // empty until its packet 0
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

    Send send;
    std::map<int, Client> clients;   // by peer
    std::map<int, Game> games;       // by game id, 1 to 255
};
