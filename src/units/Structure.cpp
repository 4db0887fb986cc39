/*
 * Structural blocks and their kinds. A Structure keeps a shape, side and rotation that drive both
 * its mesh and its one-byte record, and it stays a plain coloured cube until a shape is set.
 * Armor, CDepot and HDepot differ in colour, resource scaling, which part of a hit they take, and
 * whether the shape is kept; the depots ignore every three-argument setDetail.
 */
#include "units/Structure.h"

#include <cmath>

#include "units/Player.h"

namespace {

constexpr int kSides[6] = {1, 2, 4, -1, -2, -4};

}

Structure::Structure(int x, int y, int z, int s) : Structure(x, y, z, s, glm::vec3(0.3f, 0.5f, 0.7f))
{
}

Structure::Structure(int x, int y, int z, int s, glm::vec3 c) : Module(x, y, z, s), color(c)
{
}

ModuleLook Structure::look() const
{
    if (plain)
        return {getType(), ModuleLook::kPlainCube, 0, 0, color};
    // Any shape but half, tetra and corner is the whole cube, whatever its side.
    if (type < 1 || type > 3)
        return {getType()};
    return {getType(), type, side, rot};
}

glm::vec3 Structure::ownerColor(const Player& player) const
{
    return player.color;
}

void Structure::colorize(Player& player)
{
    // setDetail also clears plain, so a colourized Structure leaves the plain cube.
    color = ownerColor(player);
    setDetail(type, side, rot);
}

bool Structure::damage(float light, float, Sector* sector, Unit* unit)
{
    // A structure takes only the light part of a hit; the heavy part is dropped.
    return Module::damage(light, sector, unit);
}

float Structure::maxCarb() const
{
    // perLevel (5 here, 10 for Armor) times levelFactor; hit points use the same product.
    return float(perLevel() * levelFactor());
}

float Structure::maxHP() const
{
    return float(perLevel() * levelFactor());
}

void Structure::storeDetail(int t, int s, int r)
{
    type = static_cast<int8_t>(t);
    side = static_cast<int8_t>(s);
    rot = static_cast<int8_t>(r);
}

void Structure::setDetail(int t, int s, int r)
{
    storeDetail(t, s, r);
    plain = false;
}

void Structure::setDetail(int t)
{
    setDetail(t, side, rot);
}

void Structure::setDetail(const Structure* other)
{
    setDetail(other->type, other->side, other->rot);
}

// Example: shape 2, side -2 and rotation 1 give side code 4, so the byte is 2 | 4 | 64 = 70.
uint8_t Structure::detailByte(int t, int s, int r)
{
    int code = 0;
    for (int i = 0; i < 6; ++i)
        if (kSides[i] == s)
            code = i;
    return static_cast<uint8_t>((t & 3) | ((r & 3) << 2) | (code << 4));
}

int Structure::sideOfDetail(uint8_t b)
{
    // The signed cast turns a byte of 0x80 or more into a negative code. Example: 70 >> 4 is code
    // 4, so the side is -(1 << 1) = -2.
    const int code = static_cast<int8_t>(b) >> 4;
    if (code < 0)
        return 0;
    return code > 2 ? -(1 << (code - 3)) : 1 << code;
}

void Structure::writePayload(ByteWriter& out) const
{
    out.u8(detailByte(type, side, rot));
}

bool Structure::readPayload(ByteReader& in)
{
    const uint8_t b = in.u8();
    if (!in.ok())
        return false;
    // storeDetail puts the read values in place even for the depots, whose setDetail does nothing;
    // setDetail then clears plain for the other kinds.
    storeDetail(b & 3, sideOfDetail(b), (b >> 2) & 3);
    setDetail(type, side, rot);
    return true;
}

Armor::Armor(int x, int y, int z, int s) : Structure(x, y, z, s, glm::vec3(0.0f, 0.2f, 0.4f))
{
}

glm::vec3 Armor::ownerColor(const Player& player) const
{
    return player.color2;
}

bool Armor::damage(float, float heavy, Sector* sector, Unit* unit)
{
    // Armor takes the heavy part of a hit and drops the light part.
    return Module::damage(heavy, sector, unit);
}

CDepot::CDepot(int x, int y, int z, int s) : Structure(x, y, z, s, glm::vec3(0.3f, 0.5f, 0.7f))
{
}

Module* CDepot::clone() const
{
    return new CDepot(int(pos.x), int(pos.y), int(pos.z), size);
}

float CDepot::maxCarb() const
{
    // This is a fixed 100 times levelFactor, not perLevel, so a depot's carbon does not follow the
    // structure scale.
    return float(100.0 * levelFactor());
}

HDepot::HDepot(int x, int y, int z, int s) : Structure(x, y, z, s, glm::vec3(0.3f, 0.5f, 0.7f))
{
}

Module* HDepot::clone() const
{
    return new HDepot(int(pos.x), int(pos.y), int(pos.z), size);
}

float HDepot::maxHydro() const
{
    return float(100.0 * levelFactor());
}
