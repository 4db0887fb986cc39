#pragma once

#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "units/BluePrint.h"
#include "units/Module.h"
#include "units/Player.h"
#include "units/Unit.h"
#include "world/Sector.h"
#include "world/World.h"

// A design of light blocks in a box of cells from the origin, with the flat
// radius and height the terrain and picking read.
inline std::unique_ptr<BluePrint> boxPrint(const std::string& name, glm::ivec3 cells, float flatRadius, float height)
{
    auto print = std::make_unique<BluePrint>(name);
    std::vector<Module*> blocks;
    for (int x = 0; x < cells.x; ++x)
        for (int y = 0; y < cells.y; ++y)
            for (int z = 0; z < cells.z; ++z)
                blocks.push_back(int2Mod(1, x, y, z));
    print->add(blocks);
    print->setFRadius(flatRadius);
    print->setHeight(height);
    return print;
}

// A finished unit of the design at a world position, owned by the caller
// until the world takes it.
inline Unit* unitAt(BluePrint& print, int faction, glm::vec3 pos)
{
    Unit* u = print.buildUnit(faction, true);
    u->setPos(pos);
    return u;
}

// Fills the box [from, to) of local cells with blocks of one type.
inline void fillBlocks(Sector& s, glm::ivec3 from, glm::ivec3 to, int type)
{
    for (int x = from.x; x < to.x; ++x)
        for (int y = from.y; y < to.y; ++y)
            for (int z = from.z; z < to.z; ++z)
                s.addBlock(x, y, z, Block(char(x), char(y), char(z), type));
}

// A floor of blocks of one type at local y 0 over the world's whole bottom layer.
inline void fillFloor(World& world, int type = 1)
{
    for (int sx = 0; sx < world.getWidth(); ++sx)
        for (int sz = 0; sz < world.getDepth(); ++sz)
            fillBlocks(*world.getSector(sx, 0, sz), {0, 0, 0}, {16, 1, 16}, type);
}

// A floor of 256 blocks at y 0 railed on all four sides: type 1 on the rim,
// type 0 inside.
inline void railedFloor(Sector& s)
{
    for (int x = 0; x < 16; ++x)
        for (int z = 0; z < 16; ++z)
            s.addBlock(x, 0, z, Block(char(x), 0, char(z), x == 0 || x == 15 || z == 0 || z == 15 ? 1 : 0));
}

// A 10-wide ramp of 160 blocks climbing along z from y 0 at z 0 to y 15 at
// z 15, railed at x 3 and 12 with type 1.
inline void rampAlongZ(Sector& s)
{
    for (int i = 0; i < 10; ++i)
        for (int k = 0; k < 16; ++k)
            s.addBlock(3 + i, k, k, Block(char(3 + i), char(k), char(k), i == 0 || i == 9 ? 1 : 0));
}

// A world with its grid made, installed as `theWorld` for as long as it lives.
struct RunningWorld {
    explicit RunningWorld(unsigned w = 7, unsigned h = 4, unsigned d = 7)
    {
        world.setSize(w, h, d);
        world.readySectors();
        theWorld = &world;
    }
    ~RunningWorld() { theWorld = nullptr; }
    RunningWorld(const RunningWorld&) = delete;
    RunningWorld& operator=(const RunningWorld&) = delete;

    // Players 1 to n after the neutral one, named "P1", "P2", ...
    void addPlayers(int n)
    {
        for (int i = 1; i <= n; ++i)
            world.addPlayer(Player(i, "P" + std::to_string(i), false));
    }
    // A finished unit of the design at the position, placed in the world.
    Unit* place(BluePrint& print, int faction, glm::vec3 pos)
    {
        Unit* u = unitAt(print, faction, pos);
        world.placeUnit(u);
        return u;
    }

    World world{false};
};
