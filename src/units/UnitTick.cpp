// The unit's tick, its movement primitives and its automatic attack.
#include "units/Unit.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "engine/Analytic.h"
#include "net/Packet.h"
#include "units/Ability.h"
#include "units/BluePrint.h"
#include "units/Order.h"
#include "units/Player.h"
#include "world/Sector.h"
#include "world/World.h"

void Unit::markBreadcrumb(const char* title) const
{
    // The title, then the unit's address and id, kept formatted.
    if (crumbSize == 0 || crumbId != uuid) {
        char* end = std::to_chars(crumb, crumb + 24, reinterpret_cast<uintptr_t>(this)).ptr;
        *end++ = ' ';
        end = std::to_chars(end, crumb + sizeof crumb - 1, uuid).ptr;
        *end++ = '\n';
        crumbSize = uint8_t(end - crumb);
        crumbId = uuid;
    }
    // The title and the line, in one replacement.
    char text[40 + sizeof crumb];
    const size_t head = std::min(std::strlen(title), size_t(40));
    std::memcpy(text, title, head);
    // The whole of `crumb`, whatever its size: a copy of a fixed size is a
    // few moves, where one of a size known only here sets up a string copy.
    std::memcpy(text + head, crumb, sizeof crumb);
    t1Point.reset(std::string_view(text, head + crumbSize));
}

void Unit::tick(int dt)
{
    markBreadcrumb("Tick Unit \n");

    if (underAttack > 0)
        underAttack -= dt;
    fallCD -= dt;

    Sector* sector = theWorld ? theWorld->sectorAt(pos) : nullptr;
    if (!sector)
        return;
    sector->testInteract(this, dt);

    // The front order may change the queue in its tick: it is removed only
    // when it is still in front with the same id.
    int o = 0;
    if (!orders.empty()) {
        Order* front = orders.front();
        o = front->getUUID();
        const char line[] = {'O', 'r', 'd', 'e', 'r', ' ', char('0' + front->getType() % 10), '\n'};
        t1Point.write(std::string_view(line, sizeof line));
        if (front->tick(dt, this) && !orders.empty() && orders.front()->getUUID() == o) {
            delete orders.front();
            orders.erase(orders.begin());
            mDest = glm::vec3(0.0f);
        }
    } else if (faction != 0 && stats.ldps > 0 && stats.maxRange > 0) {
        // The search stops at the grid's edge; the bound keeps the integer sane.
        const int rings = static_cast<int>(std::min(stats.maxRange / 16 + 1, 4096.0f));
        const bool chase = underAttack > 0 && stats.speed > 0 && !holding;
        sector->testAttack(this, rings, chase);
    }
    t1Point << "Ordered\n";

    if (unsettled || stats.speed > 0) {
        // The terrain is looked for around where the order left the unit: a
        // unit climbing into the sector above, tested against the one it
        // left, found no floor and fell through it.
        if (Sector* now = theWorld->sectorAt(pos))
            sector = now;
        const bool shoved = sector->applyTerrainPhysics(dt, this);
        unsettled = stats.speed > 0 || shoved;
        t1Point << "Phys\n";
    }

    if (lastOrder != o) {
        if (server)
            broadcastPacket(makeUnitPosPacket(this));
        lastOrder = o;
    }
    t1Point << "Last\n";

    // The drawn state eases toward the simulated one; the heading takes the
    // shorter way round.
    fData.pos = 0.1f * pos + 0.9f * fData.pos;
    if (fData.angle.y - angle.y > 3.14159f)
        fData.angle.y -= 6.28318f;
    if (angle.y - fData.angle.y > 3.14159f)
        fData.angle.y += 6.28318f;
    fData.angle = 0.1f * angle + 0.9f * fData.angle;
}

float Unit::stepLength() const
{
    // A unit without modules (a client's unit before its structure record)
    // does not move rather than dividing by zero.
    return blocks.empty() ? 0.0f : stats.speed / float(blocks.size());
}

void Unit::stepToward(glm::vec3 destination, float step)
{
    const float dist = glm::length(destination - pos);
    if (dist > 0 && dist <= step) {
        pos = destination;
        syncSpot();
        return;
    }
    // A zero-length move gives NaN and leaves the position alone.
    const glm::vec3 candidate = pos + glm::normalize(destination - pos) * step;
    if (!std::isnan(candidate.x)) {
        pos = candidate;
        syncSpot();
    }
}

void Unit::move(int dt, glm::vec3 destination, bool turn)
{
    moved = true;
    if (turn)
        angle.y = -std::atan2(pos.z - destination.z, pos.x - destination.x);
    const glm::vec3 from = pos;
    stepToward(destination, float(dt) * stepLength());
    // A ground unit never drives off the world: at its edge it slides along
    // it, and an order that asks for nothing else fails for lack of progress.
    keepGround(from, false);
}

void Unit::keepGround(glm::vec3 from, bool pushed)
{
    if (!leavesGround(from, pushed))
        return;
    // The step without its x part, else without its z part, else none.
    const glm::vec3 to = pos;
    pos = glm::vec3(from.x, to.y, to.z);
    if (leavesGround(from, pushed)) {
        pos = glm::vec3(to.x, to.y, from.z);
        if (leavesGround(from, pushed))
            pos = from;
    }
    syncSpot();
}

