// The map maker's state and editing: modes, features, the ray march, clicks
// and the preview grid.
#include "editors/MapMaker.h"

#include <cstdio>
#include <memory>
#include <string>

#include <SDL.h>

#include "editors/Studio.h"
#include "engine/FileSystem.h"
#include "engine/Model.h"
#include "engine/MarkerMeshes.h"
#include "engine/Recycle.h"
#include "engine/Vao.h"
#include "units/BluePrint.h"
#include "world/Feature.h"
#include "world/GridIndex.h"
#include "world/Map.h"
#include "world/Pallet.h"
#include "world/ProtoWorld.h"
#include "world/Sector.h"
#include "world/TerrainMesh.h"
#include "world/WorldLimits.h"

MapMaker* theMaker = nullptr;

namespace {

constexpr int kMarchSteps = 1600;

} // namespace

void setFeatMeta(Feature* f, int meta)
{
    if (!f)
        return;
    const bool bit0 = (meta & 1) != 0;
    const bool bit1 = (meta & 2) != 0;
    switch (f->getType()) {
    case kFullStair: {
        auto* s = static_cast<FullStair*>(f);
        s->face = bit0;
        s->rev = bit1;
        break;
    }
    case kPath: static_cast<Path*>(f)->face = bit0; break;
    case kLanding: static_cast<Landing*>(f)->face = bit0; break;
    case kLevel: {
        const int h = meta % 16;
        static_cast<Level*>(f)->height = h < 0 ? 0 : h;
        break;
    }
    default: break;
    }
}

// Starts with a 7×4×7 preview grid matching the initial 7×4×7 map. `setFeat(1)` builds the preview
// mesh before `setMode(1)` runs. Without a current GL context no panels are built, but editing
// still works.
MapMaker::MapMaker()
{
    initSectors(7, 4, 7);
    curMap = new Map(7, 4, 7);
    defaultPallet = curMap->colors;
    // `release` hands the models to raw members, which the destructor deletes.
    mapFrame = genWireCube(glm::vec3(1.0f), glm::vec3(0, 1, 0)).release();
    arrow = genArrow(3.0f, glm::vec4(1, 1, 1, 0.3f)).release();
    setFeat(1);
    if (SDL_GL_GetCurrentContext())
        buildPanels();
    setMode(1);
}

// The edited map is deleted before `deleteSectors`, so its `releaseRecycled` can give back what
// the map's features and meshes left waiting.
MapMaker::~MapMaker()
{
    deletePanels();
    delete curMap;
    delete preMod;
    delete mapFrame;
    delete arrow;
    deleteSectors();
}

// Refuses once the list already holds `kMaxEntries`. With 254 entries this returns false and the
// caller adds the 255th; with 255 it tells the player and returns true.
bool MapMaker::full(size_t count, const char* what)
{
    if (count < size_t(kMaxEntries))
        return false;
    const std::string line = "A map holds at most " + std::to_string(kMaxEntries) + " " + what;
    tell(line + ": not added", line);
    return true;
}

// The full line goes to standard error, the sound plays, then the short text is shown on the
// panels.
void MapMaker::tell(const std::string& line, const std::string& shown)
{
    std::fprintf(stderr, "%s\n", line.c_str());
    Studio::refuse();
    setNotice(shown);
}

bool MapMaker::roomFor(glm::ivec3 cell, const Feature* f)
{
    if (!cellStorable(f)) {
        tell("A level of height " + std::to_string(static_cast<const Level*>(f)->height) +
                 " builds nothing and cannot be saved: not placed (the wheel raises it)",
             "A level needs a height of 1 to 16");
        return false;
    }
    const ProtoWorld* proto = curMap->getProto();
    // The first factor is widened, so the whole product is computed in 64 bits.
    const uint64_t sectors = uint64_t(proto->width) * proto->height * proto->depth;
    const Feature* old = proto->get(cell.x, cell.y, cell.z);
    // This is the layout's terrain size as it would be after the swap: the cell's current
    // feature's bytes come off and the new one's go on. A null `f` (emptying the cell) only
    // subtracts.
    const uint64_t terrain =
        layoutTerrainBytes(*proto) - (old ? featureBytes(*old) : 0) + (f ? featureBytes(*f) : 0);
    if (fitsWorldBudget(sectors, terrain))
        return true;
    // `>> 20` turns bytes into whole MiB, rounded down.
    tell("The map would need " + std::to_string(worldBytes(sectors, terrain) >> 20) + " MiB of the " +
             std::to_string(kWorldMemoryBudget >> 20) + " MiB a world may take: the feature is not placed",
         "No room: the game could not load more");
    return false;
}

