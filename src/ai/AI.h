#pragma once

#include <cstdint>
#include <deque>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include <glm/glm.hpp>

#include "engine/Recycle.h"
#include "units/UnitStats.h"

class BluePrint;
class Captain;
class Equate;
class Player;
class Sector;
class Unit;

/**
 * The computer player's view of one design: how many build or upgrade steps
 * it lies from the start design, its costs and statistics, and the designs
 * it leads to, as catalogue indices.
 */
struct UnitMetaData {
    int tier = 1000;           // steps from the start design (0 for it); the least met
    float hCost = 0;
    float cCost = 0;
    UnitStats stats;           // of the complete design
    BluePrint* print = nullptr;  // not owned: the faction owns its designs
    std::vector<int> canBuild;   // catalogue indices it can build
    std::vector<int> canUpgrade; // catalogue indices it can be upgraded into
};

/**
 * A computer player, stored in its faction (`Player::ai`, which it dies
 * with). It keeps a catalogue of the designs its start unit leads to, a build
 * queue, the units it has begun, its builders, the units needing help, three
 * standing groups (miners, assistants, defenders) and its attack waves. Every
 * decision constant comes from its tuning file (`Equate`).
 *
 * The world generator calls `init` with the faction's start unit; the game
 * loop calls `tick` once a frame while the faction has units, on a host or in
 * single player. Units report through `addUnit`, `finishUnit`,
 * `unitAttacked` and `upgradeUnit`. Main thread only.
 *
 * Counters and timers count ticks of the computer player (frames it ran in).
 * Units are held by id and looked up in the world whenever used.
 */
class AI {
public:
    // What a planned or begun unit is for.
    enum Purpose : int {
        kByStats = 0,   // chosen from its statistics (the first build, the start unit)
        kMiner = 1,
        kAttacker = 2,
        kBuilder = 3,   // a builder another build needs
        kDefence = 4,   // static defence
        kAssistant = 5,
    };

    // A catalogue index with the purpose it is built for.
    struct BuildOrder {
        int type = 0;
        int purpose = kByStats;
    };
    // A unit begun and not yet handed to its role.
    struct UnderConstruction {
        int id = 0;
        int type = 0;
        int purpose = kByStats;
        int begun = 0;               // `time` when it was placed
        glm::vec3 place{0.0f};       // where it was placed
        bool upgrading = false;      // finished, and to be upgraded before its role
        int helper = 0;              // the unit last seen on its way to help it
        int helperSent = 0;          // `time` when that one was first seen so
        int gaveUp = 0;              // a helper that never came: not sent again
    };
    // A place where a site was destroyed soon after it was begun: nothing
    // is built near it until `until` (a value of `time`).
    struct Unwelcome {
        glm::vec3 place{0.0f};
        int until = 0;
    };
    // A unit able to build, with its catalogue index.
    struct Builder {
        int id = 0;
        int type = 0;
    };

    // Picks the last installed tuning file (-1 when none is installed) and
    // makes the three standing groups.
    AI();
    virtual ~AI();
    AI(const AI&) = delete;
    AI& operator=(const AI&) = delete;

    // The index into `installedAIs` `init` will load.
    void setEquations(int id) { scriptID = id; }
    int getScriptID() const { return scriptID; }
    // The faction's player; null until `init` (and for a faction the world
    // no longer holds). Looked up each time: the world's player list may grow.
    Player* getPlayer() const;
    int getFaction() const { return faction; }

    // Takes charge of the faction's start unit: loads the tuning file,
    // catalogues what the start design leads to, hands the unit to its role
    // and plans the first build.
    void init(Unit* start, int faction);
    // One frame's work; dt (in 14 ms ticks) is handed to the groups. Before
    // `init` it only prints "Error uninitalized AI".
    void tick(int dt);

    // The catalogue index of a design (the first entry holding it); a design
    // not catalogued prints "no unit data found!" and gives 0.
    int findData(const BluePrint* print) const;
    // Catalogues a design at tier t and everything it builds or is upgraded
    // into; a design catalogued already only keeps the smaller tier.
    void parsePrint(BluePrint* print, int t);
    // Publishes the world values of this tick to the tuning file.
    void collectData();

