// A network game recorded and played back: a seeded game on the local
// network between a host and a client, each its own process on loopback and
// each recording through the game's own path, ends the same when either's
// recording is played back headless with no network.
#include <filesystem>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "engine/FileSystem.h"
#include "support/ChildProcess.h"
#include "support/TempDir.h"

namespace {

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

TEST(ReplayGame, BothRecordingsPlayBackToTheEndTheGameHad)
{
    const std::string probe = testProgram("replay_probe");
    for (const char* seed : {"7", "20240611"}) {
        SCOPED_TRACE(seed);
        TempDir hostDir, clientDir, viewer;
        // The resources' designs, where the build has made them.
        if (std::filesystem::exists(std::string(KORV_RUNDIR) + "/Blueprints")) {
            hostDir.copyData({"Blueprints"});
            clientDir.copyData({"Blueprints"});
        }
        RunningChild host(probe, {"host", seed}, hostDir.path());
        ASSERT_TRUE(host.waitForOutput("port ", 30)) << host.out();
        ASSERT_TRUE(host.waitForOutput("\n", 5));
        const std::string port = host.out().substr(host.out().find("port ") + 5, 5);
        const ChildResult c = runChild(probe, {"client", std::to_string(std::stoi(port))}, clientDir.path(), {}, 120);
        const ChildResult h = host.finish(60);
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
            const ChildResult played = runChild(probe, {"play", kept}, viewer.path(), {}, 120);
            EXPECT_EQ(played.status, 0) << kept << played.err;
            EXPECT_EQ(summaryOf(played.out), end) << kept;
        }
    }
}

} // namespace
