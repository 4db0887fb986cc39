// aigames: whole games between the shipped computer players, headless, each
// in a process of its own so that several run at once; prints one table row
// per game in a fixed order.
//
//   aigames [-j jobs] [-l tick-limit] [-f filter] [-t trace-every] [-a 1]
//           [-u tuning]
//
// The games: "standard" pairs on two seeds and world types 1 to 7 at
// 12 x 6 x 12; hard against medium from both seats, hard and adaptive
// against themselves; four "standard" players at 20 x 11 x 20. A filter keeps
// the games whose name contains it. With -a 1 each game is played a second
// time in the same process and must come out the same. With -u the named
// tuning file (a variant put in the run folder's "ai") plays in place of
// "standard".
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "support/AIGame.h"

namespace {

struct Game {
    std::string name;
    AIGameSpec spec;
};

std::vector<Game> gameList(uint32_t limit)
{
    std::vector<Game> games;
    const auto add = [&](glm::ivec3 size, int type, uint32_t seed, std::vector<std::string> tunings) {
        std::string name = std::to_string(size.x) + "x" + std::to_string(size.y) + "x" + std::to_string(size.z) +
                           " t" + std::to_string(type) + " s" + std::to_string(seed);
        for (const std::string& t : tunings)
            name += " " + t;
        games.push_back({name, {size, type, seed, tunings, limit}});
    };
    for (uint32_t seed : {2026u, 18u})
        for (int type = 1; type <= 7; ++type)
            add({12, 6, 12}, type, seed, {"standard", "standard"});
    add({12, 6, 12}, 2, 2026, {"hard", "medium"});
    add({12, 6, 12}, 2, 2026, {"medium", "hard"});
    add({7, 4, 7}, 2, 2026, {"medium", "hard"});
    add({12, 6, 12}, 2, 2026, {"hard", "hard"});
    add({12, 6, 12}, 2, 2026, {"adaptive", "adaptive"});
    add({20, 11, 20}, 1, 2026, {"standard", "standard", "standard", "standard"});
    return games;
}

std::string joinInts(const std::vector<int>& v)
{
    std::string s;
    for (size_t i = 0; i < v.size(); ++i)
        s += (i ? "/" : "") + std::to_string(v[i]);
    return s;
}

std::string row(const Game& g, const AIGameReport& r, double seconds)
{
    char line[512];
    std::snprintf(line, sizeof line, "| %s | %u%s | %s | %s | %s | %s | %d | %d | %d (%d shot down; %d piles) | %.0f s |", g.name.c_str(), r.ticks,
                  r.ended ? "" : " (limit)", r.winner ? std::to_string(r.winner).c_str() : "-",
                  joinInts(r.wavesFormed).c_str(), joinInts(r.wavesSetOut).c_str(), joinInts(r.built).c_str(),
                  r.longestBuild, r.longestFundedBuild, r.fellOff, r.downedFellOff, r.pilesFellOff, seconds);
    return line;
}

struct Running {
    pid_t pid;
    size_t game;
    int out;  // read end of the child's result pipe
};

} // namespace

int main(int argc, char** argv)
{
    int jobs = 4;
    uint32_t limit = 100000;
    std::string filter;
    uint32_t trace = 0;
    bool again = false;
    std::string variant;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "-j"))
            jobs = std::max(1, std::atoi(argv[i + 1]));
        else if (!std::strcmp(argv[i], "-l"))
            limit = uint32_t(std::atol(argv[i + 1]));
        else if (!std::strcmp(argv[i], "-f"))
            filter = argv[i + 1];
        else if (!std::strcmp(argv[i], "-a"))
            again = std::atoi(argv[i + 1]) != 0;
        else if (!std::strcmp(argv[i], "-t"))
            trace = uint32_t(std::atol(argv[i + 1]));
        else if (!std::strcmp(argv[i], "-u"))
            variant = argv[i + 1];
    }
    std::vector<Game> games;
    for (Game& g : gameList(limit))
        if (g.name.find(filter) != std::string::npos)
            games.push_back(std::move(g));
    for (Game& g : games) {
        g.spec.trace = trace;
        if (!variant.empty())
            for (std::string& t : g.spec.tunings)
                if (t == "standard")
                    t = variant;
    }

    std::vector<std::string> rows(games.size());
    std::vector<Running> running;
    size_t next = 0;
    std::fflush(stdout);
    while (next < games.size() || !running.empty()) {
        while (next < games.size() && int(running.size()) < jobs) {
            int fds[2];
            if (pipe(fds) != 0)
                return 1;
            const pid_t pid = fork();
            if (pid == 0) {
                close(fds[0]);
                // The computer players talk on standard output.
                if (!std::freopen("/dev/null", "w", stdout))
                    _exit(1);
                const auto start = std::chrono::steady_clock::now();
                const AIGameReport r = playAIGame(games[next].spec);
                // Played again in the same process: state left behind by
                // the first game must not change the second.
                const bool differs =
                    again && r.scriptsFound && row(games[next], playAIGame(games[next].spec), 0) != row(games[next], r, 0);
                const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                const std::string text = !r.scriptsFound ? "| " + games[next].name + " | tuning file missing |"
                                         : differs        ? "| " + games[next].name + " | differs when played again |"
                                                          : row(games[next], r, secs);
                if (write(fds[1], text.data(), text.size()) < 0)
                    _exit(1);
                _exit(0);
            }
            close(fds[1]);
            running.push_back({pid, next++, fds[0]});
        }
        int status = 0;
        const pid_t done = wait(&status);
        for (size_t i = 0; i < running.size(); ++i) {
            if (running[i].pid != done)
                continue;
            std::string text;
            char buf[512];
            ssize_t n;
            while ((n = read(running[i].out, buf, sizeof buf)) > 0)
                text.append(buf, size_t(n));
            close(running[i].out);
            rows[running[i].game] = text.empty() ? "| " + games[running[i].game].name + " | crashed |" : text;
            std::fprintf(stderr, "%s\n", rows[running[i].game].c_str());
            running.erase(running.begin() + std::ptrdiff_t(i));
            break;
        }
    }
    std::printf("| Game | Final tick | Winner | Waves formed | Waves set out | Units built | Longest build | Longest with resources and help | Fell off | Time |\n");
    std::printf("|---|---|---|---|---|---|---|---|---|---|\n");
    for (const std::string& r : rows)
        std::printf("%s\n", r.c_str());
    return 0;
}