// Builds the chosen feature, with the current variant, into a throwaway 1×1×1 sector and meshes it
// as the cursor preview. A kind for which `int2Feature` gives null leaves that sector empty.
void MapMaker::setFeat(int kind)
{
    curFeat = kind;
    std::unique_ptr<Feature> f(int2Feature(kind));
    setFeatMeta(f.get(), meta);
    Sector temp(1, 1, 1);
    if (f)
        f->build(curMap->getProto(), &temp);
    delete preMod;
    preMod = genMesh(temp).release();
}

// The preview is rebuilt only in mode 1. In other modes the counter still moves and takes effect
// at the next `setFeat`.
void MapMaker::changeMeta(int step)
{
    meta += step;
    if (placeMode == 1)
        setFeat(curFeat);
}

// Two marches share `p`, each stepping one world block along the normalised direction. The first
// ends at the first in-bounds point inside a built sector and keeps the point one step back (in
// cells) as `prePlace`, i.e. the empty space before the hit. The second continues from there and
// asks each sector it meets for an exact hit.
void MapMaker::setPrePlace(glm::vec3 origin, glm::vec3 direction)
{
    const glm::vec3 top = 16.0f * glm::vec3(width, height, depth);
    auto inside = [&top](glm::vec3 p) {
        return p.x >= 0 && p.y >= 0 && p.z >= 0 && p.x <= top.x && p.y <= top.y && p.z <= top.z;
    };
    auto cellOf = [](glm::vec3 p) { return sectorIndex(p); };

    const glm::vec3 d = glm::normalize(direction);
    glm::vec3 p = origin;
    for (int i = 0; i < kMarchSteps; ++i) {
        p += d;
        if (!inside(p))
            continue;
        const glm::ivec3 c = cellOf(p);
        if (getSector(c.x, c.y, c.z)) {
            prePlace = (p - d) / 16.0f;
            break;
        }
        prePlace = p / 16.0f;
    }
    for (int i = 0; i < kMarchSteps; ++i) {
        p += d;
        // (-1, -1, -1) marks "no selection". It is reset every step, so a march that finds nothing
        // leaves it set.
        preSelect = glm::vec3(-1.0f);
        if (!inside(p))
            continue;
        const glm::ivec3 c = cellOf(p);
        const Sector* s = getSector(c.x, c.y, c.z);
        if (!s)
            continue;
        // The ray is given in the sector's own coordinates. For example, a hit at (4, 0, 4) in
        // cell (2, 0, 3) makes `preSelect` (2.25, 0, 3.25).
        const glm::vec4 hit = s->rayIntersect(origin - 16.0f * glm::vec3(c), direction);
        if (hit != glm::vec4(0.0f)) {
            preSelect = glm::vec3(c) + glm::vec3(hit) / 16.0f;
            return;
        }
    }
}

// The cell's layout feature is built into a fresh sector, which is skinned for drawing. An empty
// cell gives an empty sector.
Sector* MapMaker::buildSector(int x, int y, int z)
{
    auto* s = new Sector(x, y, z);
    if (Feature* f = curMap->getProto()->get(x, y, z))
        f->build(curMap->getProto(), s);
    s->skin();
    return s;
}

