#pragma once

#include <array>
#include <span>

#include <glm/glm.hpp>

#include "engine/Recycle.h"

class AI;
class Unit;

/**
 * One group of a computer player's units, driven by its objective code:
 * a standing group (miners, assistants, defenders) or an attack wave that
 * gathers at a rally point, sets out when the tuning file says so and hunts
 * its target. Units are held by id and looked up in the world whenever used;
 * one that no longer exists is dropped when met. Main thread only.
 */
class Captain : public Recycled {
public:
    // Objective codes.
    enum Objective : int {
        kIdle = 0,
        kMine = 1,
        kAttackNearest = 2,
        kGather = 3,
        kAttackWeakest = 4,
        kDefend = 5,
        kAssist = 6,
        kAttackFirst = 7,
        kAttackBase = 8,
        kAttackStrongest = 9,
        kAnswerAttack = 10,
    };

    // A wave's units that drive into a wall for long (a flier under a
    // platform's rim, a tank against a cliff) take a detour.
    static constexpr int kStuckTicks = 400;     // ticks without headway that count as stuck
    static constexpr float kHeadway = 3;        // how far a unit must get in that time
    static constexpr int kDetour = 16;          // the detour's reach on each horizontal axis
    static constexpr int kDetourTries = 8;      // places a walker's detour may try
    // Whether a walker of that height going straight from `from` to `to`
    // has ground to rest on under it at every block's breadth of the way.
    static bool groundAllTheWay(glm::vec3 from, glm::vec3 to, float height);
    // A wave's unit that chases one target for kChaseTicks without hurting
    // it (a scout on a ledge its guns never reach), or without coming
    // kHeadway nearer while it chases, lets it go, and leaves it alone for
    // kShunTicks after.
    static constexpr int kChaseTicks = 1200;
    static constexpr int kShunTicks = 3000;
    // A wave that has not taken a unit that can fight for kStaleTicks
    // counts as full: a player that can build no more (out of a resource,
    // beaten back) sends what it has.
    static constexpr int kStaleTicks = 5000;
    // A wave's rally point lies at least kRallyShort sectors short of its
    // target along the route, however far out the tuning file puts it.
    static constexpr int kRallyShort = 2;
    // A wave whose way from its rally point to the target is longer than
    // kStageRoute sectors first gathers again kStageShort sectors short of
    // the target, so that it arrives together instead of strung out along
    // the way; the first there wait at most kStageTicks for the rest.
    static constexpr int kStageRoute = 8;
    static constexpr int kStageShort = 2;
    static constexpr int kStageTicks = 1500;

    // The sums `getStats` gives, in this order.
    enum Stat : int { kCarbonMining, kHydrogenMining, kLightDps, kHeavyDps, kHitPoints, kStatCount };
    using Stats = std::array<float, kStatCount>;

    // A standing group: idle, no units, sent and full from the start; the
    // computer player then sets its objective.
    explicit Captain(AI* owner);
    // An attack wave of `size` units for objective `objective`, gathering
    // on the route from `home` toward its target. Its lists start with room
    // for the wave (up to kWaveRoom units), so that filling it takes no
    // memory from the heap.
    Captain(AI* owner, int objective, int size, glm::vec3 home);
    static constexpr int kWaveRoom = 256;
    virtual ~Captain() = default;
    Captain(const Captain&) = delete;
    Captain& operator=(const Captain&) = delete;

