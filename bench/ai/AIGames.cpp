// aigames: whole games between the shipped computer players, headless, each
// in a process of its own so that several run at once; prints one table row
// per game in a fixed order, then a summary per group of games.
//
//   aigames [-s seed,seed,...] [-j jobs] [-l two-player-limit]
//           [-L four-player-limit] [-f filter] [-t trace-every] [-a 1]
//           [-u tuning]
//
// The games, on every seed (by default a fixed list of five): "standard"
// pairs on world types 1 to 7 at 12 x 6 x 12 and hard against medium from
// both seats; then four "standard" players at 20 x 11 x 20. A game ends by
// conquest, or at its group's limit in ticks (100,000 for two players,
// 150,000 for four). A filter keeps the games whose name contains it. With
// -a 1 each game is played a second time in the same process and must come
// out the same. With -u the named tuning file (a variant put in the run
// folder's "ai") plays in place of "standard".
//
// Games between computer players are chaotic: a sound change may change who
// wins a given seed. They are judged as a population, by the summary.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "support/AIGame.h"

namespace {

// A game that lasts longer than this sees a wave from every player.
constexpr uint32_t kWaveDue = 30000;

const std::vector<uint32_t> kDefaultSeeds = {2026, 18, 7, 99, 5};

struct Game {
    std::string name;
    AIGameSpec spec;
    bool four = false;  // the group of four-player games
};

std::vector<Game> gameList(const std::vector<uint32_t>& seeds, uint32_t twoLimit, uint32_t fourLimit)
{
    std::vector<Game> games;
    const auto add = [&](glm::ivec3 size, int type, uint32_t seed, std::vector<std::string> tunings) {
        std::string name = std::to_string(size.x) + "x" + std::to_string(size.y) + "x" + std::to_string(size.z) +
                           " t" + std::to_string(type) + " s" + std::to_string(seed);
        for (const std::string& t : tunings)
            name += " " + t;
        const bool four = tunings.size() > 2;
        games.push_back({name, {size, type, seed, tunings, four ? fourLimit : twoLimit}, four});
    };
    for (uint32_t seed : seeds) {
        for (int type = 1; type <= 7; ++type)
            add({12, 6, 12}, type, seed, {"standard", "standard"});
        add({12, 6, 12}, 2, seed, {"hard", "medium"});
        add({12, 6, 12}, 2, seed, {"medium", "hard"});
    }
    for (uint32_t seed : seeds)
        add({20, 11, 20}, 1, seed, {"standard", "standard", "standard", "standard"});
    return games;
}

std::string joinInts(const std::vector<int>& v)
{
    std::ostringstream out;
    for (size_t i = 0; i < v.size(); ++i)
        out << (i ? "/" : "") << v[i];
    return out.str();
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

// What the summary needs of a game, passed from its process as one line:
// "ended ticks fell-off shot-down piles sets-out..." (one per player).
struct Outcome {
    bool played = false;  // false for a game that crashed or had no tuning file
    bool ended = false;
    uint32_t ticks = 0;
    int fellOff = 0;
    int shotDown = 0;
    int piles = 0;
    std::vector<int> setOut;
};

std::string outcomeLine(const AIGameReport& r)
{
    std::ostringstream out;
    out << r.ended << ' ' << r.ticks << ' ' << r.fellOff << ' ' << r.downedFellOff << ' ' << r.pilesFellOff;
    for (int w : r.wavesSetOut)
        out << ' ' << w;
    return out.str();
}

Outcome parseOutcome(const std::string& line)
{
    Outcome o;
    std::istringstream in(line);
    int ended = 0;
    if (!(in >> ended >> o.ticks >> o.fellOff >> o.shotDown >> o.piles))
        return o;
    o.ended = ended != 0;
    for (int w; in >> w;)
        o.setOut.push_back(w);
    o.played = true;
    return o;
}

std::string withCommas(uint32_t n)
{
    const std::string digits = std::to_string(n);
    std::string s;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            s.push_back(',');
        s.push_back(digits[i]);
    }
    return s;
}

// One group's summary lines: conquests within the limit, median and worst
// final tick, falls, and the players that set out no wave in a game that
// lasted long enough to see one.
void summarise(const char* group, uint32_t limit, const std::vector<Game>& games, const std::vector<Outcome>& outcomes, bool four)
{
    std::vector<uint32_t> ticks;
    int conquests = 0, fell = 0, shotDown = 0, piles = 0, unplayed = 0;
    std::vector<std::string> noWave;
    for (size_t i = 0; i < games.size(); ++i) {
        if (games[i].four != four)
            continue;
        const Outcome& o = outcomes[i];
        if (!o.played) {
            ++unplayed;
            continue;
        }
        ticks.push_back(o.ended ? o.ticks : limit);
        conquests += o.ended && o.ticks <= limit;
        fell += o.fellOff - o.shotDown;
        shotDown += o.shotDown;
        piles += o.piles;
        if (o.ticks > kWaveDue)
            for (size_t p = 0; p < o.setOut.size(); ++p)
                if (o.setOut[p] == 0)
                    noWave.push_back(games[i].name + " p" + std::to_string(p + 1));
    }
    if (ticks.empty() && unplayed == 0)
        return;
    std::sort(ticks.begin(), ticks.end());
    const size_t n = ticks.size();
    std::printf("\n%s (limit %s ticks): %d of %zu ended by conquest within the limit (%.0f %%)", group, withCommas(limit).c_str(),
                conquests, n + size_t(unplayed), n + size_t(unplayed) ? 100.0 * conquests / double(n + size_t(unplayed)) : 0.0);
    if (unplayed)
        std::printf("; %d not played", unplayed);
    std::printf("\n");
    if (n) {
        // The median of an even count is the lower middle: a tick some game ended at.
        std::printf("  final tick: median %s, worst %s%s\n", withCommas(ticks[(n - 1) / 2]).c_str(), withCommas(ticks.back()).c_str(),
                    conquests < int(n) ? " (a game at the limit counts as the limit)" : "");
    }
    std::printf("  ground units fallen off the world: %d (fliers shot down apart: %d; scrap piles: %d)\n", fell, shotDown, piles);
    std::printf("  players that sent no wave in a game past %s ticks: %zu", withCommas(kWaveDue).c_str(), noWave.size());
    for (size_t i = 0; i < noWave.size(); ++i)
        std::printf("%s%s", i ? ", " : " (", noWave[i].c_str());
    std::printf("%s\n", noWave.empty() ? "" : ")");
}

// "7,18,2026" as seeds; empty when any item is not a number.
std::vector<uint32_t> parseSeeds(const char* text)
{
    std::vector<uint32_t> seeds;
    std::string item;
    std::istringstream in(text);
    while (std::getline(in, item, ',')) {
        char* end = nullptr;
        const unsigned long v = std::strtoul(item.c_str(), &end, 10);
        if (item.empty() || *end != '\0')
            return {};
        seeds.push_back(uint32_t(v));
    }
    return seeds;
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
    uint32_t twoLimit = 100000;
    uint32_t fourLimit = 150000;
    std::vector<uint32_t> seeds = kDefaultSeeds;
    std::string filter;
    uint32_t trace = 0;
    bool again = false;
    std::string variant;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "-j"))
            jobs = std::max(1, std::atoi(argv[i + 1]));
        else if (!std::strcmp(argv[i], "-l"))
            twoLimit = uint32_t(std::atol(argv[i + 1]));
        else if (!std::strcmp(argv[i], "-L"))
            fourLimit = uint32_t(std::atol(argv[i + 1]));
        else if (!std::strcmp(argv[i], "-s")) {
            seeds = parseSeeds(argv[i + 1]);
            if (seeds.empty()) {
                std::fprintf(stderr, "aigames: -s wants seeds separated by commas, not \"%s\"\n", argv[i + 1]);
                return 2;
            }
        } else if (!std::strcmp(argv[i], "-f"))
            filter = argv[i + 1];
        else if (!std::strcmp(argv[i], "-a"))
            again = std::atoi(argv[i + 1]) != 0;
        else if (!std::strcmp(argv[i], "-t"))
            trace = uint32_t(std::atol(argv[i + 1]));
        else if (!std::strcmp(argv[i], "-u"))
            variant = argv[i + 1];
    }
    std::vector<Game> games;
    for (Game& g : gameList(seeds, twoLimit, fourLimit))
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
    std::vector<Outcome> outcomes(games.size());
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
                const std::string text = !r.scriptsFound ? "\n| " + games[next].name + " | tuning file missing |"
                                         : differs        ? outcomeLine(r) + "\n| " + games[next].name + " | differs when played again |"
                                                          : outcomeLine(r) + "\n" + row(games[next], r, secs);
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
            const size_t game = running[i].game;
            const size_t split = text.find('\n');
            if (split == std::string::npos) {
                rows[game] = "| " + games[game].name + " | crashed |";
            } else {
                outcomes[game] = parseOutcome(text.substr(0, split));
                rows[game] = text.substr(split + 1);
            }
            std::fprintf(stderr, "%s\n", rows[game].c_str());
            running.erase(running.begin() + std::ptrdiff_t(i));
            break;
        }
    }
    std::printf("| Game | Final tick | Winner | Waves formed | Waves set out | Units built | Longest build | Longest with resources and help | Fell off | Time |\n");
    std::printf("|---|---|---|---|---|---|---|---|---|---|\n");
    for (const std::string& r : rows)
        std::printf("%s\n", r.c_str());
    summarise("Two players", twoLimit, games, outcomes, false);
    summarise("Four players", fourLimit, games, outcomes, true);
    return 0;
}
