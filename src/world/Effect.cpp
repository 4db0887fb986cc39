// The effects' simulation side: vertex data drawn from the game's generator,
// ticks and lifetimes. Drawing is in EffectRender.cpp.
#include "world/Effect.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/Random.h"
#include "engine/Sound.h"
#include "units/Ability.h"
#include "units/Module.h"
#include "units/Order.h"
#include "units/Unit.h"
#include "world/World.h"

namespace {
// (draw mod m) on each axis, drawn z, y, x.
glm::vec3 drawZYX(int m)
{
    // The draws run z, then y, then x, the order the per-effect draw counts in the header
    // describe; reordering them would move values between axes.
    const int z = randomInt() % m;
    const int y = randomInt() % m;
    const int x = randomInt() % m;
    return glm::vec3(float(x), float(y), float(z));
}

// The same draws taken from a replayed stream, so `drawVertices` gets the very values its
// constructor's `drawLater` passed over.
glm::vec3 drawZYX(RandomStream& r, int m)
{
    const int z = r.next() % m;
    const int y = r.next() % m;
    const int x = r.next() % m;
    return glm::vec3(float(x), float(y), float(z));
}

// A recycled buffer of n floats, as its last owner left them, and the
// cursor `put` writes through: the caller writes all n.
float* sized(std::vector<float>& v, size_t n)
{
    v = takeFloats(n);
    return v.data();
}

// Each `put` moves the cursor past what it wrote, so consecutive calls lay out one vertex's
// attributes back to back.
void put(float*& o, glm::vec3 a)
{
    o[0] = a.x;
    o[1] = a.y;
    o[2] = a.z;
    o += 3;
}

void put(float*& o, glm::vec4 a)
{
    o[0] = a.x;
    o[1] = a.y;
    o[2] = a.z;
    o[3] = a.w;
    o += 4;
}

// The two colours of a faction's player, neutral for one the world lacks.
void ownerColors(int uid, glm::vec3& c1, glm::vec3& c2)
{
    // Without a world, or when the unit or its player is not found, the caller's colours are left
    // as they were.
    if (!theWorld)
        return;
    if (const Unit* u = theWorld->getUnit(uid))
        if (const Player* p = theWorld->playerOrNeutral(u->getFaction())) {
            c1 = p->color;
            c2 = p->color2;
        }
}

// Null when there is no sound player; the beam destructors check for that before writing to the
// handle.
std::atomic<int32_t>* startLoop(const char* name, int uid)
{
    return soundPlayer ? soundPlayer->loop(name, uid, 1.0f) : nullptr;
}
}

// ---- bursts and markers ----------------------------------------------------

DeathEffect::DeathEffect(glm::vec3 pos, glm::vec3 color, float size) : pos(pos), color(color), size(size)
{
    // 19 draws per shard: three for corner 0, three each for the two corner offsets, three each
    // for the two colour offsets, one for the speed and three for the direction.
    drawLater(200 * 19);
}

void DeathEffect::drawVertices(RandomStream& r)
{
    // 3 vertices per shard, so 600, each with 9 floats: position, colour and velocity.
    float* out = sized(verts, 600 * 9);
    for (int i = 0; i < 200; ++i) {
        glm::vec3 corner[3];
        corner[0] = drawZYX(r, 1000) / 1000.0f;
        corner[1] = corner[0] + drawZYX(r, 1000) / 3000.0f;
        corner[2] = corner[0] + drawZYX(r, 1000) / 3000.0f;
        glm::vec3 shade[3] = {color, color + (drawZYX(r, 1000) / 5000.0f - 0.15f), glm::vec3(0.0f)};
        // Drawn in its own statement so its draws fall after the second shade's and before the
        // speed's, keeping the count and order `drawLater` reserved.
        shade[2] = color + (drawZYX(r, 1000) / 5000.0f - 0.15f);
        // For example, a draw of 500 gives 500 - 500 = 0, a shard that stays put.
        const float speed = size * float(r.next() % 1000 - 500) / 1500.0f;
        const glm::vec3 dir = drawZYX(r, 1000) - 500.0f;
        const glm::vec3 vel = speed * glm::normalize(dir);
        for (int c = 0; c < 3; ++c) {
            put(out, corner[c]);
            put(out, shade[c]);
            put(out, vel);
        }
    }
}

