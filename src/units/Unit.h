#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/Recycle.h"
#include "units/UnitStats.h"

class Ability;
class BluePrint;
class ByteReader;
class ByteWriter;
class Module;
class OptiModel;
class Order;
class Player;
class Sector;
struct PositionRecord;
struct StructureRecord;
struct SummaryRecord;

// Unit ids: each new unit takes the counter's value, which then grows by
// one; starts at 1. Atomic, as a client's network side makes units too.
extern std::atomic<int> idGen;

/** The position and heading drawing uses, eased toward the simulated ones. */
struct FudgeData {
    glm::vec3 pos{0.0f};
    glm::vec3 angle{0.0f};
};

/**
 * A live unit: modules cloned from its design, its place, owner and order
 * queue, the statistics its switched-on modules give it and the state the
 * simulation keeps between ticks. Its hit points (`stats.hp`) are the running
 * sum of its modules' hit points; a unit whose last module goes is dead.
 *
 * World state belongs to the main thread: nothing here takes a lock. An
 * order's tick and `tryAttack` may change the queue while the tick runs.
 * Units (scrap piles above all) come and go all game: their memory is
 * recycled.
 */
class Unit : public Recycled {
public:
    // No modules, no design, at the origin; takes the next id.
    explicit Unit(int faction);
    // Deletes the modules, the design when it is the unit's own, and every
    // order; the id becomes -1.
    virtual ~Unit();
    Unit(const Unit&) = delete;
    Unit& operator=(const Unit&) = delete;

    // ---- modules -----------------------------------------------------------
    // Adds a module at a random place of the list (the displaced module goes
    // to the end); the first becomes the only one. Not switched on or counted.
    // A host broadcasts the structure record. A process that takes module
    // lists from records (client, replay) changes nothing.
    void addMod(Module* m);
    // Removes the module at the cell for a cause (1 mined out: the mining
    // effect takes the module; 2 destroyed: a death burst). Its share leaves
    // the statistics, the unit is marked under attack for 210 ticks and is
    // dead without modules. A host broadcasts the structure record when the
    // unit lives on and `update` is set. Ignored on a client or in a replay.
    void removeMod(glm::vec3 cell, uint8_t cause, bool update);
    // Registers a module just added to the list: the extra drawing pass, and
    // the owner's colours (the neutral ones for a faction the world lacks).
    void processMod(Module* m);
    // A switched-on module of the list adds to the statistics (a weapon's
    // damage is summed afresh, as `sumDamage` does).
    void activateMod(Module* m);
    // The first module at exactly that cell, or null.
    Module* getMod(glm::vec3 cell) const;
    // Only the first module of the list: 0 whatever it holds, 1 when it
    // holds carbon, 2 hydrogen; null otherwise or without modules.
    Module* findMod(int which) const;
    // Whether a switched-on archive (upgrader) lists the design.
    bool canBuild(const BluePrint* p) const;
    bool canUpgrade(const BluePrint* p) const;
    // The carbon and hydrogen all modules hold.
    void getTotalResources(float& carbon, float& hydrogen) const;
    const RecycledList<Module*>& getBlocks() const { return blocks; }
    // The least room a unit's module list takes: the list of a small unit
    // gone serves a scrap pile (nine depots) formed after it.
    static constexpr size_t kBlockRoom = 16;
    const RecycledList<Module*>& getAltBlocks() const { return altBlocks; }
    int getNumBlocks() const { return static_cast<int>(blocks.size()); }

    // A new neutral "Scrap Pile" of up to nine depots of 100 carbon or 100
    // hydrogen, taken from the amounts (one draw picks the kind when both
    // exceed 100); no position yet. Owned by the caller.
    static Unit* makeScrap(float& carbon, float& hydrogen);

    // ---- combat hooks ------------------------------------------------------
    // A hit (or mining) worth `amount` hit points; marks the unit as under
    // attack for 140 ticks.
    void damage(float amount);
    // Repair raised the modules' hit points by `amount`.
    void repair(float amount);
    // The module nearest the origin among those within 1 of the ray's line
    // (behind the origin too); null when none. dir of unit length.
    Module* trace(glm::vec3 origin, glm::vec3 dir) const;
    // Area damage: every module within `radius` of the point whose line to
    // it no nearer module covers takes the hit; destroyed ones are removed.
    // Spills go to `spill`, the sector whose list holds the unit (without
    // one, the sector under the unit).
    void doAOE(glm::vec3 point, float radius, Damage d, Sector* spill = nullptr);
    // Gives the calling thread's scratch lists of the unit steps (a blast's
    // destroyed cells) room for a whole unit, so that a tick allocates
    // nothing for them; a world does it when made.
    static void reserveScratch();
    // Every weapon within reach of the target (by the units' positions, its
    // range and both radii) fires at the aim point; ion chargers fire
    // whatever the distance. True when a weapon other than a charger was in
    // reach.
    bool fireAllGuns(Unit* target, glm::vec3 aim);
    // Adds to the charge of the first ion focus in the list, if any.
    void chargeIon(float amount);
    // The first module whose cell lies within √3 of the point brought into
    // the unit's grid (by the simulated place and heading); null for none.
    Module* testHit(glm::vec3 point) const;
    // Construction is complete: a mobile unit with an empty queue goes to
    // its rally point (a path move) or runs its command on the rally unit,
    // and a mobile unit then forgets it.
    void repairFinished();
    // Turns into another design in place: modules the design lacks at their
    // cell (or holds as another kind, an upgrader, or an archive with other
    // names) leave with their resources spilled into the sector; resized
    // ones are switched off with their resources kept. Adds nothing.
    void upgrade(BluePrint* next);

