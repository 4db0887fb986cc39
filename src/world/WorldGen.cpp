/*
 * Builds the terrain and first units of a new world for the chosen generator type. The layout
 * generators get a ProtoWorld from their layout function; `buildLayout` then builds each cell's
 * feature into its sector, links the cell into the path map, and passes the cell's meta value to a
 * per-generator lambda that places neutral resources, before it stands the precursors of the
 * non-observer players on the layout's start locations. The flat and test worlds instead lay a
 * one-level floor and place their units at random or fixed spots. Every resource is built from one
 * of faction 0's designs, looked up by name.
 */
#include "world/WorldGen.h"

#include <algorithm>
#include <iostream>
#include <memory>

#include "ai/AI.h"
#include "ai/PathMap.h"
#include "engine/Random.h"
#include "units/BluePrint.h"
#include "units/Unit.h"
#include "world/Feature.h"
#include "world/LayoutGen.h"
#include "world/Pallet.h"
#include "world/ProtoWorld.h"
#include "world/Sector.h"
#include "world/World.h"

bool posSort(const Player* a, const Player* b)
{
    return a->startPos < b->startPos;
}

// The unit's ownership passes in: it is placed, or deleted when there is no sector or world.
// Example: a column filled at blocks 0..3 gives y = 3, and a design height of 1.5 gives int(4.5) =
// 4, offset by 16 blocks per sector coordinate.
void placeResource(Unit* u, World* w, Sector* s, glm::vec2 pos)
{
    if (!u)
        return;
    if (!s || !w) {
        delete u;
        return;
    }
    const int px = int(pos.x), pz = int(pos.y);
    int y = 15;
    while (y >= 0 && !s->getBlocks()->get(px, y, pz))
        --y;
    const BluePrint* print = u->getPrint();
    y = int(float(y) + (print ? print->getHeight() : 0.0f));
    u->setPos(glm::vec3(pos.x, float(y), pos.y) + 16.0f * s->getPos());
    w->placeUnit(u);
}

namespace {

int r(int n)
{
    return randomInt() % n;
}

// The neutral designs of the resources.
const char* const kMine = "mine";
const char* const kCloud = "cloud";
const char* const kBigMine = "big mine";
const char* const kBigCloud = "big cloud";

} // namespace

// The name is looked up among faction 0's designs, and the unit is built for faction 0.
Unit* World::makeResource(const std::string& name)
{
    return factions[0].getPrint(name)->buildUnit(0, true);
}

// Placed at `pos` as given, with no search for the ground.
void World::placeResourceAt(const std::string& name, glm::vec3 pos)
{
    Unit* u = makeResource(name);
    u->setPos(pos);
    placeUnit(u);
}

// A null sector skips the build, so no unit is made.
void World::placeResourceOn(const std::string& name, Sector* s, glm::vec2 column)
{
    if (s)
        placeResource(makeResource(name), this, s, column);
}

// Faction 0 counts too unless it is an observer; the layout generators are handed this count.
int World::countRealPlayers() const
{
    return int(std::count_if(factions.begin(), factions.end(), [](const Player& p) { return !p.isObs(); }));
}

// The player's precursor design is replaced by a new one, and an AI player's AI starts from the
// unit built from it.
Unit* World::makePrecursor(Player& p, int faction)
{
    BluePrint* pre = BluePrint::makePre1(&p);
    p.setPrecursor(pre);
    Unit* u = pre->buildUnit(faction, true);
    if (p.ai)
        p.ai->init(u, faction);
    return u;
}

void World::placePrecursors(ProtoWorld* pro)
{
    std::vector<Player*> order;
    for (Player& p : factions)
        if (!p.isObs())
            order.push_back(&p);
    // A stable sort, then adjacent equal start positions trade places at random: with positions 0,
    // 1, 1 the last two swap half the time.
    std::stable_sort(order.begin(), order.end(), posSort);
    for (size_t i = 1; i < order.size(); ++i)
        if (order[i]->startPos == order[i - 1]->startPos && (randomInt() & 1))
            std::swap(order[i], order[i - 1]);
    // Only as many players as the layout has start locations get a precursor; the rest get none,
    // and a null layout places none.
    const size_t n = std::min(pro ? pro->startLoc.size() : 0, order.size());
    for (size_t i = 0; i < n; ++i) {
        Player* p = order[i];
        Unit* u = makePrecursor(*p, p->pid);
        // Raised one block above its design's height so that it stands over the start location.
        u->setPos(pro->startLoc[i] + glm::vec3(0.0f, p->getPrecursor()->getHeight() + 1.0f, 0.0f));
        placeUnit(u);
    }
}

// Cells come first, so the precursors are placed on terrain that already stands.
void World::buildLayout(ProtoWorld* pro, const std::function<void(int, int, int, int, Sector*)>& resources)
{
    if (!pro)
        return;
    buildCells(pro, resources);
    placePrecursors(pro);
}

