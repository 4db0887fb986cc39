// A network game recorded and played back: a seeded game on the local
// network between a host and a client, each its own process on loopback and
// each recording through the game's own path, ends the same when either's
// recording is played back headless with no network.
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/FileSystem.h"
#include "support/ChildProcess.h"
#include "support/TempDir.h"

namespace {

// The limit of a probe's run or wait, in seconds, for a failure only: a game
// takes seconds, a slow, busy machine ten times that and more, and every wait
// ends as soon as the probe has printed or ended.
constexpr int kProbeLimit = 600;

// The text between "summary {" and "}" of a probe's output; empty without one.
std::string summaryOf(const std::string& out)
{
    const size_t from = out.find("summary {\n");
    const size_t to = from == std::string::npos ? from : out.find("}\n", from);
    return to == std::string::npos ? "" : out.substr(from, to - from);
}

// The recording a probe kept, under its working directory.
std::string keptIn(const std::string& out, const TempDir& dir)
{
    const size_t at = out.find("kept ");
    if (at == std::string::npos)
        return "";
    return dir / out.substr(at + 5, out.find('\n', at) - at - 5);
}

// The players' lines of a summary: the score screen's figures.
std::string scoreOf(const std::string& summary)
{
    std::string out;
    for (size_t at = summary.find("\nplayer "); at != std::string::npos; at = summary.find("\nplayer ", at + 1))
        out += summary.substr(at + 1, summary.find('\n', at + 1) - at);
    return out;
}

// A game between a host and a client, each its own probe process on
// loopback in its own folder (the designs and tuning files copied in).
struct LoopbackGame {
    TempDir hostDir, clientDir;
    ChildResult host, client;

    explicit LoopbackGame(std::vector<std::string> hostArgs)
    {
        const std::string probe = testProgram("replay_probe");
        for (const char* data : {"Blueprints", "ai"})
            if (std::filesystem::exists(std::string(KORV_RUNDIR) + "/" + data)) {
                hostDir.copyData({data});
                clientDir.copyData({data});
            }
        hostArgs.insert(hostArgs.begin(), "host");
        RunningChild h(probe, hostArgs, hostDir.path());
        if (!h.waitForOutput("port ", kProbeLimit) || !h.waitForOutput("\n", kProbeLimit)) {
            host = h.finish(5);
            return;
        }
        const std::string port = h.out().substr(h.out().find("port ") + 5, 5);
        client = runChild(probe, {"client", std::to_string(std::stoi(port))}, clientDir.path(), {}, kProbeLimit);
        host = h.finish(kProbeLimit);
    }
};

TEST(ReplayGame, BothRecordingsPlayBackToTheEndTheGameHad)
{
    const std::string probe = testProgram("replay_probe");
    for (const char* seed : {"7", "20240611"}) {
        SCOPED_TRACE(seed);
        TempDir viewer;
        const LoopbackGame game({seed});
        const ChildResult& h = game.host;
        const ChildResult& c = game.client;
        const TempDir& hostDir = game.hostDir;
        const TempDir& clientDir = game.clientDir;
        ASSERT_EQ(h.status, 0) << h.out << h.err;
        ASSERT_EQ(c.status, 0) << c.out << c.err;

        const std::string end = summaryOf(c.out);
        EXPECT_NE(end.find("\nunit "), std::string::npos) << end;
        EXPECT_NE(end.find("player 2 units 0 lost"), std::string::npos) << end;
        EXPECT_NE(end.find("player 1 units"), std::string::npos) << end;
        EXPECT_EQ(end, summaryOf(h.out));

        for (const std::string& kept : {keptIn(c.out, clientDir), keptIn(h.out, hostDir)}) {
            ASSERT_FALSE(kept.empty());
            // Each file opens on the lobby, players and all: "KR", a time
            // and a length, then packet 3.
            const std::optional<std::string> bytes = readFile(kept);
            ASSERT_TRUE(bytes && bytes->size() > 10) << kept;
            EXPECT_EQ((*bytes)[10], 3) << kept;
            const ChildResult played = runChild(probe, {"play", kept}, viewer.path(), {}, kProbeLimit);
            EXPECT_EQ(played.status, 0) << kept << played.err;
            EXPECT_EQ(summaryOf(played.out), end) << kept;
        }
    }
}


// A game with a computer player that mines and builds, ended by its rules
// (the other precursors die in a frame of the host's) or left by the host's
// Quit: the client's score screen shows the host's own figures, what the
// host told last before its leave included, and each copy's recording
// played back scores what that copy's score screen showed.
TEST(ReplayGame, AComputerPlayersGameScoresTheSameLiveAndPlayedBack)
{
    const std::string probe = testProgram("replay_probe");
    for (const char* mode : {"ai", "ai-quit"}) {
        SCOPED_TRACE(mode);
        const LoopbackGame game({"7", mode});
        // A host stuck before the game began ends once its guest has gone:
        // the guest's output tells why.
        ASSERT_EQ(game.host.status, 0) << game.host.out << game.host.err << "\nguest"
                                       << (game.client.timedOut ? " (ended at the limit)" : "") << ":\n"
                                       << game.client.out << game.client.err;
        ASSERT_EQ(game.client.status, 0) << game.client.out << game.client.err;
        const std::string live = scoreOf(summaryOf(game.host.out));
        // The computer player (3) built a unit and mined, and won or plays on.
        const size_t at = live.find("player 3 units ");
        ASSERT_NE(at, std::string::npos) << live;
        const std::string computer = live.substr(at, live.find('\n', at) - at);
        EXPECT_NE(computer.find(" won built "), std::string::npos) << live;
        EXPECT_EQ(computer.find(" built 0 "), std::string::npos) << live;
        EXPECT_EQ(computer.find(" carbon 0x0p+0 "), std::string::npos) << live;
        EXPECT_EQ(scoreOf(summaryOf(game.client.out)), live);

        TempDir viewer;
        const std::pair<const std::string*, const TempDir*> copies[] = {{&game.host.out, &game.hostDir},
                                                                         {&game.client.out, &game.clientDir}};
        for (const auto& [out, dir] : copies) {
            const std::string kept = keptIn(*out, *dir);
            ASSERT_FALSE(kept.empty()) << *out;
            const ChildResult played = runChild(probe, {"play", kept}, viewer.path(), {}, kProbeLimit);
            EXPECT_EQ(played.status, 0) << kept << played.err;
            EXPECT_EQ(scoreOf(summaryOf(played.out)), scoreOf(summaryOf(*out))) << kept;
        }
    }
}

} // namespace