void DeathEffect::tick(int)
{
    // Counts calls, not dt, so the lifetime is in frames: size 2 ends when time reaches 201, the
    // first value above 200.
    ++time;
    done = float(time) > size * 100.0f;
}

MineEffect::~MineEffect()
{
    delete mod;
}

void MineEffect::tick(int)
{
    // The scale falls with each frame: time 50 draws at 0.5, time 100 at 0, and the frame after
    // that marks it done.
    ++time;
    done = time > 100;
}

glm::mat4 MineEffect::modelMatrix() const
{
    // Placed at the unit and turned about y only. The shift to the cell's centre, the scale and
    // the shift back by half a cell make the module shrink about its own centre, not its corner.
    glm::mat4 m = glm::translate(glm::mat4(1.0f), pos);
    m = glm::rotate(m, rot.y, glm::vec3(0.0f, 1.0f, 0.0f));
    m = glm::translate(m, off + glm::vec3(0.5f));
    m = glm::scale(m, glm::vec3(getScale()));
    return glm::translate(m, glm::vec3(-0.5f));
}

FlameEffect::FlameEffect(glm::vec3 pos, glm::vec3 color, glm::vec3 d) : pos(pos), color(color), dir(d)
{
    // 7 draws per flake: one for the fourth coordinate, then three each for the offsets of the
    // second and third corners.
    drawLater(200 * 7);
}

void FlameEffect::drawVertices(RandomStream& r)
{
    // 600 vertices of 7 floats: a 4-component position, then a vector that is 1 in a different
    // component for each of the flake's three corners.
    float* out = sized(verts, 600 * 7);
    const glm::vec3 base = dir / 25.0f;
    for (int i = 0; i < 200; ++i) {
        const glm::vec4 c0(base, float(r.next() % 250) / 10.0f);
        // The offset is the draw / 1000 - 0.05 on each axis; a draw of 50 gives 0.
        const glm::vec4 c1 = c0 + glm::vec4(drawZYX(r, 100) / 1000.0f - 0.05f, 0.0f);
        const glm::vec4 c2 = c0 + glm::vec4(drawZYX(r, 100) / 1000.0f - 0.05f, 0.0f);
        put(out, c0);
        put(out, glm::vec3(1.0f, 0.0f, 0.0f));
        put(out, c1);
        put(out, glm::vec3(0.0f, 1.0f, 0.0f));
        put(out, c2);
        put(out, glm::vec3(0.0f, 0.0f, 1.0f));
    }
}

void FlameEffect::tick(int)
{
    ++time;
    done = time > 50;
}

void ObstEffect::tick(int dt)
{
    // Unlike the bursts and the flame, this lifetime adds dt, so it is counted in ticks.
    time += dt;
    done = time > 50;
}

// ---- linked beams ----------------------------------------------------------

bool LinkEffect::channelIs(const Unit* acting, int able)
{
    Ability* channel = acting->getChannel();
    return channel && channel->getType() == able;
}

bool LinkEffect::frontOn(const Unit* acting, int other)
{
    // Null both when there is no front order and when it is not a channel order, and either case
    // answers false.
    const auto* order = dynamic_cast<const ChannelOrder*>(acting->peekFrontOrder());
    return order && order->getTarget() == other;
}

LinkEffect::Ends LinkEffect::lookUp() const
{
    Ends e;
    if (!theWorld)
        return e;
    e.source = theWorld->getUnit(sUnit);
    e.dest = theWorld->getUnit(dUnit);
    // A module is looked up only when its unit exists, so each pointer can be tested on its own.
    e.srcMod = e.source ? e.source->getMod(start) : nullptr;
    e.dstMod = e.dest ? e.dest->getMod(stop) : nullptr;
    return e;
}

