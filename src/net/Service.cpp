#include "net/Service.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <thread>
#include <unordered_map>
#include <vector>

#include <SDL.h>

#include "engine/Analytic.h"
#include "engine/NumericSettings.h"
#include "net/Admission.h"
#include "net/HostLobby.h"
#include "net/Introductions.h"
#include "net/Network.h"
#include "net/Packet.h"

std::atomic<ENetHost*> client{nullptr};
std::atomic<ENetPeer*> lobbyPeer{nullptr};

void NetLock::lock()
{
    if (mutex.try_lock())
        return;
    ++waiting;
    mutex.lock();
    --waiting;
}

bool NetLock::try_lock()
{
    return mutex.try_lock();
}

void NetLock::unlock()
{
    mutex.unlock();
}

int NetLock::waiters() const
{
    return waiting.load();
}

void NetLock::letWaitersIn()
{
    while (waiters() > 0)
        std::this_thread::yield();
}

NetLock& netLock()
{
    static NetLock* lock = new NetLock;   // outlives every thread
    return *lock;
}

namespace {

constexpr size_t kPeers = 256;
constexpr size_t kChannels = 2;
// An online host's slots: strangers (its joiners among them until they ask
// to join) hold at most `kMaxStrangers`, its own dials towards introduced
// players at most `kMostDials`, and the lobby server's connection one; the
// rest (119) stay for the players let in.
static_assert(kMaxStrangers + kMostDials + 1 < kPeers);
constexpr uint32_t kConnectWaitMs = 6000;
// How long shut-down waits for its disconnects to be taken.
constexpr uint32_t kLeaveWaitMs = 500;
// How long a pass waits on the socket; the lock is not held meanwhile.
constexpr uint32_t kSocketWaitMs = 10;
// How many events a pass takes, each under the lock on its own, before it
// handles them.
constexpr int kEventsPerPass = 64;

NetClock netClock = SDL_GetTicks;   // main thread only
std::atomic<NetClock> hostClockFn{SDL_GetTicks};
SDL_Thread* clientThread = nullptr;   // main thread only
SDL_Thread* serverThread = nullptr;
ENetHost* serverHost = nullptr;       // the separate server host `setupServer` made

// Guarded by netLock: connections this program made, and the addresses of
// punch-through partners whose own connection may arrive first (a join of
// ours; an online host keeps its players' in `introduced`).
std::vector<ENetPeer*> dialled;
std::vector<ENetAddress> expected;
Introductions introduced;
ENetAddress lobbyAddr{};
bool haveLobbyAddr = false;
// Guarded by netLock: join requests sent to the lobby server and not yet
// answered (its introductions, 20).
int joinsAsked = 0;
// Guarded by netLock: the id of each peer's connection now (with the
// connect id ENet had for it then), and the next id.
struct Link {
    uint32_t id;
    uint32_t connectID;
};
std::unordered_map<const ENetPeer*, Link> links;   // looked up, never walked
uint32_t nextLink = 1;
// Guarded by netLock: the server role's connections seen in ENet's handshake
// and not yet made, and whether ENet has taken a connect since the last look.
std::vector<PeerLink> handshakes;
bool connectTaken = false;
// Guarded by netLock: the `client` host's strangers in ENet's handshake
// outside the server role (at most `kMaxStrangers`), each with the connect
// id ENet had for it and when it was first seen on the host clock.
struct OwnHandshake {
    ENetPeer* peer;
    uint32_t connectID;
    uint32_t seen;
};
std::vector<OwnHandshake> ownHandshakes;
bool ownConnectTaken = false;
// Guarded by netLock: the players' connections ended gracefully and not yet
// over, each with the data and when its end began on the host clock.
struct Ending {
    PeerLink link;
    uint32_t data;
    uint32_t since;
};
std::vector<Ending> endings;

bool sameAddress(const ENetAddress& a, const ENetAddress& b)
{
    return a.host == b.host && a.port == b.port;
}

// Whether the `client` host takes an inbound connection from this peer:
// one it made itself or one from a punch-through partner. An online host
// too takes only the players the lobby server introduced (which checked
// their password).
bool acceptedInbound(ENetPeer* peer)
{
    if (std::find(dialled.begin(), dialled.end(), peer) != dialled.end())
        return true;
    if (introduced.expects(peer->address, hostNow()))
        return true;
    return std::any_of(expected.begin(), expected.end(),
                       [&](const ENetAddress& a) { return sameAddress(a, peer->address); });
}

void forget(ENetPeer* peer)
{
    dialled.erase(std::remove(dialled.begin(), dialled.end(), peer), dialled.end());
}

// Guarded by netLock: inbound connections that no introduction expected
// when they were made (the lobby server sends the host and the joiner
// theirs at once, and the joiner's connection may overtake the host's
// introduction), oldest first, each with when it came and the first
// packet it sent meanwhile (a join, at most `kMaxJoinBytes`; what else it
// sends is dropped).
struct Awaiting {
    ENetPeer* peer;
    uint32_t since;
    ENetPacket* packet;
};
std::vector<Awaiting> awaiting;

void refuseMade(ENetPeer* peer, const std::string& reason);

void refuseAwaiting(const Awaiting& a, const std::string& reason)
{
    if (a.packet)
        enet_packet_destroy(a.packet);
    refuseMade(a.peer, reason);
}

const std::string kNotOurs = "not a connection of ours";

// Whether an introduction from the lobby server may still come: always on
// an online host, else while a join of ours waits for its answer.
bool introductionMayCome(const ENetHost* host)
{
    return server.load() == host || joinsAsked > 0;
}

// An inbound connection nobody expects: held while an introduction may
// still come for it (the oldest held refused to make room), else refused.
void awaitIntroduction(const ENetHost* host, ENetPeer* peer)
{
    if (!introductionMayCome(host)) {
        refuseMade(peer, kNotOurs);
        return;
    }
    if (awaiting.size() >= kMostAwaitingIntroduction) {
        refuseAwaiting(awaiting.front(), "held for an introduction, pushed out by a newer one");
        awaiting.erase(awaiting.begin());
    }
    // It is made: its wait runs from now, and ENet's handshake no longer bounds it.
    const uint32_t now = hostNow();
    if (server.load() == host)
        if (const PeerLink link = linkOf(peer); link.id != 0)
            admission().connected({link, peer->address.host, false}, now);
    awaiting.push_back({peer, now, nullptr});
}

// A packet of a connection held for its introduction: kept when it is the
// first and no longer than a join, else dropped. False for any other connection.
bool heldPacket(ENetPeer* peer, ENetPacket* packet)
{
    auto a = std::find_if(awaiting.begin(), awaiting.end(), [&](const Awaiting& w) { return w.peer == peer; });
    if (a == awaiting.end())
        return false;
    if (!a->packet && packet->dataLength <= kMaxJoinBytes)
        a->packet = packet;
    else
        enet_packet_destroy(packet);
    return true;
}

// A held connection ended: what it sent goes with it.
void stopAwaiting(const ENetPeer* peer)
{
    auto a = std::find_if(awaiting.begin(), awaiting.end(), [&](const Awaiting& w) { return w.peer == peer; });
    if (a == awaiting.end())
        return;
    if (a->packet)
        enet_packet_destroy(a->packet);
    awaiting.erase(a);
}

// Every held connection let go: those still connected refused.
void dropAwaiting()
{
    for (const Awaiting& a : awaiting) {
        if (a.peer->state == ENET_PEER_STATE_CONNECTED)
            refuseMade(a.peer, kNotOurs);
        if (a.packet)
            enet_packet_destroy(a.packet);
    }
    awaiting.clear();
}

// What a pass took from ENet, handled in order once the lock is let go.
struct Happening {
    ENetEventType type;
    ENetPeer* peer;
    PeerLink link;
    uint32_t game;   // the game it came in for (0: none, the lobby server's)
    ENetAddress address;
    uint32_t data;
    ENetPacket* packet;
    bool hostRole;
    PacketSource source;
    int index;
    bool wasClient;
    bool wasLobby;
};

PacketSource sourceOf(ENetPeer* peer)
{
    if (peer == lobbyPeer.load())
        return PacketSource::Lobby;
    if (peer == clientPeer.load())
        return PacketSource::Host;
    return PacketSource::Stranger;
}

void handle(const Happening& h);
void endNow(const PeerLink& link, uint32_t data, std::vector<Happening>& batch);
void endLateDials();

// Ends a connection with the data: a player's gracefully, once what is
// queued for it is out; one without a player at once (`endNow`), so that it
// holds no slot beyond the moment (ended gracefully it would hold one until
// it answers, which it need never do). What its end changes is handled here.
void endConnectionNow(const PeerLink& link, uint32_t data)
{
    std::vector<Happening> ends;
    {
        std::lock_guard hold(netLock());
        if (!isCurrent(link))
            return;
        if (link.peer->data != nullptr) {
            enet_peer_disconnect(link.peer, data);
            if (std::none_of(endings.begin(), endings.end(), [&](const Ending& e) { return e.link == link; }))
                endings.push_back({link, data, hostNow()});
            return;
        }
        endNow(link, data, ends);
    }
    for (const Happening& e : ends)
        handle(e);
}

// A client's packet on a host, as the host's admission decides: queued or
// refused; whoever it cut off (the sender, or the one holding the most of a
// budget the packet would overflow) is disconnected (data 4; one without a
// player at once) and all it has waiting dropped.
void hostPacket(const Happening& h, std::span<const uint8_t> bytes)
{
    if (h.link.id == 0)
        return;   // a connection refused as it was made
    const Admission::Sender from{h.link, h.address.host, h.index != 0};
    std::unique_ptr<NetMessage> message;
    std::vector<PeerLink> cut;
    switch (admission().admit(from, bytes, hostNow(), decodeServerPacket, message, cut)) {
    case Admission::Verdict::Queue:
        inbox::postCounted(h.link, h.game, std::move(message), bytes.size());
        break;
    case Admission::Verdict::Refuse:
        // A player's own lobby change the host did not take: its row goes
        // back to what the host holds.
        if (from.joined && !bytes.empty() && bytes[0] == 2)
            if (auto notice = lobbyRecordRefused(h.link.id))
                inbox::post(h.link, h.game, std::move(notice));
        break;
    case Admission::Verdict::CutOff:
        break;
    }
    for (const PeerLink& link : cut) {
        endConnectionNow(link, kFlooded);
        inbox::dropFrom(link);
    }
}

void handle(const Happening& h)
{
    if (h.type == ENET_EVENT_TYPE_CONNECT) {
        // A connection this pass has ended already (cut off to make room
        // for another's packet) is not recorded again.
        if (isCurrent(h.link))
            admission().connected({h.link, h.address.host, false}, hostNow());
        admission().tellConnected(h.address.host, h.address.port, hostNow());
        return;
    }
    if (h.type == ENET_EVENT_TYPE_DISCONNECT) {
        admission().closed(h.link.id, hostNow());
        onDisconnect(h.link, h.data, h.wasClient, h.wasLobby, h.game);
        return;
    }
    const std::span<const uint8_t> bytes(h.packet->data, h.packet->dataLength);
    if (h.hostRole) {
        hostPacket(h, bytes);
    } else {
        inbox::post(h.link, h.game, decodeReceivedPacket(bytes, h.source, peerName(h.address)));
    }
}

bool inState(const ENetPeer* peer, std::initializer_list<ENetPeerState> states)
{
    return std::find(states.begin(), states.end(), peer->state) != states.end();
}

// Whether the server role takes the peer's packets: every peer of a
// separate server host, every peer but the lobby server's of an online host.
bool ofHostRole(const ENetHost* host, const ENetPeer* peer, bool serverPump)
{
    return serverPump || (server.load() == host && peer != lobbyPeer.load());
}

// Whether a peer is in the handshake of a connection made to the host (the
// host has answered the connect, the connection is not made yet).
bool inHandshake(const ENetPeer* peer)
{
    return inState(peer, {ENET_PEER_STATE_ACKNOWLEDGING_CONNECT, ENET_PEER_STATE_CONNECTION_PENDING});
}

// Whether a peer of the server role's host is a stranger as ENet holds it:
// in the handshake, or connected without a player.
bool strangerSlot(const ENetPeer* peer)
{
    return peer->data == nullptr && peer != lobbyPeer.load() &&
           (inHandshake(peer) || peer->state == ENET_PEER_STATE_CONNECTED);
}

// Whether the peer's connection is one of ours: one this program made, the
// game host's or the lobby server's.
bool ours(const ENetPeer* peer)
{
    return peer == lobbyPeer.load() || peer == clientPeer.load() ||
           std::find(dialled.begin(), dialled.end(), peer) != dialled.end();
}

// Whether a peer of the `client` host outside the server role is a
// stranger's: not ours, in the handshake or connected (held for its
// introduction, or a punch-through partner's).
bool ownStrangerSlot(const ENetPeer* peer)
{
    return (inHandshake(peer) || peer->state == ENET_PEER_STATE_CONNECTED) && !ours(peer);
}

bool isExpected(const ENetAddress& address)
{
    return std::any_of(expected.begin(), expected.end(), [&](const ENetAddress& a) { return sameAddress(a, address); });
}

// The admission of the `client` host while it plays no server role: it
// admits no packets (its connections' go to the client dispatch); it only
// decides which connects the host answers and tells those it refuses, its
// lines paced in all as every admission's are, however many addresses send.
Admission& ownAdmission()
{
    static Admission* a = new Admission;   // the network thread may use it during exit
    return *a;
}

// The admission that tells a connection of the host's: the server role's,
// or the `client` host's own.
Admission& admissionOf(const ENetHost* host)
{
    return server.load() == host ? admission() : ownAdmission();
}

// ENet's look at each datagram a host reads, before ENet takes it. A connect
// (a datagram to no peer yet) is dropped unanswered when the host does not
// take it: ENet would give it a slot first, and strangers are to hold no
// more slots than theirs, not even for a moment. The server role takes what
// its admission lets in. The `client` host otherwise takes only a connect it
// expects (a punch-through partner's, or any while a join of ours waits for
// its introduction), and of those few from one address and never more than
// half its slots, however many addresses send them (it makes no room by
// ending others): the connections it makes itself always find one.
int ENET_CALLBACK screenConnects(ENetHost* host, ENetEvent*)
{
    if (host->receivedDataLength < 2)
        return 0;
    enet_uint16 peerID;
    std::memcpy(&peerID, host->receivedData, sizeof peerID);
    peerID = ENET_NET_TO_HOST_16(peerID) & ~(ENET_PROTOCOL_HEADER_FLAG_MASK | ENET_PROTOCOL_HEADER_SESSION_MASK);
    if (peerID != ENET_PROTOCOL_MAXIMUM_PEER_ID)
        return 0;
    const bool serverRole = server.load() == host;
    const ENetAddress& from = host->receivedAddress;
    if (!serverRole && !isExpected(from) && !introductionMayCome(host)) {
        ownAdmission().refusedMade(from.host, "a connect nobody here expects", hostNow());
        return 1;
    }
    size_t ofAddress = 0;
    size_t ofAll = 0;
    for (const ENetPeer* p = host->peers; p < host->peers + host->peerCount; ++p)
        if (serverRole ? strangerSlot(p) : ownStrangerSlot(p)) {
            ++ofAll;
            ofAddress += p->address.host == from.host;
        }
    if (!admissionOf(host).takesConnect(from.host, ofAddress, ofAll, hostNow(), serverRole))
        return 1;
    connectTaken = connectTaken || serverRole;
    ownConnectTaken = ownConnectTaken || !serverRole;
    return 0;
}

// Under the lock, once ENet has read datagrams: each peer of the server role
// in ENet's handshake is given its connection id at its first datagram, so
// that the admission counts it against its address and bounds how long it
// takes; one that ENet ended unseen (the stranger left, or ENet gave up on
// it) is forgotten. The connect event takes the id of one that is made.
void watchHandshakes(ENetHost* host, bool serverPump)
{
    const uint32_t now = hostNow();
    std::erase_if(handshakes, [&](const PeerLink& link) {
        const auto it = links.find(link.peer);
        if (it == links.end() || it->second.id != link.id)
            return true;   // ended here
        if (it->second.connectID == link.peer->connectID && link.peer->state != ENET_PEER_STATE_DISCONNECTED)
            return !inHandshake(link.peer);   // still in it, or made (its connect event has the id)
        links.erase(it);
        admission().closed(link.id, now);
        return true;
    });
    // A new handshake begins only with a connect ENet took.
    if (!connectTaken)
        return;
    connectTaken = false;
    for (ENetPeer* p = host->peers; p < host->peers + host->peerCount; ++p) {
        if (!inHandshake(p) || !ofHostRole(host, p, serverPump))
            continue;
        const auto it = links.find(p);
        if (it != links.end() && it->second.connectID == p->connectID)
            continue;
        const PeerLink link = openLink(p);
        handshakes.push_back(link);
        admission().handshaking({link, p->address.host, false}, now);
    }
}

// Under the lock, outside the server role: the `client` host's strangers in
// ENet's handshake are recorded as first seen, and each still in it
// `kHandshakeWaitMs` after is ended at once, its peer told once (data 2), and
// told as a refusal: one that never answers the host's acknowledgement holds
// its slot no longer than a host's would. Those ENet has ended, or made, are
// forgotten.
void endOwnHandshakes(ENetHost* host)
{
    const uint32_t now = hostNow();
    std::erase_if(ownHandshakes, [&](const OwnHandshake& h) {
        if (h.peer->host != host || h.peer->connectID != h.connectID || !inHandshake(h.peer) || ours(h.peer))
            return true;
        if (now - h.seen < kHandshakeWaitMs)
            return false;
        ownAdmission().refusedMade(h.peer->address.host,
                                   "no handshake within " + std::to_string(kHandshakeWaitMs / 1000) + " s", now);
        enet_peer_disconnect_now(h.peer, kRefused);
        return true;
    });
    // A new handshake begins only with a connect ENet took.
    if (!ownConnectTaken)
        return;
    ownConnectTaken = false;
    for (ENetPeer* p = host->peers; p < host->peers + host->peerCount; ++p) {
        if (!inHandshake(p) || ours(p))
            continue;
        if (std::none_of(ownHandshakes.begin(), ownHandshakes.end(),
                         [&](const OwnHandshake& h) { return h.peer == p && h.connectID == p->connectID; }))
            ownHandshakes.push_back({p, p->connectID, now});
    }
}

// The connection id of a peer just made: the one its handshake was given,
// else a new one.
PeerLink madeLink(ENetPeer* peer)
{
    const auto it = links.find(peer);
    if (it != links.end() && it->second.connectID == peer->connectID)
        return {peer, it->second.id};
    if (it != links.end())
        admission().closed(it->second.id, hostNow());   // an earlier handshake in the slot, ended unseen
    return openLink(peer);
}

// A connection refused as it is made, before it has a player: counted and
// told as a refusal, the id its handshake was given goes, and it is ended at
// once, its peer told once (data 2), so that its slot is free for the next:
// ended gracefully, it would hold the slot until it answered, which a sender
// that closed its socket never does.
void refuseMade(ENetPeer* peer, const std::string& reason)
{
    admissionOf(peer->host).refusedMade(peer->address.host, reason, hostNow());
    const PeerLink link = linkOf(peer);
    if (link.id != 0) {
        admission().closed(link.id, hostNow());
        closeLink(peer);
    }
    forget(peer);
    enet_peer_disconnect_now(peer, kRefused);
}

// The bookkeeping of a connection's end, as its disconnect event has it.
Happening ending(ENetPeer* peer, uint32_t data)
{
    Happening h{ENET_EVENT_TYPE_DISCONNECT, peer, linkOf(peer), inbox::currentGame(), peer->address, data, nullptr,
                false, PacketSource::Stranger, 0, false, false};
    h.index = int(reinterpret_cast<intptr_t>(peer->data));
    h.wasClient = peer == clientPeer.load();
    h.wasLobby = peer == lobbyPeer.load();
    if (h.wasLobby)
        h.game = 0;
    peer->data = nullptr;
    closeLink(peer);
    if (h.wasClient)
        clientPeer = nullptr;
    if (h.wasLobby) {
        lobbyPeer = nullptr;
        joinsAsked = 0;
    }
    forget(peer);
    stopAwaiting(peer);
    return h;
}

// The connection bookkeeping of one event, under the lock; what is left to
// do is appended to `batch`.
void take(ENetHost* host, ENetEvent& ev, bool serverPump, std::vector<Happening>& batch)
{
    Happening h{ev.type, ev.peer, linkOf(ev.peer), inbox::currentGame(), ev.peer->address, ev.data, nullptr, false,
                PacketSource::Stranger, 0, false, false};
    switch (ev.type) {
    case ENET_EVENT_TYPE_CONNECT:
        ev.peer->data = nullptr;
        if (ev.data != 0 && ev.data != kConnectData) {
            refuseMade(ev.peer, "connect data not ours");
        } else if (!serverPump && !acceptedInbound(ev.peer)) {
            awaitIntroduction(host, ev.peer);
        } else {
            // An introduced player's own connection: the online host's dial
            // towards it would only be the pair's second. One not sent yet is
            // dropped; one sent may have been answered already, and ended
            // here unseen it would leave the player a half-made connection
            // of ours for seconds: it is left to be made (the player ends
            // it as a duplicate) or to end at the handshake's bound.
            if (!serverPump && server.load() == host && !ours(ev.peer))
                if (ENetPeer* dial = introduced.answered(ev.peer->address)) {
                    forget(dial);
                    enet_peer_reset(dial);
                }
            h.link = madeLink(ev.peer);
            // The server role's connections have a while to ask to join;
            // its admission tells them. The `client` host's own tells its
            // others at the same pace.
            const bool hosted = ofHostRole(host, ev.peer, serverPump);
            if (!hosted)
                ownAdmission().tellConnected(ev.peer->address.host, ev.peer->address.port, hostNow());
            onAccept(ev.peer);
            if (hosted)
                batch.push_back(h);
        }
        break;
    case ENET_EVENT_TYPE_DISCONNECT:
        // A stranger's end is not told (its refusals are, at the
        // admission's pace): only a player's and that of a connection of ours.
        if (!serverPump && (ev.peer->data != nullptr || ours(ev.peer)))
            std::printf("disconnect %i.\n", int(ev.data));
        batch.push_back(ending(ev.peer, ev.data));
        break;
    case ENET_EVENT_TYPE_RECEIVE:
        // A connection this program is leaving: what it still sends
        // until the leave goes out is not taken.
        if (ev.peer->state == ENET_PEER_STATE_DISCONNECT_LATER) {
            enet_packet_destroy(ev.packet);
            break;
        }
        if (heldPacket(ev.peer, ev.packet))
            break;
        h.packet = ev.packet;
        h.index = int(reinterpret_cast<intptr_t>(ev.peer->data));
        h.hostRole = ofHostRole(host, ev.peer, serverPump);
        h.source = sourceOf(ev.peer);
        if (!h.hostRole && h.source == PacketSource::Lobby)
            h.game = 0;
        // The lobby server's introduction (20) is connection bookkeeping:
        // the partner's own connection may arrive in this very pass and
        // must find its address expected.
        if (!h.hostRole && h.source == PacketSource::Lobby && ev.packet->dataLength > 0 && ev.packet->data[0] == 20) {
            handle(h);
            enet_packet_destroy(ev.packet);
            break;
        }
        batch.push_back(h);
        break;
    default:
        break;
    }
}

// Under the lock: each held connection that an introduction now expects is
// taken as though it were made now, with the packet it kept; one whose wait
// is over, or that ENet holds more of than a join, is refused.
void settleAwaiting(ENetHost* host, bool serverPump, std::vector<Happening>& batch)
{
    for (size_t i = 0; i < awaiting.size();) {
        const Awaiting a = awaiting[i];
        const bool expectedNow = acceptedInbound(a.peer);
        if (!expectedNow && hostNow() - a.since < kIntroductionWaitMs && a.peer->totalWaitingData <= kMaxJoinBytes) {
            ++i;
            continue;
        }
        awaiting.erase(awaiting.begin() + long(i));
        if (!expectedNow) {
            refuseAwaiting(a, a.peer->totalWaitingData > kMaxJoinBytes
                                  ? "more than a join before its introduction"
                                  : "no introduction within " + std::to_string(kIntroductionWaitMs / 1000) + " s");
            continue;
        }
        ENetEvent made{};
        made.type = ENET_EVENT_TYPE_CONNECT;
        made.peer = a.peer;
        made.data = kConnectData;
        take(host, made, serverPump, batch);
        if (a.packet) {
            ENetEvent sent{};
            sent.type = ENET_EVENT_TYPE_RECEIVE;
            sent.peer = a.peer;
            sent.packet = a.packet;
            take(host, sent, serverPump, batch);
        }
    }
}

// Under the lock: ends a connection of the server role at once, telling its
// peer once with the data, so that its slot is free for the next (a
// stranger ended gracefully would hold it until it answers, which it need
// never do). One still in ENet's handshake is forgotten; the end of one made
// is appended to `batch` as its disconnect event would be.
void endNow(const PeerLink& link, uint32_t data, std::vector<Happening>& batch)
{
    if (!isCurrent(link))
        return;
    ENetPeer* peer = link.peer;
    if (inState(peer, {ENET_PEER_STATE_ZOMBIE, ENET_PEER_STATE_DISCONNECTED}))
        return;   // its disconnect event is on its way
    if (inHandshake(peer)) {
        closeLink(peer);
        admission().closed(link.id, hostNow());
    } else {
        batch.push_back(ending(peer, data));
    }
    enet_peer_disconnect_now(peer, data);
}

// Each player's connection of the host ended gracefully whose peer has not
// taken its end within `kEndWaitMs` is ended at once: a remote gone silent
// holds its slot no longer. Those over are forgotten.
void endOverdue(ENetHost* host)
{
    std::vector<Happening> ends;
    {
        std::lock_guard hold(netLock());
        if (endings.empty())
            return;
        const uint32_t now = hostNow();
        // Compared, never read: a link may outlive the host it was of.
        const auto ofHost = [&](const ENetPeer* p) {
            return !std::less<>()(p, host->peers) && std::less<>()(p, host->peers + host->peerCount);
        };
        std::vector<Ending> overdue;
        std::erase_if(endings, [&](const Ending& e) {
            if (!isCurrent(e.link))
                return true;
            if (!ofHost(e.link.peer) || now - e.since < kEndWaitMs)
                return false;
            overdue.push_back(e);
            return true;
        });
        // An end queued since the last service goes out once before its
        // connection does: a peer that is there is told why.
        if (!overdue.empty())
            enet_host_flush(host);
        for (const Ending& e : overdue)
            endNow(e.link, e.data, ends);
    }
    for (const Happening& e : ends)
        handle(e);
}

// Under the lock, once ENet has read datagrams: what it holds of the server
// role's connections that have not joined goes to the admission, and those
// it cuts off are ended at once (`endNow`, their ends appended to `batch`),
// which empties ENet's queues of them. ENet keeps a packet's whole length
// from its first fragment on, so this looks before anybody else may take
// the lock.
void watchStrangers(ENetHost* host, bool serverPump, std::vector<PeerLink>& cut, std::vector<Happening>& batch)
{
    thread_local std::vector<std::pair<Admission::Sender, size_t>> held;
    held.clear();
    for (ENetPeer* p = host->peers; p < host->peers + host->peerCount; ++p) {
        // A disconnect empties the peer's queues (its count stays until it ends).
        if (p->totalWaitingData == 0 || p->data != nullptr || !ofHostRole(host, p, serverPump) ||
            !inState(p, {ENET_PEER_STATE_CONNECTED, ENET_PEER_STATE_DISCONNECT_LATER}))
            continue;
        const PeerLink link = linkOf(p);
        if (link.id != 0)
            held.push_back({{link, p->address.host, false}, p->totalWaitingData});
    }
    const size_t before = cut.size();
    admission().strangersHold(held, hostNow(), cut);
    for (size_t i = before; i < cut.size(); ++i)
        endNow(cut[i], kFlooded, batch);
}

// One pass over the host: up to `kEventsPerPass` events, each taken under
// the lock on its own (the connection bookkeeping done there) after letting
// in whoever waits for it; then the packets decoded and the notices queued
// without it, the connections late to join ended, and, when ENet had no
// more, a short wait on the socket.
bool pump(std::atomic<ENetHost*>& which, bool serverPump)
{
    thread_local std::vector<Happening> batch;
    thread_local std::vector<PeerLink> cut;
    thread_local std::vector<PeerLink> late;
    batch.clear();
    cut.clear();
    ENetHost* host = nullptr;
    bool more = true;
    bool ended = false;
    for (int n = 0; more && n < kEventsPerPass; ++n) {
        netLock().letWaitersIn();
        std::lock_guard hold(netLock());
        host = which.load();
        if (!host) {
            ended = true;
            break;
        }
        const uint32_t read = host->totalReceivedPackets;
        ENetEvent ev;
        more = enet_host_service(host, &ev, 0) > 0;
        if (more)
            take(host, ev, serverPump, batch);
        if (host->totalReceivedPackets != read && (serverPump || server.load() == host)) {
            watchHandshakes(host, serverPump);
            watchStrangers(host, serverPump, cut, batch);
        }
        // Only the `client` host holds connections for their introduction.
        if (!serverPump && !awaiting.empty())
            settleAwaiting(host, serverPump, batch);
        // And only it, outside the server role, bounds its strangers'
        // handshakes here (the server role's admission does for its own).
        if (!serverPump && server.load() != host && (!ownHandshakes.empty() || ownConnectTaken))
            endOwnHandshakes(host);
    }
    for (const PeerLink& link : cut)
        inbox::dropFrom(link);
    for (const Happening& h : batch) {
        handle(h);
        if (h.packet)
            enet_packet_destroy(h.packet);
    }
    if (ended)
        return false;
    endOverdue(host);
    if (!serverPump && server.load() == host)
        endLateDials();
    if (serverPump || server.load() == host) {
        late.clear();
        admission().lateJoiners(hostNow(), late);
        batch.clear();
        {
            std::lock_guard hold(netLock());
            for (const PeerLink& link : late)
                endNow(link, kRefused, batch);
        }
        for (const Happening& h : batch)
            handle(h);
        admission().tellHeld(hostNow());
    } else {
        ownAdmission().tellHeld(hostNow());
    }
    // The host outlives this thread: it is destroyed only after a join.
    if (!more) {
        uint32_t condition = ENET_SOCKET_WAIT_RECEIVE;
        enet_socket_wait(host->socket, &condition, kSocketWaitMs);
    }
    return true;
}

ENetHost* makeHost(const ENetAddress* address)
{
    ENetHost* host = enet_host_create(address, kPeers, kChannels, 0, 0);
    if (host) {
        host->maximumPacketSize = kMaxPacket;
        host->maximumWaitingData = kMaxPacket;
        host->duplicatePeers = kPeersPerAddress;
        host->intercept = screenConnects;   // only while it has the server role
    }
    return host;
}

// Whether a peer of the host still has a connection or is ending one.
bool anyConnection(const ENetHost* host)
{
    for (ENetPeer* p = host->peers; p < host->peers + host->peerCount; ++p)
        if (inState(p, {ENET_PEER_STATE_CONNECTED, ENET_PEER_STATE_DISCONNECT_LATER, ENET_PEER_STATE_DISCONNECTING,
                        ENET_PEER_STATE_ACKNOWLEDGING_DISCONNECT}))
            return true;
    return false;
}

// Waits, polling under the lock each millisecond on SDL's clock, until no
// peer of the host has a connection or is ending one, or `kLeaveWaitMs`
// have passed; a thread services the host meanwhile. A peer that has not
// taken what was queued for it by then is left at once, and told so once.
void awaitLeaves(ENetHost* host)
{
    const uint32_t start = SDL_GetTicks();
    for (;;) {
        {
            std::lock_guard hold(netLock());
            if (!anyConnection(host))
                return;
        }
        if (SDL_GetTicks() - start >= kLeaveWaitMs)
            break;
        SDL_Delay(1);
    }
    std::lock_guard hold(netLock());
    for (ENetPeer* p = host->peers; p < host->peers + host->peerCount; ++p)
        if (p->state == ENET_PEER_STATE_DISCONNECT_LATER)
            enet_peer_disconnect(p, p->eventData);
    enet_host_flush(host);
}

// Leaves a peer with the data: once what is queued for it is out when a
// thread services the host (a leave is the last thing a peer is told, after
// the host's last figures), at once otherwise.
void leave(ENetPeer* peer, uint32_t data, bool serviced)
{
    if (serviced)
        enet_peer_disconnect_later(peer, data);
    else
        enet_peer_disconnect(peer, data);
}

// Tells every connected peer of the host but the lobby server that this
// game is over (data 6): its players, and on an online host any partner
// introduced for it.
void disconnectGamePeers(ENetHost* host, bool serviced)
{
    const ENetPeer* lobby = lobbyPeer.load();
    for (ENetPeer* p = host->peers; p < host->peers + host->peerCount; ++p) {
        if (p == lobby)
            continue;
        if (inState(p, {ENET_PEER_STATE_CONNECTED, ENET_PEER_STATE_DISCONNECT_LATER})) {
            leave(p, kLeaving, serviced);
        } else if (inState(p, {ENET_PEER_STATE_CONNECTING, ENET_PEER_STATE_ACKNOWLEDGING_CONNECT,
                                ENET_PEER_STATE_CONNECTION_PENDING, ENET_PEER_STATE_CONNECTION_SUCCEEDED})) {
            enet_peer_reset(p);   // not a connection yet: nobody to tell
            closeLink(p);
        } else {
            continue;
        }
        forget(p);
    }
}

// Ends the separate server host: its peers told (its thread sends what is
// queued, then the disconnects, for at most `kLeaveWaitMs`), `server`
// cleared, its thread joined, then destroyed.
void endServerHost()
{
    if (serverHost) {
        {
            std::lock_guard hold(netLock());
            disconnectGamePeers(serverHost, serverThread != nullptr);
        }
        if (serverThread)
            awaitLeaves(serverHost);
    }
    {
        std::lock_guard hold(netLock());
        // What is left goes out once: the host is gone before it would
        // service again.
        if (serverHost)
            enet_host_flush(serverHost);
        if (server.load() == serverHost)
            server = nullptr;
    }
    if (serverThread) {
        SDL_WaitThread(serverThread, nullptr);
        serverThread = nullptr;
    }
    if (serverHost) {
        std::lock_guard hold(netLock());
        for (size_t i = 0; i < serverHost->peerCount; ++i)
            closeLink(&serverHost->peers[i]);
        enet_host_destroy(serverHost);
        serverHost = nullptr;
    }
}

// Leaves the server role: a separate host ended, else (an online host) the
// game's peers disconnected by the "net client" thread's next pass and
// `server` cleared.
void endServerRole()
{
    // Nothing more is admitted; what was is counted until the inbox drops it.
    admission().shut();
    {
        std::lock_guard hold(netLock());
        handshakes.clear();   // their peers are ended with the role's
    }
    if (serverHost) {
        endServerHost();
        return;
    }
    std::lock_guard hold(netLock());
    ENetHost* host = server.load();
    if (host && host == client.load())
        disconnectGamePeers(host, clientThread != nullptr);
    server = nullptr;
}

// The program leaves the network: every connection of the host is ended
// once what is queued for it is out (an online host's last figures, a
// withdrawal), the game host's (and an online host's players') with data 6,
// the lobby server's with data 0. The "net client" thread sends them; this
// waits until every connection has ended or the time is up.
void leaveEveryone(ENetHost* host)
{
    {
        std::lock_guard hold(netLock());
        const ENetPeer* lobby = lobbyPeer.load();
        for (ENetPeer* p = host->peers; p < host->peers + host->peerCount; ++p)
            if (p->state == ENET_PEER_STATE_CONNECTED)
                leave(p, p == lobby ? kLeaveOnline : kLeaving, clientThread != nullptr);
        if (!clientThread) {
            enet_host_flush(host);   // nobody services the host: out once
            return;
        }
    }
    awaitLeaves(host);
}

// Waits, polling under the lock each millisecond of `netClock`, until
// `done` holds (true), the peer has failed (false) or the time is up (the
// peer reset; false).
template <typename Done>
bool waitFor(ENetPeer* peer, Done done)
{
    const uint32_t start = netClock();
    for (;;) {
        {
            std::lock_guard hold(netLock());
            if (done())
                return true;
            if (inState(peer, {ENET_PEER_STATE_DISCONNECTED, ENET_PEER_STATE_ZOMBIE, ENET_PEER_STATE_DISCONNECTING,
                               ENET_PEER_STATE_DISCONNECT_LATER})) {
                forget(peer);
                return false;
            }
            if (netClock() - start >= kConnectWaitMs) {
                enet_peer_reset(peer);
                forget(peer);
                return false;
            }
        }
        SDL_Delay(1);
    }
}

// A connection of ours to the address, made without waiting, its connect
// sent at once: ENet sends only as it is serviced, and the events a pass
// takes before that (introductions read with this one) may end the dial.
// Null when the host has no free slot, told as a refusal of the address at
// the pace of the host's other lines.
ENetPeer* dial(const ENetAddress& address)
{
    std::lock_guard hold(netLock());
    ENetHost* host = client.load();
    if (!host)
        return nullptr;
    ENetPeer* peer = enet_host_connect(host, &address, kChannels, kConnectData);
    if (!peer) {
        admissionOf(host).refusedMade(address.host, "no available peers for initiating an ENet connection",
                                      hostNow());
        return nullptr;
    }
    dialled.push_back(peer);
    enet_host_flush(host);
    return peer;
}

// Whether a dial of ours towards exactly that address and port is waiting
// for its answer.
bool dialling(const ENetAddress& address)
{
    return std::any_of(dialled.begin(), dialled.end(), [&](const ENetPeer* p) {
        return p->state == ENET_PEER_STATE_CONNECTING && sameAddress(p->address, address);
    });
}

// Under the lock: ends an online host's dial before it was answered, at
// once (its remote has taken nothing it must be told of, and the slot is
// free for the next), told as a refusal of the address at the pace of the
// host's other lines.
void endDial(ENetPeer* dial, const std::string& why)
{
    admission().refusedMade(dial->address.host, why, hostNow());
    forget(dial);
    enet_peer_reset(dial);
}

// Under the lock, on an online host: the lobby server introduced a player
// at the address. The host dials it, unless its dial there waits already,
// within its few dials in all (one already sent ended to make room).
void introduce(const ENetAddress& address)
{
    thread_local std::vector<ENetPeer*> ended;
    ended.clear();
    const bool dialIt = introduced.introduce(address, hostNow(), ended);
    for (ENetPeer* p : ended)
        endDial(p, "our dial ended for a newer introduction");
    if (!dialIt)
        return;
    if (ENetPeer* peer = dial(address))
        introduced.dialled(address, peer, hostNow());
}

// An online host's dials not answered within `kHandshakeWaitMs` are ended;
// the introductions over are forgotten.
void endLateDials()
{
    std::lock_guard hold(netLock());
    if (introduced.empty())
        return;
    thread_local std::vector<ENetPeer*> late;
    late.clear();
    introduced.expire(hostNow(), late);
    for (ENetPeer* p : late)
        endDial(p, "our dial not answered within " + std::to_string(kHandshakeWaitMs / 1000) + " s");
}

} // namespace