    // ---- the build queue ----
    // Works on the head of the build queue (the queue is not empty).
    void workOnQueue();
    // True when the faction has the resources (and 5 to spare) beyond what
    // is reserved; otherwise sends miners to the short one.
    bool getResources(float carbon, float hydrogen);
    // Which of the two the faction is short of by that measure, as bits.
    enum Shortage : int { kNoneShort = 0, kCarbonShort = 1, kHydrogenShort = 2 };
    int shortOf(float carbon, float hydrogen) const;
    // Whether a builder listed for catalogue index `type` can build it now.
    bool hasFreeBuilder(int type) const;
    // A free builder of catalogue index `type` in `out` (or null while one is
    // on its way); false when none can build it.
    bool findBuilder(Unit*& out, int type);
    bool queueBuilderOf(int type);
    // A catalogue index that can be upgraded into `type`, 0 for none.
    int findUpgrade(int type);
    void buildUnit(Unit* builder, BluePrint* print, BuildOrder order);
    Sector* findBuildSector(Unit* builder, BuildOrder order);
    void refillQueue();
    int findMinerType();
    int findAttackType();
    // Whether the next attacker must fly: the newest wave takes the air
    // route, or, with no wave to join, no ground route leads from home to
    // the target player's base nor to a sector beside it (an enemy on
    // another island).
    bool attackersMustFly();
    // Where a new wave is made: the position of the first fixed builder,
    // walking `builders` in order (the last mobile one's before it); `none`
    // when no builder exists.
    glm::vec3 waveHome(glm::vec3 none = glm::vec3(0.0f)) const;
    int findDefendType();
    int findAssistType();
    // Publishes the variables of a candidate type to the tuning file.
    void updateTypeVars(int type);

    // What a unit can still do with the modules it has now. Damage takes
    // drives, constructors and archives away, so a role given once is
    // checked again before it is relied on.
    enum class Skill { Move, Repair, Build };
    // For `Skill::Build`, whether it can build `print` and pour resources
    // into the site: a switched-on archive naming it and a working constructor.
    static bool canStill(const Unit& u, Skill what, const BluePrint* print = nullptr);
    // An assistant drives to the units in need and repairs them.
    static bool canAssist(const Unit& u) { return canStill(u, Skill::Move) && canStill(u, Skill::Repair); }
    // The assistants that can still assist.
    int countAssists() const;

    // ---- units and roles ----
    // Whether a helper can drive (or fly) from its sector to the target's
    // along the path map's links.
    static bool canReach(const Unit& helper, const Unit& target);
    // Construction upkeep over `underCons`, once a tick.
    void manageConstruction();
    // Sends an idle unit that can repair to a site that cannot build itself,
    // unless one is on its way. With none to send, a fixed builder near the
    // site takes it after its present work, or the site drives to one.
    // `entry`, the site's own, remembers who was sent and who never came.
    void sendHelper(Unit& site, UnderConstruction* entry = nullptr);
    // In a game of more than two, a site that can drive and stands (or
    // builds itself) out of the reach of the fixed builder last sent to
    // it, at most kPushedAside beyond it, drives back into it; true when
    // it was sent.
    bool backToBase(Unit& site, UnderConstruction* entry);
    static constexpr float kPushedAside = 16;
    // Sends a site that can drive into the reach of a fixed builder; it
    // drops what it was doing.
    static void driveToBase(Unit& site, const Unit& base);
    // The nearest fixed builder that can still repair, from `u` (itself
    // left out); with `idleOnly` only one with no orders. Null when there is
    // none; its distance goes to `dist`.
    Unit* nearestFixedRepairer(const Unit& u, bool idleOnly, float& dist) const;
    // The nearest idle fixed builder that can repair and has the site within
    // its reach; null when there is none.
    Unit* idleFixedInReach(const Unit& site) const;
    // A site that has stood kSlowSite ticks with a helper on it or on the
    // way takes as well the nearest idle fixed builder that has it within
    // reach, while no helper works on it within reach or while it is shot
    // at.
    void lendFixedBuilder(Unit& site, const UnderConstruction* entry);
    // A damaged builder that stands idle mends itself when its constructor
    // works, else is helped as a site is: a base that lost its archive or
    // its constructors builds nothing until it is whole again.
    void mendBuilders();
    // Drops what can no longer be used: needy ids of units that are gone,
    // build orders no builder holds, upgrades no unit is coming for.
    void pruneLists();
    // Ticks between two looks for helpers and two prunings.
    static constexpr int kHelperPeriod = 50;
    // Ticks a helper may be on its way to a site before another is sent.
    static constexpr int kHelperPatience = 1500;
    // Ticks a site that builds itself stands before a helper is sent to it too.
    static constexpr int kSlowSite = 500;
    // A site lost within kQuickLoss ticks of being begun makes its place
    // unwelcome for kUnwelcomeTicks; at most kMaxUnwelcome places are kept.
    static constexpr int kQuickLoss = 400;
    static constexpr int kUnwelcomeTicks = 4000;
    static constexpr size_t kMaxUnwelcome = 16;
    static constexpr float kUnwelcomeRadius = 6.0f;
    // Notes a site lost soon after it was begun; a fixed builder that
    // placed it turns its build offset a quarter turn.
    void siteLost(const UnderConstruction& c);
    // Whether a sector holds an unwelcome place.
    bool isUnwelcome(glm::ivec3 sector) const;
    // A player is stalled when it can build nothing more (no builder with
    // a working constructor, none coming) and earns nothing, or when it
    // cannot pay for what it waits to build and no miner can get to a mine
    // of what it lacks. Stalled for kStallTicks in which none of its units
    // was hurt, waiting at home changes nothing: it sends all it has that
    // can fight, and again every kStallTicks while it stays so: sites that
    // can fight leave construction as they are, miners and defenders that
    // can fight join a wave, and every wave at home with a unit that can
    // fight sets out. Where attackers must fly, only those that fly go.
    static constexpr int kStallTicks = 3000;
    bool stalled() const;
    // Whether a miner that can drive (or fly) gets along the path map's
    // links to a mine of the kind (0 any, 1 carbon, 2 hydrogen) it mines.
    bool minerReaches(int kind) const;
    void allOut();
    // Whether a stalled player sends all out without waiting kStallTicks:
    // where attackers must fly, while a wave of it is out fighting and
    // another with a unit that can fight waits at home for more it cannot
    // pay for.
    bool backsWaveOut();
    // A finished unit waiting for its upgrade gives the upgrade up and takes
    // the role it was built for, as it is.
    void takeRoleNow(Unit& u);
    void addUnit(Unit* u);
    void finishUnit(Unit* u);
    void upgradeUnit(Unit* u);
    void unitAttacked(Unit* u);
    void assignUnit(Unit* u, int purpose);
    void reassignUnit(Unit* u);
    void addAssualt(Unit* u);
    // `cutOff`: it left its wave for want of any way to the enemy.
    void addDefender(Unit* u, bool cutOff = false);
    // A unit id from `needsHelp` (0 for none); it stays in the set.
    int getUnitInNeed();
    void removeNeed(int id) { needsHelp.erase(id); }
    // What a gathering wave publishes about the newest wave.
    void getNextWaveCounts(int& n, int& t, const Captain* asking) const;
    // The first player from 1 on that is no ally and has units; 1 for none.
    int findTarget() const;
    // Target micro around `focusPoint`.
    void doMicro();
    // Whether more than one player hostile to this one still has units.
    bool severalEnemies() const;
    // Whether the game holds more than one player hostile to this one,
    // with units or without: a game of more than two.
    bool freeForAll() const;