HarvestEffect::HarvestEffect(int su, glm::vec3 sr, int du, glm::vec3 st, glm::vec3 color, bool car)
    : LinkEffect(su, sr, du, st, color), carbon(car)
{
    ownerColors(su, slcolor, shcolor);
    ownerColors(du, dlcolor, dhcolor);
    // 16 draws per mote: one for the fourth coordinate, then three each for the corner, the two
    // corner offsets and the two colours.
    drawLater(200 * 16);
}

void HarvestEffect::drawVertices(RandomStream& r)
{
    float* out = sized(verts, 600 * 7);
    for (int i = 0; i < 200; ++i) {
        const float w = float(r.next() % 100 + 1);
        const glm::vec4 c0(drawZYX(r, 1000) / 1000.0f, w);
        const glm::vec4 c1 = c0 + glm::vec4(drawZYX(r, 1000) / 3000.0f, 0.0f);
        const glm::vec4 c2 = c0 + glm::vec4(drawZYX(r, 1000) / 3000.0f, 0.0f);
        const glm::vec3 k1 = color + (drawZYX(r, 1000) / 5000.0f - 0.15f);
        const glm::vec3 k2 = color + (drawZYX(r, 1000) / 5000.0f - 0.15f);
        put(out, c0);
        put(out, color);
        put(out, c1);
        put(out, k1);
        put(out, c2);
        put(out, k2);
    }
}

void HarvestEffect::tick(int dt)
{
    time += dt;
    // `dest` is the unit that channels the mining and `source` the unit mined. Cooldown is never
    // cleared once set; a missing destination module or a front order aimed elsewhere ends the
    // effect at once.
    const auto [source, dest, srcMod, dstMod] = lookUp();
    if (!dstMod) {
        done = true;
        return;
    }
    if (!source || !srcMod)
        cooldown = true;
    if (!channelIs(dest, int(AbleType::Mine)))
        cooldown = true;
    if (!frontOn(dest, sUnit)) {
        done = true;
        return;
    }
    if (srcMod && (carbon ? srcMod->getCarb() < 1.0f : srcMod->getHydro() < 1.0f))
        cooldown = true;

    // When the source is gone, `src` keeps its last position.
    if (source)
        src = source->getPos(start);
    dst = dest->getPos(stop + glm::vec3(0.5f));
    if (cooldown && cooltime == 0) {
        // Rounds up to the last tick of the current 100-tick cycle: cooling noticed at time 130
        // gives 130 + 99 - 30 = 199, and the effect ends once time exceeds 299.
        cooltime = time + 99 - time % 100;
        if (time < 50) {
            done = true;
            return;
        }
    }
    if (cooltime != 0 && time - cooltime > 100)
        done = true;
}

RepairEffect::RepairEffect(int su, glm::vec3 sr, int du, glm::vec3 st, glm::vec3 color)
    : LinkEffect(su, sr, du, st, color)
{
    ownerColors(su, lcolor, hcolor);
    drawLater(300 * 4);
}

void RepairEffect::drawVertices(RandomStream& r)
{
    // 300 points of 4 floats: an offset of the draw / 100 - 0.5 per axis (a draw of 50 gives 0),
    // then one more draw.
    float* out = sized(verts, 300 * 4);
    for (int i = 0; i < 300; ++i) {
        put(out, drawZYX(r, 100) / 100.0f - 0.5f);
        *out++ = float(r.next() % 100);
    }
}

// Unlike the harvest, this ends on the first tick that finds a reason to cool. A missing source
// unit also leaves `srcMod` null, so it ends the effect as well.
void RepairEffect::tick(int dt)
{
    const auto [source, dest, srcMod, dstMod] = lookUp();
    if (!dstMod) {
        done = true;
        return;
    }
    if (!srcMod)
        cooldown = true;
    if (source && (!channelIs(source, int(AbleType::Repair)) || !frontOn(source, dUnit)))
        cooldown = true;
    if (dstMod->getHP() == dstMod->maxHP())
        cooldown = true;

    hasFrom = source != nullptr;
    if (source)
        from = source->getPos(start + glm::vec3(0.5f));
    to = dest->getPos(stop + glm::vec3(0.5f));
    time += dt;
    if (cooldown)
        done = true;
}

