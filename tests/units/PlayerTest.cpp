#include "units/Player.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/ByteStream.h"
#include "support/AbilityTypes.h"
#include "support/BadFiles.h"
#include "support/TempDir.h"
#include "units/Ability.h"
#include "units/Archive.h"
#include "units/BluePrint.h"

TEST(Player, ResourcesAndStatistics)
{
    Player p(1, "a", false);
    p.useResource(std::numeric_limits<float>::quiet_NaN(), 5);
    p.addResource(5, std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(p.getCarb(), 50);
    EXPECT_EQ(p.getHydro(), 50);
    EXPECT_EQ(p.stats.cUsed, 0);
    EXPECT_EQ(p.stats.cMined, 0);

    p.useResource(10, 5);
    EXPECT_EQ(p.getCarb(), 40);
    EXPECT_EQ(p.getHydro(), 45);
    EXPECT_EQ(p.stats.cUsed, 10);
    EXPECT_EQ(p.stats.hUsed, 5);
    p.useResource(50, 0);
    EXPECT_EQ(p.getCarb(), -10);  // stocks may go below zero

    p.addResource(3, 4);
    EXPECT_EQ(p.getCarb(), -7);
    EXPECT_EQ(p.stats.cMined, 3);
    EXPECT_EQ(p.stats.hMined, 4);

    p.setResource(1, 2);
    EXPECT_EQ(p.getCarb(), 1);
    EXPECT_EQ(p.stats.cMined, 3);

    p.unitBuilt(nullptr);
    p.unitDied();
    p.unitDied();
    EXPECT_EQ(p.units, 0);
    EXPECT_EQ(p.stats.built, 1);
    EXPECT_EQ(p.stats.deaths, 2);
}

TEST(Player, ConstructionAndColours)
{
    const int pairs[4][2] = {{0, 13}, {4, 9}, {8, 5}, {12, 1}};
    for (int i = 0; i < 4; ++i) {
        Player p(i, "x", false);
        EXPECT_EQ(p.colorChoice, pairs[i][0]) << i;
        EXPECT_EQ(p.colorChoice2, pairs[i][1]) << i;
        EXPECT_EQ(p.startPrint, "HR Base");
        EXPECT_EQ(p.startPos, i);
        p.colorFromChoice();
        EXPECT_EQ(p.color, int2PColor(pairs[i][0]));
        EXPECT_EQ(p.color2, int2PColor(pairs[i][1]));
    }
    EXPECT_TRUE(Player(0, "x", false).isObs());
    const Player neutral;
    EXPECT_EQ(neutral.color, glm::vec3(1.0f));
    EXPECT_EQ(neutral.getPrintDir(), "Blueprints");
    EXPECT_EQ(neutral.getCarb(), 50);
    EXPECT_TRUE(neutral.startPrint.empty());

    EXPECT_EQ(int2PColor(0), glm::vec3(204, 3, 11) / 255.0f);
    EXPECT_EQ(int2PColor(13), glm::vec3(0.5f, 0.25f, 0.0f));
    EXPECT_EQ(int2PColor(17), glm::vec3(69, 255, 13) / 255.0f);
    EXPECT_EQ(int2PColor(18), glm::vec3(1.0f));
    EXPECT_EQ(int2PColor(-1), glm::vec3(1.0f));
    EXPECT_EQ(int2PColor(253), glm::vec3(1.0f));
}

namespace {

// The lobby of the players of those indices' defaults (colours and start
// positions), renumbered as a leave leaves them; the neutral faction first.
std::vector<Player> lobbyOf(const std::vector<int>& indices)
{
    std::vector<Player> lobby{Player()};
    for (int index : indices) {
        lobby.emplace_back(index, "x", false);
        lobby.back().pid = int(lobby.size()) - 1;
    }
    return lobby;
}

} // namespace

// A newcomer's index is the count of players, which a player still there may
// hold after another left: then it takes the first default pair nobody has.
// Any other pair is the formula's.
TEST(Player, ANewcomerTakesTheFirstDefaultColoursNobodyHas)
{
    using Pair = std::pair<int, int>;
    std::vector<int> allBut5;
    for (int i = 1; i <= 17; ++i)
        if (i != 5)
            allBut5.push_back(i);
    struct Case {
        const char* what;
        std::vector<Player> lobby;
        Pair expected;
    };
    std::vector<Case> cases = {
        {"nobody left: the formula's", lobbyOf({1, 2}), {12, 1}},
        {"player 2 left: player 3's pair is taken, 2's is free", lobbyOf({1, 3}), {8, 5}},
        {"player 1 left", lobbyOf({2, 3}), {4, 9}},
        {"fifth of seventeen left: a pair behind the others", lobbyOf(allBut5), Player::defaultColours(5)},
        {"every default pair taken: the formula's", lobbyOf({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17}),
         Player::defaultColours(18)},
    };
    // Only the whole pair counts, and never the neutral faction's.
    std::vector<Player> firstOnly = lobbyOf({1, 2});
    firstOnly[2].colorChoice = 12;
    cases.push_back({"another has only its first colour", firstOnly, {12, 1}});
    std::vector<Player> neutral = lobbyOf({1, 2});
    neutral[0].colorChoice = 12;
    neutral[0].colorChoice2 = 1;
    cases.push_back({"the neutral faction has its pair", neutral, {12, 1}});
    // A pair a player chose counts as well.
    std::vector<Player> chosen = lobbyOf({1, 2});
    chosen[1].colorChoice = 12;
    chosen[1].colorChoice2 = 1;
    cases.push_back({"a player chose its pair", chosen, {4, 9}});

    for (const Case& c : cases) {
        Player newcomer(int(c.lobby.size()), "new", true);
        newcomer.takeFreeColours(c.lobby);
        EXPECT_EQ(Pair(newcomer.colorChoice, newcomer.colorChoice2), c.expected) << c.what;
        EXPECT_EQ(newcomer.pid, int(c.lobby.size())) << c.what;
    }
    EXPECT_EQ(Player::defaultColours(3), Pair(12, 1));
}

// A newcomer's start position is its index, which a player still there may
// hold after another left: then it takes the first position nobody holds, up
// to the lobby's maximum. An observer holds none and stays one.
TEST(Player, ANewcomerTakesTheFirstStartPositionNobodyHolds)
{
    struct Case {
        const char* what;
        std::vector<Player> lobby;
        int maximum;
        int newcomer;   // its position before; -1: its index
        int expected;
    };
    std::vector<Case> cases = {
        {"nobody left: its index", lobbyOf({1, 2}), 12, -1, 3},
        {"player 2 left: player 3 holds 3, 2 is free", lobbyOf({1, 3}), 12, -1, 2},
        {"player 1 left", lobbyOf({2, 3}), 12, -1, 1},
        {"two left of five", lobbyOf({1, 4, 5}), 12, -1, 2},
        {"maximum lowered, every position up to it held: stays", lobbyOf({1, 3}), 1, -1, 3},
        {"maximum lowered, one below it free", lobbyOf({1, 3}), 2, -1, 2},
        {"an observer newcomer stays one", lobbyOf({1, 2}), 12, 0, 0},
    };
    // An observer holds no position, nor does the neutral faction; a
    // position a player chose counts as well.
    std::vector<Player> observer = lobbyOf({1, 3});
    observer[2].startPos = 0;
    cases.push_back({"the player at 3 watches", observer, 12, -1, 3});
    std::vector<Player> neutral = lobbyOf({1, 2});
    neutral[0].startPos = 3;
    cases.push_back({"the neutral faction has 3", neutral, 12, -1, 3});
    std::vector<Player> chosen = lobbyOf({1, 2});
    chosen[1].startPos = 3;
    cases.push_back({"player 1 chose 3", chosen, 12, -1, 1});

    for (const Case& c : cases) {
        Player newcomer(int(c.lobby.size()), "new", true);
        if (c.newcomer >= 0)
            newcomer.startPos = c.newcomer;
        newcomer.takeFreeStartPos(c.lobby, c.maximum);
        EXPECT_EQ(newcomer.startPos, c.expected) << c.what;
        EXPECT_EQ(newcomer.pid, int(c.lobby.size())) << c.what;
    }
}

// A player's name is made plain and, when another player of the lobby has
// it (case and the blanks around it aside), numbered with the first free
// number, the name cut where a character begins so that the whole of it
// travels in a lobby record and stays apart from the one it was taken from.
// A newcomer joins at the next index; a computer player given another
// script stands at its own, which does not count.
TEST(Player, APlayerTakesAPlainNameNobodyElseHasThatFitsALobbyRecord)
{
    const std::string wide = std::string(124, 'w') + "\xC3\xA9x";   // 127 bytes, an "e acute" across the cut
    std::string umlauts;   // 127 letters of two bytes each, as a host may type them
    for (int i = 0; i < 127; ++i)
        umlauts += "\xC3\x96";
    const auto letters = [&](size_t n) { return umlauts.substr(0, 2 * n); };
    const std::string exact(127, 'x');
    const int kNewcomer = -1;
    struct Case {
        const char* what;
        std::vector<std::string> held;   // players 1 on
        std::string sent;
        std::string expected;
        bool told;
        int at = kNewcomer;   // or the index it stands at, its name there being `sent`
    };
    const Case cases[] = {
        {"free", {"Host"}, "\tka\x01te ", "kate", false},
        {"held in another case", {"Host", "Kate"}, "kate", "kate 2", true},
        {"the first free number", {"Host", "kate", "KATE 2", "kate 4"}, " kate", "kate 3", true},
        {"a long name held", {"Host", wide}, wide, std::string(124, 'w') + " 2", true},
        {"nothing left", {"Host"}, "\x7F  ", "Player", false},
        {"exactly 127 bytes, free: whole", {"Host"}, " " + exact + " ", exact, false},
        {"exactly 127 bytes, held", {"Host", exact}, exact, std::string(125, 'x') + " 2", true},
        {"127 two-byte letters: cut before the 64th", {"Host"}, umlauts, letters(63), false},
        {"the host's long name typed again", {letters(63)}, umlauts, letters(62) + " 2", true},
        {"a computer player after a human of its name", {"Host", "Standard (ai)"}, "standard (AI)", "standard (AI) 2", true},
        {"a second computer player of one script", {"Host", "standard (AI)"}, "standard (AI)", "standard (AI) 2", true},
        {"one standing in the lobby keeps its name", {"Host", "kate", "x"}, "standard (AI)", "standard (AI)", false, 3},
        {"one standing in the lobby takes a script a human has", {"Host", "Hard (AI)", "x"}, "hard (AI)", "hard (AI) 2", true, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Player> lobby{Player()};
        for (const std::string& name : c.held)
            lobby.emplace_back(int(lobby.size()), name, false);
        Player newcomer(int(lobby.size()), c.sent, true);
        Player& p = c.at == kNewcomer ? newcomer : lobby[size_t(c.at)];
        p.name = c.sent;
        EXPECT_EQ(p.takeFreeName(lobby), c.told);
        EXPECT_EQ(p.name, c.expected);
        ByteWriter out;
        p.writeLobby(out);
        Player read;
        ByteReader in(out.data());
        ASSERT_TRUE(read.readLobby(in));
        EXPECT_EQ(read.name, c.expected);
        EXPECT_FALSE(Player::nameHeld(lobby, read.name, p.pid));
    }
}

TEST(Player, Allies)
{
    Player p(2, "x", false);
    EXPECT_EQ(p.allyCount(), 0);
    p.addAlly(2);
    p.addAlly(3);
    p.addAlly(3);
    EXPECT_TRUE(p.isAlly(3));
    EXPECT_FALSE(p.isAlly(1));
    EXPECT_EQ(p.allyCount(), 2);
}

TEST(Player, LobbyRecordRoundTrips)
{
    Player p(2, "abc", false);
    p.colorChoice = 4;
    p.colorChoice2 = 9;
    p.precursorChoice = 1;
    ByteWriter out;
    p.writeLobby(out);
    const std::vector<uint8_t> expected = {3, 'a', 'b', 'c', 7, 'H', 'R', ' ', 'B', 'a', 's',
                                           'e', 0, 2, 4, 9, 1};
    EXPECT_EQ(out.data(), expected);

    Player q(5, "", false);
    ByteReader in(out.data());
    ASSERT_TRUE(q.readLobby(in));
    EXPECT_TRUE(in.atEnd());
    EXPECT_EQ(q.name, "abc");
    EXPECT_EQ(q.startPrint, "HR Base");
    EXPECT_EQ(q.team, "");
    EXPECT_EQ(q.startPos, 2);
    EXPECT_EQ(q.colorChoice, 4);
    EXPECT_EQ(q.colorChoice2, 9);
    EXPECT_EQ(q.precursorChoice, 1);
    EXPECT_EQ(q.pid, 5);  // other fields untouched

    // Numbers travel as their low byte: -3 comes back as 253 (white).
    p.colorChoice = -3;
    p.precursorChoice = -2;
    ByteWriter out2;
    p.writeLobby(out2);
    ByteReader in2(out2.data());
    ASSERT_TRUE(q.readLobby(in2));
    EXPECT_EQ(q.colorChoice, 253);
    EXPECT_EQ(q.precursorChoice, -2);
    EXPECT_EQ(int2PColor(q.colorChoice), glm::vec3(1.0f));
}

TEST(Player, LobbyRecordRefusesBadRecordsWhole)
{
    // Texts longer than 127 bytes are cut when written.
    Player p(1, std::string(200, 'n'), false);
    ByteWriter out;
    p.writeLobby(out);
    Player q(1, "old", false);
    ByteReader in(out.data());
    ASSERT_TRUE(q.readLobby(in));
    EXPECT_EQ(q.name, std::string(127, 'n'));

    const std::vector<std::vector<uint8_t>> bad = {
        {},
        {3, 'a', 'b'},                             // ends inside the name
        {0x80, 'a'},                               // a length of 128 or more
        {0xFF},
        {1, 'a', 0, 0, 2, 4, 9},                   // ends before the last number
    };
    for (const auto& bytes : bad) {
        Player r(1, "keep", false);
        ByteReader badIn(bytes);
        EXPECT_FALSE(r.readLobby(badIn));
        EXPECT_EQ(r.name, "keep");
        EXPECT_EQ(r.startPrint, "HR Base");
        EXPECT_EQ(r.startPos, 1);
    }
}

TEST(Player, LibraryLoadsOnceAndKeepsMisses)
{
    TempDir dir;
    ScopedCwd cwd(dir.path());
    Player p(1, "a", false);
    BluePrint* missing = p.getPrint("Nothing Here");
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->getName(), "Nothing Here");
    EXPECT_TRUE(missing->isLoaded());
    EXPECT_EQ(missing->getNumBlocks(), 0);
    EXPECT_EQ(abilityTypes(*missing), (std::vector<int>{5, 9}));

    // The second lookup does not go to the disk again.
    dir.write("Blueprints/Nothing Here.print", std::string("%\x03" "abc", 5));
    EXPECT_EQ(p.getPrint("Nothing Here"), missing);
    EXPECT_EQ(missing->getDesc(), "");

    dir.write("Blueprints/Described.print", std::string("%\x03" "abc", 5));
    EXPECT_EQ(p.getPrint("Described")->getDesc(), "abc");

    // Another folder.
    dir.write("Campaigns/c/Described.print", std::string("%\x02" "zz", 4));
    Player c(1, "a", false);
    c.setPrintDir("Campaigns/c");
    EXPECT_EQ(c.getPrint("Described")->getDesc(), "zz");

    BluePrint* single = p.getSinglePrint("S", dir / "Campaigns/c/Described.print");
    EXPECT_EQ(single->getDesc(), "zz");
    EXPECT_FALSE(p.hasPrint("S"));
    delete single;
}

TEST(Player, UnsafeNamesReadNothing)
{
    TempDir dir;
    dir.write("secret.print", std::string("%\x06" "secret", 8));
    dir.write("Blueprints/sub/x.print", std::string("%\x06" "nested", 8));
    dir.write("Blueprints/.print", std::string("%\x04" "dots", 6));
    ScopedCwd cwd(dir.path());
    Player p(1, "a", false);
    const std::string names[] = {"../secret", "sub/x", "sub\\x", std::string("a\0b", 3),
                                 std::string(128, 'x'), ".", "..", ""};
    for (const auto& name : names) {
        BluePrint* print = p.getPrint(name);
        EXPECT_EQ(print->getDesc(), "") << name;
        EXPECT_EQ(print->getNumBlocks(), 0) << name;
        EXPECT_EQ(abilityTypes(*print), (std::vector<int>{5, 9})) << name;
        EXPECT_FALSE(printExists(name)) << name;
    }
    dir.write("Blueprints/ok.print", "%");
    EXPECT_TRUE(printExists("ok"));
    dir.write("Blueprints/empty.print", "");
    EXPECT_FALSE(printExists("empty"));
}

TEST(Player, CopiesShareDesignsSafely)
{
    TempDir dir;
    ScopedCwd cwd(dir.path());
    std::vector<Player> factions;
    factions.emplace_back();
    factions[0].getPrint("A");
    factions[0].setPrecursor(new BluePrint("Precursor"));
    BluePrint* a = factions[0].getPrint("A");
    // Growing and shrinking the list copies and destroys players.
    for (int i = 1; i < 8; ++i)
        factions.push_back(factions[0]);
    EXPECT_EQ(factions[7].getPrint("A"), a);
    EXPECT_EQ(factions[7].getPrecursor(), factions[0].getPrecursor());
    factions.erase(factions.begin());
    factions.resize(2);
    EXPECT_EQ(factions[1].getPrint("A")->getName(), "A");

    // A replaced library entry stays alive; the new one answers.
    Player p(1, "a", false);
    auto* first = new BluePrint("X");
    auto* second = new BluePrint("X");
    p.addTempPrint("X", first);
    p.addTempPrint("X", second);
    EXPECT_EQ(p.getPrint("X"), second);
    EXPECT_EQ(first->getName(), "X");
    p.addTempPrint("X", second);  // the same design again changes nothing
    EXPECT_EQ(p.getPrint("X"), second);

    p.clientPrecursor(new BluePrint("P"));
    EXPECT_EQ(p.getPrint("Precursor")->getName(), "P");

    // A lent precursor is not deleted by the player.
    BluePrint studio("Edited");
    {
        Player q(1, "q", false);
        q.lendPrecursor(&studio);
        EXPECT_EQ(BluePrint::makePre1(&q), &studio);
        q.setPrecursor(nullptr);
        EXPECT_EQ(q.getPrecursor(), nullptr);
    }
    EXPECT_EQ(studio.getName(), "Edited");
}

TEST(Player, DesignsThatNameThemselvesLoadOnce)
{
    TempDir dir;
    ScopedCwd cwd(dir.path());
    BluePrint self("Self");
    auto* archive = new Archive(0, 0, 0);
    archive->addName("Self");
    archive->addName("Other");
    self.add(archive);
    BluePrint other("Other");
    auto* back = new Archive(1, 0, 0);
    back->addName("Self");
    other.add(back);
    const auto write = [&](const std::string& rel, const BluePrint& print) {
        const auto bytes = print.toBytes();
        dir.write(rel, std::string(bytes.begin(), bytes.end()));
    };
    write("Blueprints/Self.print", self);
    write("Blueprints/Other.print", other);

    Player p(1, "a", false);
    BluePrint* loaded = p.getPrint("Self");
    EXPECT_EQ(abilityTypes(*loaded), (std::vector<int>{5, 9, 0, 0, 6, 7}));
    EXPECT_EQ(static_cast<ABuild*>(loaded->getAbility(2))->getPrint(), loaded);
    BluePrint* loadedOther = p.getPrint("Other");
    EXPECT_EQ(static_cast<ABuild*>(loaded->getAbility(3))->getPrint(), loadedOther);
    EXPECT_EQ(static_cast<ABuild*>(loadedOther->getAbility(2))->getPrint(), loaded);

    // A player that asks a peer (and has none) reads no file.
    Player net(1, "n", true);
    EXPECT_FALSE(net.getPrint("Self")->isLoaded());
    EXPECT_EQ(net.getPrint("Self")->getNumBlocks(), 0);
}

TEST(Player, DamagedFilesAreNamedInMessages)
{
    TempDir dir;
    ScopedCwd cwd(dir.path());
    dir.write("Blueprints/Cut.print", std::string("\x01\x01\x01\x02", 4));
    Player p(1, "a", false);
    testing::internal::CaptureStderr();
    BluePrint* cut = p.getPrint("Cut");
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Blueprints/Cut.print"), std::string::npos) << err;
    EXPECT_EQ(cut->getNumBlocks(), 0);
    EXPECT_TRUE(cut->isLoaded());
}

// A start design, or any other the library reads, whose file cannot be read
// is an empty design as a damaged file gives: refused, with one line naming
// the file and what was wrong; a zero-byte file is an empty design. The
// same for a design read from a path of its own.
TEST(Player, DesignsThatCannotBeReadAreRefusedAsDamagedOnes)
{
    TempDir dir;
    ScopedCwd cwd(dir.path());
    for (const badfile::Case& c : badfile::kCases) {
        badfile::make(dir, "Blueprints/zz.print", c.kind);
        Player p(1, "a", false);
        testing::internal::CaptureStderr();
        BluePrint* print = p.getPrint("zz");
        BluePrint* single = p.getSinglePrint("S", "Blueprints/zz.print");
        const std::string err = testing::internal::GetCapturedStderr();
        std::filesystem::remove_all("Blueprints/zz.print");

        for (BluePrint* read : {print, single}) {
            EXPECT_TRUE(read->isLoaded()) << c.what;
            EXPECT_EQ(read->getNumBlocks(), 0) << c.what;
            EXPECT_EQ(abilityTypes(*read), (std::vector<int>{5, 9})) << c.what;
            EXPECT_EQ(read->isRefused(), c.kind != badfile::Kind::Empty) << c.what;
        }
        delete single;
        if (c.kind == badfile::Kind::Empty) {
            EXPECT_EQ(err, "") << c.what;
        } else {
            // One line for each read.
            EXPECT_EQ(err.find(std::string("Blueprints/zz.print: ") + c.says), 0u) << c.what << ": " << err;
            EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 2) << c.what << ": " << err;
            EXPECT_NE(err.find("; design refused\n"), std::string::npos) << c.what << ": " << err;
        }
        EXPECT_FALSE(printExists("zz")) << c.what;
    }
}