    // The beams of a channel, as world effects: the miners toward the
    // target, the builders, the lasers and ion foci, and the chargers into
    // the unit's last focus.
    void createHarvestEffects(Unit* target, glm::vec3 cell);
    void createRepairEffects(Unit* target, glm::vec3 cell, glm::vec3 color);
    void createLaserEffects(Unit* target, glm::vec3 cell, glm::vec3 color);
    void createChargerEffects();

    // ---- the tick and movement (dt in 14 ms ticks) -------------------------
    // Timers, pushing neighbours, the front order or the search for a target,
    // terrain physics, the position record when the front order changed, and
    // the drawn state eased toward the simulated one.
    void tick(int dt);
    // Resets the breadcrumb to the title (which ends in a line break), this
    // unit's address and id; allocates nothing.
    void markBreadcrumb(const char* title) const;
    // Steps toward the point at the unit's speed (turning to face it when
    // asked); lands exactly on a point nearer than one step.
    void move(int dt, glm::vec3 destination, bool turn);
    // As `move` without turning, a little faster than the unit drives.
    void push(int dt, glm::vec3 destination);
    // Lowers a unit that cannot fly once nothing has held it for its
    // countdown, faster the longer it falls: dt ticks of `fallTick`, with
    // no look at the terrain between them.
    void fall(int dt);
    // One tick of a fall, the tick that lies `ago` ticks before the end of
    // the frame whose ticks the countdown has already counted: at most
    // three quarters of a block.
    void fallTick(int ago);
    // Held for 50 ticks.
    void support() { fallCD = 50; }
    // Backs this unit out of another it overlaps, sliding around it when
    // under way; rests on it (support) when just above.
    void interact(Unit* other, int dt);
    // Queues an attack (or, hunting, a drain) on the target when allowed and
    // the line is clear; true when an order went to the front.
    bool tryAttack(Unit* target, bool hunt);

    // ---- commands (UnitCommands.cpp) ---------------------------------------
    // The right-click command: on a point (x, y, z a world cell, w the face
    // code; all zero or a NaN x is no point) or a unit. Picks the order that
    // suits the unit and the target (move or rally, repair an ally, harvest,
    // attack or drain an enemy, follow) and plays the acknowledgement for the
    // local player's units. A process that takes orders from records only
    // plays the sound (and sets a fixed building's rally point on the ground).
    void tryAA(glm::vec4 loc, Unit* target, int groupSize);
    // Kind 2 appends a move, kind 5 an attack-move, others nothing; the
    // arrival distance is the design's flat radius for a group, else 0.1.
    void addMoveOrder(glm::vec3 destination, int kind, bool group);
    // With path finding (and not a client), the path's way points from the
    // last queued move's destination (else the position) as moves; then the
    // destination itself.
    void orderPathMove(glm::vec3 destination, int kind, bool group);
    // The path's way points to the destination as moves in front of the
    // queue, the first at the very front; nothing where orders come from
    // records.
    void pathInFront(glm::vec3 destination);
    // The acknowledgement sound's name: "ack1", "ack2" or "ack4", one draw
    // of the interface generator (`uiRandomInt`).
    static const char* ackSnd();
    // Plays the sound at the unit when it is the local player's; nothing
    // without a mixer. Draws nothing.
    void playAck(const char* name, float gain) const;
    // The first tip line of every build order queued, front first ("???"
    // for an ability index the design lacks).
    std::vector<std::string> getBuildQueue() const;
    // One point per order that has one, front first; w the kind: 0 move,
    // 1 attack-move, 2 follow, 3 proximity move, 4 channel.
    std::vector<glm::vec4> getWaypoints() const;

