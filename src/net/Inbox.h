#pragma once

#include <cstddef>
#include <memory>

typedef struct _ENetPeer ENetPeer;

/**
 * One packet or connection change the network thread has decoded and checked
 * as far as it can without the world. Applied on the main thread, in arrival
 * order; it holds values only (no world, player or unit pointers), so it
 * stays good when the world goes or comes before it is applied.
 */
class NetMessage {
public:
    virtual ~NetMessage() = default;
    // `from` is the sending peer (null for a replay); only compared, never
    // followed: it may have disconnected since.
    virtual void apply(ENetPeer* from) = 0;
};

/**
 * The queue from the network thread to the main thread. It lives for the
 * program's life; each append and removal takes its own mutex, and nothing
 * is applied while it is held.
 */
namespace inbox {

// Appends a message of the peer. A `counted` one (a client's packet on a
// host) counts towards the peer's packets not yet applied.
void post(ENetPeer* peer, std::unique_ptr<NetMessage> message, bool counted = false);
// The peer's counted messages not yet applied.
size_t pendingFrom(ENetPeer* peer);
// Removes the peer's counted messages not yet applied; notices stay.
void dropFrom(ENetPeer* peer);
// Every message, counted or not.
size_t size();
// Removes every message unapplied (a test's clean slate).
void clear();

} // namespace inbox

// Applies every message queued so far, in order, on the main thread: at the
// start of each game frame and of each menu pass (the toolkit's drain hook),
// and while a loading screen shows progress. Messages queued meanwhile are
// applied in the same call. A drain started inside a message's apply does
// nothing.
void drainInbox();