void setupENet()
{
    if (client.load())
        return;
    if (enet_initialize() != 0) {
        std::fprintf(stderr, "An error occurred while initializing ENet.\n");
        return;
    }
    ENetHost* host = makeHost(nullptr);
    if (!host) {
        std::fprintf(stderr, "An error occurred while trying to create an ENet client host.\n");
        enet_deinitialize();
        return;
    }
    ownAdmission().open();
    client = host;
    clientThread = SDL_CreateThread(netPumper, "net client", reinterpret_cast<void*>(&pumpClient));
}

void cleanupENet()
{
    // A game listed online is withdrawn while this process still hosts it.
    withdrawHostedGame();
    endServerRole();
    ENetHost* host = client.load();
    if (host)
        leaveEveryone(host);
    {
        std::lock_guard hold(netLock());
        host = client.load();
        if (!host) {
            admission().clear();
            return;
        }
        // Those that did not answer in time are dropped.
        for (ENetPeer* p : {clientPeer.load(), lobbyPeer.load()})
            if (p)
                enet_peer_reset(p);
        clientPeer = nullptr;
        lobbyPeer = nullptr;
        client = nullptr;   // the thread ends at its next pass
        links.clear();
        handshakes.clear();
        ownHandshakes.clear();
        ownConnectTaken = false;
        endings.clear();
        inbox::endGame();
        admission().clear();
        dialled.clear();
        expected.clear();
        introduced.clear();
        dropAwaiting();
        ownAdmission().clear();
        haveLobbyAddr = false;
    }
    if (clientThread) {
        SDL_WaitThread(clientThread, nullptr);
        clientThread = nullptr;
    }
    {
        std::lock_guard hold(netLock());
        enet_host_destroy(host);
    }
    enet_deinitialize();
}