LaserEffect::LaserEffect(int su, glm::vec3 sr, int du, glm::vec3 st, glm::vec3 color)
    : LinkEffect(su, sr, du, st, color)
{
    // Both points start at zero until the first tick sets them.
    std::fill_n(sized(verts, 6), 6, 0.0f);
    snd = startLoop("laz2", su);
}

LaserEffect::~LaserEffect()
{
    if (snd)
        snd->store(0);
}

void LaserEffect::tick(int)
{
    const auto [source, dest, srcMod, dstMod] = lookUp();
    // A non-null `srcMod` implies `source` exists, which `channelIs` and `frontOn` need.
    if (!srcMod || !dstMod ||
        !channelIs(source, int(AbleType::Attack)) || !frontOn(source, dUnit)) {
        done = true;
        return;
    }
    points[0] = source->getPos(start + glm::vec3(0.5f));
    // Three draws from the game's generator every tick give a new point inside the target cell, at
    // `stop` plus 0 to 0.99 per axis.
    points[1] = dest->getPos(stop + drawZYX(100) / 100.0f);
    verts = {points[0].x, points[0].y, points[0].z, points[1].x, points[1].y, points[1].z};
    fresh = true;
}

IonEffect::IonEffect(int su, glm::vec3 sr, int du, glm::vec3 st, glm::vec3 color) : LinkEffect(su, sr, du, st, color)
{
    // 8 vertices of 3 floats: two quads rising from y 0 to 1, one across x and one across z.
    static constexpr float kBeam[] = {0.5f, 0, 0, -0.5f, 0, 0, -0.5f, 1, 0, 0.5f, 1, 0, 0, 0, 0.5f, 0, 0, -0.5f, 0, 1, -0.5f, 0, 1, 0.5f};
    std::copy(std::begin(kBeam), std::end(kBeam), sized(verts, std::size(kBeam)));
    snd = startLoop("ion1", su);
}

IonEffect::~IonEffect()
{
    if (snd)
        snd->store(0);
}

bool IonEffect::beamMatrix(glm::vec3 a, glm::vec3 b, glm::mat4& out)
{
    out = glm::mat4(1.0f);
    const glm::vec3 ab = a - b;
    const float len = glm::length(ab);
    // Rejects a zero length and also a NaN or infinite one, since those comparisons fail as well.
    if (!(len > 0.0f) || !std::isfinite(len))
        return false;
    const glm::vec3 up(0.0f, 1.0f, 0.0f);
    // The clamp keeps rounding error out of acos. Example: a at the origin and b at (1, 0, 0) give
    // a turn of about π/2 about -z, which carries the model's +y onto +x toward b.
    const float turn = 3.14159f - std::acos(glm::clamp(glm::dot(ab / len, up), -1.0f, 1.0f));
    const glm::vec3 axis = glm::cross(ab, up);
    out = glm::translate(out, a);
    if (glm::dot(axis, axis) > 0.0f)
        out = glm::rotate(out, turn, glm::normalize(axis));
    else if (b.y < a.y)
        out = glm::rotate(out, 3.14159f, glm::vec3(1.0f, 0.0f, 0.0f));
    out = glm::scale(out, glm::vec3(1.0f, len, 1.0f));
    return true;
}

void IonEffect::tick(int)
{
    const auto [source, dest, srcMod, dstMod] = lookUp();
    if (!srcMod || !dstMod ||
        !channelIs(source, int(AbleType::Attack)) || (sUnit != dUnit && !frontOn(source, dUnit))) {
        done = true;
        return;
    }
    const glm::vec3 a = source->getPos(start + glm::vec3(0.5f));
    const glm::vec3 b = dest->getPos(stop + glm::vec3(0.5f));
    visible = beamMatrix(a, b, modMat);
}
