#pragma once

#include <atomic>
#include <bit>
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "engine/Recycle.h"
#include "units/Block.h"
#include "units/Octree.h"
#include "units/UnitStats.h"
#include "world/Projectile.h"
#include "world/SectorFlags.h"

class Model;
class Module;
class Unit;
class World;

/**
 * What the neighbour push and the projectiles' hit test read of a listed
 * unit, kept beside the sector's list in the same order so their scans
 * stream through one array instead of visiting every unit. The unit keeps
 * its entry current whenever one of these changes (`Unit::syncSpot`).
 */
struct UnitSpot {
    glm::vec3 pos{0.0f};
    float radius = 0.0f;       // the unit's
    float flatRadius = 0.0f;   // its design's; 0 without one
    float height = 0.0f;       // its design's; 0 without one
    int faction = 0;
    bool designed = false;     // it has a design (the push needs one)
};

/** Where things can be built in a sector: the highest level anything can stand on. */
struct Terrain {
    // Recomputes the summary from a sector's occupancy rows ([y][z], bit x
    // set where a cell holds a block). A level y (1..15) counts the empty
    // cells with a block below them; the highest level with any wins. With
    // none the summary keeps its previous values.
    void analyze(const uint16_t (&rows)[16][16]);

    bool empty = false;   // reserved
    int buildSpace = 0;   // standable cells on that level
    int floor = 0;        // the level's local y
};

/**
 * A 16-block cube of the world: its terrain blocks in local cells 0..15, the
 * units whose position lies in it (not owned), a terrain summary and the
 * resources spilled into it. Built and read without GL; only its own mesh
 * draws, uploaded at its first draw.
 */
// Sectors come and go by the thousand with every world and every map the
// map maker loads: their memory is recycled.
class Sector : public Recycled {
public:
    // The sector at grid index (x, y, z), empty.
    Sector(int x, int y, int z);
    virtual ~Sector();
    Sector(const Sector&) = delete;
    Sector& operator=(const Sector&) = delete;

    // Stores a copy of the block at the local cell (nothing outside 0..15),
    // then raises `floor` to y + 1 whether or not it was stored.
    void addBlock(int x, int y, int z, Block b);
    // Erases the block at the local cell, if any; `floor` stays.
    void removeBlock(int x, int y, int z);
    // Recomputes the terrain summary; the world calls it once the terrain is in.
    void analyze() { terr.analyze(occupied); }
    // The sector's own mesh of its exposed faces (local coordinates), or
    // null when it has none; the previous mesh is deleted.
    void skin();

    // Asks the cache for the fields an idle sector's tick reads; changes nothing.
    void prefetchHead() const
    {
        __builtin_prefetch(&units);
        __builtin_prefetch(&hydro);
    }

