/*
 * Holds a unit design as modules in a 16-cubed octree, with its derived sums, centre and ability
 * list. Each edit stores through place, which deletes any module it displaces. The public edits
 * then recount costs, hit points, block count and cell total from the modules held, rather than
 * keeping running totals. The design owns its modules and abilities; clear deletes both and also
 * runs from the destructor. Units receive clones of modules, never the design's own pointers.
 */
#include "units/BluePrint.h"

#include <algorithm>
#include <bitset>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <iostream>

#include <fcntl.h>
#include <unistd.h>

#include "engine/FileSystem.h"
#include "units/Ability.h"
#include "units/Module.h"
#include "units/SimpleAbilities.h"
#include "units/Unit.h"

BluePrint::BluePrint(std::string designName) : name(std::move(designName))
{
}

BluePrint::~BluePrint()
{
    clear();
}

int BluePrint::saturatedInt(double sum)
{
    // NaN fails every comparison and gives 0. Infinity, or anything at or above INT_MAX, gives
    // INT_MAX. For example, 3e9 gives 2147483647, and -2.7 truncates to -2.
    if (!(sum < double(INT_MAX)))
        return sum != sum ? 0 : INT_MAX;
    // Minus infinity, or anything at or below INT_MIN, stops here, so the cast below always sees a
    // value in range.
    if (!(sum > double(INT_MIN)))
        return INT_MIN;
    return static_cast<int>(sum);
}

void BluePrint::refreshSums()
{
    // Starts from zero so the figures match exactly the modules held now.
    resetSums();
    blocks.forEach([&](Module* m) {
        hCost += m->maxHydro();
        cCost += m->maxCarb();
        const double hp = m->maxHP();
        maxHP += hp;
        // Structure hit points count as light armour and Armor hit points as heavy; other kinds
        // add to maxHP only.
        if (m->getType() == int(ModKind::Structure))
            maxLHP += hp;
        else if (m->getType() == int(ModKind::Armor))
            maxHHP += hp;
        ++maxBlocks;
        cellSum += m->getPos();
        ++cellCount;
    });
}

void BluePrint::place(Module* m, glm::ivec3 cell)
{
    // Deleting the old occupant first keeps one owner per cell and leaves nothing leaked.
    if (Module** slot = blocks.get(cell.x, cell.y, cell.z)) {
        delete *slot;
        blocks.erase(cell.x, cell.y, cell.z);
    }
    blocks.add(m, cell.x, cell.y, cell.z);
}

void BluePrint::add(Module* m)
{
    // Wraps the pointer as a one-element span, so both overloads share the grid check and the
    // single recount.
    add(std::span<Module* const>(&m, 1));
}

void BluePrint::add(std::span<Module* const> mods)
{
    bool placed = false;
    for (Module* m : mods) {
        if (!m)
            continue;
        // onGrid judges the float position; the ivec3 conversion then truncates, so (3.7, 0, 2) is
        // stored in cell (3, 0, 2).
        const glm::vec3 p = m->getPos();
        if (!onGrid(p)) {
            // An off-grid module is still owned here, so it is deleted rather than dropped.
            delete m;
            continue;
        }
        place(m, glm::ivec3(p));
        placed = true;
    }
    // Nothing placed changes nothing: a design read keeps its box's centre.
    if (!placed)
        return;
    // Counted once after the batch, from what the octree finally holds, so a replaced module adds
    // nothing.
    refreshSums();
    calcCenter();
}

void BluePrint::remove(glm::vec3 cell)
{
    if (Module* m = getMod(cell)) {
        // getMod already proved the cell is on the grid, so these casts index a real cell.
        blocks.erase(static_cast<int>(cell.x), static_cast<int>(cell.y), static_cast<int>(cell.z));
        delete m;
        refreshSums();
    }
    // Runs even when the cell was empty, so after read the bounding-box centre gives way to the
    // mean of the cells.
    calcCenter();
}

Module* BluePrint::getMod(glm::vec3 cell) const
{
    // Checked before the casts, so an off-grid or negative position never reaches the octree.
    if (!onGrid(cell))
        return nullptr;
    Module** slot = blocks.get(static_cast<int>(cell.x), static_cast<int>(cell.y),
                               static_cast<int>(cell.z));
    return slot ? *slot : nullptr;
}

void BluePrint::nudge(glm::vec3 offset)
{
    // Modules are copied out and the octree is emptied first, so a shifted module cannot land on,
    // and delete, one that has not moved yet.
    std::vector<Module*> mods;
    // maxBlocks is only a capacity hint; the max keeps a negative count from becoming a huge
    // size_t.
    mods.reserve(static_cast<size_t>(std::max(maxBlocks, 0)));
    blocks.forEach([&](Module* m) { mods.push_back(m); });
    blocks.clear();
    for (Module* m : mods) {
        // The stored position itself moves, so fractional offsets accumulate: 3 nudged by 0.5
        // stays in cell 3, and a second nudge reaches cell 4.
        m->setPos(m->getPos() + offset);
        if (onGrid(m->getPos()))
            place(m, glm::ivec3(m->getPos()));
        else
            delete m;
    }
    refreshSums();
    calcCenter();
}

