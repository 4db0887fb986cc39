/*
 * Tests for the computer player: how it catalogues a race from blueprints, looks designs up,
 * initialises, ticks and is owned. `Library` builds designs on demand by name and wires build or
 * upgrade abilities between them. `catalogue` flattens `ai.race` into plain `Entry` values so
 * whole catalogues can be compared and printed on failure. `AIWorld` works inside a temporary
 * folder, optionally writes one tuning file there, and gives factions 1 and 2 their own AI before
 * a test runs.
 */
#include "ai/AI.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ai/Captain.h"
#include "ai/Equate.h"
#include "ai/InstalledAIs.h"
#include "ai/TuningNames.h"
#include "engine/Analytic.h"
#include "engine/Random.h"
#include "support/TempDir.h"
#include "support/UnitWorld.h"
#include "units/Ability.h"

namespace {

// A small hand-made library: designs by name, abilities added in order.
struct Library {
    // Keyed by name, so every ability naming a design points at the one blueprint stored here.
    std::map<std::string, std::unique_ptr<BluePrint>> prints;

    // Creates the blueprint on first request, so abilities may name a target before or after it
    // gets abilities of its own.
    BluePrint* get(const std::string& name)
    {
        auto& p = prints[name];
        if (!p)
            p = std::make_unique<BluePrint>(name);
        return p.get();
    }
    void builds(const std::string& from, const std::string& to) { get(from)->addAbility(new ABuild(get(to))); }
    void upgrades(const std::string& from, const std::string& to) { get(from)->addAbility(new AUpgrade(get(to))); }
};

// An ability of a design of the library: it builds, or upgrades into, another.
struct Able {
    std::string from, to;
    // False means `from` builds `to`; true means `from` upgrades into `to`.
    bool upgrade = false;
};

// Copy of one catalogue slot; `canBuild` and `canUpgrade` hold indexes into `ai.race`, as the
// expectations below show.
struct Entry {
    std::string name;
    int tier;
    std::vector<int> canBuild;
    std::vector<int> canUpgrade;
};

// Keeps the order of `ai.race`, so positions in `out` match the indexes held in `canBuild` and
// `canUpgrade`.
std::vector<Entry> catalogue(const AI& ai)
{
    std::vector<Entry> out;
    for (const UnitMetaData& m : ai.race)
        out.push_back({m.print->getName(), m.tier, m.canBuild, m.canUpgrade});
    return out;
}

bool operator==(const Entry& a, const Entry& b)
{
    return a.name == b.name && a.tier == b.tier && a.canBuild == b.canBuild && a.canUpgrade == b.canUpgrade;
}

// gtest calls this to show an `Entry` when `EXPECT_EQ` on catalogues fails.
void PrintTo(const Entry& e, std::ostream* os)
{
    *os << e.name << " tier " << e.tier << " builds " << testing::PrintToString(e.canBuild) << " upgrades "
        << testing::PrintToString(e.canUpgrade);
}

// A world with computer players 1 and 2 (hostile), from a folder whose "ai"
// holds at most one tuning file, "test.txt".
struct AIWorld : UnitWorld {
    // `dir` is declared before `cwd`, so it is built first and `dir.path()` is valid when the
    // working directory is switched into it.
    explicit AIWorld(const std::string& tuning = "") : UnitWorld(7, 4, 7), cwd(dir.path())
    {
        if (!tuning.empty())
            dir.write("ai/test.txt", tuning);
        // Runs after the tuning file is written, so the search finds it under the new working
        // directory.
        findInstalledAIs();
        for (int i = 1; i <= 2; ++i)
            world.getPlayer(i)->ai = std::make_shared<AI>();
    }
    // `installedAIs` outlives this world, so it is emptied here and later tests never see entries
    // from this temporary folder.
    ~AIWorld() { installedAIs.clear(); }
    AI& ai(int faction) { return *world.getPlayer(faction)->ai; }
    // init with no start unit, quietly.
    AI& ready(int faction)
    {
        // `init` prints progress lines; they are captured and thrown away to keep test output
        // quiet.
        testing::internal::CaptureStdout();
        ai(faction).init(nullptr, faction);
        testing::internal::GetCapturedStdout();
        return ai(faction);
    }

