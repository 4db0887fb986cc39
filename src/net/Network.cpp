// The connection handlers: the peer bookkeeping on the network thread, and
// what a lost connection changes, applied on the main thread.
#include "net/Network.h"

#include <iostream>
#include <string_view>

#include "engine/Analytic.h"
#include "engine/Local.h"
#include "net/NetScreens.h"
#include "net/Packet.h"
#include "net/Service.h"
#include "units/Player.h"
#include "world/World.h"

World* netWorld = nullptr;

HostLobbyHooks& hostLobbyHooks()
{
    static HostLobbyHooks hooks;
    return hooks;
}

int playerOfPeer(const PeerLink& peer)
{
    if (!netWorld || !peer || peer.id == 0)
        return -1;
    for (int i = 1; i < netWorld->playerCount(); ++i)
        if (netWorld->getPlayer(i)->peer == peer)
            return i;
    return -1;
}

void takeLobby(Player& to, const Player& record)
{
    to.name = record.name;
    to.startPrint = record.startPrint;
    to.team = record.team;
    to.startPos = record.startPos;
    to.colorChoice = record.colorChoice;
    to.colorChoice2 = record.colorChoice2;
    to.precursorChoice = record.precursorChoice;
}

void renumberPlayers(World& world)
{
    for (int i = 0; i < world.playerCount(); ++i) {
        Player* p = world.getPlayer(i);
        p->pid = i;
        setPeerIndex(p->peer, i);
    }
}

namespace {

void showDC(const char* key)
{
    if (netScreens().setDCMessage)
        netScreens().setDCMessage(getLocalText(key));
}

// Whether the game host let this client into its lobby: its world has
// players once the host's lobby state came. Before that, a disconnect with
// data 4 refuses the join (`kNoRoom`); after it, it cuts off a client that
// sent more than the host could take (`kFlooded`).
bool admitted()
{
    return netWorld && netWorld->playerCount() > 1;
}

/** Fires a user event from the main thread (a connection the network thread took). */
class EventNotice : public NetMessage {
public:
    explicit EventNotice(int code) : code(code) {}
    void apply(const PeerLink&) override { fireEvent(code); }

private:
    int code;
};

/** A lost connection: what it changes of the players and the screens. */
class LostNotice : public NetMessage {
public:
    LostNotice(uint32_t data, bool wasClient, bool wasLobby, bool hosting)
        : data(data), wasClient(wasClient), wasLobby(wasLobby), hosting(hosting) {}
    void apply(const PeerLink& from) override;

private:
    uint32_t data;
    bool wasClient;
    bool wasLobby;
    bool hosting;
};

// On a host, the player of the lost peer: in the lobby it leaves and the
// rest move down; once loading has begun (its units may exist) it stays
// without a peer, counted as loaded so it does not hold up the start, and
// the host and the other players are told in the chat who left. Either way
// the host's console names it as it leaves, by the name it has then: a
// kicked player leaves at once, before its connection's end, by which time
// its index may be another player's.
void leaveHost(const PeerLink& peer)
{
    const int index = playerOfPeer(peer);
    if (index < 0)
        return;
    Player* p = netWorld->getPlayer(index);
    const std::string line = p->name + " disconnected.";
    std::cout << line << std::endl;
    if (netWorld->isRunning() || netWorld->hostPhase != 0) {
        p->peer = PeerLink();
        p->ready = true;
        netWorld->getChat(0, 0, line);
        netWorld->relayChat(0, 0, line);
        if (hostLobbyHooks().playersChanged)
            hostLobbyHooks().playersChanged();
        return;
    }
    netWorld->erasePlayer(index);
    renumberPlayers(*netWorld);
    if (hostLobbyHooks().playersChanged)
        hostLobbyHooks().playersChanged();
    fireEvent(0);
}

// The text a lost game host's connection is told with, by its disconnect
// data: a host that left, refused, removed or cut off this client says so;
// any other end is a lost connection.
const char* hostLossText(uint32_t data)
{
    switch (data) {
    case kKicked:
        return "DC5";
    case kRefused:
        return "DC6";
    case kFlooded:   // or kNoRoom: the same value
        return admitted() ? "DC7" : "DC8";
    case kLeaving:
        return "DC7";
    default:
        return "DC2";
    }
}

void LostNotice::apply(const PeerLink& from)
{
    if (hosting && netWorld)
        leaveHost(from);
    // During play the game's chat tells it.
    if (wasClient && netWorld && netWorld->isRunning())
        netWorld->showChat(getLocalText(hostLossText(data)));
    if (wasLobby) {
        if (data == kLobbyReason)
            showDC("DC3");
        else if (data == kRefused)
            showDC("DC4");
        else
            showDC("DC9");   // timed out (or a reason of no meaning here)
        if (netScreens().lobbyServerLost)
            netScreens().lobbyServerLost();
    }
    if (wasClient) {
        // A connection timed out during play is told in the chat alone.
        const char* text = hostLossText(data);
        if (std::string_view(text) != "DC2" || !netWorld || !netWorld->isRunning())
            showDC(text);
        fireEvent(8);
    }
}

} // namespace

void kickPlayer(const PeerLink& peer)
{
    endConnection(peer, kKicked);
    if (netWorld && server.load())
        leaveHost(peer);
}

void onAccept(ENetPeer* peer)
{
    t2Point.str("Accept\n");
    if (server.load())
        return;
    if (peer == lobbyPeer.load())
        return;
    if (clientPeer.load()) {
        tellDuplicate(peer);
        endDuplicate(peer);
        return;
    }
    clientPeer = peer;
    if (lobbyPeer.load())
        inbox::post(linkOf(peer), inbox::currentGame(), std::make_unique<EventNotice>(6));
}

void onDisconnect(const PeerLink& peer, uint32_t data, bool wasClient, bool wasLobby, uint32_t game)
{
    t2Point.str("Disconnect\n");
    inbox::post(peer, game, std::make_unique<LostNotice>(data, wasClient, wasLobby, server.load() != nullptr));
}