void BluePrint::clear()
{
    // Each module is deleted before the octree is emptied, since the design owns them.
    blocks.forEach([](Module* m) { delete m; });
    blocks.clear();
    for (Ability* a : ables)
        delete a;
    ables.clear();
    // Only the sums reset; name, description, centre and extents keep their values.
    resetSums();
}

void BluePrint::resetSums()
{
    hCost = cCost = maxHP = maxHHP = maxLHP = 0;
    maxBlocks = 0;
    cellSum = glm::vec3(0.0f);
    cellCount = 0;
}

// Cells (0,0,0) and (2,0,0) sum to (2,0,0) over 2, so the centre is (1.5, 0.5, 0.5).
void BluePrint::calcCenter()
{
    // An empty design keeps the middle of the grid until a module arrives.
    center = cellCount ? cellSum / static_cast<float>(cellCount) + glm::vec3(0.5f) : glm::vec3(8.5f);
}

std::vector<glm::vec3> BluePrint::getAll(int kind, int size) const
{
    std::vector<glm::vec3> cells;
    blocks.forEach([&](Module* m) {
        // A size of -1 matches any size; positions come back as stored, in traversal order.
        if (m->getType() == kind && (size == -1 || m->getSize() == size))
            cells.push_back(m->getPos());
    });
    return cells;
}

UnitStats BluePrint::genStats() const
{
    UnitStats stats;
    // Every module's apply writes into the same UnitStats, so the result depends only on the
    // modules held.
    blocks.forEach([&](Module* m) { m->apply(&stats); });
    return stats;
}

Ability* BluePrint::getAbility(int index) const
{
    // Compared as an int, so a negative index is refused before the size_t conversion.
    if (index < 0 || index >= static_cast<int>(ables.size()))
        return nullptr;
    return ables[static_cast<size_t>(index)];
}

Ability* BluePrint::findAbility(int type, int n, bool clients) const
{
    // n counts from 1, so an n of 0 or less never matches and gives null.
    int seen = 0;
    for (Ability* a : ables) {
        bool match = a->getType() == type;
        // A client proxy counts toward the code it stands for only when clients is set and its own
        // type did not already match.
        if (!match && clients && a->getType() == int(AbleType::Client))
            match = static_cast<AClient*>(a)->getAbleType() == type;
        if (match && ++seen == n)
            return a;
    }
    return nullptr;
}

void BluePrint::setupAbles(Player* player)
{
    // Discards the whole list, including the stop and hold entries that read put first, before
    // archives and upgraders apply theirs.
    for (Ability* a : ables)
        delete a;
    ables.clear();
    blocks.forEach([&](Module* m) {
        const int kind = m->getType();
        if (kind == int(ModKind::Archive) || kind == int(ModKind::Upgrader))
            m->applyAble(this, player);
    });
}

Module* BluePrint::getArchive() const
{
    // With several archives, the octree's traversal order decides which one comes first.
    if (Module** slot = blocks.findFirst([](Module* m) { return m->getType() == int(ModKind::Archive); }))
        return *slot;
    std::cout << "no Archive found: " << name << std::endl;
    return nullptr;
}

Unit* BluePrint::buildUnit(int faction, bool full)
{
    // Centre and radius are copied before the empty check, so even a dead unit carries the
    // design's extents.
    auto* unit = new Unit(faction);
    unit->setDesign(this, false);
    unit->center = center;
    unit->setRadius(radius);
    // The always-true predicate simply takes the first module in traversal order, or null for an
    // empty design.
    Module** first = blocks.findFirst([](Module*) { return true; });
    if (!first) {
        unit->alive = false;
        return unit;
    }
    // A unit under construction grows to the whole design module by module.
    takeRoom(unit->blocks, std::max(static_cast<size_t>(std::max(maxBlocks, 1)), Unit::kBlockRoom));
    // Room is reserved for at least max(maxBlocks, 1) and Unit::kBlockRoom modules. A seed then
    // receives just the first module's clone, left as cloned.
    if (!full) {
        Module* m = (*first)->clone();
        unit->blocks.push_back(m);
        unit->processMod(m);
        return unit;
    }
    // Each clone is filled and switched on, and its hit points are added to stats.hp before
    // sumStats totals the rest.
    blocks.forEach([&](Module* design) {
        Module* m = design->clone();
        unit->blocks.push_back(m);
        m->fillHP();
        m->setOn(true);
        unit->processMod(m);
        unit->stats.hp += m->getHP();
    });
    unit->sumStats();
    return unit;
}