    TempDir dir;
    ScopedCwd cwd;
};

} // namespace

TEST(AICatalogue, TiersChildrenAndCyclesFromHandMadeLibraries)
{
    struct Case {
        const char* what;
        std::vector<Able> abilities;
        std::vector<Entry> expected;
    };
    // In the first case A builds B and C, and B builds C, so the race is A=0, B=1, C=2, D=3 and
    // A's `canBuild` is {1, 2}.
    const std::vector<Case> cases = {
        {"C met at tier 2 through B, then at tier 1: keeps 1; its child D keeps 3",
         {{"A", "B"}, {"A", "C"}, {"B", "C"}, {"C", "D"}},
         {{"A", 0, {1, 2}, {}}, {"B", 1, {2}, {}}, {"C", 1, {3}, {}}, {"D", 3, {}, {}}}},
        {"two designs that build each other",
         {{"A", "B"}, {"B", "A"}},
         {{"A", 0, {1}, {}}, {"B", 1, {0}, {}}}},
        {"upgrades fill canUpgrade, builds canBuild",
         {{"A", "B"}, {"A", "E", true}, {"E", "B"}},
         {{"A", 0, {1}, {2}}, {"B", 1, {}, {}}, {"E", 1, {1}, {}}}},
        {"a start design that leads nowhere", {}, {{"A", 0, {}, {}}}},
    };
    for (const Case& c : cases) {
        Library lib;
        // A is the start design handed to `parsePrint` at tier 0, so it must exist even when the
        // case lists no abilities.
        lib.get("A");
        for (const Able& a : c.abilities)
            a.upgrade ? lib.upgrades(a.from, a.to) : lib.builds(a.from, a.to);
        AI ai;
        ai.parsePrint(lib.get("A"), 0);
        EXPECT_EQ(catalogue(ai), c.expected) << c.what;
    }
}

TEST(AICatalogue, UnknownDesignIsEntryZeroWithItsLine)
{
    Library lib;
    lib.builds("A", "B");
    AI ai;
    ai.parsePrint(lib.get("A"), 0);
    testing::internal::CaptureStdout();
    EXPECT_EQ(ai.findData(lib.get("B")), 1);
    // A design outside the catalogue maps to index 0, the start design, and prints one notice
    // line.
    EXPECT_EQ(ai.findData(lib.get("stranger")), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "no unit data found!\n");
}

TEST(AIInit, QueuesTheFirstNewDesignOnlyWhenThereIsOne)
{
    for (bool leadsSomewhere : {false, true}) {
        AIWorld w;
        Library lib;
        lib.get("Start")->add(int2Mod(1, 0, 0, 0));
        if (leadsSomewhere)
            lib.builds("Start", "Next");
        // The start unit belongs to faction 1, the player whose AI is initialised.
        std::unique_ptr<Unit> start(lib.get("Start")->buildUnit(1, true));
        testing::internal::CaptureStdout();
        w.ai(1).init(start.get(), 1);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(w.ai(1).getPlayer(), w.world.getPlayer(1));
        EXPECT_NE(out.find("Initalizing AI\n"), std::string::npos);
        EXPECT_NE(out.find("done init\n"), std::string::npos);
        // The default `AIWorld` writes no tuning file, so `init` reports that none was found.
        EXPECT_NE(out.find("no tuning file"), std::string::npos) << "none installed: an empty tuning file";
        // Slot 1 is the first design after the start, queued by stats only when the start design
        // can build something.
        ASSERT_EQ(w.ai(1).buildQueue.size(), leadsSomewhere ? 1u : 0u);
        if (leadsSomewhere) {
            EXPECT_EQ(w.ai(1).buildQueue.front().type, 1);
            EXPECT_EQ(w.ai(1).buildQueue.front().purpose, AI::kByStats);
        }
    }
}

