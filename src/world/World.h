#pragma once

#include <array>
#include <cstdint>
#include <ctime>
#include <functional>
#include <deque>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/Recycle.h"
#include "units/Player.h"
#include "units/UnitStats.h"
#include "world/GridIndex.h"
#include "world/SectorFlags.h"

class Ability;
class BluePrint;
class Effect;
class Event;
class HudView;
class Map;
class Model;
class Module;
class PathMap;
class Projectile;
class ProtoWorld;
class Replay;
class WayModel;
struct SDL_Window;
typedef struct _ENetPacket ENetPacket;
union SDL_Event;
struct WorldData;
class Sector;
class TextRenderer;
class TipBox;
class Tooltip;
class Tutorial;
class Unit;
class World;

// Progress of a long step ("Initalizing World", "Building World") with the
// fraction done, 0..1. The front end sets a hook that redraws its loading
// screen; without one nothing is shown.
using ProgressHook = void (*)(const std::string& text, float fraction);

// The units of a world by id, in id order. Units come and go all game: the
// map's nodes are recycled memory.
using UnitMap = std::map<int, Unit*, std::less<int>, RecycledAllocator<std::pair<const int, Unit*>>>;
void setProgressHook(ProgressHook hook);
void updateProgress(const std::string& text, float fraction);

// Where chat lines go before the game runs: the multiplayer lobby sets a hook
// that adds the line to its chat box; without one the line is only logged.
using LobbyChatHook = void (*)(const std::string& line);
void setLobbyChatHook(LobbyChatHook hook);

// Told after a world's list of players changed (a player added or removed,
// which may move every player in memory): a view that holds `Player*` into
// the list rebuilds from it before its next edit. The lobbies set it;
// without one nothing is told. Main thread.
using PlayersChangedHook = void (*)(World& world);
void setPlayersChangedHook(PlayersChangedHook hook);

// The name of the selection's acknowledgement sound, "yes1" or "yes2": one
// draw of the interface generator.
const char* yesSnd();

// Sizes `setSize` accepts: below 256 sectors on each axis, at most kMaxSectors
// in all, and a grid within the memory budget of WorldLimits.h (about 70^3).
inline constexpr unsigned kMaxSide = 255;
inline constexpr uint64_t kMaxSectors = 125ull * 125ull * 125ull;

/**
 * The game clock of a running loop: the SDL millisecond clock turned into
 * world ticks of 14 ms. Frozen intervals move `baseTime` forward, so the
 * world clock continues from where it stopped.
 */
struct FrameClock {
    uint32_t baseTime = 0;   // the clock at the start, moved on by every frozen interval
    uint32_t lastClock = 0;  // the clock the previous frame read
    uint32_t time = 0;       // the world clock in ticks
    int deltaTime = 0;       // ticks since the previous frame, never negative
    int cameraTicks = 0;     // what the camera moves by: deltaTime, or 1 while frozen

    // A clock started at `now`, its world time at 0.
    static FrameClock startAt(uint32_t now) { return {now, now, 0, 0, 0}; }
};