    // Appends the unit; the world calls it when it places a unit.
    void addUnit(Unit* u);
    // Projectiles in flight here, by value; only `World::placeProj` adds.
    // (Taken by value: one from this very list stays valid while it grows.)
    void addProjectile(Projectile p)
    {
        growRoom(projs, projs.size() + 1);
        projs.push_back(p);
        stir();
    }
    const RecycledList<Projectile>& getProjectiles() const { return projs; }
    // Ticks every projectile; drops the dead and hands those that left to
    // the world (one handed to a later sector is ticked again this frame).
    void tickProjectiles(World* world, int dt);
    // Drawing side: every projectile, in list order.
    void renderProj(const glm::mat4& view) const;
    // Drawing side: binds the module textures once and draws every unit at
    // the detail level of the sector's distance from the camera.
    void render(const glm::mat4& view, int dt);
    // Takes out the first entry equal to u (the last entry fills the hole).
    void removeUnit(Unit* u);
    const RecycledList<Unit*>& getUnitList() const { return units; }
    // Beside the list, entry for entry.
    const RecycledList<UnitSpot>& getSpots() const { return spots; }
    // The spots' positions again, one array per axis (x, y, z), padded with
    // far-off entries to a multiple of kLaneGroup: what the scans' first
    // test streams through.
    static constexpr size_t kLaneGroup = 4;
    const RecycledList<float>& getLane(int axis) const { return lanes[axis]; }
    // Of the listed units from `first` on (at most 32, bit j for entry
    // first + j), those whose position lies closer to p than `half` on
    // every axis (strictly). A scan tests the rest of its demands only on these.
    uint32_t nearMask(size_t first, glm::vec3 p, glm::vec3 half) const;
    // What a visitor of `visitNear` answers for an entry: go on; go on, the
    // centre having moved; or stop the walk.
    enum class NearWalk { Next, Moved, Stop };
    // Calls visit(i) for every listed entry i, in list order, whose position
    // lies closer to `centre` than `half` on every axis (strictly), found 32
    // at a time by `nearMask`, until a visitor answers Stop (the walk then
    // answers false). The box may have room to spare: once the centre has
    // moved more than `drift` on an axis from where the box was taken, the
    // entries after i are looked for around where it is now.
    template <class Visit>
    bool visitNear(const glm::vec3& centre, glm::vec3 half, float drift, Visit&& visit) const
    {
        const size_t n = units.size();
        for (size_t base = 0; base < n; base += 32) {
            const uint32_t inList = n - base >= 32 ? ~0u : (1u << (n - base)) - 1u;
            glm::vec3 at = centre;
            uint32_t near = nearMask(base, at, half) & inList;
            while (near != 0) {
                const int j = std::countr_zero(near);
                near &= near - 1;
                const NearWalk next = visit(base + size_t(j));
                if (next == NearWalk::Next)
                    continue;
                if (next == NearWalk::Stop)
                    return false;
                const glm::vec3 moved = glm::abs(centre - at);
                if (moved.x > drift || moved.y > drift || moved.z > drift) {
                    at = centre;
                    const uint32_t after = j == 31 ? 0u : ~0u << (j + 1);
                    near = nearMask(base, at, half) & inList & after;
                }
            }
        }
        return true;
    }
    // The unit listed at `slot` changed its place, size, design or faction.
    void refreshSpot(size_t slot, const Unit& u);
    // How far the point lies outside the box around the spots' positions,
    // per axis (0 inside; huge when the sector lists no unit), and the
    // largest unit radius among them: a scan passes over a sector out of reach.
    glm::vec3 spotGap(glm::vec3 p) const { return glm::max(glm::max(spotLow - p, p - spotHigh), glm::vec3(0.0f)); }
    float spotReach() const { return spotRadius; }
    // The factions among the spots since the last sector tick, bit f for
    // faction f (0..62); bit 63 stands for any other: a search for enemies
    // passes over a sector that holds none.
    uint64_t spotFactions() const { return factionBits; }
    static uint64_t factionBit(int f) { return f >= 0 && f < 63 ? uint64_t(1) << f : uint64_t(1) << 63; }

    // The grid index, not a world position.
    glm::vec3 getPos() const { return glm::vec3(pos); }
    glm::ivec3 getIndex() const { return pos; }
    int getFloor() const { return floor; }
    Model* getModel() const { return model; }
    // The blocks, read only: they change through addBlock and removeBlock,
    // which keep the occupancy rows in step.
    const Octree<Block>* getBlocks() const { return blocks; }
    // The block touching the box from corner to corner + extent (local
    // cells; a cell's far face touches) with the greatest y, and among
    // those the one the octree's box query finds first; (-1,-1,-1) for none.
    glm::vec3 highestTouching(glm::vec3 corner, glm::vec3 extent) const;
    const Terrain& getTerrain() const { return terr; }

