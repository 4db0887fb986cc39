#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "units/Player.h"
#include "units/UnitStats.h"
#include "world/GridIndex.h"

class Effect;
class Model;
class Module;
class PathMap;
class Projectile;
class Replay;
class Sector;
class Unit;

// Progress of a long step ("Initalizing World", "Building World") with the
// fraction done, 0..1. The front end sets a hook that redraws its loading
// screen; without one nothing is shown.
using ProgressHook = void (*)(const std::string& text, float fraction);
void setProgressHook(ProgressHook hook);
void updateProgress(const std::string& text, float fraction);

// Sizes `setSize` accepts: below 256 sectors on each axis, and at most
// 125 x 125 x 125 in all (the largest map the map maker makes).
inline constexpr unsigned kMaxSide = 255;
inline constexpr uint64_t kMaxSectors = 125ull * 125ull * 125ull;

/**
 * The running game: the grid of sectors with their terrain, every live unit
 * by id, and the players. World state belongs to the main thread: network
 * packets are decoded elsewhere and applied here at the start of a frame
 * step, so nothing in the world takes a lock.
 */
class World {
public:
    // An empty 7 x 4 x 7 world with the neutral player; sets `thisPlayer` to 1.
    explicit World(bool record);
    virtual ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // Grid. A size of 0 or 256 and more on an axis, or more than
    // kMaxSectors in all, prints "bad map size!!" and keeps the old size.
    // The grid already made keeps its own size until `readySectors`.
    void setSize(unsigned x, unsigned y, unsigned z);
    // Makes a grid of empty sectors for the current size, deleting the old
    // grid first; registered units stay registered.
    void readySectors();
    // The sector at a grid index; null outside the grid or without one.
    Sector* getSector(int x, int y, int z) const;
    Sector* getSector(glm::ivec3 v) const { return getSector(v.x, v.y, v.z); }
    // The sector holding a world point (see `sectorIndex`); null outside.
    Sector* sectorAt(glm::vec3 p) const { return getSector(sectorIndex(p)); }

    // Colours and allies, the grid (kept when it exists), the terrain mesh and
    // the sectors' summaries. `size` is not used; `makeUnits` and `type`
    // choose a generator once generators exist.
    void generate(bool makeUnits, int size, int type);
    // Sets the camera up and puts the eye over the local player's precursor
    // (any faction's for an observer).
    void readyCamera();
    // The unit the camera starts over: the first "Precursor" by id of the
    // local player, or of anybody when the local player observes; null when none.
    Unit* startUnit() const;

    // Appends a copy; its index is its faction.
    void addPlayer(const Player& p) { factions.push_back(p); }
    // The player of a faction index; null for an index outside the list,
    // so a faction from outside is checked here.
    Player* getPlayer(int faction);
    // The player of a faction, or the neutral player for one outside the
    // list (a faction a record carried); null only without players.
    Player* playerOrNeutral(int faction)
    {
        Player* p = getPlayer(faction);
        return p ? p : getPlayer(0);
    }
    int playerCount() const { return static_cast<int>(factions.size()); }

    // Registers the unit under its id and lists it in the sector of its
    // position; true. Null: false. A different unit registered under that id
    // leaves its sector and goes to the dead units. Off the grid: prints
    // "A unit fell off the world...", spills its resources into a random
    // sector (z, y, x drawn in that order), removes it and gives false.
    bool placeUnit(Unit* u);
    // The registered unit with that id, or null; inserts nothing.
    Unit* getUnit(int uid) const;
    // Appends a dead unit to the queue of units to delete.
    void queueDeadUnit(Unit* u);
    const std::list<Unit*>& getDeadUnits() const { return deadUnits; }
    const std::map<int, Unit*>& getUnits() const { return unitLookup; }

    // Draws the one terrain mesh with the program "debris" ("GLV4") or
    // "debris3"; the mesh's arrays are dropped after its first upload.
    void renderTerrain(glm::mat4 view);
    Model* getTerrainModel() const { return terrainModel; }

    // The world's sector graph for paths, made with the grid.
    PathMap* getPathMap() const { return pathMap; }
    // The replay being recorded or played back, or null.
    Replay* getReplay() const { return replay; }
    // The world takes the effect; it ticks, draws and deletes it.
    void addEffect(Effect* e) { effects.push_back(e); }
    const std::list<Effect*>& getEffects() const { return effects; }
    // The first module of another faction's unit along the ray, its unit in
    // `unitHit`; null with the terrain cell (and face code in w) in `wall`
    // when terrain comes first. Outs untouched when nothing is met.
    // A direction that is not finite meets nothing.
    Module* rayTrace(glm::vec3 origin, glm::vec3 dir, int faction, Unit*& unitHit, glm::vec4& wall);
    // Copies the projectile into the sector of its position; dropped
    // outside the grid.
    void placeProj(const Projectile& p);
    // Area damage around p sparing faction `fac` (-1 spares none), in every
    // sector the radius reaches.
    void doAOE(glm::vec3 p, int fac, float radius, Damage d);

    int getWidth() const { return width; }
    int getHeight() const { return height; }
    int getDepth() const { return depth; }
    int getWinMode() const { return victoryMode; }
    void setWinMode(int m) { victoryMode = m; }
    uint32_t getTime() const { return time; }
    // Sets the world clock (tests, and a world resumed at a known tick).
    void setTime(uint32_t t) { time = t; }
    bool isRunning() const { return running; }
    bool isUnitReady() const { return !sectors.empty(); }
    void end() { quit = true; }
    void togPause() { pause = !pause; }
    void toggleUI() { showUI = !showUI; }
    void setPathing(int i, bool b)
    {
        if (Player* p = getPlayer(i))
            p->doPathing = b;
    }

    int maxPlayers = 12;

private:
    // Takes a unit out of play: not alive, queued for deletion. Whoever
    // calls it has unregistered the unit and taken it out of its sector.
    void retireUnit(Unit* u);
    void deleteGrid();

    std::vector<Player> factions;
    PathMap* pathMap = nullptr;        // owned
    int width = 7, height = 4, depth = 7;
    // The grid, x outermost, then y, then z; empty until `readySectors`.
    // It keeps the size it was made with.
    std::vector<Sector*> sectors;
    int gridW = 0, gridH = 0, gridD = 0;
    std::map<int, Unit*> unitLookup;   // owned
    uint32_t time = 0;
    std::list<Effect*> effects;        // owned
    std::list<Unit*> deadUnits;        // owned
    int deathTimer = 0;
    int victoryMode = 1;
    bool pause = false;
    bool running = false;
    bool quit = false;
    bool showUI = true;
    Model* terrainModel = nullptr;     // owned
    Replay* replay = nullptr;          // owned
    bool terrainUploaded = false;
    std::unique_ptr<Model> preLocFrame;
    std::unique_ptr<Model> selectFrame;
    std::unique_ptr<Model> preSelectFrame;
};

// The world of the running game; set and cleared by the front end.
extern World* theWorld;
// The local player's faction index.
extern int thisPlayer;