    // ---- the order queue ---------------------------------------------------
    // The queue takes the order.
    void addOrder(Order* o);
    void addFrontOrder(Order* o);
    // Right behind the front order; into an empty queue as the only one.
    void addNextOrder(Order* o);
    // Unless Shift holds and not forced: deletes every order, stops holding
    // and channelling.
    void clearOrders(bool force);
    void safeClearOrders(bool force) { clearOrders(force); }
    // Clones of the front and the last order, owned by the caller; null
    // when the queue is empty.
    Order* getFrontOrder() const;
    Order* getBackOrder() const;
    // The front order itself, still the queue's; null when empty.
    const Order* peekFrontOrder() const { return orders.empty() ? nullptr : orders.front(); }
    // The front order's type code, 0 for an empty queue.
    int getFrontOrderType() const;
    int getOrderSize() const { return static_cast<int>(orders.size()); }
    const RecycledList<Order*>& getOrders() const { return orders; }
    bool getHolding() const { return holding; }
    void setHolding(bool b) { holding = b; }
    glm::vec3 getRallyPoint() const { return rallyPoint; }
    void setRally(glm::vec3 p) { rallyPoint = p; }

    // ---- records -----------------------------------------------------------
    // What a network client and a replay know of a unit (UnitRecords.h).
    // The summary record: id, centre, radius, then the design's extents,
    // hit points, name (at most 127 bytes) and first 127 ability codes.
    void writeBPacket(ByteWriter& out) const;
    // The structure record: id, faction, every module with its resources and
    // switch, then the cause (a single 0 byte without one).
    void writeSPacket(ByteWriter& out, const CauseData* cause) const;
    // The position record: id, orientation, position and the first 127
    // orders that can be written (a channel order without an ability cannot).
    void writePPacket(ByteWriter& out) const;
    // Each reader decodes the whole record first and changes the unit only
    // when all of it is good; a refused record prints one line on standard
    // error and leaves the unit as it was. Main thread (or the thread that
    // owns the world). The position record's id has been read by the caller.
    bool readBPacket(ByteReader& in);
    bool readSPacket(ByteReader& in);
    bool readPPacket(ByteReader& in);
    // Applying records already decoded (a network thread decodes, the main
    // thread applies at the start of a frame step).
    void applyRecord(SummaryRecord&& r);
    void applyRecord(StructureRecord&& r);
    void applyRecord(PositionRecord&& r);

    // ---- queries and accessors ---------------------------------------------
    // The world position of a cell of the unit's grid, from the drawn state.
    glm::vec3 getPos(glm::vec3 cell) const;
    glm::vec3 getPos() const { return pos; }
    // Sets the simulated and the drawn position.
    void setPos(glm::vec3 p);
    glm::vec3 getAngle() const { return angle; }
    void setAngle(glm::vec3 a) { angle = a; }
    const FudgeData& getFudge() const { return fData; }
    void setFudge(const FudgeData& f) { fData = f; }
    glm::vec3 getDest() const { return mDest; }
    void setDest(glm::vec3 d) { mDest = d; }
    float getRadius() const { return radius; }
    // The radius; the unit builds in front of itself, at its design's floor.
    void setRadius(float r);
    float getHeight() const;
    glm::vec3 getBuildLoc() const { return pos + buildOffset; }
    glm::vec3 getBuildOffset() const { return buildOffset; }
    void setBuildOffset(glm::vec3 v) { buildOffset = v; }
    glm::vec3 getCenter() const { return center; }
    BluePrint* getPrint() const { return print; }
    int getFaction() const { return faction; }
    // The owner and the design are what the listing sector's entry holds
    // of the unit besides its place and size: they change only through
    // these, which keep the entry in step.
    void setFaction(int f);
    // A design the unit `owns` is deleted with it (or with the next design
    // it owns); a shared one is not. The previous owned design is not
    // deleted here.
    void setDesign(BluePrint* b, bool owns);
    int getUUID() const { return uuid; }
    // The id a unit record carries.
    void setUUID(int id) { uuid = id; }
    bool isAlive() const { return alive; }
    void kill() { alive = false; }
    // Whether the design is the unit's own, deleted with it.
    bool ownsPrint() const { return miniPrint; }
    // A unit taken out of play waits a while before it is deleted: it lets
    // go of its orders and of the room of its emptied lists at once, for
    // the units made meanwhile.
    void shed();
    const UnitStats& getStats() const { return stats; }
    bool canFly() const { return stats.airPower != 0; }
    bool isUnderAttack() const { return underAttack > 0; }
    Ability* getChannel() const { return channel; }
    void setChannel(Ability* a) { channel = a; }
    int getFallCD() const { return fallCD; }
    bool isMoved() const { return moved; }
    bool isUnsettled() const { return unsettled; }
    bool isOldModel() const { return oldModel; }

