#include "world/World.h"

#include <algorithm>
#include <iostream>

#include "engine/Analytic.h"
#include "engine/Camera.h"
#include "engine/MarkerMeshes.h"
#include "engine/Model.h"
#include "engine/WayModel.h"
#include "engine/Random.h"
#include "engine/TextRenderer.h"
#include "hud/TipBox.h"
#include "hud/Tooltip.h"
#include "hud/Tutorial.h"
#include "units/BluePrint.h"
#include "units/Unit.h"
#include "ai/PathMap.h"
#include "net/Inbox.h"
#include "net/Packet.h"
#include "net/Replay.h"
#include "world/Effect.h"
#include "world/Event.h"
#include "world/Map.h"
#include "world/Sector.h"
#include "world/TerrainMesh.h"
#include "world/WorldHud.h"
#include "world/WorldLimits.h"

World* theWorld = nullptr;

Unit* findUnit(int id)
{
    return theWorld ? theWorld->getUnit(id) : nullptr;
}
int thisPlayer = 1;

namespace {
ProgressHook progressHook = nullptr;
PlayersChangedHook playersChangedHook = nullptr;
}

namespace {

// Room in the recycled blocks, cut once per thread, for what a battle of a
// few thousand units holds at once: its effects of each kind, and its
// sectors' projectile lists at each room they grow through while recycled,
// and the scratch lists of a unit's death and of a blast.
// A new high mid-game would otherwise cut a slab inside a tick.
constexpr size_t kStockedEffects = 2048;
constexpr size_t kStockedProjectiles = 4096;

void stockBattleRoom()
{
    // A burst, the most numerous, lasts a hundred ticks and more.
    recycledStock(sizeof(DeathEffect), 2 * kStockedEffects);
    for (size_t bytes : {sizeof(MineEffect), sizeof(FlameEffect), sizeof(ObstEffect),
                         sizeof(HarvestEffect), sizeof(RepairEffect), sizeof(LaserEffect), sizeof(IonEffect)})
        recycledStock(bytes, kStockedEffects);
    // The laser's two points, the one vertex list an effect makes headless.
    reserveBuffers<float>(6, kStockedEffects);
    for (size_t room = 16; room * sizeof(Projectile) <= kRecycledMax; room *= 2)
        recycledStock(room * sizeof(Projectile), kStockedProjectiles / room);
}

} // namespace

void setProgressHook(ProgressHook hook)
{
    progressHook = hook;
}

void setPlayersChangedHook(PlayersChangedHook hook)
{
    playersChangedHook = hook;
}

void World::playersChanged()
{
    if (playersChangedHook)
        playersChangedHook(*this);
}

void updateProgress(const std::string& text, float fraction)
{
    // What the network brought meanwhile is applied while the loading screen shows.
    drainInbox();
    if (progressHook)
        progressHook(text, fraction);
}

World::World(bool record)
{
    t1Point.str("World Init\n");
    factions.emplace_back();
    thisPlayer = 1;
    preLocFrame = genHeightModel(glm::vec3(0.0f, 1.0f, 0.0f));
    selectFrame = genWireCube(glm::vec3(1.0f), glm::vec3(0.0f, 1.0f, 0.0f));
    preSelectFrame = genWireCube(glm::vec3(1.0f), glm::vec3(0.0f, 0.0f, 1.0f));
    tip = std::make_unique<Tooltip>();
    hud = makeGameHud(this);
    // Room for the ids and effects of a battle of a few thousand units from
    // the start: these lists only grow, and growing one mid-game allocates
    // inside a tick.
    idIndex.reserve(kStartIndexedIds);
    effects.reserve(kStartEffects);
    stockBattleRoom();
    able.reserve(kFactionRoom);
    Unit::reserveScratch();
    if (record)
        startRecording();
}

World::~World()
{
    // Its card's buttons name abilities of the designs going below.
    hud.reset();
    deleteGrid();
    for (auto& [id, unit] : unitLookup)
        delete unit;
    unitLookup.clear();
    idIndex.clear();
    for (Effect* e : effects)
        delete e;
    effects.clear();
    for (Unit* u : deadUnits)
        delete u;
    deadUnits.clear();
    for (Event* e : eventQueue)
        delete e;
    eventQueue.clear();
    selectFrame.reset();
    preSelectFrame.reset();
    preLocFrame.reset();
    delete terrainModel;
    delete pathMap;
    delete replay;
    delete mTipBox;
    delete tutorial;
}

