#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "net/Inbox.h"

// What a host holds of one address (every connection from it together)
// waiting for its main thread, and of everybody together; a packet past
// either cuts its sender off with data 4 (`kFlooded`).
inline constexpr size_t kMaxPendingPackets = 1024;
inline constexpr size_t kMaxPendingBytes = 16u << 20;
inline constexpr size_t kMaxWaitingBytes = 64u << 20;
// The longest join (0): the type, a name of at most 255 bytes, its zero.
inline constexpr size_t kMaxJoinBytes = 257;
// How many chat lines (18) an address gets at once, then how often one more.
inline constexpr uint32_t kChatBurst = 5;
inline constexpr uint32_t kChatLineMs = 500;
// The same for lobby changes: lobby records (2) and ready presses (4).
inline constexpr uint32_t kLobbyBurst = 8;
inline constexpr uint32_t kLobbyChangeMs = 250;
// A connection that sends nothing but refused packets is cut off after this
// many in a row, or after at least `kRefusedRunMin` of them over this long.
inline constexpr uint32_t kRefusedRunPackets = 500;
inline constexpr uint32_t kRefusedRunMin = 20;
inline constexpr uint32_t kRefusedRunMs = 10000;

/**
 * A host's admission of what its clients send: for each packet it decides to
 * refuse it, queue it for the main thread, or cut its connection off. It
 * alone counts and logs refusals: at most one line a second for each
 * address, naming how many packets it refused and why, and what is left
 * when the address's last connection ends.
 *
 * A connection that has not joined (its player index is still 0) may send
 * one join at a time and nothing else; once cut off, nothing more of it is
 * taken. Packets waiting are counted per address and in total until the
 * main thread applies or drops them (`released`). Chat lines and lobby
 * changes are limited per address, so a reconnect starts with what the
 * address had left. Safe on any thread.
 */
class Admission {
public:
    enum class Verdict { Refuse, Queue, CutOff };

    // The sending connection as the network thread sees it.
    struct Sender {
        uint32_t id = 0;        // the connection id
        uint32_t address = 0;   // the peer's address (its host)
        bool joined = false;    // the host has given it a player
    };

    // Reads a packet into its message; null with `fault` set when refused.
    using Decoder = std::function<std::unique_ptr<NetMessage>(std::span<const uint8_t>, std::string& fault)>;

    // Decides for one packet arriving at `now` (SDL milliseconds). Queue: the
    // message is in `message` and counts as waiting until `released`.
    // CutOff: the caller disconnects the connection (data 4) and drops what
    // it has waiting; whatever it sends afterwards is refused unlogged.
    Verdict admit(const Sender& from, std::span<const uint8_t> packet, uint32_t now, const Decoder& decode,
                  std::unique_ptr<NetMessage>& message);
    // A queued packet of the connection left the queue (applied or dropped).
    void released(uint32_t id, size_t bytes);
    // The connection ended: it is forgotten; its address keeps its limits
    // while they are not refilled, and is told what it had left untold.
    void closed(uint32_t id, uint32_t now);
    // Forgets everything (the host's game ended).
    void clear();

    // What waits now of the address, and of everybody (bytes).
    std::pair<size_t, size_t> waitingOf(uint32_t address);
    size_t waitingBytes();

private:
    // Credit in milliseconds: a burst, refilled with time.
    struct Bucket {
        uint32_t credit = 0;
        uint32_t last = 0;
        bool fresh = true;
        bool take(uint32_t burst, uint32_t each, uint32_t now);
        bool full(uint32_t burst, uint32_t each, uint32_t now) const;
    };
    struct Address {
        int connections = 0;
        size_t packets = 0;
        size_t bytes = 0;
        Bucket chat, lobby;
        std::vector<std::pair<std::string, uint32_t>> untold;   // reasons in order first met
        uint32_t toldAt = 0;
        bool told = false;
    };
    struct Connection {
        uint32_t address = 0;
        size_t waiting = 0;   // its packets queued and not yet released
        bool open = true;
        bool cutOff = false;
        bool joinWaiting = false;
        uint32_t refusedRun = 0;
        uint32_t runStart = 0;
    };

    Verdict refuse(Connection& c, Address& a, const std::string& reason, bool counts, uint32_t now);
    Verdict cutOff(Connection& c, const std::string& why);
    void note(Address& a, const std::string& reason);
    void tell(uint32_t address, Address& a, uint32_t now);

    std::mutex lock;
    std::unordered_map<uint32_t, Connection> connections;   // by connection id; never walked
    std::unordered_map<uint32_t, Address> addresses;         // by address host
    size_t total = 0;
};

// The admission of the host this process runs.
Admission& admission();

// The text naming an address in console lines.
std::string addressName(uint32_t address);
