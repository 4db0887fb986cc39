#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "net/PeerLink.h"

/**
 * One packet or connection change the network thread has decoded and checked
 * as far as it can without the world. Applied on the main thread, in arrival
 * order; it holds values only (no world, player or unit pointers), so it
 * stays good when the world goes or comes before it is applied.
 */
class NetMessage {
public:
    virtual ~NetMessage() = default;
    // `from` is the sending connection (none for a replay); only compared,
    // never followed: it may have ended since.
    virtual void apply(const PeerLink& from) = 0;
};

/**
 * The queue from the network thread to the main thread. It lives for the
 * program's life; each append and removal takes its own mutex, and nothing
 * is applied while it is held.
 *
 * Each message carries the game it was decoded for: the network roles of one
 * game (hosting it, or the connection to its host) last until the player
 * leaves it (`endGame`), and what was decoded for a game is never applied to
 * the next. Messages bound to no game (game 0: the online lobby server's) are
 * always applied.
 */
namespace inbox {

// Appends a message from the connection, decoded for `game`.
void post(const PeerLink& from, uint32_t game, std::unique_ptr<NetMessage> message);
// Appends a client's packet of `bytes` bytes on a host, which the host's
// admission counted as waiting: it is told (`Admission::released`) when the
// packet is applied or dropped. A null message is not queued.
void postCounted(const PeerLink& from, uint32_t game, std::unique_ptr<NetMessage> message, size_t bytes);
// Removes the connection's counted messages not yet applied; notices stay.
void dropFrom(const PeerLink& from);
// Every message, counted or not.
size_t size();
// Removes every message unapplied (a test's clean slate).
void clear();

// The game the network roles serve now; starts at 1, never 0.
uint32_t currentGame();
// The current game's roles end: every message decoded for it is dropped,
// now and as it still arrives, and a new game begins.
void endGame();

} // namespace inbox

// Applies every message queued so far, in order, on the main thread: at the
// start of each game frame and of each menu pass (the toolkit's drain hook),
// and while a loading screen shows progress. Messages queued meanwhile are
// applied in the same call; those of an earlier game are dropped. A drain
// started inside a message's apply does nothing.
void drainInbox();