Module* BluePrint::addBlock(const Unit* unit) const
{
    // One bit per grid cell, indexed x*256 + y*16 + z, marks the cells the unit fills; cell
    // (1,2,3) is bit 291.
    std::bitset<16 * 16 * 16> filled;
    for (Module* m : unit->getBlocks()) {
        const glm::ivec3 c(m->getPos());
        // Unit modules off the grid are ignored, so they cannot index past the bitset.
        if (onGrid(c.x, c.y, c.z))
            filled.set(static_cast<size_t>(c.x * 256 + c.y * 16 + c.z));
    }
    Module** next = blocks.findFirst([&](Module* m) {
        const glm::ivec3 c(m->getPos());
        return !filled.test(static_cast<size_t>(c.x * 256 + c.y * 16 + c.z));
    });
    // A clone, so the unit owns its new module apart from the design.
    return next ? (*next)->clone() : nullptr;
}

BluePrint* BluePrint::makeTestTarget(int pattern)
{
    auto* print = new BluePrint("Target");
    for (int x = 0; x < 16; ++x)
        for (int y = 0; y < 16; ++y)
            for (int z = 0; z < 16; ++z) {
                // For a pattern outside 1 to 3, every cell asks int2Mod for kind 0; a null result
                // leaves that cell empty.
                int kind = 0;
                if (pattern == 1)
                    kind = int(ModKind::Structure);
                else if (pattern == 2)
                    kind = int(ModKind::Armor);
                else if (pattern == 3)
                    kind = (x + y + z) % 2 ? int(ModKind::Structure) : int(ModKind::Armor);
                Module* m = int2Mod(kind, x, y, z);
                if (!m)
                    continue;
                // shell is the depth from the nearer face on the tightest axis. Cell (8,8,8) gives
                // 8 and size 17; cell (0,5,9) gives 0 and size 1.
                const int shell = std::min({8 - std::abs(8 - x), 8 - std::abs(8 - y),
                                            8 - std::abs(8 - z)});
                m->setSize(2 * shell + 1);
                print->place(m, glm::ivec3(x, y, z));
            }
    // Sums come from the modules, but centre and extents are set directly, and maxBlocks is fixed
    // at 4096 whatever refreshSums counted.
    print->refreshSums();
    print->center = glm::vec3(8.0f);
    print->radius = 9;
    print->height = 8;
    print->fradius = 8;
    print->maxBlocks = 4096;
    return print;
}

Ability* makeClientAbility(int index, char code, const std::string& printName)
{
    // Each known code gets a proxy with its short label, and only Build, Repair, Mine, Attack and
    // SetRally pass true. SetPlace yields a plain ASetPlace, not a proxy.
    switch (static_cast<AbleType>(code)) {
    case AbleType::Build: return new AClient(index, true, "B", code, printName);
    case AbleType::Repair: return new AClient(index, true, "R", code, printName);
    case AbleType::Mine: return new AClient(index, true, "H", code, printName);
    case AbleType::Attack: return new AClient(index, true, "A", code, printName);
    case AbleType::Stop: return new AClient(index, false, "S", code, printName);
    case AbleType::SetPlace: return new ASetPlace();
    case AbleType::SetRally: return new AClient(index, true, "SR", code, printName);
    case AbleType::Upgrade: return new AClient(index, false, "U", code, printName);
    case AbleType::Hold: return new AClient(index, false, "HP", code, printName);
    case AbleType::Client: break;
    }
    // Client, and any code outside the enum, becomes an "X" proxy with no design name.
    return new AClient(index, false, "X", code, "");
}

bool isDesignName(std::string_view name)
{
    static_assert(kMaxDesignName <= kMaxSafeName);
    return name.size() <= kMaxDesignName && isSafeName(name);
}

std::string designNameOf(std::string_view file)
{
    if (isFileOfKind(file, FileKind::Design))
        file.remove_suffix(kindEnding(FileKind::Design).size());
    return std::string(file);
}

bool printExists(const std::string& printName)
{
    // The name is checked before the path is opened, so a name with a separator or ".." never
    // reaches the file system.
    const std::string path = "Blueprints/" + printName + ".print";
    if (!isDesignName(printName))
        return false;
    // A folder, or a pipe that would keep the open waiting, is no design.
    const FileHandle file = openRegularFile(path.c_str(), O_RDONLY);
    // Reading one byte both proves the file readable and turns away an empty one.
    char byte;
    return file && ::read(file.get(), &byte, 1) == 1;
}

bool isPrecursorName(std::string_view name)
{
    const std::string_view want = kPrecursorName;
    // Lower-cases ASCII letters only; other bytes compare unchanged, so no locale affects the
    // match.
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    // The length test comes first because this three-iterator std::equal reads as many bytes of
    // want as name holds.
    return name.size() == want.size() &&
           std::equal(name.begin(), name.end(), want.begin(), [&](char a, char b) { return lower(a) == lower(b); });
}