void resetHosts()
{
    endServerRole();
    std::lock_guard hold(netLock());
    inbox::endGame();
    // The game's admission goes with it, now that nothing more is admitted
    // and the inbox has dropped what it counted.
    admission().clear();
    ENetPeer* left = clientPeer.load();
    if (left) {
        leave(left, kLeaving, clientThread != nullptr);
        clientPeer = nullptr;
    }
    // A punch-through dial to the game left behind that has not connected
    // yet could still connect and be taken for a new join, opening its lobby
    // again: it is dropped. Connections made are left to their owners.
    ENetPeer* lobby = lobbyPeer.load();
    const auto pending = [&](ENetPeer* p) {
        return p != left && p != lobby &&
               inState(p, {ENET_PEER_STATE_CONNECTING, ENET_PEER_STATE_ACKNOWLEDGING_CONNECT,
                           ENET_PEER_STATE_CONNECTION_PENDING, ENET_PEER_STATE_CONNECTION_SUCCEEDED});
    };
    const auto stale = std::stable_partition(dialled.begin(), dialled.end(), [&](ENetPeer* p) { return !pending(p); });
    for (auto it = stale; it != dialled.end(); ++it) {
        enet_peer_reset(*it);
        closeLink(*it);
    }
    dialled.erase(stale, dialled.end());
    expected.clear();
    introduced.clear();
    dropAwaiting();
}

