// The host's side of the lobby and the start handshake: what it sends every
// player, and what it does with the lobby packets its clients send. The
// handlers run on the main thread for the player whose peer sent the packet
// and trust nothing else the packet says.
#include "net/HostLobby.h"

#include <algorithm>
#include <span>
#include <string>

#include "engine/ByteStream.h"
#include "engine/FileSystem.h"
#include "engine/Local.h"
#include "net/NetScreens.h"
#include "net/Network.h"
#include "net/Packet.h"
#include "net/Service.h"
#include "net/online/Lobby.h"
#include "units/BluePrint.h"
#include "units/Module.h"
#include "units/Octree.h"
#include "units/Player.h"
#include "world/World.h"

namespace {

enum Phase { kLobby = 0, kLoading = 1, kStarted = 2 };

// The player count travels in one byte.
constexpr int kMaxPlayerCount = 255;

int lobbyValue(const std::function<int()>& of)
{
    return of ? of() : 0;
}

bool human(const Player& p)
{
    return p.pid != 0 && !p.ai;
}

bool allHumansReady()
{
    for (const Player& p : netWorld->getPlayers())
        if (human(p) && !p.ready)
            return false;
    return true;
}

bool onlineHost()
{
    return server.load() && server.load() == client.load();
}

// A packet of the player refused: told with its address's other refusals.
void refuse(int pid, const std::string& why)
{
    const Player* p = netWorld ? netWorld->getPlayer(pid) : nullptr;
    refuseApplied(p ? p->peer : PeerLink(), "player " + std::to_string(pid) + ": " + why);
}

bool inPhase(int phase, int pid, const char* what)
{
    if (netWorld && netWorld->hostPhase == phase)
        return true;
    refuse(pid, std::string(what) + " out of its phase");
    return false;
}

// Whether a design image reads whole: its header (or none) and every module
// record, each on the grid, up to the last byte.
bool readsWhole(std::span<const uint8_t> image, const std::string& source)
{
    ByteReader in(image);
    const uint8_t first = in.u8();
    if (!in.ok())
        return true;   // the empty design
    if (first == '%') {
        in.text(in.u8());
    } else if (first <= 16 || first >= 128) {
        in = ByteReader(image);
    } else {
        return false;
    }
    while (in.ok() && !in.atEnd()) {
        const int8_t x = in.i8(), y = in.i8(), z = in.i8();
        if (!in.ok())
            return false;
        Module* m = readModuleRecord(in, x, y, z, source);
        if (!m)
            return false;
        delete m;
        if (!onGrid(x, y, z))
            return false;
    }
    return in.ok();
}

// The lobby state (3) as player `receiver` is to see it.
ENetPacket* lobbyPacketFor(int receiver)
{
    return makeLobbyPacket(netWorld->getPlayers(), receiver, lobbyValue(netScreens().lobbyWorldType),
                           lobbyValue(netScreens().lobbyWorldSize), netWorld->maxPlayers, netWorld->getWinMode());
}

// ---- what clients send ---------------------------------------------------------

void join(const PeerLink& peer, const std::string& name)
{
    if (!netWorld || !server.load())
        return;
    const int index = netWorld->playerCount();
    const int room = std::min(netWorld->maxPlayers, kMaxPlayerCount - 1);
    if (netWorld->hostPhase != kLobby || index - 1 >= room) {
        refuseApplied(peer, "a join the lobby has no place for");
        endConnection(peer, kNoRoom);
        return;
    }
    // No two players of a lobby share a name, so a kick reaches the one meant.
    Player p(index, name, true);
    const bool renamed = p.takeFreeName(netWorld->getPlayers());
    p.takeFreeColours(netWorld->getPlayers());
    p.takeFreeStartPos(netWorld->getPlayers(), netWorld->maxPlayers);
    p.colorFromChoice();
    p.peer = peer;
    setPeerIndex(peer, index);
    netWorld->addPlayer(p);
    broadcastPlayers();
    if (renamed)
        sendPacket(peer, makeChatPacket(0, 0, getLocalText("NMT") + " " + p.name));
    fireEvent(0);
    sendHostStatus();
}

// A lobby record of the player's was refused: it is told the lobby as the
// host holds it, so the change it showed goes back.
void recordRefused(int pid)
{
    if (!netWorld || netWorld->hostPhase != kLobby)
        return;
    if (const PeerLink& peer = netWorld->getPlayer(pid)->peer)
        sendPacket(peer, lobbyPacketFor(pid));
}

void lobbyRecord(int pid, const Player& record)
{
    if (!inPhase(kLobby, pid, "lobby record"))
        return;
    if (!isSafeName(record.startPrint)) {
        refuse(pid, "lobby record naming an unsafe start design");
        return;
    }
    // A name another player has (or one differing only in case or blanks)
    // is refused with the rest of the record; the player is told the lobby
    // as the host holds it. Its own name is never refused: should another
    // hold it too, the record is taken and the name stays as it is.
    Player& p = *netWorld->getPlayer(pid);
    const std::string name = Player::plainName(record.name);
    const bool held = Player::nameHeld(netWorld->getPlayers(), name, pid);
    if (held && !Player::sameName(name, p.name)) {
        refuse(pid, "lobby record taking another player's name");
        recordRefused(pid);
        return;
    }
    const std::string own = p.name;
    takeLobby(p, record);
    p.name = held ? own : name;
    p.colorFromChoice();
    broadcastLobby();
    fireEvent(0);
}

void ready(int pid, bool /*the flag the client names: a press toggles*/)
{
    if (!inPhase(kLobby, pid, "ready"))
        return;
    Player& p = *netWorld->getPlayer(pid);
    p.ready = !p.ready;
    broadcastReady(pid);
    fireEvent(0);
    testPreready();
}

void loaded(int pid, int phase, int argument)
{
    if (!inPhase(kLoading, pid, "loaded"))
        return;
    if (phase != 0 || argument != 0) {
        refuse(pid, "phase " + std::to_string(phase) + ", " + std::to_string(argument) + " from a client");
        return;
    }
    netWorld->getPlayer(pid)->ready = true;
    testPostready();
}

// A design the host asked the player for: read into the library's design of
// that name (units and abilities already point at it); never written anywhere.
void designImage(int pid, const std::string& name, std::span<const uint8_t> image)
{
    if (!netWorld)
        return;
    Player& p = *netWorld->getPlayer(pid);
    if (!isSafeName(name) || !p.takeAnswer(name) || !p.hasPrint(name)) {
        refuse(pid, "a design not asked for");
        return;
    }
    const std::string source = "design " + name + " of player " + std::to_string(pid);
    if (!readsWhole(image, source)) {
        refuse(pid, "design " + name + " does not read whole (left empty)");
        return;
    }
    p.getPrint(name)->read(image, &p, source);
}

} // namespace