    // The newest wave, or null.
    Captain* newestWave() const { return assault.empty() ? nullptr : assault.front().get(); }

    // ---- state (the behaviour code and the tests read it directly) ----
    std::unique_ptr<Equate> equates;   // null before `init`
    std::vector<UnderConstruction> underCons;
    std::vector<Builder> builders;
    // Room both lists start with: a player of four that can pay for all it
    // wants (the skirmish benchmark's) has close to 200 sites at once.
    static constexpr size_t kRoleRoom = 256;
    // The lists below change with every unit ordered, begun and finished:
    // their nodes are recycled memory.
    using UpgradeQueue = std::multimap<int, int, std::less<int>, RecycledAllocator<std::pair<const int, int>>>;
    using IdSet = std::set<int, std::less<int>, RecycledAllocator<int>>;
    // Catalogue index of a type to be upgraded -> the index it is to become.
    UpgradeQueue upgradeQueue;
    std::vector<UnitMetaData> race;    // the catalogue; 0 is the start design
    std::deque<BuildOrder, RecycledAllocator<BuildOrder>> buildQueue; // only the head is worked on
    // Catalogue index -> builds ordered and not yet begun.
    std::multimap<int, BuildOrder, std::less<int>, RecycledAllocator<std::pair<const int, BuildOrder>>> buildData;
    IdSet needsHelp;
    std::vector<Unwelcome> unwelcome;  // oldest first
    // Carbon and hydrogen reserved for units begun and not finished; wide,
    // since each site adds its design's cost, which may be an int's limit.
    int64_t exCarb = 0;
    int64_t exHydro = 0;
    int buildCD = 0;    // build cooldown, in ticks
    int time = 0;       // ticks done
    int wavesSent = 0;  // waves formed
    int wavesSetOut = 0;  // waves that left their rally point to attack
    int stalledSince = -1;  // `time` since when the player is stalled; -1 when it is not
    int scriptID = -1;
    glm::ivec3 focusPoint{0};    // the sector cell target micro works around
    bool microTarget = false;
    float microThresh = 0;
    std::unique_ptr<Captain> miner;
    std::unique_ptr<Captain> assistant;
    std::unique_ptr<Captain> defender;
    // The waves, newest first.
    std::list<std::unique_ptr<Captain>, RecycledAllocator<std::unique_ptr<Captain>>> assault;
    // Target micro's working lists, kept so that it allocates nothing once
    // they have grown; by id once sorted.
    static constexpr size_t kMicroRoom = 1024;
    struct MicroScratch {
        std::vector<int> ids;
        std::vector<std::pair<int, int>> flags;        // id, action bits
        std::vector<std::pair<int, int>> attacking;    // attacker, target
        std::vector<std::pair<int, float>> weights;    // enemy, weight
        std::vector<std::pair<int, float>> heaviest;   // by faction: its heaviest enemy, weight
    } micro;
    int faction = -1;  // the faction's index in the world; -1 until `init`
};