bool setupServer(uint16_t port)
{
    if (serverHost)
        endServerHost();
    ENetAddress address{};
    address.host = ENET_HOST_ANY;
    address.port = port;
    ENetHost* host = makeHost(&address);
    if (!host) {
        std::fprintf(stderr, "An error occurred while trying to create an ENet server host.\n");
        return false;
    }
    {
        std::lock_guard hold(netLock());
        admission().open();
        serverHost = host;
        server = host;
    }
    serverThread = SDL_CreateThread(netPumper, "net host", reinterpret_cast<void*>(&pumpServer));
    return true;
}

void setupOnlineServer()
{
    std::lock_guard hold(netLock());
    admission().open();
    introduced.clear();
    server = client.load();
}

bool pumpServer()
{
    return pump(server, true);
}

bool pumpClient()
{
    if (!clientPeer.load() && !lobbyPeer.load())
        SDL_Delay(100);
    return pump(client, false);
}

int netPumper(void* pumpFn)
{
    setHandler(1);
    auto* step = reinterpret_cast<bool (*)()>(pumpFn);
    while (step()) {
    }
    return 0;
}

bool clientConnect(const std::string& address)
{
    ENetAddress to{};
    if (enet_address_set_host(&to, address.c_str()) != 0)
        return false;
    to.port = uint16_t(intSetting(Setting::HostPort));
    ENetPeer* peer = dial(to);
    if (!peer)
        return false;
    return waitFor(peer, [peer] { return clientPeer.load() == peer; });
}