    // The detail level units are drawn at, from the camera's `pos` (the
    // negated eye): 10 at the sector's origin corner, one less per 820 of
    // squared distance, truncated toward zero, unbounded below.
    int lod(glm::vec3 cameraPos) const { return lodAt(glm::dot(glm::vec3(pos) * 16.0f + cameraPos, glm::vec3(pos) * 16.0f + cameraPos)); }
    static int lodAt(float squaredDistance) { return static_cast<int>(10.0f - squaredDistance / 820.0f); }

    // Terrain physics for a unit standing in this sector, once a frame of dt
    // ticks: it falls, climbs a step, is pushed off a wall or rests. A fall
    // goes a tick at a time, so that it does not depend on how the ticks
    // are cut into frames. True while the terrain still moves it; false when
    // it rests (or a flyer has nothing under it).
    bool applyTerrainPhysics(int dt, Unit* u);

    // Queries over this sector's units and blocks; none changes the sector.
    // The first living unit whose box the line through pos along dir crosses
    // in one of its three central sections, in list order.
    Unit* selectSingle(glm::vec3 pos, glm::vec3 dir, float unused) const;
    // The unit of another faction than `fact` with the nearest centre that
    // lies ahead on the ray, within its radius x mul, and the module of it
    // the ray meets; both null when none.
    void rayTrace(glm::vec3 pos, glm::vec3 dir, Module*& m, Unit*& u, float mul, int fact) const;
    // The block cell a ray in local coordinates meets and its face code in
    // w; all zero for none.
    glm::vec4 rayIntersect(glm::vec3 pos, glm::vec3 dir) const
    {
        return passesAbove(pos, dir) ? glm::vec4(0.0f) : blocks->rayIntersect(pos, dir);
    }
    // Whether the line through pos along dir (local coordinates) stays
    // clearly above every block wherever it crosses the sector's columns, or
    // passes them by: then it meets no block. False when in doubt.
    bool passesAbove(glm::vec3 pos, glm::vec3 dir) const;
    // Area damage to every unit not of faction `fac` (-1 spares none) whose
    // box reaches the blast.
    // The units' spills land here, the sector whose list holds them.
    void doAOE(glm::vec3 p, int fac, float rad, Damage d);
    // The living neutral unit nearest to p in this sector and its 26 neighbours
    // holding the resource asked for (resource 0 any, 1 carbon, 2 hydrogen);
    // the first found wins a tie. Null when none.
    Unit* findHarvest(glm::vec3 p, int resource) const;
    // A free spot on the sector's floor for a building of radius r, from up
    // to 100 draws of the generator (x then z); the origin corner when every
    // draw is taken.
    glm::vec3 findEmptySpace(float r) const;
    // The standable cells left after the buildings' footprints; may be negative.
    int getFreeSpace(int unused) const;
    // The strength of faction f here: hit points plus the mean damage rate.
    float getAIWeight(int f) const;
    void countBuildings(int& buildings, int& defences, int f) const;
    // Whether the local cell holds a block (false outside 0..15), from the
    // occupancy rows that mirror the octree.
    bool hasBlock(int x, int y, int z) const
    {
        return unsigned(x) < 16u && unsigned(y) < 16u && unsigned(z) < 16u && ((occupied[y][z] >> x) & 1u) != 0;
    }
    bool testHitTerrain(glm::ivec3 v) const { return hasBlock(v.x, v.y, v.z); }
    // Appends the ids of the units here, in list order.
    void getUnits(std::vector<int>& out) const;

    // Calls the unit's `interact` with every unit of the 27 sectors around
    // and including this one, as their lists stand now.
    void testInteract(Unit* u, int dt);
    // Offers the unit, ring by ring up to `rings` sectors away, every unit
    // there until its `tryAttack` queues an order; hunting when the unit's
    // range is below 2. Whether one was queued.
    bool testAttack(Unit* u, int rings, bool chase);
    // The rings of that many around this sector that `testAttack` walks:
    // those past every edge of the grid hold no sector and are left out.
    int ringsInGrid(int rings) const;

