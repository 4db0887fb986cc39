// Replay files: what playback feeds in which phase, what it refuses, and
// what a recorder leaves on disk.
#include <algorithm>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Analytic.h"
#include "engine/FileSystem.h"
#include "engine/GameOptions.h"
#include "net/Network.h"
#include "net/Packet.h"
#include "net/Replay.h"
#include "support/BadFiles.h"
#include "support/ChildProcess.h"
#include "support/NetPackets.h"
#include "support/TempDir.h"
#include "world/Sector.h"
#include "world/World.h"

namespace {

using netpackets::Bytes;
using netpackets::bytesOf;

// One record as the recorder writes it: the game time it was taken at and the packet's bytes,
// whose first byte is its type.
struct Rec {
    uint32_t time;
    Bytes packet;
};

// Builds a replay file as a recorder lays it out: the magic "KR", then for each record a 4-byte
// time, a 4-byte length and the packet. For example, a record at time 70 with a 3-byte packet adds
// 46 00 00 00 03 00 00 00 and then its three bytes, 11 bytes in all.
Bytes fileOf(const std::vector<Rec>& recs)
{
    Bytes out = {'K', 'R'};
    for (const Rec& r : recs) {
        // The time goes first, then the length, each little-endian: the shift takes the low byte
        // first, so 70 gives 0x46 followed by three zeros.
        for (uint32_t v : {r.time, uint32_t(r.packet.size())})
            for (int i = 0; i < 4; ++i)
                out.push_back(uint8_t(v >> (8 * i)));
        out.insert(out.end(), r.packet.begin(), r.packet.end());
    }
    return out;
}

// The range constructor keeps the zero bytes inside the data, and the length fields are full of
// them; a terminated C string would stop at the first one.
std::string text(const Bytes& b)
{
    return std::string(b.begin(), b.end());
}

// A small well-formed packet of each type the tests use; any other type gives no bytes. The first
// byte is the type, and that is what the playback callbacks note as fed.
Bytes packetOfType(int type)
{
    switch (type) {
    case 3:
        return netpackets::lobbyPacket(1, 3);
    case 4:
        return bytesOf(make2BPacket(4, 1, 1));
    case 5:
        return bytesOf(make2BPacket(5, 2, 2));
    case 16:
        return bytesOf(make4BPacket(16, 0, 2, 1, 2));
    case 17: {
        // The sector at (1, 0, 1), with one block: the tests below count a file holding packet 16
        // and this sector as having its whole world.
        Sector s(1, 0, 1);
        s.addBlock(3, 4, 5, Block(3, 4, 5, 2));
        return bytesOf(makeSecPacket(s));
    }
    case 8:
    case 9:
    case 10:
        return netpackets::unitRecord(type, *netpackets::sampleUnit());
    case 14:
        return bytesOf(make2fPacket(14, 1.0f, 2.0f));
    default:
        return {};
    }
}

/** A file in a scratch folder, played by a replay that notes the types it feeds. */
struct Playback {
    // Writes the file and then opens it for playback (the true argument); the callback notes the
    // type of each packet fed. The callback captures this, so a Playback must stay where it was
    // built: if it were moved, the callback would still fill the old object's list.
    explicit Playback(const Bytes& file)
    {
        dir.write("r.replay", text(file));
        replay = std::make_unique<Replay>(dir / "r.replay", true,
                                          [this](std::span<const uint8_t> p) { fed.push_back(p[0]); });
    }
    // Hands back what was fed since the last take and leaves the list empty, so each phase's check
    // sees only that phase's packets.
    std::vector<int> take()
    {
        std::vector<int> out;
        out.swap(fed);
        return out;
    }