void setNetClock(NetClock clock)
{
    netClock = clock ? clock : SDL_GetTicks;
}

void setHostClock(NetClock clock)
{
    hostClockFn.store(clock ? clock : SDL_GetTicks);
}

uint32_t hostNow()
{
    return hostClockFn.load()();
}

bool lobbyConnect()
{
    return lobbyConnect(gameOptions.getString("LOBBY_HOST", "127.0.0.1"));
}

bool lobbyConnect(const std::string& hostName)
{
    ENetAddress to{};
    if (enet_address_set_host(&to, hostName.c_str()) != 0)
        return false;
    to.port = uint16_t(intSetting(Setting::LobbyPort));
    ENetPeer* peer;
    {
        std::lock_guard hold(netLock());
        peer = dial(to);
        if (!peer)
            return false;
        lobbyPeer = peer;   // before the connect event, so it is not taken for a game host
        lobbyAddr = to;
        haveLobbyAddr = true;
        joinsAsked = 0;
    }
    const bool ok = waitFor(peer, [peer] { return peer->state == ENET_PEER_STATE_CONNECTED; });
    if (!ok) {
        std::lock_guard hold(netLock());
        if (lobbyPeer.load() == peer)
            lobbyPeer = nullptr;
        haveLobbyAddr = false;
    }
    return ok;
}

