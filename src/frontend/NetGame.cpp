#include "frontend/NetGame.h"

#include "engine/ByteStream.h"
#include "engine/Local.h"
#include "frontend/Lobby.h"
#include "frontend/LobbyHooks.h"
#include "frontend/LobbySlots.h"
#include "frontend/Menus.h"
#include "frontend/MultiFlows.h"
#include "frontend/NetFlows.h"
#include "frontend/ScoreScreen.h"
#include "hud/PointerInput.h"
#include "net/HostLobby.h"
#include "net/Network.h"
#include "net/Packet.h"
#include "net/Service.h"
#include "ui/Label.h"
#include "ui/ProgressBar.h"
#include "ui/UI.h"
#include "units/BluePrint.h"
#include "units/Player.h"
#include "world/World.h"

namespace {

// The world whose step `step` is: a different network world starts afresh.
const World* stepWorld = nullptr;
NetStep step = NetStep::Lobby;

// True when a network world exists and is in the step `expected`; the
// handler then moves it on to `next`.
bool advance(NetStep expected, NetStep next)
{
    if (!netWorld || netStep() != expected)
        return false;
    step = next;
    return true;
}

// Loading done: the host counts itself loaded, a client tells its host.
void reportLoaded()
{
    updateProgress(getLocalText("WFP"), 1);
    if (!netWorld)
        return;
    if (server.load()) {
        if (Player* host = netWorld->getPlayer(1))
            host->ready = true;
        testPostready();
    } else if (ENetPeer* host = clientPeer.load()) {
        sendPacket(host, make2BPacket(5, 0, 0));
    }
}

// The world as the lobby set it up: terrain and, on the host, units.
void generateNetWorld()
{
    theWorld = netWorld;
    netWorld->generate(server.load() != nullptr, getWSize(), getWType());
}

} // namespace

NetStep netStep()
{
    if (netWorld != stepWorld) {
        stepWorld = netWorld;
        step = NetStep::Lobby;
    }
    return step;
}

void forgetNetStep()
{
    stepWorld = nullptr;
    step = NetStep::Lobby;
}

bool shareLobby()
{
    if (server.load()) {
        broadcastLobby();
        refreshLobbiesOf(netWorld);
        return true;
    }
    ENetPeer* host = clientPeer.load();
    if (!host)
        return false;
    if (netWorld)
        if (const Player* me = netWorld->getPlayer(thisPlayer)) {
            ByteWriter record;
            me->writeLobby(record);
            sendPacket(host, makeStringPacket(2, record.data()));
        }
    return true;
}

bool sharePlayers()
{
    if (!server.load())
        return false;
    broadcastPlayers();
    refreshLobbiesOf(netWorld);
    return true;
}

void shareWorldChoice(const World* world)
{
    if (server.load() && world && world == netWorld && netStep() == NetStep::Lobby)
        broadcastLobby();
}

void ready(void*)
{
    // What the player typed and has not yet confirmed is taken first; a
    // client's change goes to the host then, once, and the press sends
    // nothing more of the lobby.
    lobbyCatchRemains(multiLobby);
    if (server.load()) {
        informOthers();
        if (!netWorld || netStep() != NetStep::Lobby)
            return;
        if (Player* host = netWorld->getPlayer(1))
            host->ready = !host->ready;
        broadcastReady(1);
        refreshLobbiesOf(netWorld);
        testPreready();
    } else if (ENetPeer* host = clientPeer.load()) {
        sendPacket(host, make2BPacket(4, 0, 1));
    }
}

void regenEvent(SDL_Event&)
{
    // The multiplayer lobby's, or the replay lobby's while a recording's
    // lobby part is shown.
    if (netWorld && netStep() == NetStep::Lobby)
        refreshLobbiesOf(netWorld);
}

void loadingEvent(SDL_Event&)
{
    if (!advance(NetStep::Lobby, NetStep::Loading))
        return;
    uiTickTime = 0;
    showLoadingScreen();
    theWorld = netWorld;
    updateProgress("Initiating", 0);
    if (netWorld)
        generateNetWorld();
    step = NetStep::Loaded;
    reportLoaded();
}

void clientLoadingEvent(SDL_Event&)
{
    if (!advance(NetStep::Lobby, NetStep::Loading))
        return;
    uiTickTime = 0;
    showLoadingScreen();
    updateProgress(getLocalText("BT"), 0);
    if (Player* me = netWorld->getPlayer(thisPlayer))
        netWorld->getPlayer(0)->clientPrecursor(BluePrint::makePre1(me));
}

void clientSkinningEvent(SDL_Event&)
{
    if (!advance(NetStep::Loading, NetStep::Loaded))
        return;
    generateNetWorld();
    reportLoaded();
    // A replay's world starts here; a live one when its host says so.
    netWorld->endLoad();
}

void startEvent(SDL_Event&)
{
    // A close made while loading ends the menus rather than start a game.
    if (!mainUI || mainUI->quitting() || menuCloseWaiting())
        return;
    if (!advance(NetStep::Loaded, NetStep::Running))
        return;
    // A running game has no lobby server.
    leaveLobbyServer(kLeaving, false);
    World* world = netWorld;
    theWorld = world;
    world->run(mainUI->getWindow());
    theWorld = nullptr;
    resetInput();
    step = NetStep::Over;
    // A player who left before the game's end leaves its peers at once: a
    // host's clients and a client's host are told now, not when the score
    // screen is left.
    if (!world->isDecided())
        leaveNetRoles();
    generateScoreScreen(world);
    setScreen(endContainer);
}

void sectorsReceived(float fraction)
{
    if (netWorld && netStep() == NetStep::Loading && theBar)
        theBar->setProgress(fraction);
}