    // The members are declared in this order so that the replay, declared last, is destroyed
    // first, while its file and the list its callback fills still exist.
    TempDir dir;
    std::vector<int> fed;
    std::unique_ptr<Replay> replay;
};

// Nine records, all at time 0. The lobby phase feeds the lobby state and the ready flag (3, 4).
// Loading feeds the size, the sectors and the units up to the start. The start (5) waits for the
// game.
TEST(ReplayFile, FeedsEachPartInItsPhaseAndTheGameByTime)
{
    using V = std::vector<int>;
    std::vector<Rec> load;
    for (int t : {3, 4, 16, 17, 17, 10, 8, 9, 5})
        load.push_back({0, packetOfType(t)});
    {
        Playback p(fileOf(load));
        ASSERT_TRUE(p.replay->good());
        p.replay->simLobby();
        EXPECT_EQ(p.take(), (V{3, 4}));
        p.replay->simLoad();
        EXPECT_EQ(p.take(), (V{16, 17, 17, 10, 8, 9}));
        // Frame 0 feeds nothing. The start comes at frame 1, and with it the last record, so
        // simGame then reports that nothing more is left.
        EXPECT_TRUE(p.replay->simGame(0));
        EXPECT_EQ(p.take(), V{});
        EXPECT_FALSE(p.replay->simGame(1));
        EXPECT_EQ(p.take(), V{5});
    }
    // After the loading part: records at 5, 70 and 140.
    std::vector<Rec> game = {{0, packetOfType(16)}, {5, packetOfType(5)}, {70, packetOfType(9)}, {140, packetOfType(4)}};
    Playback p(fileOf(game));
    p.replay->simLobby();
    p.replay->simLoad();
    EXPECT_EQ(p.take(), V{16});
    // After the start, each record waits for a frame past its own time: the record at 70 comes at
    // 71 and the one at 140 at 141, after which simGame stays false. The start itself, recorded at
    // 5, still comes at frame 1.
    const struct {
        int time;
        V fed;
        bool more;
    } steps[] = {{1, {5}, true}, {70, {}, true}, {71, {9}, true}, {140, {}, true}, {141, {4}, false}, {500, {}, false}};
    for (const auto& s : steps) {
        EXPECT_EQ(p.replay->simGame(s.time), s.more) << s.time;
        EXPECT_EQ(p.take(), s.fed) << s.time;
    }
}

// Far more records after the world than a frame takes, as a hostile
// recording may hold: loading feeds the world and one frame's share, and
// each frame one more share of what is due, in order, with or without a
// start among them.
TEST(ReplayFile, RecordsAfterTheWorldAreFedAFramesShareAtATime)
{
    // The most records that one frame, or loading past the world, feeds in one call; a file may
    // hold far more.
    const size_t share = Replay::kMostFedAtOnce;
    for (const bool started : {false, true}) {
        SCOPED_TRACE(started);
        std::vector<Rec> recs = {{0, packetOfType(3)}, {0, packetOfType(16)}, {0, packetOfType(17)}};
        if (started)
            recs.push_back({0, packetOfType(5)});
        // There are 2 x share + 5 resource records. With no start they sit at time 0, and loading
        // takes one share of them. With a start they sit at time 3, behind it, and loading stops
        // before the start.
        for (size_t i = 0; i < 2 * share + 5; ++i)
            recs.push_back({uint32_t(started ? 3 : 0), packetOfType(14)});
        Playback p(fileOf(recs));
        ASSERT_TRUE(p.replay->good());
        p.replay->simLobby();
        p.replay->simLoad();
        const size_t world = 3;
        // The world is three records: the lobby state, the size and the sector.
        EXPECT_EQ(p.replay->fedCount(), started ? world : world + share);
        // What is left, a share a frame: the last frame ends the game.
        size_t before = p.replay->fedCount();
        int frames = 0;
        // Frames run at times 4, 5, 6 and on, all past 3, so every record is due at once and only
        // the share limits each call. The counter is bumped after the last call too, so it counts
        // calls. Without a start, share + 5 records remain, which takes two calls. With a start, 1
        // + 2 x share + 5 remain, which takes three calls for a share of at least 6.
        for (bool more = true; more; ++frames) {
            more = p.replay->simGame(4 + frames);
            EXPECT_LE(p.replay->fedCount() - before, share) << frames;
            before = p.replay->fedCount();
        }
        EXPECT_EQ(p.replay->fedCount(), recs.size());
        EXPECT_EQ(frames, started ? 3 : 2);
        // Fed in the file's order.
        std::vector<int> types;
        // The expected order is the file's order, record by record, with the packet type taken
        // from each packet's first byte.
        for (const Rec& r : recs)
            types.push_back(r.packet[0]);
        EXPECT_EQ(p.take(), types);
    }
}

// A client's recording holds the resources its host told that client alone
// (14); played back, they are the recording player's (the receiver of its
// lobby states), not the observing viewer's.
TEST(ReplayFile, ARecordedResourceRecordIsTheRecordingPlayersOwn)
{
    // A lobby state, the world (its size and its last sector), the start, and one resource record
    // at time 3 carrying carbon 1 and hydrogen 2.
    std::vector<Rec> recs = {{0, netpackets::lobbyPacket(2, 3)}, {0, packetOfType(16)}, {0, packetOfType(17)},
                             {0, packetOfType(5)}, {3, packetOfType(14)}};
    TempDir dir;
    dir.write("r.replay", text(fileOf(recs)));
    World w(false);
    // World code reaches the world through these globals. They are cleared at the end so later
    // tests see no world.
    netWorld = theWorld = &w;
    w.setupReplay(true, dir / "r.replay");
    w.loadReplay();
    // The viewer plays as player 0. Had the record gone to the viewer, player 0's carbon would
    // differ from the figure kept here.
    thisPlayer = 0;
    const float neutral = w.getPlayer(0)->getCarb();
    // Two time units per frame, ten frames at most. The world quits once the replay has nothing
    // more, and the next check needs that.
    for (int frame = 0; frame < 10 && !w.hasQuit(); ++frame)
        w.step(2);
    EXPECT_TRUE(w.hasQuit());
    EXPECT_EQ(w.getPlayer(2)->getCarb(), 1.0f);
    EXPECT_EQ(w.getPlayer(2)->getHydro(), 2.0f);
    EXPECT_EQ(w.getPlayer(0)->getCarb(), neutral);
    netWorld = theWorld = nullptr;
}

TEST(ReplayFile, RefusesABadFileWhole)
{
    Bytes good = fileOf({{0, packetOfType(3)}, {0, packetOfType(16)}});
    Bytes zero = fileOf({{0, packetOfType(3)}});
    // A second record with time 1 and length 0.
    zero.insert(zero.end(), {1, 0, 0, 0, 0, 0, 0, 0});
    Bytes huge = fileOf({{0, packetOfType(3)}});
    // A second record that claims 4294967295 bytes but has only three bytes behind it.
    huge.insert(huge.end(), {1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 4, 1, 1});
    Bytes refused = fileOf({{0, packetOfType(3)}, {0, {4, 1}}});   // a ready flag one byte short
    Bytes unknown = fileOf({{0, packetOfType(3)}, {0, {7, 1, 'a'}}});
    // Each bad record is the second, after the lobby state.
    const std::string second = "record 2 at byte " + std::to_string(2 + 8 + packetOfType(3).size()) + ": ";
    // The second record's header starts after the magic (2 bytes), the first header (8 bytes) and
    // the lobby packet; each error line names that offset.
    const struct {
        const char* what;
        Bytes file;
        std::string line;   // on standard error, naming the record; empty for a good file
    } cases[] = {
        {"magic alone", {'K', 'R'}, ""},
        {"other magic", {'X', 'R', 0, 0}, "not a replay"},
        {"empty", {}, "not a replay"},
        {"length 0", zero, second + "length 0"},
        {"length 2^32 - 1", huge, second + "length 4294967295"},
        {"packet its decoder refuses", refused, second + "packet 4 refused"},
        {"packet no client takes", unknown, second + "packet 7 refused"},
    };
    for (const auto& c : cases) {
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        Playback p(c.file);
        p.replay->simLobby();
        p.replay->simLoad();
        const bool more = p.replay->simGame(1);
        const std::string out = testing::internal::GetCapturedStdout();
        const std::string err = testing::internal::GetCapturedStderr();
        // Even the good lobby record before the bad one is never fed, because the file is refused
        // as a whole. "magic alone" is a good, empty replay: nothing is fed and there is no more
        // game.
        EXPECT_TRUE(p.fed.empty()) << c.what;
        EXPECT_FALSE(more) << c.what;
        // Standard output carries the general notice exactly when the file is bad; standard error
        // names the record and the reason.
        EXPECT_EQ(out.find("Bad replay file format!") != std::string::npos, !c.line.empty()) << c.what << out;
        EXPECT_EQ(p.replay->good(), c.line.empty()) << c.what;
        if (!c.line.empty())
            EXPECT_NE(err.find(c.line), std::string::npos) << c.what << ": " << err;
    }
    Playback fine(good);
    fine.replay->simLobby();
    EXPECT_EQ(fine.fed, std::vector<int>{3});
}

TEST(ReplayFile, OnlyARecordingWithItsWholeWorldCanBePlayed)
{
    // The size is 2 x 1 x 2: the sector (1, 0, 1) is the last.
    Sector first(0, 0, 0);
    // An empty sector at (0, 0, 0), which is not the last one; a file that stops after it has no
    // whole world.
    const Bytes firstSector = bytesOf(makeSecPacket(first));
    const struct {
        const char* what;
        std::vector<Rec> records;
        bool whole;
    } cases[] = {
        {"lobby, world and game", {{0, packetOfType(3)}, {0, packetOfType(16)}, {0, firstSector}, {0, packetOfType(17)},
                                   {0, packetOfType(5)}, {4, packetOfType(9)}}, true},
        {"cut after the last sector", {{0, packetOfType(3)}, {0, packetOfType(16)}, {0, packetOfType(17)}}, true},
        {"cut inside the world", {{0, packetOfType(3)}, {0, packetOfType(16)}, {0, firstSector}}, false},
        {"cut before the world", {{0, packetOfType(3)}, {0, packetOfType(4)}}, false},
        {"a sector before any size", {{0, packetOfType(3)}, {0, packetOfType(17)}, {0, packetOfType(16)}}, false},
    };
    for (const auto& c : cases) {
        testing::internal::CaptureStderr();
        Playback p(fileOf(c.records));
        // Only the opening is inside the capture, because the world is checked as the replay
        // opens. A file without a whole world still opens as good; it just cannot be played.
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(p.replay->good()) << c.what;
        EXPECT_EQ(p.replay->worldIsWhole(), c.whole) << c.what;
        EXPECT_EQ(err.find("before its world was whole") == std::string::npos, c.whole) << c.what << err;
    }
}

TEST(ReplayFile, CheckingARecordingTakesNoPacketAndFeedingOneDoes)
{
    // A long run of small records, as a long game's are: the check writes
    // no checkpoint of the network thread for any of them.
    std::vector<Rec> records = {{0, packetOfType(3)}};
    // 1001 records in all: the lobby state, then ready flags and resource records in turn at times
    // 0 to 999.
    for (int i = 0; i < 1000; ++i)
        records.push_back({uint32_t(i), packetOfType(i % 2 == 0 ? 4 : 14)});
    // The network thread's checkpoint is set to a mark; it must read the same after the whole file
    // has been opened and counted.
    t2Point.reset("idle\n");
    Playback p(fileOf(records));
    ASSERT_TRUE(p.replay->good());
    EXPECT_EQ(p.replay->recordCount(), records.size());
    EXPECT_EQ(t2Point.str(), "idle\n");
    // A record played through the client dispatch notes its type.
    handleClientPacket(packetOfType(14));
    // Through the client dispatch, by contrast, the checkpoint is overwritten with the packet's
    // type.
    EXPECT_EQ(t2Point.str().rfind("do c14 ", 0), 0u) << t2Point.str();
}

TEST(ReplayFile, AFileOverTheCapIsRefusedBeforeItIsRead)
{
    TempDir dir;
    dir.write("big.replay", text(fileOf({{0, packetOfType(3)}})));
    // The file is extended to one byte past the cap without writing any data. The replay must
    // refuse it from its size alone, and opens() must not offer it.
    std::filesystem::resize_file(dir / "big.replay", Replay::kMaxReplayBytes + 1);   // sparse
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    std::vector<int> fed;
    Replay big(dir / "big.replay", true, [&](std::span<const uint8_t> p) { fed.push_back(p[0]); });
    big.simLobby();
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(big.good());
    EXPECT_TRUE(fed.empty());
    EXPECT_NE(out.find("Bad replay file format!"), std::string::npos) << out;
    EXPECT_NE(err.find("big.replay: more than the 256 MiB a recording may have; the replay is refused\n"),
              std::string::npos)
        << err;
    EXPECT_FALSE(Replay::opens(dir / "big.replay"));
}

// A recording that cannot be read, also one replaced by a pipe after the
// list was drawn, is refused with one line, the pipe never waited on, and
// is not offered.
TEST(ReplayFile, AFileThatCannotBeReadIsRefusedWithOneLine)
{
    TempDir dir;
    for (const badfile::Case& c : badfile::kCases) {
        const std::string path = dir / (std::string(c.what) + ".replay");
        // Each kind of unreadable file is made under its own name. The expected line is the path
        // followed by that kind's own text, except that an empty file reads as "not a replay".
        badfile::make(dir, std::string(c.what) + ".replay", c.kind);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        std::vector<int> fed;
        Replay bad(path, true, [&](std::span<const uint8_t> p) { fed.push_back(p[0]); });
        bad.simLobby();
        const std::string out = testing::internal::GetCapturedStdout();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(bad.good()) << c.what;
        EXPECT_TRUE(fed.empty()) << c.what;
        EXPECT_EQ(out, "Bad replay file format!\n") << c.what;
        const std::string line = path + ": " + (c.kind == badfile::Kind::Empty ? "not a replay" : c.says);
        EXPECT_EQ(err.find(line), 0u) << c.what << ": " << err;
        // Exactly one newline appears on standard error: one line for each refused file.
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << c.what << ": " << err;
        EXPECT_FALSE(Replay::opens(path)) << c.what;
    }
}

// opens() decides whether a file is offered: it needs the magic and a whole first record of
// nonzero length. Seven bytes is the magic plus 5 of the 8 header bytes. "other magic" fails even
// though its one-byte record is whole. A missing file is not offered.
TEST(ReplayFile, OnlyAFileWithAWholeFirstRecordIsOffered)
{
    const Bytes one = fileOf({{0, packetOfType(3)}});
    const struct {
        const char* what;
        Bytes file;
        bool opens;
    } cases[] = {
        {"a lobby record", one, true},
        {"magic alone", {'K', 'R'}, false},
        {"first record cut", Bytes(one.begin(), one.end() - 1), false},
        {"header cut", Bytes(one.begin(), one.begin() + 7), false},
        {"other magic", {'X', 'R', 0, 0, 0, 0, 1, 0, 0, 0, 5}, false},
        {"length 0", {'K', 'R', 0, 0, 0, 0, 0, 0, 0, 0}, false},
    };
    for (const auto& c : cases) {
        TempDir dir;
        dir.write("r.replay", text(c.file));
        EXPECT_EQ(Replay::opens(dir / "r.replay"), c.opens) << c.what;
    }
    EXPECT_FALSE(Replay::opens("no such file.replay"));
}

TEST(ReplayFile, ALastRecordCutAnywherePlaysTheWholeOnesWithOneLine)
{
    const Bytes whole = fileOf({{0, packetOfType(3)}, {0, packetOfType(16)}, {4, packetOfType(9)}});
    // Where the third record's header begins; every cut from there up to that record's last byte
    // is tried.
    const size_t lastStart = fileOf({{0, packetOfType(3)}, {0, packetOfType(16)}}).size();
    for (size_t cut = lastStart; cut < whole.size(); ++cut) {
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        Playback p(Bytes(whole.begin(), whole.begin() + long(cut)));
        p.replay->simLobby();
        p.replay->simLoad();
        EXPECT_FALSE(p.replay->simGame(100));
        const std::string out = testing::internal::GetCapturedStdout();
        const std::string err = testing::internal::GetCapturedStderr();
        // In every case both whole records play and the cut one never does. A cut exactly at the
        // third record's start leaves a good, shorter file, so the line appears only for cuts past
        // it, and at most once.
        EXPECT_EQ(p.fed, (std::vector<int>{3, 16})) << cut;
        EXPECT_EQ(out.find("Bad replay"), std::string::npos) << cut;
        const size_t line = err.find("ends inside record 3");
        EXPECT_EQ(line != std::string::npos, cut > lastStart) << cut << err;
        EXPECT_EQ(err.find("ends inside", line + 1), std::string::npos) << cut;
    }
}

TEST(ReplayFile, ARecorderClaimsItsOwnFileAndDeletesItUnlessKeptWithARecord)
{
    TempDir dir;
    const Bytes a = packetOfType(9), b = packetOfType(14);
    {
        // The folder is made; a second recorder in the same second gets " 2".
        Replay first(dir / "Replays/12-31-15 23.59.07.replay", false);
        // Both recorders are writing (false). The second claims the same name while the first
        // holds it, so it gets " 2".
        Replay second(dir / "Replays/12-31-15 23.59.07.replay", false);
        ASSERT_TRUE(first.good());
        ASSERT_TRUE(second.good());
        EXPECT_EQ(second.getName(), dir / "Replays/12-31-15 23.59.07 2.replay");
        // Records at times 3 and 9; the empty packet after them writes nothing, as the file's
        // contents show.
        first.writePacket(3, a);
        first.writePacket(9, b);
        first.writePacket(9, {});   // nothing
        first.flush();
        EXPECT_EQ(dir.read("Replays/12-31-15 23.59.07.replay"), text(fileOf({{3, a}, {9, b}})));
        second.writePacket(1, a);
        // Marked kept and holding a record, this file survives its destruction. The first file,
        // never marked kept, is deleted.
        second.setTemp(false);
        EXPECT_TRUE(first.simGame(5));   // a recorder never ends a game
        // Kept, but with no record: it goes all the same.
        Replay empty(dir / "Replays/12-31-15 23.59.07.replay", false);
        ASSERT_TRUE(empty.good());
        // It gets " 3" because both earlier names are still taken.
        EXPECT_EQ(empty.getName(), dir / "Replays/12-31-15 23.59.07 3.replay");
        empty.setTemp(false);
    }
    EXPECT_FALSE(dir.exists("Replays/12-31-15 23.59.07.replay"));
    EXPECT_TRUE(dir.exists("Replays/12-31-15 23.59.07 2.replay"));
    EXPECT_FALSE(dir.exists("Replays/12-31-15 23.59.07 3.replay"));

    // A recorder that cannot create its file: one line, no replay.
    dir.write("Blocked", "a file where the folder should be");
    // A plain file sits where the folder must go, so the recorder cannot create its file.
    testing::internal::CaptureStderr();
    World w(false);
    w.setupReplay(false, dir / "Blocked/x.replay");
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(w.getReplay(), nullptr);
    EXPECT_NE(err.find("Blocked/x.replay"), std::string::npos) << err;
}

TEST(ReplayFile, ANetworkWorldRecordsUnlessTheSettingSaysNo)
{
    TempDir dir;
    // The recorder's name is relative, so working in the scratch folder keeps the file there.
    ScopedCwd here(dir.path());
    // The options are saved because the SAVE_REPLAY line below changes the global for every later
    // test.
    const GameOptions saved = gameOptions;
    std::string name;
    {
        World recording(true);
        ASSERT_NE(recording.getReplay(), nullptr);
        name = recording.getReplay()->getName();
        EXPECT_EQ(name.rfind("Replays/", 0), 0u) << name;
        EXPECT_FALSE(recording.getReplay()->isReadReplay());
        // recordPacket stamps the world's time on the record, 7 here.
        recording.setTime(7);
        recording.recordPacket(packetOfType(14));
        recording.getReplay()->flush();
        EXPECT_EQ(dir.read(name), text(fileOf({{7, packetOfType(14)}})));
    }
    // Temporary by default and never kept, the recording is deleted along with its world.
    EXPECT_FALSE(dir.exists(name));
    EXPECT_EQ(World(false).getReplay(), nullptr);
    gameOptions.processINILine("SAVE_REPLAY=false");
    EXPECT_EQ(World(true).getReplay(), nullptr);
    gameOptions = saved;
    // Playback never records, and without a replay loading says so.
    World none(false);
    testing::internal::CaptureStdout();
    none.loadReplay();
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Error no replay to load?"), std::string::npos);
    none.setupReplay(true, "");
    EXPECT_EQ(none.getReplay(), nullptr);
}

TEST(ReplayFile, ARecorderKilledMidGameLeavesAFileOfWholeRecords)
{
    TempDir dir;
    // The probe records and is killed outright once it reports that frames are written. No
    // destructor or flush runs, so what is on disk is only what the recorder had already written.
    const ChildResult r =
        runChild(testProgram("replay_probe"), {"record"}, dir.path(), {}, 60, {"frames written", SIGKILL});
    ASSERT_EQ(r.signal, SIGKILL) << r.err;
    const auto files = listDirectory(dir / "Replays");
    ASSERT_TRUE(files && files->size() == 1u);
    std::vector<int> fed;
    Replay replay(dir / "Replays" + "/" + files->front(), true,
                  [&](std::span<const uint8_t> packet) { fed.push_back(packet[0]); });
    ASSERT_TRUE(replay.good());
    // At least 200 records, all whole, and every one of them is fed.
    EXPECT_GE(replay.recordCount(), 200u);
    replay.simLobby();
    replay.simLoad();
    // The time is far past every record, so each call is limited only by a frame's share; the loop
    // runs until simGame reports nothing more.
    while (replay.simGame(1 << 30)) {
    }
    EXPECT_EQ(fed.size(), replay.recordCount());
}

} // namespace