void punchConnect(const ENetAddress& address, ENetPeer** place)
{
    std::lock_guard hold(netLock());
    ENetHost* host = client.load();
    if (!host)
        return;
    if (server.load() == host) {
        introduce(address);
        return;
    }
    expected.push_back(address);
    if (dialling(address))
        return;
    ENetPeer* peer = dial(address);
    if (peer && place)
        *place = peer;
}

void requestJoin(int gameId, uint16_t password)
{
    std::lock_guard hold(netLock());
    ENetPeer* lobby = lobbyPeer.load();
    if (!lobby)
        return;
    ENetAddress request{};
    request.host = password;
    request.port = uint16_t(gameId);
    sendPacket(lobby, makeAddressPacket(request));
    ++joinsAsked;
}

bool takeIntroduction()
{
    std::lock_guard hold(netLock());
    ENetHost* host = server.load();
    if (host && host == client.load())
        return true;   // an online host: a player the lobby server sends it
    if (joinsAsked == 0)
        return false;
    --joinsAsked;
    return true;
}

void tellDuplicate(const ENetPeer* peer)
{
    ownAdmission().duplicate(peer->address.host, hostNow());
}

void disconnectPeer(ENetPeer* peer, uint32_t data)
{
    if (!peer)
        return;
    std::lock_guard hold(netLock());
    enet_peer_disconnect(peer, data);
}