void World::buildCells(ProtoWorld* pro, const std::function<void(int, int, int, int, Sector*)>& resources)
{
    for (int x = 0; x < width; ++x)
        for (int y = 0; y < height; ++y)
            for (int z = 0; z < depth; ++z) {
                Sector* s = getSector(x, y, z);
                if (Feature* f = pro->get(x, y, z))
                    f->build(pro, s);
                // Every cell is linked into the path map, even one that holds no feature.
                connectCell(x, y, z, pathMap, pro);
                if (resources)
                    resources(x, y, z, pro->getMeta(x, y, z), s);
            }
}

// Every column's feature is set before any is built, so each build and connect is handed a layout
// that already holds the whole floor.
void World::buildFloor()
{
    ProtoWorld pro(width, height, depth);
    for (int x = 0; x < width; ++x)
        for (int z = 0; z < depth; ++z)
            pro.set(x, 0, z, new Flatform());
    for (int x = 0; x < width; ++x)
        for (int z = 0; z < depth; ++z) {
            Feature* f = pro.get(x, 0, z);
            f->build(&pro, getSector(x, 0, z));
            f->connect(x, 0, z, pathMap, &pro);
        }
}

void World::generateFlat()
{
    buildFloor();
    for (int i = 0; i < width; ++i) {
        // z is drawn before x; changing the order of draws changes where every later resource and
        // precursor lands.
        const int z = r(16 * depth);
        const int x = r(16 * width);
        placeResourceAt(kMine, glm::vec3(x, 4, z));
    }
    for (int i = 0; i < depth; ++i) {
        const int z = r(16 * depth);
        const int x = r(16 * width);
        placeResourceAt(kCloud, glm::vec3(x, 4, z));
    }
    updateProgress("Sharing Blueprints", 1.0f);
    for (size_t i = 1; i < factions.size(); ++i) {
        Unit* u = makePrecursor(factions[i], int(i));
        const int tx = r(16 * width);
        const int tz = r(16 * depth);
        u->setPos(glm::vec3(tx, 3, tz));
        // Every player from 1 on gets a precursor, observers too; faction 0 gets none.
        placeUnit(u);
        // Beside the precursor, but never past the grid's edge.
        placeResourceAt(kCloud, glm::vec3(std::min(tx + 7, 16 * width - 1), 4, tz));
        placeResourceAt(kMine, glm::vec3(std::max(tx - 7, 0), 4, tz));
    }
}

void World::generateTest()
{
    buildFloor();
    updateProgress("Sharing Blueprints", 1.0f);
    // All precursors stand at the same spot, (40, 8, 40); a player that has no precursor yet is
    // logged and skipped.
    for (size_t i = 1; i < factions.size(); ++i) {
        BluePrint* pre = factions[i].getPrecursor();
        if (!pre) {
            std::cerr << "test battle: player " << i << " has no precursor" << std::endl;
            continue;
        }
        Unit* u = pre->buildUnit(int(i), true);
        u->setPos(glm::vec3(40, 8, 40));
        placeUnit(u);
    }
    BluePrint* targets[3] = {BluePrint::makeTestTarget(1), BluePrint::makeTestTarget(3), BluePrint::makeTestTarget(2)};
    const glm::vec3 at[3] = {{20, 16, 56}, {40, 16, 56}, {60, 16, 56}};
    for (int i = 0; i < 3; ++i) {
        Unit* u = targets[i]->buildUnit(0, true);
        u->setPos(at[i]);
        placeUnit(u);
    }
    // The three targets become faction 0's temporary designs b1 to b3, in the order the array
    // built them.
    factions[0].addTempPrint("b1", targets[0]);
    factions[0].addTempPrint("b2", targets[1]);
    factions[0].addTempPrint("b3", targets[2]);
}

namespace {

// Resources of the platform worlds for one cell.
void platResources(World* w, ProtoWorld* pro, bool cellar, int x, int y, int z, int meta, Sector* s)
{
    // Each open side gets a mine and a cloud on its edge column. Example for x: the -1 side (i =
    // 0) puts the mine at local (0, 5) and the cloud at (0, 10); the +1 side (i = 1) puts them at
    // (15, 10) and (15, 5).
    if (meta == 2) {
        for (int i = 0; i < 2; ++i) {
            const int side = i == 0 ? -1 : 1;
            if (!pro->get(x + side, y, z)) {
                w->placeResourceOn(kMine, s, glm::vec2(15 * i, 5 + 5 * i));
                w->placeResourceOn(kCloud, s, glm::vec2(15 * i, 10 - 5 * i));
            }
            if (!pro->get(x, y, z + side)) {
                w->placeResourceOn(kMine, s, glm::vec2(5 + 5 * i, 15 * i));
                w->placeResourceOn(kCloud, s, glm::vec2(10 - 5 * i, 15 * i));
            }
        }
    } else if (meta == 1) {
        // One or two clouds and one or two mines, at random spots within the cell and three blocks
        // above its floor, with no search for the ground.
        const int cc = r(2) + 1;
        const int cm = r(2) + 1;
        auto scatter = [&](const char* name) {
            const int oz = r(16);
            const int ox = r(16);
            w->placeResourceAt(name, glm::vec3(16 * x + ox, 16 * y + 3, 16 * z + oz));
        };
        for (int k = 0; k < cm; ++k)
            scatter(kMine);
        for (int k = 0; k < cc; ++k)
            scatter(kCloud);
    } else if (cellar && meta == 3) {
        w->placeResourceOn(kBigMine, s, glm::vec2(8, 8));
    } else if (cellar && meta == 4) {
        w->placeResourceOn(kBigCloud, s, glm::vec2(8, 8));
    }
}

} // namespace