    // Whether a tick would change nothing: no units, projectiles or faction
    // bits, no scrap cooldown running and no pile's worth of resources.
    bool isIdle() const
    {
        return units.empty() && projs.empty() && factionBits == 0 && scrapCD <= 0 && !(carb + hydro > kScrapThreshold);
    }
    // The world's flags for this sector, kept in one list for all sectors
    // so that passes over many sectors read them side by side: kStirred,
    // which the sector sets whenever it may stop being idle (a unit or
    // projectile comes, resources spill) and the world's frame clears, and
    // kListing, which the sector keeps while it lists units. Null for none;
    // set afresh when handed over.
    static constexpr uint8_t kStirred = sector_flags::kStirred;
    static constexpr uint8_t kListing = sector_flags::kListing;
    void setWorldFlags(uint8_t* flags)
    {
        worldFlags = flags;
        if (worldFlags)
            *worldFlags = uint8_t(kStirred | (units.empty() ? 0 : kListing));
    }

    // Once a frame, in grid order: ticks the units and then the projectiles,
    // hands those that left back to the world, reports the dead units and
    // tests the spilled resources for a scrap pile. dt may be 0.
    void tick(World* world, int dt);
    // Spilled resources; either amount may be negative. They wait for the
    // sector's tick, which turns more than 1500 in all into a scrap pile 14
    // blocks above the sector's floor, at most once in 50 ticks, never on a
    // client or in a replay. A spill never adds a unit by itself, so a walk
    // over a unit list that damages units stays valid.
    void addRes(float c, float h);
    static constexpr float kScrapThreshold = 1500.0f;
    static constexpr int kScrapCooldown = 50;
    int getScrapCD() const { return scrapCD; }
    float getCarb() const { return carb; }
    float getHydro() const { return hydro; }

private:
    // What the blocks around the unit do to it in this sector's view: it
    // climbs a step or is pushed off a wall (Moved), rests on them, or
    // touches none and falls or, a flyer, hovers (None).
    enum class Contact { None, Rests, Moved };
    Contact meetTerrain(int dt, Unit* u) const;
    // The tick's test of the waiting resources for a scrap pile.
    void formScrap();
    void stir()
    {
        if (worldFlags)
            *worldFlags |= kStirred;
    }
    uint8_t* worldFlags = nullptr;

    Model* model = nullptr;   // owned
    glm::ivec3 pos;
    // Takes out entry i; the last entry fills the hole.
    void eraseAt(size_t i);
    // The spots' extent, for skipping a whole sector in the neighbour, hit
    // and attack scans: it only grows between `fitBounds` calls, which each
    // sector tick makes.
    void growBounds(const UnitSpot& s);
    void fitBounds();

    // Grows whenever a sector comes or goes and whenever a list goes from
    // empty to listing a unit: a note of which sectors around one list units
    // holds while it stays the same.
    static std::atomic<uint64_t> listingEpoch;

    // What every sector's tick reads first, side by side: most sectors of a
    // large world hold nothing, and their tick touches no more than these.
    RecycledList<Unit*> units;
    RecycledList<Projectile> projs;
    uint64_t factionBits = 0;   // see spotFactions
    int scrapCD = 0;
    float carb = 0;
    float hydro = 0;

    RecycledList<UnitSpot> spots;   // one per entry of `units`
    RecycledList<float> lanes[3];   // the spots' x, y and z; see getLane
    // Writes entry `slot` of the lanes (growing them when it lies past their end).
    void setLanes(size_t slot, glm::vec3 p);
    glm::vec3 spotLow{1e30f}, spotHigh{-1e30f};   // of the spots' positions; low > high when none
    float spotFlat = 0.0f, spotHeight = 0.0f, spotRadius = 0.0f;  // the largest among them
    Octree<Block>* blocks;    // owned
    uint16_t occupied[16][16] = {};   // [y][z], bit x: which cells hold a block
    uint16_t levelColumns[16] = {};   // [y]: the rows of that level together
    Terrain terr;
    int floor = 0;
};
