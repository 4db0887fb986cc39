// Starts up as the game does, hosts a local-network game from the menus as
// "Vega" on any free port, raises the lobby's maximum of players as a player
// types it, prints "port <n>", then runs the menu loop's passes (what the
// network brought applied, the events handled, the screen drawn) and times
// each, until every player who came has left again or the seconds given
// have passed:
//   lobby_probe <max players> <seconds>
// Then prints the longest pass (and the longest after the first, which draws
// the lobby for the first time), the mean, how many passes took over 100 ms
// and over 1 s (each over 100 ms is printed as it ends), the most players
// the lobby held and the resident memory at the start and at its most, and
// shuts down. Settings come from "settings.ini" in the working directory.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include <SDL.h>
#include <unistd.h>

#include "engine/Analytic.h"
#include "engine/GameOptions.h"
#include "engine/Startup.h"
#include "frontend/Lobby.h"
#include "frontend/MenuSteps.h"
#include "frontend/Menus.h"
#include "frontend/NetFlows.h"
#include "hud/KeyBinding.h"
#include "net/HostLobby.h"
#include "net/Inbox.h"
#include "net/Network.h"
#include "net/Packet.h"
#include "net/Service.h"
#include "ui/KTextField.h"
#include "ui/UI.h"
#include "world/World.h"

namespace {

using Clock = std::chrono::steady_clock;

int maxPlayers = 48;
int seconds = 60;

double residentMiB()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

void hostAndTime()
{
    gameOptions.setInt("HOST_PORT", 0);
    namePlace->setText("Vega");
    hostGame(nullptr);
    if (!server.load() || !netWorld) {
        std::printf("no host\n");
        return;
    }
    KTextField* field = multiLobby->getMaxPlayersField();
    field->setText(std::to_string(maxPlayers));
    field->trigger();
    std::printf("port %u max players %d\n", unsigned(server.load()->address.port), netWorld->maxPlayers);
    std::fflush(stdout);

    const double startMiB = residentMiB();
    double mostMiB = startMiB, longest = 0, longestLater = 0, total = 0;
    int passes = 0, over100 = 0, over1000 = 0, most = 0;
    const Clock::time_point start = Clock::now();
    while (std::chrono::duration<double>(Clock::now() - start).count() < seconds) {
        const Clock::time_point t = Clock::now();
        mainUI->tick();
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t).count();
        ++passes;
        longest = std::max(longest, ms);
        // The first pass draws the lobby for the first time.
        if (passes > 1)
            longestLater = std::max(longestLater, ms);
        total += ms;
        over100 += ms > 100;
        over1000 += ms > 1000;
        if (ms > 100) {
            std::printf("pass %d: %.0f ms\n", passes, ms);
            std::fflush(stdout);
        }
        if (!netWorld)
            break;
        const int players = netWorld->playerCount() - 1;
        most = std::max(most, players);
        if (passes % 50 == 0)
            mostMiB = std::max(mostMiB, residentMiB());
        // Everybody who came has gone.
        if (most > 1 && players == 1)
            break;
        SDL_Delay(10);
    }
    mostMiB = std::max(mostMiB, residentMiB());
    std::printf("passes %d, longest %.1f ms (after the first %.1f ms), mean %.1f ms, over 100 ms %d, over 1 s %d, "
                "most players %d, resident %.0f MiB at the start, %.0f MiB at most\n",
                passes, longest, longestLater, passes ? total / passes : 0.0, over100, over1000, most, startMiB,
                mostMiB);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc > 1)
        maxPlayers = std::atoi(argv[1]);
    if (argc > 2)
        seconds = std::atoi(argv[2]);
    addGameSteps(hostAndTime);
    return SDL_main(argc, argv);
}