    // One step of the group's state machine; dt is not used.
    void tick(int dt);
    // Appends the id; the group is full once it holds `waveSize` units.
    // A defender `cutOff` came home from its wave for want of any way to
    // the enemy: it stays with the defenders until one opens.
    void addUnit(int id, bool cutOff = false);
    // Sends a few miners to a resource of that kind (1 carbon, 2 hydrogen).
    void forceHarvest(int kind);
    // The mine of that kind (0 any) the unit gets to soonest among the
    // kMineChoices nearest in a straight line, those with an id in `skip`
    // left out: the nearest, unless it lies farther than kNearMine and the
    // path map has no way to its sector or only a detour (a mine on a
    // platform above, or across a gap); null when it reaches none of them.
    // Allocates nothing.
    static Unit* findMine(const Unit& u, int kind, std::span<const int> skip = {});
    static constexpr int kMineChoices = 4;
    static constexpr float kNearMine = 16;
    // Chooses the target player by the tuning file's "player_weight".
    void findPlayerTarget();
    // Whether a gathering wave answers an attack at the point: anywhere, or
    // within its answer reach of its home or rally point.
    bool answers(glm::vec3 point) const;
    // Whether the point lies within `reach` (two sectors unless told) of
    // the wave's home or rally point: a broken unit of the wave farther out
    // is still on its way back.
    bool nearHome(glm::vec3 point, float reach = kHomeReach) const;
    static constexpr float kHomeReach = 32;
    // Whether the unit can still drive and shoot.
    static bool canFight(const Unit& u);
    // The group's units that can.
    int fighters() const;
    // Whether fewer than a quarter of those that could fight when the wave
    // set out still can.
    bool wornDown() const;
    // Whether more than one player hostile to the owner still has units.
    bool severalEnemies() const;
    // Calls the group to the nearest enemy of `point`; a walking wave only
    // when a ground route leads from there back to its rally point.
    void orderDefence(glm::vec3 point);
    // The sums over the group's existing units (zeros for none).
    Stats getStats() const;

    // Sets out for the attack the wave was made for, at once.
    void setOut();
    // Takes the id out of the group; false when it is not in it.
    bool removeUnit(int id);
    bool hasUnit(int id) const;
    // Whether the unit is in the group as one cut off from the enemy.
    bool isCutOff(int id) const;
    int size() const { return static_cast<int>(units.size()); }
    const RecycledList<int>& getUnits() const { return units; }
    int getWaveSize() const { return waveSize; }
    int getObjective() const { return objective; }
    void setObjective(int o) { objective = o; }
    void setTargetPlayer(int p) { playerTarget = p; }
    int getTarget() const { return playerTarget; }
    bool needFly() const { return canFly; }
    bool wasFilled() const { return wasFull; }
    bool wasSent() const { return sent; }
    glm::vec3 getTargetPoint() const { return targetPoint; }
    // Where a wave gathers before it sets out; zero for a standing group.
    glm::vec3 getRallyPoint() const { return rallyPoint; }
    // Where a wave that has set out gathers again before the attack;
    // zero when it does not (any more).
    glm::vec3 getStagePoint() const { return stagePoint; }

protected:
    // Removes the id at `index`; the last id takes its place.
    void removeAt(size_t index);
    // A full wave's tick of waiting (gathering or answering an attack): it
    // sets out when the tuning file says so; true then.
    bool askToGo();
    // The world's answer for the objective asked from the point; when it has
    // none, a new target player is chosen and the world asked again.
    glm::vec3 findTarget(glm::vec3 from);