TEST(AITick, BeforeInitOnlyPrintsItsError)
{
    AIWorld w;
    AI& ai = w.ai(1);
    testing::internal::CaptureStdout();
    ai.tick(1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error uninitalized AI\n");
    // A tick before `init` neither advances time nor creates the equation set.
    EXPECT_EQ(ai.time, 0);
    EXPECT_EQ(ai.equates, nullptr);
}

TEST(AITick, PublishesTheWorldValues)
{
    AIWorld w;
    AI& ai = w.ready(1);
    Player& me = *w.world.getPlayer(1);
    // With 100 carbon and 40 hydrogen, and 30 and 5 already set aside, the published `carb` is 70
    // and `hydro` is 35.
    me.setResource(100, 40);
    ai.exCarb = 30;
    ai.exHydro = 5;
    ai.needsHelp = {4, 9};
    ai.wavesSent = 2;

    // A miner and a wave of two fighters, all existing units of faction 1.
    auto minerPrint = boxPrint("digger", {1, 1, 1}, 1, 1);
    minerPrint->add(int2Mod(int(ModKind::CMiner), 1, 0, 0));
    auto fighterPrint = boxPrint("gun", {1, 1, 1}, 1, 1);
    fighterPrint->add(int2Mod(int(ModKind::LaserG), 1, 0, 0));
    Unit* digger = unitAt(*minerPrint, 1, {20, 20, 20});
    Unit* gun1 = unitAt(*fighterPrint, 1, {30, 20, 20});
    Unit* gun2 = unitAt(*fighterPrint, 1, {40, 20, 20});
    Unit* enemy = unitAt(*fighterPrint, 2, {60, 20, 20});
    for (Unit* u : {digger, gun1, gun2, enemy})
        ASSERT_TRUE(w.world.placeUnit(u));
    // One digger under the miner captain gives `miners` 1; the two-gun wave gives `assault` 2 and
    // twice one gun's dps and hp.
    ai.miner->addUnit(digger->getUUID());
    auto wave = std::make_unique<Captain>(&ai);
    wave->addUnit(gun1->getUUID());
    wave->addUnit(gun2->getUUID());
    ai.assault.push_front(std::move(wave));

    // Player stats are refreshed before ticking so `myuc` and `myldps` read current totals.
    w.world.updatePlayerStats();
    // Two ticks make the published `time` 2.
    ai.tick(1);
    ai.tick(1);
    const Equate::Published& v = ai.equates->getValues();
    std::vector<std::string> names;
    for (const auto& [name, value] : v)
        names.push_back(name);
    // The published values are iterated in name order, so the expected names are sorted to match.
    std::vector<std::string> expected(kWorldValueNames.begin(), kWorldValueNames.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);

    const UnitStats d = digger->getStats(), g = gun1->getStats();
    ASSERT_GT(d.cmine, 0);
    ASSERT_GT(g.ldps, 0);
    const std::vector<std::pair<std::string, float>> table = {
        {"carb", 70}, {"hydro", 35}, {"time", 2}, {"wave", 2}, {"needs", 2},
        {"miners", 1}, {"assists", 0}, {"assault", 2}, {"mine_air", 0},
        {"myecm", d.cmine}, {"myehm", d.hmine},
        {"cwldps", 2 * g.ldps}, {"cwhdps", 2 * g.hdps}, {"cwhp", 2 * g.hp},
        {"myuc", float(me.units)}, {"enemies", 2}, {"allies", 0},
        {"myldps", me.stats.ldps}, {"teldps", g.ldps}, {"aeuc", float(w.world.getPlayer(2)->units)},
    };
    for (const auto& [name, value] : table)
        EXPECT_FLOAT_EQ(v.at(name), value) << name;
}

TEST(AITick, CheckpointsInOrderAndEmptyWavesGoTheSameTick)
{
    AIWorld w;
    AI& ai = w.ready(1);
    ai.assault.push_front(std::make_unique<Captain>(&ai));
    ai.assault.push_front(std::make_unique<Captain>(&ai));
    // The front wave lists an id that no placed unit has; the other wave lists nothing.
    ai.assault.front()->addUnit(12345);  // gone from the world, but listed
    // Clears the checkpoint stream so only this tick's lines are searched.
    t1Point.str("");
    ai.tick(1);
    const std::string crumbs = t1Point.str();
    size_t at = 0;
    // Each line is searched for from where the previous one was found, so the checkpoints must
    // appear in this order.
    for (const char* line : {"AI Start\n", "AI manage\n", "AI Tick captains\n", "AI done tick\n"}) {
        const size_t found = crumbs.find(line, at);
        ASSERT_NE(found, std::string::npos) << line << " in " << crumbs;
        at = found;
    }
    // The wave with no units is dropped within this tick; the one still listing the vanished id
    // stays, leaving one.
    EXPECT_EQ(ai.assault.size(), 1u);
}

TEST(AITick, MicroDrawsOnlyWhenSwitchedOn)
{
    for (bool micro : {false, true}) {
        AIWorld w(micro ? "micro_target:1\n" : "micro_target:0\n");
        AI& ai = w.ready(1);
        ASSERT_EQ(ai.microTarget, micro);
        // Reseeding repeats the same draws, so the draw taken after the tick shows how many the
        // tick consumed: none when micro is off, one when it is on.
        seedRandom(77);
        const int first = randomInt(), second = randomInt();
        seedRandom(77);
        ai.tick(1);
        EXPECT_EQ(randomInt(), micro ? second : first);
    }
}

TEST(AIOwnership, ComputerPlayersGoWithTheirLastFaction)
{
    std::weak_ptr<AI> watched[2];
    {
        // Each player is copied into both the lobby and the world, so each AI has two owners
        // sharing it.
        std::vector<Player> lobby;
        {
            auto world = std::make_unique<World>(false);
            world->setSize(7, 4, 7);
            world->readySectors();
            for (int i = 1; i <= 2; ++i) {
                Player p(i, "AI", false);
                p.ai = std::make_shared<AI>();
                watched[i - 1] = p.ai;
                lobby.push_back(p);
                world->addPlayer(p);
            }
        }
        // The world is gone at this point, but the lobby copies still keep every AI alive.
        for (const auto& w : watched)
            EXPECT_FALSE(w.expired()) << "the lobby's copy still holds it";
    }
    for (const auto& w : watched)
        EXPECT_TRUE(w.expired());
}

TEST(AIInit, WorldGenerationHandsEachPrecursorToItsComputerPlayer)
{
    // Generator types 1 and 2 hand precursors out through different loops, and both must reach the
    // AI.
    for (int type : {1, 2}) {   // through the start locations, and the flat world's own loop
        AIWorld w;
        // Designs are read from the run directory's Blueprints folder so the precursor has real
        // abilities to catalogue.
        w.world.getPlayer(0)->setPrintDir(std::string(KORV_RUNDIR) + "/Blueprints");
        // With faction 2 left without an AI, only one initialisation message should appear.
        w.world.getPlayer(2)->ai = nullptr;
        seedRandom(5);
        testing::internal::CaptureStdout();
        w.world.runGenerator(type);
        const std::string out = testing::internal::GetCapturedStdout();
        AI& ai = w.ai(1);
        Player* me = w.world.getPlayer(1);
        EXPECT_EQ(ai.getPlayer(), me) << type;
        ASSERT_FALSE(ai.race.empty()) << type;
        EXPECT_EQ(ai.race[0].print, me->getPrecursor()) << type;
        EXPECT_EQ(ai.race[0].tier, 0);
        ASSERT_GT(ai.race.size(), 1u) << "the precursor leads somewhere";
        ASSERT_EQ(ai.buildQueue.size(), 1u);
        EXPECT_EQ(ai.buildQueue.front().type, 1);
        size_t inits = 0;
        // Each search starts one past the last match, so every occurrence is counted once.
        for (size_t at = out.find("Initalizing AI"); at != std::string::npos; at = out.find("Initalizing AI", at + 1))
            ++inits;
        EXPECT_EQ(inits, 1u) << "only the faction with a computer player";
    }
}