void World::deleteGrid()
{
    for (Sector* s : sectors)
        delete s;
    sectors.clear();
    sectorFlags.clear();
    gridW = gridH = gridD = 0;
}

void World::watchSectors()
{
    sectorFlags.assign(sectors.size(), 0);
    for (size_t i = 0; i < sectors.size(); ++i)
        sectors[i]->setWorldFlags(&sectorFlags[i]);
}

void World::setSize(unsigned x, unsigned y, unsigned z)
{
    const bool sideOk = x >= 1 && y >= 1 && z >= 1 && x <= kMaxSide && y <= kMaxSide && z <= kMaxSide;
    // A grid of empty sectors alone must fit the world's memory budget.
    const uint64_t sectors = uint64_t(x) * y * z;
    if (!sideOk || sectors > kMaxSectors || !fitsWorldBudget(sectors, 0)) {
        std::cerr << "bad map size!!" << std::endl;
        t2Point.str("bad map size!!\n");
        return;
    }
    width = int(x);
    height = int(y);
    depth = int(z);
}

void World::readySectors()
{
    deleteGrid();
    sectors.reserve(size_t(width) * height * depth);
    for (int x = 0; x < width; ++x)
        for (int y = 0; y < height; ++y)
            for (int z = 0; z < depth; ++z)
                sectors.push_back(new Sector(x, y, z));
    watchSectors();
    gridW = width;
    gridH = height;
    gridD = depth;
    delete pathMap;
    pathMap = new PathMap(width, height, depth);
}

Player* World::getPlayer(int faction)
{
    if (faction < 0 || faction >= int(factions.size()))
        return nullptr;
    return &factions[size_t(faction)];
}

void World::generate(bool makeUnits, int /*size*/, int type)
{
    t1Point.str("World Generate\n");
    for (size_t x = 1; x < factions.size(); ++x) {
        factions[x].colorFromChoice();
        for (size_t y = 1; y < factions.size(); ++y)
            if (x == y || (!factions[x].team.empty() && factions[x].team == factions[y].team))
                factions[x].addAlly(int(y));
    }
    if (sectors.empty()) {
        const int total = width * height * depth;
        sectors.reserve(size_t(total));
        int n = 0;
        for (int x = 0; x < width; ++x)
            for (int y = 0; y < height; ++y)
                for (int z = 0; z < depth; ++z) {
                    sectors.push_back(new Sector(x, y, z));
                    updateProgress("Initalizing World", float(++n) / float(total));
                }
        watchSectors();
        gridW = width;
        gridH = height;
        gridD = depth;
    }
    if (!pathMap)
        pathMap = new PathMap(gridW, gridH, gridD);
    if (makeUnits)
        runGenerator(type);
    t1Point << "terrain done" << std::endl;
    // A host sends every sector, x outermost, then y, then z (the grid's order).
    if (server)
        for (const Sector* s : sectors)
            broadcastPacket(makeSecPacket(*s));
    delete terrainModel;
    terrainModel = genMesh2(sectors, gridW, gridH, gridD).release();
    terrainUploaded = false;
    for (Sector* s : sectors)
        s->analyze();
    // Then every live unit, in ascending id.
    if (makeUnits && server)
        for (const auto& [id, u] : unitLookup)
            if (u->isAlive())
                broadcastNewUnit(u);
}

Unit* World::startUnit() const
{
    const Player* local = thisPlayer >= 0 && thisPlayer < int(factions.size()) ? &factions[size_t(thisPlayer)] : nullptr;
    const bool observer = local && local->isObs();
    for (const auto& [id, unit] : unitLookup) {
        const BluePrint* print = unit->getPrint();
        if (print && print->getName() == kPrecursorName && (observer || unit->getFaction() == thisPlayer))
            return unit;
    }
    return nullptr;
}

