// The local player's selection: hover and click picking along the pointer's
// ray, type and box selection, the ability filter and the control groups.
#include <cmath>

#include "engine/Camera.h"
#include "engine/Random.h"
#include "engine/Sound.h"
#include "hud/GameInput.h"
#include "units/Ability.h"
#include "units/BluePrint.h"
#include "units/Unit.h"
#include "world/Sector.h"
#include "world/World.h"
#include "world/WorldHud.h"
#include "world/WuRay.h"

namespace {

// Lets `pickAlong` reject NaN or infinite directions before walking the grid.
bool isFinite(glm::vec3 v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

const std::string& printName(const Unit* u)
{
    // Static, so the returned reference stays valid after the call.
    static const std::string none;
    return u->getPrint() ? u->getPrint()->getName() : none;
}

}

const char* yesSnd()
{
    return uiRandomInt() % 2 ? "yes2" : "yes1";
}

// Walks the sectors along the ray from the eye, spending at most 12 calls per unit of world width:
// a width of 8 allows 96. The first sector where either the ground or a unit is hit ends the walk,
// and both results are recorded. A zero vector means the ground was not hit.
World::Pick World::pickAlong(glm::vec3 d) const
{
    Pick p;
    if (!isFinite(d) || d == glm::vec3(0.0f))
        return p;
    const glm::vec3 eye = -mainCam.pos;
    WuRay ray(eye + d, d);
    // The budget is spent within the grid: a high or far eye reaches the
    // ground it sees. A missing sector costs one call of the budget too.
    if (!ray.enterGrid())
        return p;
    for (int calls = 12 * width; calls > 0; --calls) {
        Sector* s = ray.getNextSector();
        if (!s)
            continue;
        const glm::vec3 corner = 16.0f * s->getPos();
        // The hit is computed relative to the sector's corner, and the corner is added back to its
        // xyz only.
        const glm::vec4 h = s->rayIntersect(eye - corner, d);
        Unit* u = s->selectSingle(eye, d, 1.0f);
        if (!u && h == glm::vec4(0.0f))
            continue;
        p.sector = s;
        p.unit = u;
        if (h != glm::vec4(0.0f))
            p.ground = h + glm::vec4(corner, 0.0f);
        return p;
    }
    return p;
}

void World::preSelect(glm::vec3 d)
{
    const Pick p = pickAlong(d);
    preSelected = p.unit ? p.unit->getUUID() : 0;
    // The ground spot is kept for hovering only when no unit is under the pointer.
    preLoc = p.unit ? glm::vec4(0.0f) : p.ground;
}

void World::select(glm::vec3 d)
{
    const Pick p = pickAlong(d);
    // While a target is awaited, a click on any sector goes to `targetClick`. Holding Shift keeps
    // the callback armed for further clicks.
    if (callback && p.sector) {
        // A unit alone stands for its sector's corner.
        glm::vec4 at = p.ground != glm::vec4(0.0f) ? p.ground : glm::vec4(16.0f * p.sector->getPos(), 0.0f);
        at += faceOffset(at, heightOffset);
        targetClick(at, p.unit);
        if (!shiftMod)
            setCallback(nullptr);
        return;
    }
    if (p.unit) {
        if (!shiftMod)
            selected.clear();
        // A selection built by clicks is all own or all not own.
        const bool own = p.unit->getFaction() == thisPlayer;
        // With Shift held, a unit whose ownership differs from the first selected unit is ignored
        // and the selection stays as it was. Without Shift the selection was just cleared, so the
        // click is always taken.
        if (selected.empty() || (selected.front()->getFaction() == thisPlayer) == own) {
            selected.push_back(p.unit);
            setCC(own ? p.unit->getPrint() : nullptr);
            playSound(yesSnd(), p.unit->getPos(), 1.0f);
        }
        return;
    }
    // A click that reaches only the ground clears the selection unless Shift is held.
    if (p.ground != glm::vec4(0.0f)) {
        if (!shiftMod)
            selected.clear();
        setCC(nullptr);
    }
}

bool World::unitVisible(const Unit* u, glm::vec3 eye)
{
    const glm::vec3 r = u->getPos() - eye;
    const float reach = glm::length(r);
    Unit* met = nullptr;
    glm::vec4 wall(0.0f);
    rayTrace(eye, r / reach, 0, met, wall);
    // The unit is visible when the trace toward it meets no wall, or meets one only beyond the
    // unit's distance.
    return wall == glm::vec4(0.0f) || glm::length(glm::vec3(wall) - eye) > reach;
}

// A unit is inside when its offset from the eye has a positive dot product with all four plane
// normals. Matches are appended after the visibility test; the selection is not cleared here.
void World::selectInside(glm::vec3 right, glm::vec3 top, glm::vec3 bottom, glm::vec3 left,
                         const std::function<bool(const Unit*)>& take)
{
    const glm::vec3 eye = -mainCam.pos;
    for (const auto& [id, u] : unitLookup) {
        // A client keeps a unit that died there registered until the host
        // removes it: it is never selected.
        if (!u->isAlive() || !take(u))
            continue;
        const glm::vec3 r = u->getPos() - eye;
        if (glm::dot(r, right) > 0 && glm::dot(r, top) > 0 && glm::dot(r, bottom) > 0 && glm::dot(r, left) > 0 &&
            unitVisible(u, eye))
            selected.push_back(u);
    }
}

void World::selectType(glm::vec3 right, glm::vec3 top, glm::vec3 bottom, glm::vec3 left)
{
    // The reference faction and name are read from the last selected unit before any clearing.
    // With nothing selected, the faction is 0.
    const int faction = selected.empty() ? 0 : selected.back()->getFaction();
    const std::string name = selected.empty() ? std::string() : printName(selected.back());
    if (!shiftMod)
        selected.clear();
    selectInside(right, top, bottom, left,
                 [&](const Unit* u) { return u->getFaction() == faction && printName(u) == name; });
    if (!selected.empty() && selected.front()->getFaction() == thisPlayer)
        setCC(selected.front()->getPrint());
}

void World::groupSelect(glm::vec3 right, glm::vec3 top, glm::vec3 bottom, glm::vec3 left)
{
    // Ignored while a target is awaited.
    if (callback)
        return;
    if (!shiftMod)
        selected.clear();
    selectInside(right, top, bottom, left, [](const Unit* u) { return u->getFaction() == thisPlayer; });
    // The card offers only own designs (a Shift box over another player's
    // selection leaves it first).
    if (!selected.empty())
        setCC(selected.front()->getFaction() == thisPlayer ? selected.front()->getPrint() : nullptr);
}

// Bit 0 inverts the tests; bits 1 to 4 enable attack, repair, mine and mobility tests. A unit is
// kept when any enabled test differs from the inversion. Example: mask 18 keeps units that attack
// or move, while mask 19 keeps units lacking either. A mask with no test bits empties the
// selection.
void World::selectMask(int mask)
{
    const bool invert = (mask & 1) != 0;
    const auto passes = [&](const Unit* u) {
        const BluePrint* b = u->getPrint();
        const auto has = [b](AbleType t) { return b && b->findAbility(int(t), 1, false) != nullptr; };
        const bool tests[4][2] = {
            {(mask & 2) != 0, has(AbleType::Attack)},
            {(mask & 4) != 0, has(AbleType::Repair)},
            {(mask & 8) != 0, has(AbleType::Mine)},
            {(mask & 16) != 0, u->getStats().speed > 0},
        };
        for (const auto& [bit, result] : tests)
            if (bit && result != invert)
                return true;
        return false;
    };
    std::list<Unit*> kept;
    for (Unit* u : selected)
        if (passes(u))
            kept.push_back(u);
    selected.swap(kept);
}

void World::setCtrlGroup(int i)
{
    // Indices outside the group table are ignored.
    if (i < 0 || i >= int(ctrlGroup.size()))
        return;
    std::vector<int>& group = ctrlGroup[size_t(i)];
    // UUIDs are stored in selection order, which `useCtrlGroup` relies on for its comparison.
    group.clear();
    for (const Unit* u : selected)
        group.push_back(u->getUUID());
}

const std::vector<int>& World::getCtrlGroup(int i) const
{
    static const std::vector<int> none;
    return i >= 0 && i < int(ctrlGroup.size()) ? ctrlGroup[size_t(i)] : none;
}

void World::useCtrlGroup(int i)
{
    if (i < 0 || i >= int(ctrlGroup.size()))
        return;
    const std::vector<int>& group = ctrlGroup[size_t(i)];
    // Recalling a group that is already selected, in the same order, moves the eye over its first
    // unit instead of reselecting.
    bool already = !selected.empty() && selected.size() == group.size();
    auto id = group.begin();
    for (auto u = selected.begin(); already && u != selected.end(); ++u, ++id)
        already = (*u)->getUUID() == *id;
    if (already) {
        eyeOver(selected.front()->getPos());
        return;
    }
    selected.clear();
    // Unknown and dead UUIDs are skipped, so the recalled selection can be smaller than the group.
    for (int uid : group)
        if (Unit* u = getUnit(uid); u && u->isAlive())
            selected.push_back(u);
}

// Keeps `cardPrint` and the HUD card in step.
void World::setCC(BluePrint* b)
{
    cardPrint = b;
    hud->setCC(b);
}
