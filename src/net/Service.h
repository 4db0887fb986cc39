#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>

#include <enet/enet.h>

#include "net/PeerLink.h"

// The program's one ENet host (every role: client of a game host, player on
// the online lobby server, online game host); null before `setupENet` and
// after `cleanupENet`.
extern std::atomic<ENetHost*> client;
// The connection to the online lobby server, else null.
extern std::atomic<ENetPeer*> lobbyPeer;

/**
 * The lock held around every call on an ENet host or peer, by the service
 * threads and by the main thread's sends, connects, disconnects and
 * destroys. Never held while a thread sleeps. Recursive: a handler that runs
 * under it may send. The service threads take it for one event at a time
 * and let whoever waits for it go first before taking it again
 * (`letWaitersIn`), so however fast events come, a send waits at most about
 * one event's work.
 */
class NetLock {
public:
    void lock();
    bool try_lock();
    void unlock();
    // How many threads wait for the lock now (from the moment one finds it
    // held until it has it).
    int waiters() const;
    // Without holding the lock: returns once no thread waits for it.
    void letWaitersIn();

private:
    std::recursive_mutex mutex;
    std::atomic<int> waiting{0};
};
NetLock& netLock();

// Connect data of a connection this program makes; 0 is accepted as well,
// anything else refused with disconnect data 2.
inline constexpr uint32_t kConnectData = 3;

// Disconnect data (see the connection handlers for what each shows).
enum DisconnectData : uint32_t {
    kLeaveOnline = 0,   // the player leaves the online screen
    kLobbyReason = 1,   // the lobby server's own reason
    kRefused = 2,       // refused connect data or stranger; also the lobby server
    kKicked = 3,        // a host's "/kick"
    // One value for two reasons: a client tells them apart by whether the
    // host had let it in ("DC7" after the host's lobby state, "DC8" before).
    kFlooded = 4,       // a client that sent faster than the host applies
    kNoRoom = 4,        // a join the lobby has no place for (full, or the game started)
    kDuplicateHost = 5, // a second game host refused
    kLeaving = 6,       // the player leaves the game host or the lobby server
};

// How many connections one address may hold on a host of ours (ENet
// ignores the connects past them): a household's players and more, never
// every slot.
inline constexpr size_t kPeersPerAddress = 16;

// Initialises ENet, creates `client` (any port, 256 peers, at most
// `kPeersPerAddress` of one address, 2 channels, no bandwidth limits,
// packets and waiting data capped at `kMaxPacket`) and starts the "net
// client" thread servicing it. Failures print one line on
// standard error and leave `client` null.
void setupENet();
// Leaves the network and ends it: withdraws a game listed online, ends the
// server role (its peers disconnected with data 6), disconnects every other
// connection (the game host with data 6, the lobby server with data 0 after
// the withdrawal) and waits up to half a second for those disconnects to be
// taken; then resets what is left of `clientPeer` and `lobbyPeer`, clears
// `client`, joins the "net client" thread and only then destroys the host.
// Called at shut-down, and by the crash report's clean-up after a crash on
// the main thread. Safe to call again (and without `setupENet`).
void cleanupENet();
// Leaves the game's network roles: the host's admission stops admitting,
// `server` is cleared (a separate host is destroyed after its thread ends),
// `clientPeer` is disconnected with data 6, the inbox drops what was decoded
// for the game, and only then is the admission's record of it forgotten.
// `lobbyPeer` is kept.
void resetHosts();
// Creates the local-network server host listening on `port` (0: any; read
// the port bound from `server`'s address), starts the host's admission
// afresh, stores the host in `server`, starts the "net host" thread
// servicing it and gives true. A failure (the port taken or not allowed)
// prints "An error occurred while trying to create an ENet server host." on
// standard error, leaves `server` null and gives false.
bool setupServer(uint16_t port);
// Makes `client` the server role's host too (an online host): its admission
// starts afresh and the "net client" thread hands it every packet but the
// lobby server's. The role ends with `resetHosts` or `cleanupENet`.
void setupOnlineServer();
// One service pass over `server` / `client`; false when that host is null
// (the thread then ends).
bool pumpServer();
bool pumpClient();
// The thread body: the network thread's crash handlers, then the pump until
// it returns false. `pump` is `pumpClient` or `pumpServer`.
int netPumper(void* pump);