    // ---- drawing (UnitRender.cpp; main thread) ------------------------------
    // Draws the merged mesh with the program "unit" in the owner's colours at
    // the drawn position and heading, unless the unit is behind the camera;
    // rebuilds the mesh when the module list changed, refreshes the render
    // data above level of detail 5 and gives the switched-on animated modules
    // their extra pass above 7. dt in 14 ms ticks.
    void render(glm::mat4 view, int lod, int dt);
    // Replaces the merged mesh with a new one of the current modules, built now.
    void buildVAO();
    // The merged mesh; null until the unit is first drawn.
    const OptiModel* getModel() const { return model.get(); }
    // A kept module changed shape: the next draw rebuilds the merged mesh.
    void markModelStale() { oldModel = true; }

    // The owner, or the neutral player for a faction the world lacks; null
    // without a world.
    Player* owner() const;
    // A host sends the structure record (string packet 8) to every client.
    void broadcastStructure(const CauseData* cause) const;

    // The sector whose list holds the unit and its entry there (null when
    // none); the sector's list sets them.
    Sector* getListing() const { return listing; }
    void setListing(Sector* s, size_t slot) { listing = s; listingSlot = slot; }

    // A check for holders of unit pointers: when the world has no unit of
    // this id, says so, moves the unit to (-1, -1, -1) and gives true.
    bool testInvalid();

protected:
    // A design assembles the units built from it (`BluePrint::buildUnit`).
    friend class BluePrint;

    // Step length per tick: the speed shared by the modules, 0 without any.
    float stepLength() const;
    // The damage per second, light and heavy, summed afresh from the
    // switched-on modules whenever a weapon comes or goes: a weapon's share
    // is seldom exact in float (a mortar's 0.7), and a running sum kept a
    // crumb once every gun was gone, so that the unit still attacked.
    void sumDamage();
    // The statistics of a unit built or read whole, counted once from its
    // switched-on modules (`hp` stays): what `activateMod` of each would give,
    // without summing the damage again for every weapon.
    void sumStats();
    // Moves up to `step` toward the point; a zero-length move stays put.
    void stepToward(glm::vec3 destination, float step);
    // The listing sector's entry follows a change of place, size, design or
    // faction; every write of those calls it.
    void syncSpot() const;
    // m turned by `angle` about +y, as glm::rotate turns it; the sine and
    // cosine are kept for the next turn by the same angle (the hit tests
    // turn by the heading again and again).
    glm::mat4 turnedY(const glm::mat4& m, float angle) const;
    // Makes turnCos and turnSin those of the angle (kept while it stays).
    void cacheTurn(float angle) const;
    // Whether the step from `from` to the present position took a ground
    // unit from above ground into a column it would fall out of the world
    // from, or, when `pushed` by another unit, into one with no ground
    // within its step below; a flier, from inside the world out of it.
    bool leavesGround(glm::vec3 from, bool pushed) const;
    // Takes back as little of the step from `from` as keeps the unit on
    // ground (see `leavesGround`): its x part, else its z part, else all.
    void keepGround(glm::vec3 from, bool pushed);

    Ability* channel = nullptr;   // not owned
    glm::vec3 buildOffset{0.0f};
    glm::vec3 rallyPoint{0.0f};   // 0: none; x < 0 the unit of id z; else a point
    glm::vec3 pos{0.0f};
    // Beside the position: the neighbour test of every tick reads both.
    // Written only by `setDesign`.
    BluePrint* print = nullptr;   // not owned unless `miniPrint`
    glm::vec3 angle{0.0f};
    glm::vec3 center{0.0f};       // pivot in the design's cells
    glm::vec3 mDest{0.0f};        // the move order's destination; 0: none
    float radius = 2;
    Sector* listing = nullptr;    // not owned
    size_t listingSlot = 0;
    bool moved = true;
    bool alive = true;
    bool miniPrint = false;       // `print` is the unit's own; written only by `setDesign`
    bool unsettled = true;        // terrain physics runs although the unit stands
    RecycledList<Module*> blocks;     // owned
    RecycledList<Module*> altBlocks;  // those of `blocks` drawn in the extra pass
    bool oldModel = false;        // the drawn mesh is stale
    struct ModelDeleter {
        void operator()(OptiModel* m) const;
    };
    std::unique_ptr<OptiModel, ModelDeleter> model;  // the merged mesh; null until drawn
    RecycledList<Order*> orders;   // owned; the front is carried out
    int faction;                  // written only by `setFaction`
    UnitStats stats;
    FudgeData fData;
    int uuid;
    int lastOrder = 0;            // the front order's id at the last tick's end
    // The sine and cosine of the last angle `turnedY` turned by.
    mutable float turnAngle = 0.0f, turnCos = 1.0f, turnSin = 0.0f;
    // The breadcrumb's "<address> <id>" line, made again when the id changes.
    mutable char crumb[40] = {};
    mutable uint8_t crumbSize = 0;
    mutable int crumbId = 0;
    int underAttack = 0;          // ticks left of the under-attack mark
    bool holding = false;
    int fallCD = 0;               // ticks the unit still counts as supported
};
