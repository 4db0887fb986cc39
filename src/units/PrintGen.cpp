#include "units/PrintGen.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/Random.h"
#include "units/Archive.h"
#include "units/BluePrint.h"
#include "units/Module.h"
#include "units/Structure.h"

namespace {

constexpr int kStructure = int(ModKind::Structure);
constexpr int kTrack = int(ModKind::Track);
constexpr int kArchive = int(ModKind::Archive);
constexpr int kConstruct = int(ModKind::Construct);
constexpr int kCMiner = int(ModKind::CMiner);
constexpr int kHMiner = int(ModKind::HMiner);
constexpr int kBWep = int(ModKind::BWep);
constexpr int kThruster = int(ModKind::Thruster);
constexpr int kIonCharger = int(ModKind::IonCharger);
constexpr int kIonFocus = int(ModKind::IonFocus);
constexpr int kArmor = int(ModKind::Armor);

constexpr int kWeaponKinds[] = {kBWep, int(ModKind::GatWep), int(ModKind::Warhead), int(ModKind::LaserG),
                                 int(ModKind::Flamer), int(ModKind::Mortar), kIonFocus};

// Drive pairs in a row that may leave the speed where it was before the
// loop gives up: a ground body reaching the bottom rows has no room left for
// tracks, so its target can never be met.
constexpr int kMaxFlatDrives = 64;

const glm::ivec3 kCentre(8, 8, 8);

constexpr float kMaxWeight = 16777216.0f;

glm::ivec3 mirrored(glm::ivec3 c)
{
    return glm::ivec3(c.x, c.y, 15 - c.z);
}

// The integer distance of a cell from the centre: the integer square root of
// the sum of squares (64-bit, for a walk that wandered far).
int distanceToCentre(glm::ivec3 c)
{
    const glm::i64vec3 d = glm::i64vec3(c) - glm::i64vec3(kCentre);
    const int64_t n = d.x * d.x + d.y * d.y + d.z * d.z;
    auto r = static_cast<int64_t>(std::sqrt(static_cast<double>(n)));
    while (r * r > n)
        --r;
    while ((r + 1) * (r + 1) <= n)
        ++r;
    return static_cast<int>(r);
}

/**
 * The working state of one generation. Modules wait in `pending` and go to
 * the design together, before anything reads it and when the generation ends.
 */
struct Generation {
    explicit Generation(BluePrint* p) : print(p) {}
    Generation(const Generation&) = delete;
    Generation& operator=(const Generation&) = delete;
    ~Generation() { flush(); }

    BluePrint* print;
    CellSet occupied;
    std::vector<PlacedCell> placed;
    std::vector<Module*> pending;