// Connects `client` to the game host at the address (dotted or a host name)
// on the port of the setting "HOST_PORT" (default 21405), connect data 3.
// Main thread; blocks until this connection is `clientPeer` (true), it
// fails (false) or 6 seconds have passed (the peer is reset; false).
bool clientConnect(const std::string& address);
// The clock the connection waits read, SDL's milliseconds unless a test
// gives another; null puts SDL's back. Main thread.
using NetClock = uint32_t (*)();
void setNetClock(NetClock clock);
// The clock the host role's admission reads (join deadlines, rates, refusal
// lines), SDL's milliseconds unless a test gives another; null puts SDL's
// back. The clock is called on the service thread: a test's must be safe there.
void setHostClock(NetClock clock);
// The host clock's time now. Any thread.
uint32_t hostNow();
// Connects `client` to the online lobby server at that host name and the
// port of the setting "LOBBY_PORT" (default 21406); on success `lobbyPeer`
// is the connected peer and true is returned. Blocks up to 6 seconds.
bool lobbyConnect(const std::string& hostName);
// The same at the host name of the setting "LOBBY_HOST" (default "127.0.0.1").
bool lobbyConnect();
// Starts a connection to the address exactly as given (connect data 3)
// without waiting, unless a dial of ours towards it still waits for its
// answer; the peer is stored in `place` when given. An inbound connection
// from that address is accepted from now on (punch-through). On an online
// host the lobby server's introduction of a player: kept, and its dial
// bounded, as `Introductions` says (the connection from it taken for
// `kIntroductionLastsMs`, the dial ended unanswered after `kHandshakeWaitMs`,
// `kMostDials` of them at once); `place` is left alone. Every dial's connect
// is sent as it is made.
void punchConnect(const ENetAddress& address, ENetPeer** place = nullptr);
// An inbound connection that no introduction expects yet, made while one may
// still come (on an online host, or while a join of ours waits for its
// answer), is held: taken with the first packet it sent (at most a join)
// if its introduction comes within `kIntroductionWaitMs` of the host clock,
// else refused with data 2. At most `kMostAwaitingIntroduction` are held;
// the oldest is refused to make room, and so is one that ENet holds more of
// than a join. Any other connection nobody expects is refused at once.
inline constexpr uint32_t kIntroductionWaitMs = 2000;
inline constexpr size_t kMostAwaitingIntroduction = 8;
// Asks the online lobby server to join its game `gameId` with the password
// hash (20); its answer is awaited from now on. Nothing without a lobby server.
void requestJoin(int gameId, uint16_t password);
// Whether an introduction from the lobby server (20) is to be taken: always
// on an online host (a player joining it), else only as the answer to a
// join of ours still waiting for one, which it uses up.
bool takeIntroduction();
// Ends the link's connection with the data, while it lasts: a player's
// gracefully, its peer told reliably, and at once if it has not taken the
// end within `kEndWaitMs` of the host clock (`hostNow`); one the host has
// given no player at once, its peer told once, so that it holds no slot
// beyond the moment (a sender that never answers would hold one gracefully
// ended until ENet gave up on it, and its wait starts again with the end).
// What its end changes is queued as its disconnect event's would be. Any thread.
void endConnection(const PeerLink& link, uint32_t data);
// Tells that a connection from the peer was refused as a second game host's
// ("dup killed"), at the pace of the `client` host's other lines. Under the lock.
void tellDuplicate(const ENetPeer* peer);
inline constexpr uint32_t kEndWaitMs = 2000;
// Ends, under the lock, a second connection from the game host (a
// punch-through meets both its own dial and the host's) at once, its peer
// told once with `kDuplicateHost`. Ended gracefully, its end would be sent
// again until acknowledged, and a host that takes it while that connection
// is still being made never acknowledges it: sent again for up to ENet's
// time-out, it would end whichever later connection from this port the host
// gave the same slot (and session), the next join's.
void endDuplicate(ENetPeer* peer);
// Disconnects the peer gracefully with the data, under the lock. Null does nothing.
void disconnectPeer(ENetPeer* peer, uint32_t data);
// The same for a connection: only while it lasts (a link to one that ended
// disconnects nobody).
void disconnectPeer(const PeerLink& link, uint32_t data);
// Stores a player index in the user data of the link's peer while the link's
// connection lasts, under the lock.
void setPeerIndex(const PeerLink& link, int index);

// Connection ids. The service threads give each connection its id as it is
// made (`openLink`) and take it back when it ends (`closeLink`); a test that
// connects peers of a host of its own does the same. Under the lock.
PeerLink openLink(ENetPeer* peer);
void closeLink(ENetPeer* peer);
// The link of the peer's connection now (id 0 when it has none).
PeerLink linkOf(ENetPeer* peer);
// Whether the link's connection is the one its peer has now.
bool isCurrent(const PeerLink& link);
// The online lobby server's address while connected to it, else null.
const ENetAddress* lobbyAddress();
