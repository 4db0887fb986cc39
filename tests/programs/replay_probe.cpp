// Network games and recordings for the replay tests, each role its own
// process, all headless on the game's code:
//   replay_probe record           a network world recording frame after frame
//                                 until killed ("frames written" after 300)
//   replay_probe host <seed> [stay | ai | ai-quit]
//                                 hosts a seeded game on loopback ("port <n>")
//                                 through the host's lobby and start handshake,
//                                 destroys the client's precursor after a while;
//                                 with "stay" it does not, and ends once its
//                                 client has left the game; with "ai" a
//                                 computer player (the tuning files in "ai")
//                                 plays too (the host presses Ready once its
//                                 guest's ready is in), and once it has built,
//                                 the host's and the client's precursors die
//                                 in a frame (the computer player wins); with
//                                 "ai-quit" the host quits that game then
//                                 instead
//   replay_probe client <port>    joins, commands its units, records; prints
//                                 "host lost" and ends when its host goes
//   replay_probe lobby            hosts a lobby on loopback ("port <n>") and
//                                 prints each lobby change of its guest as
//                                 it takes it ("record <pid> [<team>]
//                                 [<start unit>] <colour> <colour>
//                                 <precursor>",
//                                 "ready <pid> <flag>"); ends once the guest
//                                 has left
//   replay_probe play <file>      plays a recording back with no network
// The game roles print their end as a summary between "summary {" and "}"
// and the recording they kept after "kept ".
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <list>
#include <map>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "ai/AI.h"
#include "ai/InstalledAIs.h"
#include "engine/GameOptions.h"
#include "engine/Random.h"
#include "frontend/NetGame.h"
#include "net/HostLobby.h"
#include "net/Inbox.h"
#include "net/NetScreens.h"
#include "net/Network.h"
#include "net/Packet.h"
#include "net/Replay.h"
#include "net/Service.h"
#include "units/Module.h"
#include "units/Player.h"
#include "units/Unit.h"
#include "world/Commands.h"
#include "world/Sector.h"
#include "world/World.h"

