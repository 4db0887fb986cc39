// An online host or a joining player on the game's own net code, for the
// online lobby test (the stand-in lobby server in another process).
//   online_peer host <lobby port> <game name> <password> <max players>
//     lists the game, prints "hosting on port <n>" and "players <n>" as
//     players come; on SIGTERM withdraws the game and ends.
//   online_peer join <lobby port> <player name> <wrong password> <password>
//     prints the list's first game, joins it with the wrong password, then
//     the right one, prints "joined as player <n>" and, once the game has
//     left the list, "game gone".
//   online_peer loop <lobby port> <player name> <password> <joins>
//     joins the list's first game that many times, leaving it each time once
//     its own row shows in the host's lobby and joining again 0.1 to 1 s
//     later, as a player would; prints "join <n> landed in <ms> ms" or "join
//     <n> lost after <ms> ms: <message>" for each, then "landed <k> of <n>".
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <SDL.h>

#include "engine/GameOptions.h"
#include "net/HostLobby.h"
#include "net/Inbox.h"
#include "net/NetScreens.h"
#include "net/Network.h"
#include "net/Packet.h"
#include "net/Service.h"
#include "net/online/Lobby.h"
#include "units/Player.h"
#include "world/World.h"

namespace {

volatile std::sig_atomic_t stopping = 0;

void stop(int)
{
    stopping = 1;
}

std::string lastMessage;
bool joinedEvent = false;
bool lostEvent = false;

void sendJoin(int gameId, const std::string& password)
{
    requestJoin(gameId, pjwPassHash(password));
}

int host(const std::string& game, const std::string& password, int most)
{
    auto* world = new World(false);
    world->addPlayer(Player(1, "Host", false));
    world->maxPlayers = most;
    netWorld = world;
    installHostLobby();
    setupOnlineServer();
    ownGame.name = game;
    ownGame.password = pjwPassHash(password);
    sendHostStatus();
    ENetAddress own{};
    {
        std::lock_guard hold(netLock());
        enet_socket_get_address(client.load()->socket, &own);
    }
    std::printf("hosting on port %u\n", unsigned(own.port));
    std::fflush(stdout);
    int players = 1;
    while (!stopping) {
        drainInbox();
        if (world->playerCount() - 1 != players) {
            players = world->playerCount() - 1;
            std::printf("players %d\n", players);
            std::fflush(stdout);
        }
        SDL_Delay(5);
    }
    // The program's own end (`cleanupENet`, in main) withdraws the game and
    // waits for the lobby server to take it with the disconnect behind it.
    return 0;
}

int join(const std::string& name, const std::string& wrong, const std::string& password)
{
    enum { List, Refused, Introduced, Lobby, Gone } state = List;
    int gameId = 0;
    const uint32_t start = SDL_GetTicks();
    while (SDL_GetTicks() - start < 20000) {
        drainInbox();
        switch (state) {
        case List:
            if (!onlineHosts.empty()) {
                const HostedGame& g = onlineHosts.begin()->second;
                gameId = g.gameID;
                std::printf("game %s %d/%d %s\n", g.name.c_str(), g.numPlayers, g.maxPlayers,
                            g.password ? "lock" : "open");
                sendJoin(gameId, wrong);
                state = Refused;
            }
            break;
        case Refused:
            if (lastMessage == "Bad Password") {
                std::printf("message %s\n", lastMessage.c_str());
                sendJoin(gameId, password);
                state = Introduced;
            }
            break;
        case Introduced:
            if (joinedEvent) {
                netWorld = new World(false);
                sendPacket(clientPeer, makeStringPacket(0, name));
                state = Lobby;
            }
            break;
        case Lobby:
            if (netWorld->playerCount() == 3 && thisPlayer == 2) {
                std::printf("joined as player %d\n", thisPlayer);
                state = Gone;
            }
            break;
        case Gone:
            if (onlineHosts.empty()) {
                std::printf("game gone\n");
                return 0;
            }
            break;
        }
        std::fflush(stdout);
        SDL_Delay(5);
    }
    std::printf("timed out\n");
    return 1;
}

// The pause between a leave and the next join of `loop`, in ms: spread
// over 0.1 to 1 s, the same on every run.
uint32_t pauseBefore(int join)
{
    return 100 + uint32_t(join * 347) % 901;
}

int loop(const std::string& name, const std::string& password, int joins)
{
    int landed = 0;
    for (int n = 1; n <= joins; ++n) {
        const uint32_t rest = SDL_GetTicks();
        while (SDL_GetTicks() - rest < pauseBefore(n) || onlineHosts.empty()) {
            drainInbox();
            SDL_Delay(5);
        }
        lastMessage.clear();
        joinedEvent = false;
        lostEvent = false;
        sendJoin(onlineHosts.begin()->second.gameID, password);
        const uint32_t asked = SDL_GetTicks();
        bool done = false;
        while (!done && !stopping) {
            drainInbox();
            if (joinedEvent && !netWorld) {
                netWorld = new World(false);
                sendPacket(clientPeer, makeStringPacket(0, name));
            }
            if (netWorld && thisPlayer >= 1 && thisPlayer < netWorld->playerCount() &&
                netWorld->getPlayer(thisPlayer)->name == name) {
                std::printf("join %d landed in %u ms\n", n, unsigned(SDL_GetTicks() - asked));
                ++landed;
                done = true;
            } else if (lostEvent || !lastMessage.empty()) {
                std::printf("join %d lost after %u ms: %s\n", n, unsigned(SDL_GetTicks() - asked), lastMessage.c_str());
                done = true;
            }
            SDL_Delay(5);
        }
        std::fflush(stdout);
        // The player leaves as the game's own "leave" does.
        resetHosts();
        delete netWorld;
        netWorld = nullptr;
        if (stopping)
            break;
    }
    std::printf("landed %d of %d\n", landed, joins);
    std::fflush(stdout);
    return landed == joins ? 0 : 1;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 6)
        return 2;
    const std::string role = argv[1];
    std::signal(SIGTERM, stop);
    gameOptions.setString("LOBBY_PORT", argv[2]);
    setupENet();
    NetScreens& screens = netScreens();
    screens.setDCMessage = [](const std::string& text) { lastMessage = text; };
    screens.triggerEvent = [](int code) {
        joinedEvent = joinedEvent || code == 6;
        lostEvent = lostEvent || code == 8;
    };
    if (!lobbyConnect()) {
        std::printf("no lobby server\n");
        return 1;
    }
    sendPacket(lobbyPeer, makeStringPacket(0, role == "host" ? std::string("Host") : std::string(argv[3])));
    int result;
    if (role == "host")
        result = host(argv[3], argv[4], std::atoi(argv[5]));
    else if (role == "loop")
        result = loop(argv[3], argv[4], std::atoi(argv[5]));
    else
        result = join(argv[3], argv[4], argv[5]);
    World* left = netWorld;
    netWorld = nullptr;
    cleanupENet();
    delete left;
    return result;
}