bool Unit::leavesGround(glm::vec3 from, bool pushed) const
{
    if (!theWorld || !print)
        return false;
    // A flier goes where it likes inside the world, but is not carried out
    // of it (a wall at the world's edge pushes it outward).
    if (stats.airPower != 0)
        return !theWorld->holdsPoint(pos) && theWorld->holdsPoint(from);
    // The ground under a unit changes only when it enters another column,
    // or sinks into a lower cell of its own: a step toward a point below, or
    // a wall's push sliding it down, would otherwise carry it through a floor
    // one block thick, or out through the world's bottom.
    if (std::floor(from.x) == std::floor(pos.x) && std::floor(from.z) == std::floor(pos.z) &&
        !(std::floor(pos.y) < std::floor(from.y)))
        return false;
    // Pushed by another unit, one resting on ground must find ground to rest
    // on. One standing higher, on top of another unit, may be pushed down
    // from it to lower ground (else it stays there for good), but not into
    // a column out of the world. Driving or pushed by the terrain, it may
    // drop to a lower level but never leave the last ground under it for a
    // column out of the world.
    if (pushed) {
        const float rest = World::restDepth(print->getHeight());
        return !theWorld->hasGroundBelow(pos, rest) &&
               (theWorld->hasGroundBelow(from, rest) || !theWorld->hasGroundBelow(pos, INFINITY));
    }
    return !theWorld->hasGroundBelow(pos, INFINITY) && theWorld->hasGroundBelow(from, INFINITY);
}

void Unit::push(int dt, glm::vec3 destination)
{
    moved = true;
    const glm::vec3 from = pos;
    stepToward(destination, (stepLength() + 0.01f) * float(dt));
    // Off a wall, but not off the world.
    keepGround(from, false);
}

namespace {
constexpr double kMaxDrop = 0.75;  // blocks a fall takes in one tick at most
// A slide around another unit shorter than this across the ground has no side.
constexpr float kHeadOn = 1e-3f;
}

void Unit::fall(int dt)
{
    for (int ago = dt - 1; ago >= 0; --ago)
        fallTick(ago);
}

void Unit::fallTick(int ago)
{
    // The countdown, counted down for the whole frame, stood `ago` higher
    // in that tick.
    const int64_t countdown = int64_t(fallCD) + ago;
    if (countdown > 0 || stats.airPower != 0)
        return;
    // At most kMaxDrop a tick: the countdown runs on while a unit stands
    // still unsupported (an immobile unit is not settled by the terrain), and
    // a drop of more than a block would carry it through a floor.
    const double drop = 0.01 * double(-countdown) + double(stepLength());
    pos.y = float(double(pos.y) - std::min(drop, kMaxDrop));
    syncSpot();
}

void Unit::interact(Unit* other, int dt)
{
    if (!other || other == this || !print || !other->print)
        return;
    glm::vec3 d = pos - other->pos;
    const float fr = (print->getFlatRadius() + other->print->getFlatRadius()) * 0.95f;
    const float hh = (print->getHeight() + other->print->getHeight()) * 0.95f;
    if (!(fr * fr > d.x * d.x + d.z * d.z && std::fabs(d.y) < hh))
        return;
    if (d.y > hh - 1.1f && d.y < hh)
        support();
    // Standing on or under the other counts less than standing beside it.
    const float sign = float((d.y > 0) - (d.y < 0));
    d.y = std::max(d.y - std::min(sign, d.y), 0.0f);
    const glm::vec3 n = glm::normalize(d);
    const glm::vec3 before = pos;
    move(2 * dt, pos + n, false);
    if (mDest != glm::vec3(0.0f)) {
        const glm::vec3 e = pos - mDest;
        const glm::vec3 f = glm::cross(n, e);
        glm::vec3 g = glm::cross(n, f);
        // Head on, the other standing in the line to the destination, the
        // slide has no side across the ground and the unit would drive into
        // it for good (a precursor walking to the cloud behind a mine, all
        // three in one row): it slides to one side, always the same.
        if (std::fabs(g.x) + std::fabs(g.z) < kHeadOn)
            g = glm::vec3(-n.z, 0.0f, n.x);
        if (glm::dot(glm::normalize(pos - mDest), glm::normalize(g)) > 0)
            move(dt, pos - g, false);
        else
            move(dt, pos + g, false);
    }
    // A push never carries a ground unit over an edge or off the world, not
    // even one that rests on another unit: those on a resource at a
    // platform's rim would drift off it and fall.
    keepGround(before, true);
}

bool Unit::tryAttack(Unit* target, bool hunt)
{
    // Neutral units (resources, scrap) are never attacked or drained, nor
    // one that died this frame and is still listed until its sector's tick.
    if (target == this || target->faction == 0 || !target->alive)
        return false;
    // Out of reach and not hunting: neither an attack nor a drain follows,
    // so the cheap test goes before the ally and ability look-ups.
    const float dist = glm::length(pos - target->pos);
    if (!hunt && !(stats.maxRange + target->radius + radius > dist))
        return false;
    const Player* me = owner();
    if (me && me->isAlly(target->faction))
        return false;
    // A unit whose guns are all shot away keeps its design's attack, but an
    // attack by it ends the tick it starts: given one, an idle unit would be
    // given it again and again and never turn to anything else.
    Ability* attack = print && stats.ldps > 0 ? print->findAbility(AAttack::kType, 1, false) : nullptr;
    if (attack) {
        Unit* hit = nullptr;
        glm::vec4 wall(0.0f);
        if (theWorld)
            theWorld->rayTrace(pos, glm::normalize(target->pos - pos), faction, hit, wall);
        if (wall == glm::vec4(0.0f) || glm::length(pos - glm::vec3(wall)) > dist + 2) {
            addFrontOrder(new ChannelOrder(attack, target->uuid, glm::vec3(0.0f)));
            return true;
        }
    }
    if (hunt && (stats.cmine > 0 || stats.hmine > 0)) {
        Ability* mine = print ? print->findAbility(AMine::kType, 1, false) : nullptr;
        addFrontOrder(new ChannelOrder(mine, target->uuid, glm::vec3(0.0f)));
        return true;
    }
    return false;
}