    void record(glm::ivec3 cell, int role)
    {
        occupied.insert(cellKey(cell));
        placed.push_back({cell, role});
    }
    void placePair(int kind, int level, glm::ivec3 cell, int role)
    {
        pending.push_back(mkMod(kind, level, cell));
        pending.push_back(mkMod(kind, level, mirrored(cell)));
        record(cell, role);
    }
    void flush()
    {
        print->add(pending);
        pending.clear();
    }
    // Speed x 1000 / module count; an empty design counts as fast enough.
    bool belowTarget(int target, float& ratio)
    {
        flush();
        const int count = print->getNumBlocks();
        if (count == 0)
            return false;
        ratio = print->genStats().speed * 1000.0f / static_cast<float>(count);
        return static_cast<float>(target) > ratio;
    }
};

void growBody(Generation& g, const PrintOpts& opts)
{
    static const glm::ivec3 steps[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0},
                                        {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    int kind = opts.armour != 0 ? kArmor : kStructure;
    glm::ivec3 current = kCentre;
    for (int s = 0; s < opts.size; ++s) {
        if (opts.armour == 2)
            kind = s % 2 == 0 ? kArmor : kStructure;
        g.placePair(kind, opts.Apower, current, kRoleBody);

        int weights[6];
        int sum = 0;
        for (int i = 0; i < 6; ++i) {
            const glm::ivec3 d = current + steps[i];
            int w = walkWeight(distanceToCentre(d), opts.compactness);
            if (d.z <= 7 || g.occupied.count(cellKey(d)))
                w = 0;
            weights[i] = w;
            sum += w;
        }
        if (sum <= 0)
            return;
        int r = randomInt() % sum;
        for (int i = 0; i < 6; ++i) {
            r -= weights[i];
            if (r < 0) {
                current += steps[i];
                break;
            }
        }
    }
}

} // namespace

uint32_t cellKey(glm::ivec3 c)
{
    return (static_cast<uint32_t>(c.x) & 0xFFu) | ((static_cast<uint32_t>(c.y) * 256u) & 0xFFFFu) |
           ((static_cast<uint32_t>(c.z) & 0xFFu) * 65536u);
}

int walkWeight(int L, float compactness)
{
    // Single precision on purpose: the recipes' weights depend on it (1.7 at
    // distance 10 weighs 3, where double precision would give 2).
    const float scaled = static_cast<float>(L) * compactness;
    const float w = std::max(0.0f, 20.0f - scaled);
    // A negative compactness raises the weights with distance; the cap keeps
    // the sum of six within an int.
    return std::isfinite(w) ? static_cast<int>(std::min(w, kMaxWeight)) : 0;
}

Module* mkMod(int kind, int level, glm::ivec3 cell)
{
    Module* m = int2Mod(kind, cell.x, cell.y, cell.z);
    if (!m)
        return nullptr;
    // An archive's size is the number of its names (none yet), never the
    // level, so its record reads back the same.
    if (auto* list = dynamic_cast<PrintList*>(m))
        list->setSize(static_cast<int>(list->getStore().size()));
    else
        m->setSize(level);
    if (m->isOrientable())
        if (auto* block = dynamic_cast<Structure*>(m))
            block->setDetail(0, 0, 0);
    return m;
}

int randWep(int choice)
{
    const int index = choice != 0 ? choice - 1 : randomInt() % 7;
    return index >= 0 && index < 7 ? kWeaponKinds[index] : kBWep;
}

glm::ivec3 findFreePos(const CellSet&, const std::vector<PlacedCell>& placed, glm::ivec3 offset)
{
    if (placed.empty())
        return kCentre + offset;
    const size_t index = static_cast<size_t>(randomInt()) % placed.size();
    return placed[index].cell + offset;
}

glm::ivec3 findBotPos(const CellSet& occupied, const std::vector<PlacedCell>& placed)
{
    if (placed.empty())
        return kCentre - glm::ivec3(0, 1, 0);
    int low = 20;
    for (const PlacedCell& p : placed)
        if (p.role != kRoleDrive && p.cell.y < low)
            low = p.cell.y;
    for (int depth = 1; depth <= 9; ++depth)
        for (const PlacedCell& p : placed) {
            const glm::ivec3 candidate = p.cell - glm::ivec3(0, depth, 0);
            if (p.cell.y == low && !occupied.count(cellKey(candidate)))
                return candidate;
        }
    return placed.back().cell - glm::ivec3(0, 9, 0);
}

std::vector<PlacedCell> generatePrint(PrintOpts opts, BluePrint* print)
{
    if (!print)
        return {};
    Generation g(print);
    growBody(g, opts);

    for (int i = 0; i < opts.miners; ++i) {
        g.placePair(kHMiner, opts.power, findFreePos(g.occupied, g.placed, {0, 0, 1}), kRoleHMiner);
        g.placePair(kCMiner, opts.power, findFreePos(g.occupied, g.placed, {0, 0, -1}), kRoleCMiner);
    }
    for (int i = 0; i < opts.repair; ++i)
        g.placePair(kConstruct, opts.power, findFreePos(g.occupied, g.placed, {0, 0, -1}),
                    kRoleConstruct);

    int weapon = randWep(opts.wepType);
    for (int i = 0; i < opts.weps; ++i) {
        g.placePair(weapon, opts.power, findFreePos(g.occupied, g.placed, {1, 0, 0}), kRoleWeapon);
        if (weapon == kIonFocus)
            weapon = kIonCharger;
    }

    const int drive = opts.flying ? kThruster : kTrack;
    float ratio = 0;
    bool below = g.belowTarget(opts.speed, ratio);
    for (int flat = 0; below && flat < kMaxFlatDrives;) {
        const glm::ivec3 cell = opts.flying ? findFreePos(g.occupied, g.placed, {1, 0, 0})
                                            : findBotPos(g.occupied, g.placed);
        g.placePair(drive, opts.power, cell, kRoleDrive);
        const float before = ratio;
        below = g.belowTarget(opts.speed, ratio);
        flat = ratio > before ? 0 : flat + 1;
    }

    if (opts.archive != 0) {
        const glm::ivec3 cell = findFreePos(g.occupied, g.placed, {0, 0, -1});
        g.pending.push_back(mkMod(kArchive, opts.power, cell));
        g.record(cell, kRoleArchive);
    }
    return std::move(g.placed);
}