void World::readyCamera()
{
    mainCam.setup();
    if (const Unit* u = startUnit())
        eyeOver(u->getPos());
}

void eyeOver(glm::vec3 p)
{
    mainCam.pos = -(p + glm::vec3(-8.0f, 10.0f, 0.0f));
    mainCam.angle = glm::vec3(0.95f, 1.5705f, 0.0f);
}

bool World::placeUnit(Unit* u)
{
    if (!u)
        return false;
    if (Player* p = getPlayer(u->getFaction()))
        p->hadUnits = true;
    Unit*& slot = unitLookup[u->getUUID()];
    if (slot && slot != u) {
        // Another unit under the same id: it leaves play rather than ticking on unowned.
        Unit* old = slot;
        Sector* home = sectorAt(old->getPos());
        const auto listed = [old](Sector* s) {
            const auto& list = s->getUnitList();
            return std::find(list.begin(), list.end(), old) != list.end();
        };
        if (!home || !listed(home)) {
            home = nullptr;
            for (Sector* s : sectors)
                if (listed(s)) {
                    home = s;
                    break;
                }
        }
        if (home)
            home->removeUnit(old);
        retireUnit(old);
    }
    const bool again = slot == u;
    slot = u;
    indexUnit(u->getUUID(), u);
    if (Sector* s = sectorAt(u->getPos())) {
        // The same unit placed again where it is listed changes nothing.
        const auto& list = s->getUnitList();
        if (!again || std::find(list.begin(), list.end(), u) == list.end())
            s->addUnit(u);
        return true;
    }
    std::cout << "A unit fell off the world..." << std::endl;
    ++fallenUnits[u->getFaction() == 0 ? 0 : 1];
    if (u->getFaction() != 0 && !u->canFly() && u->getPrint() && u->getPrint()->genStats().airPower != 0)
        ++downedFliers;
    float carbon = 0.0f, hydrogen = 0.0f;
    u->getTotalResources(carbon, hydrogen);
    // Without a grid there is nowhere to spill, and nothing is drawn.
    if (!sectors.empty()) {
        const int z = randomInt() % gridD;
        const int y = randomInt() % gridH;
        const int x = randomInt() % gridW;
        getSector(x, y, z)->addRes(carbon, hydrogen);
    }
    removeUnit(u->getUUID());
    return false;
}

Unit* World::getUnit(int uid) const
{
    if (uid > 0 && uid < kIndexedIds)
        return size_t(uid) < idIndex.size() ? idIndex[size_t(uid)] : nullptr;
    const auto it = unitLookup.find(uid);
    return it == unitLookup.end() ? nullptr : it->second;
}

void World::indexUnit(int id, Unit* u)
{
    if (id <= 0 || id >= kIndexedIds)
        return;
    if (size_t(id) >= idIndex.size()) {
        if (!u)
            return;
        idIndex.resize(std::max({size_t(id) + 1, idIndex.size() * 2, idIndex.capacity()}), nullptr);
    }
    idIndex[size_t(id)] = u;
}

void World::queueDeadUnit(Unit* u)
{
    deadUnits.push_back(u);
    if (deadUnits.size() == 1)
        deathTimer = 5;
}

void World::retireUnit(Unit* u)
{
    selected.remove(u);
    // A design of the unit's own goes with the unit.
    if (u->ownsPrint())
        forgetPrint(u->getPrint());
    u->kill();
    u->shed();
    queueDeadUnit(u);
}

void World::forgetPrint(const BluePrint* print, BluePrint* replacement)
{
    if (!print)
        return;
    if (callback) {
        const std::vector<Ability*>& ables = print->getAbles();
        if (std::find(ables.begin(), ables.end(), callback) != ables.end())
            setCallback(nullptr);
    }
    if (cardPrint != print)
        return;
    // The card shows the replacement, else the next selected own unit's
    // design, else nothing.
    BluePrint* next = replacement;
    for (auto u = selected.begin(); !next && u != selected.end(); ++u)
        if ((*u)->getPrint() != print && (*u)->getFaction() == thisPlayer)
            next = (*u)->getPrint();
    setCC(next);
}