// Whether the world clock advances this frame: always in a network game
// (hosting or joined), else only while neither paused nor in the menu.
bool clockAdvances(bool networked, bool paused, int menuDrop);
// The clock of the next frame read at `now` (unsigned arithmetic, so a
// clock that wrapped still gives whole ticks; a clock that went back gives
// a deltaTime of 0).
FrameClock tickClock(FrameClock c, uint32_t now, bool advancing);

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

    // Grid. A size of 0 or 256 and more on an axis, or a grid above the
    // memory budget (WorldLimits.h), prints "bad map size!!" and keeps the old size.
    // The grid already made keeps its own size until `readySectors`.
    void setSize(unsigned x, unsigned y, unsigned z);
    // Makes a grid of empty sectors for the current size, deleting the old
    // grid first; registered units stay registered.
    void readySectors();
    // The sector at a grid index; null outside the grid or without one.
    Sector* getSector(int x, int y, int z) const
    {
        if (x < 0 || y < 0 || z < 0 || x >= gridW || y >= gridH || z >= gridD)
            return nullptr;
        return sectors[(size_t(x) * gridH + y) * gridD + z];
    }
    Sector* getSector(glm::ivec3 v) const { return getSector(v.x, v.y, v.z); }
    // Whether the sector at the cell lists units (false off the grid); reads
    // the world's flags, not the sector.
    bool listsUnits(glm::ivec3 v) const
    {
        if (v.x < 0 || v.y < 0 || v.z < 0 || v.x >= gridW || v.y >= gridH || v.z >= gridD)
            return false;
        return (sectorFlags[(size_t(v.x) * gridH + v.y) * gridD + v.z] & sector_flags::kListing) != 0;
    }
    // The sector holding a world point (see `sectorIndex`); null outside.
    Sector* sectorAt(glm::vec3 p) const { return getSector(sectorIndex(p)); }
    // Whether a terrain block lies in p's column (p.x, p.z rounded down)
    // from p.y down to p.y - depth. Off the grid there is none.
    bool hasGroundBelow(glm::vec3 p, float depth) const;
    // Whether p lies inside the grid's sectors, each coordinate rounded
    // down: unlike `sectorAt`, a point just left of x = 0 lies outside.
    bool holdsPoint(glm::vec3 p) const;
    // How far below its position a unit of that height finds ground it can
    // rest on: its height, one step and one block.
    static float restDepth(float unitHeight);

    // Colours and allies, the grid (kept when it exists), with `makeUnits`
    // the generator of `type` (-1 test battle, 1 Platform, 2 Flat, 3 Citadel,
    // 4 Park, 5 Island, 6 Stair, 7 Cellar; others leave the terrain empty),
    // the terrain mesh and the sectors' summaries. `size` is not used.
    void generate(bool makeUnits, int size, int type);
    // World generators by type (see `generate`): terrain, path links,
    // neutral resources and a precursor per player, all drawn from
    // `randomInt()`. They need the grid and the path map (`readySectors`).
    // The generator of a world type as `generate` chooses it.
    void runGenerator(int type);
    void generateTest();
    void generateFlat();
    void generatePlat();
    void generatePlat2();
    void generateCity();
    void generatePark();
    void generateIsland();
    void generateNWorld();
    // Type 0: the map's layout built and linked over the world's size, the
    // map's units whose palette index lies in its unit palette (the neutral
    // player's design of that entry's name, at the unit's position), then
    // the precursors on the map's start locations. Null does nothing.
    void generateCustom(Map* m);
    // Takes the map (deleting the previous one) and copies its colour
    // palette into `defaultPallet`.
    void setMap(Map* m);
    Map* getMap() const { return theMap.get(); }
    // Builds a platform-world layout (Platform, or Cellar with its
    // pockets), its resources and the precursors.
    void buildPlatform(ProtoWorld* pro, bool cellar);
    // One precursor per player that is not an observer, in `startPos` order
    // (equal keys shuffled), on the layout's start locations in turn.
    void placePrecursors(ProtoWorld* pro);
    // The players that are not observers.
    int countRealPlayers() const;
    // A full neutral unit of the neutral player's design of that name.
    Unit* makeResource(const std::string& name);
    // A neutral resource at a world position.
    void placeResourceAt(const std::string& name, glm::vec3 pos);
    // A neutral resource on a column of the sector (see `placeResource`).
    void placeResourceOn(const std::string& name, Sector* s, glm::vec2 column);

    // Sets the camera up and puts the eye over the local player's precursor
    // (any faction's for an observer).
    void readyCamera();
    // The unit the camera starts over: the first "Precursor" by id of the
    // local player, or of anybody when the local player observes; null when none.
    Unit* startUnit() const;
    // Shows a hint box of that text at the top centre of the window, in
    // place of the tip box before; nothing while a tutorial is attached.
    // `i` is not used.
    void setTipBox(const std::string& s, int i);
    // With 1, the first time in this world only: the construction tip "TIP4".
    void setTipBox(int i);
    // Shows a message box of that text (shown whatever "SHOW_TIPS" says) in
    // the same place; nothing while a tutorial is attached.
    void setMessageBox(const std::string& s);
    // Takes the tutorial and shows it in a pager in place of the tip box.
    void setTutorial(Tutorial* t);
    TipBox* getTipBox() const { return mTipBox; }
    Tutorial* getTutorial() const { return tutorial; }
    // The free-floating label, drawn while its text is not empty.
    Tooltip& getTooltip() { return *tip; }
    // The tip box's text (a pager's current page); empty without a box.
    std::string getTipText() const;
    // The frame's tip box and tooltip, each only while `showUI` is set; the
    // tooltip only with a text.
    void renderTipBox();
    void renderTooltip();

    // Appends a copy; its index is its faction.
    void addPlayer(const Player& p)
    {
        factions.push_back(p);
        playersChanged();
    }
    // Erases the player of a faction index; the players behind it move down
    // one. An index outside the list changes nothing.
    void removePlayer(int faction)
    {
        if (faction >= 0 && faction < playerCount()) {
            factions.erase(factions.begin() + faction);
            playersChanged();
        }
    }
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
    const std::vector<Player>& getPlayers() const { return factions; }
    // Removes the player of that index (1 .. players - 1); later ones move
    // down one. The neutral player and indices outside stay.
    void erasePlayer(int faction)
    {
        if (faction > 0 && faction < playerCount()) {
            factions.erase(factions.begin() + faction);
            playersChanged();
        }
    }

    // Registers the unit under its id and lists it in the sector of its
    // position; true. Null: false. A different unit registered under that id
    // leaves its sector and goes to the dead units. Off the grid: prints
    // "A unit fell off the world...", spills its resources into a random
    // sector (z, y, x drawn in that order), removes it and gives false.
    bool placeUnit(Unit* u);
    // Units `placeUnit` found off the grid since the world was made: the
    // neutral ones (scrap piles, resources) or the players'.
    int fellOff(bool neutral) const { return fallenUnits[neutral ? 0 : 1]; }
    // Of the players' units that fell, the fliers that had lost every
    // thruster: a flier shot down over open space falls, as the game has it.
    int fellOffDowned() const { return downedFliers; }
    // The registered unit with that id, or null; inserts nothing.
    Unit* getUnit(int uid) const;
    // Appends a dead unit to the queue of units to delete.
    void queueDeadUnit(Unit* u);
    // Its pieces come and go as units die: they are recycled blocks.
    using DeadUnits = std::deque<Unit*, RecycledAllocator<Unit*>>;
    const DeadUnits& getDeadUnits() const { return deadUnits; }
    const UnitMap& getUnits() const { return unitLookup; }

    // Draws the one terrain mesh with the program "debris" ("GLV4") or
    // "debris3"; the mesh's arrays are dropped after its first upload.
    void renderTerrain(glm::mat4 view);
    Model* getTerrainModel() const { return terrainModel; }

    // The world's sector graph for paths, made with the grid.
    PathMap* getPathMap() const { return pathMap; }
    // The replay being recorded or played back, or null.
    Replay* getReplay() const { return replay; }
    // ---- replays (WorldReplay.cpp) ----
    // Replaces the replay by one on `file` (none for an empty name): played
    // back when `read` (checked, telling `progress` as the replay's own
    // does, then its lobby part fed at once), else recorded. A recorder that
    // could not create its file leaves no replay.
    void setupReplay(bool read, const std::string& file, std::function<bool(float fraction)> progress = {});
    // Colours players 1 on from their choices and feeds the replay's
    // loading part; "Error no replay to load?" without a replay.
    void loadReplay();
    // The end of loading: a playback fires the start event (2).
    void endLoad();
    // A packet received or broadcast, recorded at the world's time when the
    // world records a replay.
    void recordPacket(std::span<const uint8_t> packet);
    void recordPacket(const ENetPacket& packet);
    // The world takes the effect; it ticks, draws and deletes it.
    void addEffect(Effect* e) { effects.push_back(e); }
    const std::vector<Effect*>& getEffects() const { return effects; }
    // The first module of another faction's unit along the ray, its unit in
    // `unitHit`; null with the terrain cell (and face code in w) in `wall`
    // when terrain comes first. Outs untouched when nothing is met.
    // A direction that is not finite meets nothing.
    Module* rayTrace(glm::vec3 origin, glm::vec3 dir, int faction, Unit*& unitHit, glm::vec4& wall);
    // The sector that keeps a projectile at p: the sector of p, except that
    // within a sector's breadth past the grid's far side on an axis it is
    // the last one on that axis, as truncation keeps a point within a
    // sector before the near side in the first. A unit at the edge reaches
    // past it, and a shot at its outer modules flies on until it meets them.
    glm::ivec3 projSector(glm::vec3 p) const
    {
        glm::ivec3 s = sectorIndex(p);
        const glm::ivec3 size(gridW, gridH, gridD);
        for (int a = 0; a < 3; ++a)
            if (s[a] == size[a])
                s[a] = size[a] - 1;
        return s;
    }
    // Copies the projectile into the sector that keeps it (`projSector`);
    // dropped beyond that.
    void placeProj(const Projectile& p);

    int getWidth() const { return width; }
    int getHeight() const { return height; }
    int getDepth() const { return depth; }
    int getWinMode() const { return victoryMode; }
    void setWinMode(int m) { victoryMode = m; }
    uint32_t getTime() const { return time; }
    // Sets the world clock (tests, and a world resumed at a known tick).
    void setTime(uint32_t t) { time = t; }
    bool isRunning() const { return running; }
    // `run` sets it; a game stepped frame by frame without it (headless)
    // sets it itself. Chat lines go to the screen only while it is set.
    void setRunning(bool r) { running = r; }
    bool isUnitReady() const { return !sectors.empty(); }
    // Ends the loop, the game left before it was decided (a quit, a close).
    void end() { quit = true; }
    // Ends the loop with the game decided: the victory test found it over,
    // or the host's game-over record said so.
    void decide()
    {
        decided = true;
        quit = true;
    }
    bool hasQuit() const { return quit; }
    // Whether the game came to its end by its rules (the victory test of a
    // host or a single player, the game over a client is told), rather
    // than by a player leaving it or a recording running out.
    bool isDecided() const { return decided; }
    void setDecided() { decided = true; }
    void togPause() { pause = !pause; }
    void toggleUI() { showUI = !showUI; }
    void setPathing(int i, bool b)
    {
        if (Player* p = getPlayer(i))
            p->doPathing = b;
    }

    // ---- units in the world, death and victory ----
    // Takes a dead unit out of the world: on a host or in single player it
    // tests victory, counts the death, kills, queues and unregisters it (and
    // a host announces the removal); on a client or in a replay it only
    // leaves the selection. An unknown id does nothing.
    void removeUnit(int uid);
    // The host removed the unit: a client takes it out without any test.
    void removeNetUnit(int uid);
    // The victory rule for the death of `u`, still registered.
    void testVictory(Unit* u);
    // "Death2" or "Death", one draw of the generator.
    const char* getDeathSound();
    // At the end of each frame: deletes the front dead unit when its time
    // has come, at most one a frame, six calls apart.
    void tickDeathQueue();
    // Area damage around p sparing faction `fac` (-1 spares none), in every
    // sector the radius reaches.
    void doAOE(glm::vec3 p, int fac, float radius, Damage d);

    // ---- events ----
    // The one world function any thread may call: queues the event, which
    // the world then owns. The lock is held for the append only.
    void addEvent(Event* e);
    // Digests and deletes every queued event in order, on the main thread;
    // events queued meanwhile (by a digest or another thread) follow in the
    // same call. The lock is never held during a digest.
    void digestEvents();
    size_t pendingEvents();

    // ---- the game loop ----
    // Runs frames until `quit` is found at the top of one. Leaves `running`
    // true. Without a window it refuses with a line on the error stream and
    // changes nothing: headless callers use `step`.
    void run(SDL_Window* window);
    // One frame. With a window: input, the clock, the camera, every drawing
    // and the buffer swap; the world clock follows SDL's when `ticks` is
    // negative (the running game), else it advances by `ticks` (a drawn
    // replay of a fixed step). Without one (a headless world) the clock
    // advances by `ticks` (none when negative) and nothing is drawn; the
    // simulation runs the same steps in the same order either way.
    void frame(SDL_Window* window, int ticks);
    void step(int ticks) { frame(nullptr, ticks); }
    // The game is over (after `run`'s last frame, or a headless caller's):
    // a host tells its players the figures its own score screen shows, as
    // the game over when the game was decided, else as the standings of a
    // game left before its end. A client and a replay show only figures the
    // host told (its standings each 70 ticks of play, then these).
    void closeGame();
    // Ends `run` after that many frames (the last one completes); 0: never.
    void setFrameLimit(int frames) { frameLimit = frames; }
    int getDeltaTime() const { return deltaTime; }
    int getFramesRun() const { return framesRun; }
    const FrameClock& getClock() const { return clock; }
    // Drawing (main thread, with the context current).
    void renderSelects(glm::mat4 view);
    // Expires the oldest line when its time is up, then draws the lines
    // when `draw` is set, through one text renderer kept for the world.
    void renderChat(bool draw = true);
    void renderPathNodes(glm::mat4 view);
    // A chat line shown over the game, newest first. The view holds the
    // lines that fit the window ("YRES", `chatViewLines`): older ones go at
    // once, without waiting for their time.
    void showChat(const std::string& line);
    // The chat lines a window `yres` rows high shows whole, 28 rows apart
    // from its top edge down: at least one.
    static int chatViewLines(int yres);
    const std::list<std::string>& getChatView() const { return chatView; }
    int getChatTimer() const { return chatTimer; }

    // ---- what the overlays show (the selection and pointer fill these) ----
    std::list<Unit*>& getSelected() { return selected; }
    void setPreSelected(int uid) { preSelected = uid; }
    void setPreLoc(glm::vec4 loc) { preLoc = loc; }
    // Arms (a set) or disarms (null) the target click, with the targeting
    // pointer while armed.
    void setCallback(Ability* a);
    Ability* getCallback() const { return callback; }
    int getPreSelected() const { return preSelected; }
    glm::vec4 getPreLoc() const { return preLoc; }
    // True while a unit is under the pointer.
    bool hasPreselect() const { return preSelected != 0; }

    // ---- selection and control groups (main thread) ----
    // Picking starts at the eye (-`pos` of `mainCam`) and follows the unit
    // direction d. A direction that is not finite meets nothing. No way of
    // selecting takes a unit that is not alive: one taken out of the world
    // is deleted a few frames later, and the selection holds only living
    // units (each is taken out of it when it dies).
    // Hover: the unit under the pointer (`preSelected`) or else the terrain
    // point with its face code (`preLoc`); both cleared when nothing is met.
    void preSelect(glm::vec3 d);
    // Click: hands the point to the armed ability (disarming it unless Shift
    // is held), else selects the unit met (Shift adds one of the same
    // ownership as the selection) or clears the selection on the ground.
    void select(glm::vec3 d);
    // Every visible unit of the last selected unit's faction and design
    // inside the four planes through the eye (normals pointing inward).
    void selectType(glm::vec3 right, glm::vec3 top, glm::vec3 bottom, glm::vec3 left);
    // Every visible own unit inside the four planes; nothing while an
    // ability waits for its target.
    void groupSelect(glm::vec3 right, glm::vec3 top, glm::vec3 bottom, glm::vec3 left);
    // Keeps the selected units that pass any test whose bit is set (2
    // attack, 4 repair, 8 harvest, 16 mobile); bit 0 inverts every test.
    void selectMask(int mask);
    // Stores the selection's ids as group i (0..7; others do nothing).
    void setCtrlGroup(int i);
    // Selects group i's units that still live; when it is already the
    // selection, puts the eye over its first unit instead.
    void useCtrlGroup(int i);
    // Group i's ids in stored order (dead units' included); empty outside 0..7.
    const std::vector<int>& getCtrlGroup(int i) const;
    // The design the command card shows: the selected own unit's, or null.
    // The HUD rebuilds its card from it.
    void setCC(BluePrint* b);
    BluePrint* getCC() const { return cardPrint; }
    // A design about to be deleted (a unit's own, going with the unit or
    // replaced): an armed ability of it is disarmed, and a card showing it
    // shows the replacement, else the next selected own unit's design.
    void forgetPrint(const BluePrint* print, BluePrint* replacement = nullptr);

    // ---- the HUD (main thread) ----
    HudView& getHud() { return *hud; }
    // Forwarders of the game input: the in-game menu, the chat bar and its
    // mode, an event for the HUD, the drag rectangle (window pixels; a stop
    // of (0, 0) hides it).
    void toggleMenu();
    void hudChat();
    void hudIncChat();
    void hudInput(const SDL_Event& e);
    void setMDrag(glm::vec2 start, glm::vec2 stop);
    // A command button's tip for the HUD's tool-text column; x and y are not used.
    void setTooltip(int x, int y, const std::string& text);

    // ---- commands (main thread) ----
    // The right click along d: disarms an armed ability, else commands the
    // selected own units to the unit or ground point met (a client also
    // sends the command to the host). Nothing for a local player of faction 0.
    void sendAA(glm::vec3 d);
    // Activates the index-th (from 1) ability of that type of the first
    // selected unit's design on the selected own units; the first selected
    // unit must be own.
    void activateHotkey(int type, int index);
    // A command-card button: the ability acts on the selected own units,
    // those of its own design first.
    void activateCard(Ability* a);
    // Lifts ability targets and air commands by half a block a step, 0..128.
    void adjustHeightOff(int steps);
    float getHeightOffset() const { return heightOffset; }

    // ---- chat (main thread) ----
    // The log keeps the newest lines only.
    static constexpr size_t kChatLogLines = 500;
    // A line from faction `sender` (1 .. factions - 1) of kind 0 (everyone)
    // or 1 (the sender's team, dropped unless the local player is an ally):
    // logged as "Name: text" and shown on top, or before the game runs
    // handed to the lobby's chat. Faction 0 speaks only in the host's
    // notices to everyone (kind 0: a player left), logged as the text alone.
    void getChat(int sender, int kind, const std::string& text);
    // The local player's line. The host shows and sends it, or runs a
    // command ("/kick <name>" removes the one remote player of that name,
    // case and the blanks around it aside, and tells the host in its chat
    // when it names nobody; other texts starting with '/' do nothing); a
    // client sends it to the host, which shows it when it comes back; a game
    // without network does nothing.
    void sendChat(int kind, const std::string& text);
    // The host sends a line of faction `sender` on: kind 0 to every peer
    // (recorded like every broadcast), kind 1 only to the peers of the
    // sender's allies. For its own lines and those its clients send it.
    void relayChat(int sender, int kind, const std::string& text);
    const std::vector<std::string>& getChatLog() const { return chatLog; }

    // ---- statistics and the computer players' queries ----
    // The eight summed statistics of every player from 1 on.
    void updatePlayerStats();
    // Adds the enemy totals to `data` and sets the rest, for the computer
    // player of faction f with c as its chosen enemy.
    void updateAIData(WorldData& data, int f, int c);
    // The nearest living neutral unit whose first module suits resource f
    // (1 carbon, 2 hydrogen, else any), height counted twice; null beyond
    // a squared distance of 16000.
    Unit* findClosestMine(glm::vec3 p, int f);
    // The same reckoning for up to `out.size()` mines: the nearest first,
    // equals in id order, as `findClosestMine` would take them. Returns how
    // many were found; allocates nothing.
    int findClosestMines(glm::vec3 p, int f, std::span<Unit*> out);
    // Where a captain of player `a` with objective `o` goes.
    glm::vec3 findAITarget(glm::vec3 p, int o, int f, Player* a);

    // Sends one peer every sector (17) in the grid's order, then every live
    // unit in ascending id (10, 8, 9), as the host's generation sent them all.
    void resendData(const PeerLink& peer);

    int maxPlayers = 12;
    // A network host's start handshake: 0 in the lobby, 1 loading (every
    // player was ready), 2 started (every player had loaded).
    int hostPhase = 0;

