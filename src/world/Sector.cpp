#include "world/Sector.h"

#include <algorithm>

#include "engine/Model.h"
#include "units/Unit.h"
#include "world/TerrainMesh.h"

void Terrain::analyze(const Octree<Block>& blocks)
{
    int count[16] = {};
    for (int x = 0; x < 16; ++x)
        for (int z = 0; z < 16; ++z)
            for (int y = 15; y >= 1; --y)
                if (!blocks.get(x, y, z) && blocks.get(x, y - 1, z))
                    ++count[y];
    for (int y = 15; y >= 0; --y) {
        if (count[y] > 0) {
            buildSpace = count[y];
            floor = y;
            return;
        }
    }
}

Sector::Sector(int x, int y, int z) : pos(x, y, z), blocks(new Octree<Block>(4))
{
}

Sector::~Sector()
{
    delete model;
    delete blocks;
}

void Sector::addBlock(int x, int y, int z, Block b)
{
    blocks->add(b, x, y, z);
    floor = std::max(floor, y + 1);
}

void Sector::removeBlock(int x, int y, int z)
{
    blocks->erase(x, y, z);
}

void Sector::skin()
{
    delete model;
    model = genMesh(*this).release();
}

void Sector::removeUnit(Unit* u)
{
    auto it = std::find(units.begin(), units.end(), u);
    if (it == units.end())
        return;
    *it = units.back();
    units.pop_back();
}

void Sector::getUnits(std::vector<int>& out) const
{
    for (const Unit* u : units)
        out.push_back(u->getUUID());
}
