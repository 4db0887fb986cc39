// An online host and a joining player, each a process on the game's net
// code, meet through the stand-in lobby server on loopback.
#include <regex>
#include <string>

#include <gtest/gtest.h>

#include "engine/GameOptions.h"
#include "engine/Local.h"
#include "net/online/Lobby.h"
#include "support/ChildProcess.h"
#include "support/NetPeers.h"
#include "support/NetRecorder.h"
#include "support/TempDir.h"

namespace {

// The number after `label` in the text; 0 when absent.
int numberAfter(const std::string& text, const std::string& label)
{
    const size_t at = text.find(label);
    return at == std::string::npos ? 0 : std::atoi(text.c_str() + at + label.size());
}

// Seconds a child may take to show what a step waits for before the test
// gives up on it: a bound for a failure, far above what a slow, busy machine
// takes.
constexpr int kPatience = 120;

bool mentions(const std::string& text, const std::string& word)
{
    return std::regex_search(text, std::regex("\\b" + word + "\\b"));
}

} // namespace

TEST(OnlineStandIn, AHostAndAJoinerMeetThroughTheLobbyServer)
{
    TempDir dir;
    const std::string password = "swordfish";
    RunningChild lobby(KORV_LOBBYSERVER, {"0"}, dir.path());
    ASSERT_TRUE(lobby.waitForOutput("listening on port ", kPatience));
    ASSERT_TRUE(lobby.waitForOutput("\n", kPatience));
    const std::string port = std::to_string(numberAfter(lobby.out(), "listening on port "));

    RunningChild host(testProgram("online_peer"), {"host", port, "Alpha", password, "4"}, dir.path());
    ASSERT_TRUE(host.waitForOutput("hosting on port ", 15)) << host.out();
    ASSERT_TRUE(lobby.waitForOutput("game 1 \"Alpha\" 1/4", kPatience)) << lobby.out();

    RunningChild joiner(testProgram("online_peer"), {"join", port, "Bob", "guess", password}, dir.path());
    ASSERT_TRUE(joiner.waitForOutput("joined as player 2", 20)) << joiner.out();
    EXPECT_NE(joiner.out().find("game Alpha 1/4 lock"), std::string::npos) << joiner.out();
    EXPECT_NE(joiner.out().find("message Bad Password"), std::string::npos) << joiner.out();
    ASSERT_TRUE(host.waitForOutput("players 2", kPatience)) << host.out();

    // Nobody the lobby server did not introduce gets into the online host.
    {
        GameNet net;   // ENet for the raw peer
        RawHost stranger(false);
        stranger.connect(uint16_t(numberAfter(host.out(), "hosting on port ")), 3);
        EXPECT_TRUE(pumpUntil({&stranger}, [&] { return !stranger.disconnects.empty(); }, 20000, false));
        EXPECT_EQ(stranger.disconnects, std::vector<uint32_t>{kRefused});
    }

    // The host leaves: its game leaves the joiner's list.
    kill(host.pid(), SIGTERM);
    EXPECT_TRUE(joiner.waitForOutput("game gone", kPatience)) << joiner.out();
    const ChildResult h = host.finish(kPatience);
    const ChildResult j = joiner.finish(kPatience);
    kill(lobby.pid(), SIGTERM);
    const ChildResult l = lobby.finish(kPatience);
    EXPECT_EQ(h.status, 0);
    EXPECT_EQ(j.status, 0);
    EXPECT_NE(l.out.find("game 1 withdrawn"), std::string::npos) << l.out;

    // Neither the password nor its hash shows anywhere.
    const uint16_t hash = pjwPassHash(password);
    char hex[8];
    std::snprintf(hex, sizeof hex, "%x", unsigned(hash));
    for (const std::string& text : {h.out, h.err, j.out, j.err, l.out, l.err}) {
        EXPECT_EQ(text.find(password), std::string::npos) << text;
        EXPECT_FALSE(mentions(text, std::to_string(hash))) << text;
        EXPECT_FALSE(mentions(text, hex)) << text;
    }
}

// Stopped by either signal, the stand-in tells its players it shut down: the
// client says the lobby server closed the connection at once, rather than
// that it stopped answering once its connection times out. It ends cleanly.
TEST(OnlineStandIn, StoppedItTellsItsPlayersItShutDown)
{
    TempDir dir;
    {
        ScopedCwd data(std::string(KORV_SOURCE_DIR) + "/data");
        loadLocal("en");
    }
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        RunningChild lobby(KORV_LOBBYSERVER, {"0"}, dir.path());
        ASSERT_TRUE(lobby.waitForOutput("listening on port ", kPatience));
        ASSERT_TRUE(lobby.waitForOutput("\n", kPatience));
        GameNet net;
        NetRecorder screens;
        gameOptions.setString("LOBBY_PORT", std::to_string(numberAfter(lobby.out(), "listening on port ")));
        ASSERT_TRUE(lobbyConnect("127.0.0.1"));
        ASSERT_TRUE(lobby.waitForOutput("peer 1 connected", kPatience)) << lobby.out();

        kill(lobby.pid(), signal);
        EXPECT_TRUE(pumpUntil({}, [&] { return !screens.messages.empty(); }, kPatience * 1000));
        EXPECT_EQ(screens.messages, std::vector<std::string>{getLocalText("DC3")});
        const ChildResult ended = lobby.finish(kPatience);
        EXPECT_EQ(ended.status, 0) << ended.out << ended.err;
    }
    localOptions.clear();
}