void broadcastLobby()
{
    if (!netWorld)
        return;
    const std::vector<Player>& players = netWorld->getPlayers();
    for (size_t i = 1; i < players.size(); ++i)
        if (players[i].peer)
            sendPacket(players[i].peer, lobbyPacketFor(int(i)));
    // The replay holds the lobby as the host saw it.
    ENetPacket* own = lobbyPacketFor(1);
    netWorld->recordPacket(*own);
    enet_packet_destroy(own);
}

void broadcastReadies()
{
    if (!netWorld)
        return;
    for (const Player& p : netWorld->getPlayers())
        if (p.pid != 0)
            broadcastPacket(make2BPacket(4, char(p.pid), char(p.ready)));
}

void broadcastReady(int pid)
{
    const Player* p = netWorld && pid != 0 ? netWorld->getPlayer(pid) : nullptr;
    if (p)
        broadcastPacket(make2BPacket(4, char(p->pid), char(p->ready)));
}

void broadcastPlayers()
{
    if (!netWorld || netWorld->hostPhase != kLobby)
        return;
    // The flags name players by index: they follow the lobby that renumbered them.
    broadcastLobby();
    broadcastReadies();
}

bool testPreready()
{
    if (!netWorld || netWorld->hostPhase != kLobby || !allHumansReady())
        return false;
    // From here the same flags count the players who have loaded.
    for (int i = 0; i < netWorld->playerCount(); ++i)
        netWorld->getPlayer(i)->ready = false;
    netWorld->hostPhase = kLoading;
    broadcastPacket(make4BPacket(16, 0, char(netWorld->getWidth()), char(netWorld->getHeight()),
                                 char(netWorld->getDepth())));
    fireEvent(1);
    return true;
}

bool testPostready()
{
    if (!netWorld || netWorld->hostPhase != kLoading || !allHumansReady())
        return false;
    netWorld->hostPhase = kStarted;
    broadcastPacket(make2BPacket(5, 2, 2));
    fireEvent(2);
    return true;
}

void sendHostStatus()
{
    ENetPeer* lobby = lobbyPeer.load();
    if (!netWorld || !onlineHost() || !lobby)
        return;
    sendPacket(lobby, makeHostStatPacket(ownGame.name, 0, netWorld->maxPlayers, netWorld->playerCount() - 1,
                                         ownGame.password));
}

void withdrawHostedGame()
{
    ENetPeer* lobby = lobbyPeer.load();
    if (!onlineHost() || !lobby)
        return;
    sendPacket(lobby, makeHostStatPacket("dead", 0, 0, 0, 0));
}

void broadcastMapName(const std::string& name)
{
    if (netWorld && server.load())
        broadcastPacket(makeSafeStringPacket(21, name));
}

void installHostLobby()
{
    HostLobbyHooks& h = hostLobbyHooks();
    h.join = join;
    h.lobbyRecord = lobbyRecord;
    h.ready = ready;
    h.phase = loaded;
    h.print = designImage;
    h.recordRefused = recordRefused;
    h.playersChanged = [] {
        broadcastPlayers();
        sendHostStatus();
        testPostready();
    };
}