void endDuplicate(ENetPeer* peer)
{
    std::lock_guard hold(netLock());
    closeLink(peer);
    forget(peer);
    enet_peer_disconnect_now(peer, kDuplicateHost);
}

void endConnection(const PeerLink& link, uint32_t data)
{
    endConnectionNow(link, data);
}

void disconnectPeer(const PeerLink& link, uint32_t data)
{
    std::lock_guard hold(netLock());
    if (isCurrent(link))
        enet_peer_disconnect(link.peer, data);
}

void setPeerIndex(const PeerLink& link, int index)
{
    std::lock_guard hold(netLock());
    if (isCurrent(link))
        link.peer->data = reinterpret_cast<void*>(intptr_t(index));
}

PeerLink openLink(ENetPeer* peer)
{
    std::lock_guard hold(netLock());
    const uint32_t id = nextLink++;
    if (nextLink == 0)
        nextLink = 1;
    links[peer] = {id, peer->connectID};
    return {peer, id};
}

void closeLink(ENetPeer* peer)
{
    std::lock_guard hold(netLock());
    links.erase(peer);
}

PeerLink linkOf(ENetPeer* peer)
{
    std::lock_guard hold(netLock());
    auto it = links.find(peer);
    return {peer, it == links.end() ? 0 : it->second.id};
}

bool isCurrent(const PeerLink& link)
{
    if (!link.peer || link.id == 0)
        return false;
    std::lock_guard hold(netLock());
    auto it = links.find(link.peer);
    return it != links.end() && it->second.id == link.id;
}

const ENetAddress* lobbyAddress()
{
    std::lock_guard hold(netLock());
    return haveLobbyAddr && lobbyPeer.load() ? &lobbyAddr : nullptr;
}

std::string peerName(const ENetAddress& address)
{
    char text[32];
    std::snprintf(text, sizeof text, "%x:%u", unsigned(address.host), unsigned(address.port));
    return text;
}