void MapMaker::place()
{
    ProtoWorld* proto = curMap->getProto();
    switch (placeMode) {
    case 1: {
        const glm::ivec3 c = cellIndex(prePlace);
        // The cell must lie in both the layout and the preview grid.
        if (!proto->inside(c.x, c.y, c.z) || c.x >= width || c.y >= height || c.z >= depth)
            return;
        std::unique_ptr<Feature> f(int2Feature(curFeat));
        setFeatMeta(f.get(), meta);
        // A refused feature is freed by the `unique_ptr`. Only after `roomFor` passes does the
        // layout get the pointer.
        if (!roomFor(c, f.get()))
            return;
        proto->set(c.x, c.y, c.z, f.release());
        setSector(c.x, c.y, c.z, buildSector(c.x, c.y, c.z));
        break;
    }
    case 2:
        if (preSelect == glm::vec3(-1.0f) || full(proto->startLoc.size(), "start spots"))
            return;
        // Start spots are kept in world blocks: `preSelect` is in cells, hence the factor 16.
        proto->startLoc.push_back(16.0f * preSelect);
        break;
    case 3: {
        const BluePrint* print = curMap->getUnitPrint(curUnit);
        if (preSelect == glm::vec3(-1.0f) || !print || full(curMap->units.size(), "units"))
            return;
        // The unit is placed in the cell holding the point its blueprint's height plus one block
        // above the hit.
        const glm::ivec3 at = cellIndex(16.0f * preSelect + glm::vec3(0, print->getHeight() + 1.0f, 0));
        curMap->units.emplace_back(at, curUnit);
        break;
    }
    default: break;
    }
}

void MapMaker::remove()
{
    ProtoWorld* proto = curMap->getProto();
    const glm::vec3 q = 16.0f * preSelect;
    switch (placeMode) {
    case 1: {
        const glm::ivec3 c = cellIndex(preSelect);
        proto->set(c.x, c.y, c.z, nullptr);
        setSector(c.x, c.y, c.z, nullptr);
        break;
    }
    case 2: {
        // Removes only the first spot within 5 blocks, by moving the last spot into its slot, so
        // the order of the rest is not kept.
        auto& starts = proto->startLoc;
        for (size_t i = 0; i < starts.size(); ++i) {
            if (glm::distance(starts[i], q) < 5.0f) {
                starts[i] = starts.back();
                starts.pop_back();
                return;
            }
        }
        break;
    }
    case 3: {
        auto& units = curMap->units;
        for (size_t i = 0; i < units.size(); ++i) {
            const BluePrint* print = curMap->getUnitPrint(units[i].w);
            if (print && glm::distance(glm::vec3(units[i]), q) < 2.0f * print->getHeight()) {
                units[i] = units.back();
                units.pop_back();
                return;
            }
        }
        break;
    }
    default: break;
    }
}

void MapMaker::addUnitType(const std::string& name)
{
    // The palette-size check comes first, so a full palette never reaches `addPrint`.
    if (full(size_t(curMap->getUnitPrintCount()), "palette entries"))
        return;
    if (!curMap->addPrint(name)) {   // the map said why
        Studio::refuse();
        return;
    }
    // The rebuild is deferred to `startFrame`, so the option area is not rebuilt inside its own
    // widget's callback.
    resetOptions = true;
}

void MapMaker::startFrame()
{
    if (!resetOptions)
        return;
    resetOptions = false;
    setMode(3);
}

Sector* MapMaker::getSector(int x, int y, int z) const
{
    // Out-of-range cells, or no grid at all, give null.
    if (!previewMods || x < 0 || y < 0 || z < 0 || x >= width || y >= height || z >= depth)
        return nullptr;
    return previewMods[(size_t(y) * width + x) * depth + z];
}

// Takes ownership of `s`. A cell outside the grid deletes `s` at once; otherwise the sector
// already in the slot is deleted and replaced.
void MapMaker::setSector(int x, int y, int z, Sector* s)
{
    if (!previewMods || x < 0 || y < 0 || z < 0 || x >= width || y >= height || z >= depth) {
        delete s;
        return;
    }
    Sector*& slot = previewMods[(size_t(y) * width + x) * depth + z];
    delete slot;
    slot = s;
}

void MapMaker::initSectors(int x, int y, int z)
{
    width = x;
    height = y;
    depth = z;
    // The trailing `()` value-initialises the array, so every slot starts null.
    previewMods = new Sector*[size_t(x) * y * z]();
}

void MapMaker::deleteSectors()
{
    if (previewMods) {
        const size_t n = size_t(width) * height * depth;
        for (size_t i = 0; i < n; ++i)
            delete previewMods[i];
        delete[] previewMods;
    }
    previewMods = nullptr;
    // The map's sectors, block trees, features and meshes came from the
    // recycled memory; the next map (of other features, other sizes) takes
    // afresh only what it needs.
    releaseRecycled();
}

// Takes ownership of `m` and frees the old map. The preview grid is not rebuilt here.
void MapMaker::setMap(Map* m)
{
    delete curMap;
    curMap = m;
    defaultPallet = m->colors;
}