namespace {

constexpr int kTicks = 2;          // world ticks a frame
constexpr int kWorldType = 2;      // Flat
constexpr int kSide = 2;           // sectors a side
constexpr int kComputerSide = 5;   // and with a computer player: room to build
constexpr int kFramesBeforeEnd = 400;
// A computer player's game goes on for this long after it first built.
constexpr int kFramesAfterBuilding = 300;

void pause(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

struct Outcome {
    int units = 0;
    PlayerStats stats;
};

// Live units (id, faction, modules by cell and kind) and each player's units,
// statistics and outcome as the score screen shows them.
void printSummary(const World& w, const std::vector<Outcome>& players)
{
    std::printf("summary {\n");
    for (const auto& [id, u] : w.getUnits()) {
        std::map<std::tuple<int, int, int>, int> cells;
        for (const Module* m : u->getBlocks()) {
            const glm::vec3 p = m->getPos();
            cells[{int(p.x), int(p.y), int(p.z)}] = m->getType();
        }
        std::printf("unit %d faction %d:", id, u->getFaction());
        for (const auto& [c, kind] : cells)
            std::printf(" %d,%d,%d=%d", std::get<0>(c), std::get<1>(c), std::get<2>(c), kind);
        std::printf("\n");
    }
    // The score's figures; the others are summed from the units each frame.
    for (size_t i = 0; i < players.size(); ++i) {
        const PlayerStats& s = players[i].stats;
        std::printf("player %zu units %d %s built %d deaths %d carbon %a %a hydrogen %a %a\n", i + 1, players[i].units,
                    players[i].units > 0 ? "won" : "lost", s.built, s.deaths, double(s.cMined), double(s.cUsed),
                    double(s.hMined), double(s.hUsed));
    }
    std::printf("}\n");
    std::fflush(stdout);
}

std::vector<Outcome> outcomes(World& w)
{
    std::vector<Outcome> out;
    for (int i = 1; i < w.playerCount(); ++i)
        out.push_back({w.getPlayer(i)->units, w.getPlayer(i)->stats});
    return out;
}

void keep(World& w)
{
    if (Replay* r = w.getReplay()) {
        r->setTemp(false);
        r->flush();
        std::printf("kept %s\n", r->getName().c_str());
        std::fflush(stdout);
    }
}

// Runs `done` between inbox drains until it holds (true) or `gone` does
// (false): a wait ends on what the peer does, never on the clock; a test
// that finds a probe stuck ends it.
template <typename Done, typename Gone>
bool waitUntil(Done done, Gone gone)
{
    for (;;) {
        drainInbox();
        if (done())
            return true;
        if (gone())
            return false;
        pause(1);
    }
}

bool never()
{
    return false;
}

int runRecord()
{
    World w(true);
    if (!w.getReplay())
        return 1;
    Sector s(0, 0, 0);
    for (int x = 0; x < 16; ++x)
        s.addBlock(x, 0, 3, Block(char(x), 0, 3, 1));
    for (int frame = 1;; ++frame) {
        for (ENetPacket* p : {make2fPacket(14, float(frame), 1.0f), makeSecPacket(s)}) {
            w.recordPacket(*p);
            enet_packet_destroy(p);
        }
        w.step(1);
        if (frame == 300) {
            std::printf("frames written\n");
            std::fflush(stdout);
        }
        pause(1);
    }
}

// Whether a peer is still connected to the game host.
bool guestConnected()
{
    std::lock_guard hold(netLock());
    const ENetHost* host = server.load();
    for (size_t i = 0; host && i < host->peerCount; ++i)
        if (host->peers[i].state == ENET_PEER_STATE_CONNECTED)
            return true;
    return false;
}

// Whether `code` was fired since the last look; the rest are kept.
bool took(std::vector<int>& events, int code)
{
    const auto it = std::find(events.begin(), events.end(), code);
    if (it == events.end())
        return false;
    events.erase(it);
    return true;
}

int runHost(uint32_t seed, const std::string& mode)
{
    const bool stay = mode == "stay";
    const bool computer = mode == "ai" || mode == "ai-quit";
    const bool quits = mode == "ai-quit";
    setupENet();
    setupServer(0);
    if (!server.load())
        return 1;
    World w(true);
    netWorld = theWorld = &w;
    w.addPlayer(Player(1, "Host", false));
    w.setWinMode(2);
    w.maxPlayers = 4;
    const int side = computer ? kComputerSide : kSide;
    w.setSize(side, 1, side);
    // The host's side of the lobby and the start as the game has it; only
    // the join is the probe's, so the guest's designs are its own files and
    // it starts at place 2.
    installHostLobby();
    PeerLink guest;
    hostLobbyHooks().join = [&](const PeerLink& peer, const std::string& name) {
        Player p(2, name, false);
        p.peer = peer;
        p.startPos = 2;
        w.addPlayer(p);
        setPeerIndex(peer, 2);
        guest = peer;
        broadcastLobby();
    };
    std::vector<int> events;
    netScreens().triggerEvent = [&](int code) { events.push_back(code); };
    netScreens().lobbyWorldType = [] { return kWorldType; };
    netScreens().lobbyWorldSize = [side] { return side; };
    std::printf("port %u\n", unsigned(server.load()->address.port));
    std::fflush(stdout);
    if (!waitUntil([&] { return bool(guest); }, never))
        return 2;

    if (computer) {
        // As the lobby adds one: the last tuning file found, ready at once.
        findInstalledAIs();
        Player ai(3, "ai2", false);
        ai.ai = std::make_shared<AI>();
        ai.startPos = 3;
        ai.ready = true;
        w.addPlayer(ai);
        broadcastLobby();
    }
    // Ready: the host's own press, as the lobby's "RD" makes it. With a
    // computer player it comes once the guest's ready is in, so that the
    // press itself orders all to load; else the guest's ready may come
    // after it, or before (taken in the pass that took its join), as the
    // machine has it.
    if (computer && !waitUntil([&] { return w.getPlayer(2)->ready; }, [] { return !guestConnected(); }))
        return 3;
    ready(nullptr);
    if (!waitUntil([&] { return took(events, 1); }, [] { return !guestConnected(); }))
        return 3;
    // Loading: the world and its units broadcast, then the host has loaded.
    seedRandom(seed);
    w.generate(true, 0, kWorldType);
    w.getPlayer(1)->ready = true;
    testPostready();
    if (!waitUntil([&] { return took(events, 2); }, [] { return !guestConnected(); }))
        return 3;

    w.setRunning(true);
    int endFrame = -1;
    // A host that stays plays on until its guest has left, however many
    // frames a slow machine lets it play meanwhile: its test bounds it by
    // the work it spends.
    for (int frame = 0; !w.hasQuit() && (stay || frame < 20000); ++frame) {
        w.step(kTicks);
        if (stay && !w.getPlayer(2)->peer)
            break;
        if (computer && endFrame < 0 && w.getPlayer(3)->stats.built > 0)
            endFrame = frame + kFramesAfterBuilding;
        if (frame == kFramesBeforeEnd && !stay && !computer)
            for (const auto& [id, u] : w.getUnits())
                if (u->getFaction() == 2 && u->getPrint() == w.getPlayer(2)->getPrecursor()) {
                    u->kill();
                    w.removeUnit(id);
                    break;
                }
        if (frame == endFrame && quits)
            w.end();
        else if (frame == endFrame)
            // Dead, they leave the world in the next frame's tick.
            for (const auto& [id, u] : w.getUnits())
                for (int f : {1, 2})
                    if (u->getFaction() == f && u->getPrint() == w.getPlayer(f)->getPrecursor())
                        u->kill();
        pause(2);
    }
    // As the game loop ends, then leaving a game not decided.
    w.closeGame();
    if (!w.isDecided()) {
        withdrawHostedGame();
        resetHosts();
    }
    printSummary(w, outcomes(w));
    keep(w);
    // Leaving drops what is still queued for the guest: the host stays until
    // the guest, which leaves once it has the game over, has gone.
    if (w.isDecided())
        while (guestConnected())
            pause(1);
    netWorld = theWorld = nullptr;
    cleanupENet();
    return w.hasQuit() || stay ? 0 : 4;
}

int runLobby()
{
    setupENet();
    setupServer(0);
    if (!server.load())
        return 1;
    World w(false);
    netWorld = &w;
    w.addPlayer(Player(1, "Host", false));
    w.maxPlayers = 4;
    // The host's side of the lobby as the game has it, each change told
    // once it is taken.
    installHostLobby();
    HostLobbyHooks& hooks = hostLobbyHooks();
    hooks.lobbyRecord = [&w, take = hooks.lobbyRecord](int pid, const Player& record) {
        take(pid, record);
        const Player& p = *w.getPlayer(pid);
        std::printf("record %d [%s] [%s] %d %d %d\n", pid, p.team.c_str(), p.startPrint.c_str(), p.colorChoice,
                    p.colorChoice2, p.precursorChoice);
        std::fflush(stdout);
    };
    hooks.ready = [&w, take = hooks.ready](int pid, bool flag) {
        take(pid, flag);
        std::printf("ready %d %d\n", pid, int(w.getPlayer(pid)->ready));
        std::fflush(stdout);
    };
    netScreens().lobbyWorldType = [] { return kWorldType; };
    netScreens().lobbyWorldSize = [] { return kSide; };
    std::printf("port %u\n", unsigned(server.load()->address.port));
    std::fflush(stdout);
    const bool joined = waitUntil([&] { return w.playerCount() == 3; }, never);
    const bool left = joined && waitUntil([&] { return w.playerCount() == 2; }, never);
    netWorld = nullptr;
    cleanupENet();
    return left ? 0 : 2;
}

int runClient(const std::string& port)
{
    gameOptions.processINILine("HOST_PORT=" + port);
    setupENet();
    World w(true);
    netWorld = theWorld = &w;
    std::vector<int> events;
    netScreens().triggerEvent = [&](int code) { events.push_back(code); };
    if (!clientConnect("127.0.0.1"))
        return 1;
    sendPacket(clientPeer, makeStringPacket(0, std::string("Guest")));
    bool started = false;
    bool pressed = false;
    bool refused = false;   // the host gone before the game began
    const bool ready = waitUntil([&] {
        for (int code : events) {
            // In the lobby as player 2: ready.
            if (code == 0 && thisPlayer == 2 && !pressed) {
                sendPacket(clientPeer, make2BPacket(4, 0, 1));
                pressed = true;
            }
            if (code == 4) {
                // The last sector: the received world made whole, then loaded.
                w.generate(false, 0, 0);
                sendPacket(clientPeer, make2BPacket(5, 0, 0));
            }
            started = started || code == 2;
            refused = refused || code == 8;
        }
        events.clear();
        return started;
    }, [&] { return refused; });
    if (!ready)
        return 2;
    w.setRunning(true);
    // It plays until the game is over or its host has gone, however many
    // frames a slow machine lets it play meanwhile: its test bounds it.
    for (int frame = 0; !w.hasQuit(); ++frame) {
        w.step(kTicks);
        if (took(events, 8)) {
            std::printf("host lost\n");
            std::fflush(stdout);
            break;
        }
        if (frame % 25 == 10) {
            // Its own units, sent off around the centre of the world.
            std::list<Unit*> own;
            for (const auto& [id, u] : w.getUnits())
                if (u->getFaction() == thisPlayer)
                    own.push_back(u);
            const float x = 8.0f + float((frame / 25) % 3) * 4.0f;
            if (!own.empty())
                sendAAPacket(glm::vec4(x, 2.0f, 16.0f, 2.0f), 0, own);
        }
        pause(2);
    }
    // The game over, or the lost host, came after everything else the host
    // sent, so all of that is applied; the events it queued are digested.
    w.digestEvents();
    printSummary(w, outcomes(w));
    keep(w);
    netWorld = theWorld = nullptr;
    cleanupENet();
    return 0;
}

int runPlay(const std::string& file)
{
    World w(false);
    netWorld = theWorld = &w;
    std::vector<int> events;
    netScreens().triggerEvent = [&](int code) { events.push_back(code); };
    w.setupReplay(true, file);
    w.loadReplay();
    for (int code : events)
        if (code == 4) {
            w.generate(false, 0, 0);
            w.endLoad();
        }
    thisPlayer = 0;
    w.setRunning(true);
    while (!w.hasQuit())
        w.step(kTicks);
    // The events the last records queued, as the live game digested them.
    w.digestEvents();
    printSummary(w, outcomes(w));
    netWorld = theWorld = nullptr;
    const bool started = std::find(events.begin(), events.end(), 2) != events.end();
    return client.load() == nullptr && started ? 0 : 5;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "record")
        return runRecord();
    if (mode == "host" && argc > 2)
        return runHost(uint32_t(std::stoul(argv[2])), argc > 3 ? argv[3] : "");
    if (mode == "client" && argc > 2)
        return runClient(argv[2]);
    if (mode == "lobby")
        return runLobby();
    if (mode == "play" && argc > 2)
        return runPlay(argv[2]);
    std::fprintf(stderr, "usage: replay_probe record | host <seed> [stay | ai | ai-quit] | client <port> | lobby | play <file>\n");
    return 64;
}