private:
    // Tells the players-changed hook, if one is set.
    void playersChanged();
    // What the picking walk met: the first sector with a unit or a terrain
    // hit, the unit (which wins within that sector) and the terrain hit in
    // world cells with its face code (zero when none).
    struct Pick {
        Sector* sector = nullptr;
        Unit* unit = nullptr;
        glm::vec4 ground{0.0f};
    };
    Pick pickAlong(glm::vec3 d) const;
    // Whether terrain leaves the unit in sight of the eye (units never hide it).
    bool unitVisible(const Unit* u, glm::vec3 eye);
    // Appends the visible units inside the four planes that `take` accepts,
    // in ascending id.
    void selectInside(glm::vec3 right, glm::vec3 top, glm::vec3 bottom, glm::vec3 left,
                      const std::function<bool(const Unit*)>& take);
    // The selected units of the local player, in selection order.
    std::list<Unit*> ownSelection() const;
    // The units with those of `a`'s design (the card's when it holds `a`,
    // else the first such unit's) first, each part in its order: a command
    // record names the design its ability index counts in by the unit it
    // lists first.
    std::list<Unit*> abilityDesignFirst(const Ability* a, const std::list<Unit*>& units) const;
    // Hands an armed ability its target: through the command record, or on
    // a client to the placeholder ability that sends it to the host.
    void targetClick(glm::vec4 loc, Unit* target);

    // Takes a unit out of play: deselected, not alive, queued for deletion.
    // Whoever calls it has unregistered the unit or registered another under
    // its id, and taken it out of its sector (or leaves that to the tick).
    void retireUnit(Unit* u);
    // The end of a removed unit shared by host and client: its death sound,
    // then unregistered and retired.
    void buryUnit(Unit* u);
    // Ends the game when at most one player has units left (with an opponent
    // in the game) or every player left shares one team.
    void testGameOver();
    void deleteGrid();
    // With the setting "SAVE_REPLAY" (default true): a recorder on
    // "Replays/<the time>.replay".
    void startRecording();
    // Builds every cell of the layout into its sector and links it; after
    // each cell, `resources` places what the cell's meta value asks for.
    // Then the precursors. The caller keeps the layout.
    void buildLayout(ProtoWorld* pro, const std::function<void(int, int, int, int, Sector*)>& resources);
    // The flat floor of level 0 in every column, built and linked.
    void buildFloor();
    // The cells of `buildLayout` without the precursors.
    void buildCells(ProtoWorld* pro, const std::function<void(int, int, int, int, Sector*)>& resources);
    // The precursor of a player, made from its start design; its AI, if
    // any, takes charge of it.
    Unit* makePrecursor(Player& p, int faction);

    std::vector<Player> factions;
    PathMap* pathMap = nullptr;        // owned
    std::unique_ptr<Map> theMap;
    int width = 7, height = 4, depth = 7;
    // The grid, x outermost, then y, then z; empty until `readySectors`.
    // It keeps the size it was made with.
    std::vector<Sector*> sectors;
    // Per sector, at the same index, its flags (world/SectorFlags.h). The
    // frame ticks only the stirred sectors, those that may not be idle (see
    // `Sector::isIdle`), and clears the flag of one idle again after its
    // tick: most sectors of a large world lie idle, and the pass over them
    // reads this list alone.
    std::vector<uint8_t> sectorFlags;
    // Hands each sector its flags, stirred.
    void watchSectors();
    int gridW = 0, gridH = 0, gridD = 0;
    UnitMap unitLookup;                // owned
    // The same units by id, for the look-ups of every tick: entry id for
    // the ids from 1 below kIndexedIds (null where none), kept with
    // `unitLookup` by `indexUnit`; larger ids are looked up in the map.
    static constexpr int kIndexedIds = 1 << 22;
    static constexpr size_t kStartIndexedIds = size_t(1) << 13;
    static constexpr size_t kStartEffects = 4096;
    std::vector<Unit*> idIndex;
    void indexUnit(int id, Unit* u);
    uint32_t time = 0;
    std::vector<Effect*> effects;      // owned, in the order added
    // `testVictory`'s count of able units per faction, kept with room for
    // every faction so that a unit's death allocates nothing.
    std::vector<int> able;
    static constexpr size_t kFactionRoom = 256;
    DeadUnits deadUnits;               // owned
    int deathTimer = 0;
    int victoryMode = 1;
    int fallenUnits[2] = {0, 0};  // neutral, players'
    int downedFliers = 0;          // of the players', fliers without thrusters

    bool pause = false;
    bool running = false;
    bool quit = false;
    bool decided = false;
    bool showUI = true;
    Model* terrainModel = nullptr;     // owned
    Replay* replay = nullptr;          // owned
    bool terrainUploaded = false;
    std::unique_ptr<Model> preLocFrame;
    std::unique_ptr<Model> selectFrame;
    std::unique_ptr<Model> preSelectFrame;

    // Selection and pointer, read by the overlays.
    std::list<Unit*> selected;         // not owned
    Ability* callback = nullptr;       // not owned
    int preSelected = 0;
    glm::vec4 preLoc{0.0f};
    float heightOffset = 0.5f;
    std::unique_ptr<WayModel> wayFrame;   // made at its first draw
    std::array<std::vector<int>, 8> ctrlGroup;
    BluePrint* cardPrint = nullptr;    // not owned
    std::unique_ptr<HudView> hud;      // never null

    // Deferred events, in order; `eventLock` guards the queue only.
    std::list<Event*> eventQueue;      // owned
    std::mutex eventLock;

    // The tip box, the tutorial and the tooltip. The tip box and the
    // tooltip make their GL objects at their first draw.
    TipBox* mTipBox = nullptr;         // owned
    Tutorial* tutorial = nullptr;      // owned
    std::unique_ptr<Tooltip> tip;
    struct TipRecord {
        bool selfBuild = false;        // the construction tip was shown
    } tipRecord;
    std::list<std::string> chatView;   // newest first
    std::unique_ptr<TextRenderer> chatText;   // made at its first draw
    std::vector<std::string> chatLog;  // the newest accepted lines, oldest first
    int chatTimer = 0;

    FrameClock clock;
    int deltaTime = 0;
    int frameLimit = 0;
    int framesRun = 0;
};

// The eye over a unit at p, as a control group's jump and the game's start
// put it: (-8, 10, 0) from it, pitched 0.95 and turned 1.5705 radians.
void eyeOver(glm::vec3 p);

// The world of the running game; set and cleared by the front end.
extern World* theWorld;
// The unit registered under the id in the running world; null when there is
// none or no world runs.
Unit* findUnit(int id);
// The local player's faction index.
extern int thisPlayer;
// The calendar time, for a recording's file name.
std::time_t rtime();