void World::runGenerator(int type)
{
    // Every type but Custom starts from the default palette; the test
    // battle's is reset once its layout stands.
    if (type != 0 && type != -1)
        defaultPallet = Pallet(nullptr);
    switch (type) {
    case -1:
        generateTest();
        defaultPallet = Pallet(nullptr);
        break;
    case 0:
        // Custom builds from the loaded map, not from a layout function.
        generateCustom(theMap.get());
        break;
    case 1: generatePlat(); break;
    case 2: generateFlat(); break;
    case 3: generateCity(); break;
    case 4: generatePark(); break;
    case 5: generateIsland(); break;
    case 6: generateNWorld(); break;
    case 7: generatePlat2(); break;
    default: break;   // other types keep the terrain empty
    }
}

void World::buildPlatform(ProtoWorld* pro, bool cellar)
{
    // `cellar` lets meta 3 and 4 cells hold a big mine or big cloud.
    buildLayout(pro, [&](int x, int y, int z, int meta, Sector* s) {
        platResources(this, pro, cellar, x, y, z, meta, s);
    });
}

void World::generatePlat()
{
    std::unique_ptr<ProtoWorld> pro(genPlat1(width, height, depth, countRealPlayers()));
    buildPlatform(pro.get(), false);
}

void World::generatePlat2()
{
    std::unique_ptr<ProtoWorld> pro(genPlat2(width, height, depth, countRealPlayers()));
    buildPlatform(pro.get(), true);
}

void World::generateCity()
{
    std::unique_ptr<ProtoWorld> pro(genCity(width, height, depth, countRealPlayers()));
    buildLayout(pro.get(), [&](int, int, int, int meta, Sector* s) {
        // Meta 1 cells get a big mine and meta 2 cells a big cloud, both at the sector's centre
        // (8, 8).
        if (meta == 1)
            placeResourceOn(kBigMine, s, glm::vec2(8, 8));
        else if (meta == 2)
            placeResourceOn(kBigCloud, s, glm::vec2(8, 8));
    });
}

void World::generatePark()
{
    std::unique_ptr<ProtoWorld> pro(genPark(width, height, depth, countRealPlayers()));
    bool mineNext = true;   // the big resources alternate, a mine first
    buildLayout(pro.get(), [&](int, int, int, int meta, Sector* s) {
        if (meta == 1) {
            // One meta 1 cell in four on average gets a big resource; only these cells advance the
            // alternation, in the x, y, z order the cells are built.
            if ((randomInt() & 3) == 0) {
                placeResourceOn(mineNext ? kBigMine : kBigCloud, s, glm::vec2(8, 8));
                mineNext = !mineNext;
            }
        } else if (meta == 2) {
            placeResourceOn(kMine, s, glm::vec2(0, 0));
            placeResourceOn(kCloud, s, glm::vec2(15, 15));
        }
    });
}

void World::generateIsland()
{
    std::unique_ptr<ProtoWorld> pro(genIsland(width, height, depth, countRealPlayers()));
    bool mineNext = true;
    buildLayout(pro.get(), [&](int, int, int, int meta, Sector* s) {
        // Every meta 3 cell gets one, alternating big mine and big cloud, at the sector's far
        // corner.
        if (meta == 3) {
            placeResourceOn(mineNext ? kBigMine : kBigCloud, s, glm::vec2(15, 15));
            mineNext = !mineNext;
        } else if (meta == 2) {
            placeResourceOn(kMine, s, glm::vec2(0, 0));
            placeResourceOn(kCloud, s, glm::vec2(15, 15));
        }
    });
}

void World::generateNWorld()
{
    std::unique_ptr<ProtoWorld> pro(genNWorld(width, height, depth, countRealPlayers()));
    // Positions are offsets from the cell's corner in world blocks, six up, so the sector goes
    // unused and nothing searches for the ground.
    buildLayout(pro.get(), [&](int x, int y, int z, int meta, Sector*) {
        const glm::vec3 corner(16 * x, 16 * y, 16 * z);
        if (meta == 2) {
            placeResourceAt(kMine, corner + glm::vec3(5, 6, 8));
            placeResourceAt(kCloud, corner + glm::vec3(5, 6, 0));
        } else if (meta == 1) {
            placeResourceAt(kMine, corner + glm::vec3(0, 6, 0));
            placeResourceAt(kCloud, corner + glm::vec3(15, 6, 15));
        }
    });
}