    bool canFly = false;   // a wave without a ground route takes the air route
    bool sent = true;      // a wave has set out (standing groups: always)
    bool wasFull = true;   // the group has held `waveSize` units at some time
    int waveSize = 0;
    // The group's lists take their room from the recycled blocks, which a
    // wave gives back when it ends for the next to take.
    RecycledList<int> units;
    int objective = kIdle;
    int nextObj = 0;       // the attack a gathering wave takes when it sets out
    int resTimer = 0;      // ticks until miners may be redirected again
    int waveTime = 0;      // ticks a full wave has spent gathering or answering
    int setOutWith = 0;    // units that could fight when the wave set out
    int playerTarget = 1;
    AI* ai;                // not owned
    glm::vec3 targetPoint{0.0f};
    // The target point is a sector's centre (a rally point, a sector to
    // attack), which units go to on the floor, not a unit's position.
    bool targetIsPlace = false;
    // A wave with an answer reach (the tuning file's "answer_reach", in
    // sectors) answers only attacks that near its home or rally point, and
    // goes back to the rally point afterwards: against several enemies a
    // wave called to every fight, and gathering where it fought, would draw
    // every wave after it to the middle of the world, where all players'
    // waves meet. Without one (0), it answers anywhere and gathers there.
    glm::vec3 rallyPoint{0.0f};
    glm::vec3 homePoint{0.0f};  // where the wave was made
    float answerReach = 0;      // in blocks
    // Whether a ground route leads from the point's sector to the rally
    // point's; the last cells asked and the answer.
    bool wayBack(glm::vec3 from);
    glm::ivec3 wayBackFrom{-1};
    glm::ivec3 wayBackTo{-1};
    bool wayBackFound = true;
    // An answering wave that has arrived gathers again.
    void gatherAgain(glm::vec3 where);

    // Where each unit (at the same index as in `units`) last made headway,
    // and when (`AI::time`).
    struct Headway {
        glm::vec3 pos{0.0f};
        int since = 0;
        int target = 0;          // the unit it attacks, 0 for none
        float targetHP = 0;      // that one's hit points when last hurt
        int hurtAt = 0;          // `AI::time` of that, or of its chase's last headway
        float nearest = 0;       // how near its chase has come to that one
        int shunned = 0;         // a target it let go of
        int shunnedAt = 0;
        bool cutOff = false;     // a defender with no way to the enemy
        // The mine a miner's harvest names (or named when it ended), and
        // the mines it gave up on since it last got to one (a wall or a
        // unit in its way, which the path map does not know): sent to the
        // same one again, it walked into the same wall for good while its
        // player starved.
        int mine = 0;
        std::array<int, kMineChoices> givenUp{};
    };
    RecycledList<Headway> headway;
    // Gives a miner a harvest of the kind (0 any) at the mine it gets to
    // soonest, leaving out those it gave up on, in place of its orders;
    // true when it did (its orders stay when it did not).
    bool sendToMine(Unit& u, int kind, Headway& h);
    // Gives a unit stuck on its way a detour; true when it did.
    bool unstick(Unit& u, size_t index);
    // Lets a unit's attack go when it has not hurt its target in a long
    // while, or when it attacks one it let go of lately; true when it did.
    bool dropHopelessChase(Unit& u, Headway& h);
    // `AI::time` when the group last took a unit that can fight.
    int grewAt = 0;

    // A wave while more than one hostile player has units: it passes fights
    // by on its way and fights only the player it was sent for. Set at the
    // start of each tick.
    bool againstSeveral = false;
    glm::vec3 stagePoint{0.0f};  // zero: no staging
    int stagedAt = 0;            // `AI::time` when the wave set out for it
    // Sets the rally point on the route from `home` toward the target
    // player, `canFly` when only the air route leads there, and the answer
    // reach.
    void rally(glm::vec3 home);
    // Chooses another target player when the one targeted has no units
    // left; true when the target changed.
    bool turnFromGone();
    // Picks the staging point of a wave setting out from its rally point.
    void planStage();
    // The wave's next target once the unit has reached its target point,
    // asked from where the unit stands. A wave sent for the weakest place
    // that finds the units on the move it came for gone, and would be sent
    // on to more units on the move, turns on the target player's base.
    void retarget(const Unit& u);
    // The target point was picked for units of the target player that only
    // drove through its sector.
    bool chasesPassers = false;
    // Against several enemies, keeps a unit of a wave that has set out to
    // its target player: it leaves a fight with another player's unit, and
    // attacks the nearest unit of the target player within kEngage, looking
    // every kLookAbout ticks while it moves there. True when it was given
    // that attack.
    bool keepToTarget(Unit& u);
    static constexpr float kEngage = 32;
    static constexpr int kLookAbout = 8;
};
