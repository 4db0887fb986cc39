/*
 * Keeps the layout's cells in two flat arrays, features and meta values, indexed x-major and sized
 * width*height*depth at construction. Every accessor checks `inside` first, so the grid's edge
 * never reaches the arrays. The destructor deletes every stored feature.
 */
#include "world/ProtoWorld.h"

#include "world/Feature.h"

ProtoWorld::ProtoWorld(int x, int y, int z)
    : width(unsigned(x < 0 ? 0 : x)), height(unsigned(y < 0 ? 0 : y)), depth(unsigned(z < 0 ? 0 : z)),
      meta(size_t(width) * height * depth, 0), sectors(size_t(width) * height * depth, nullptr)
{
}

ProtoWorld::~ProtoWorld()
{
    for (Feature* f : sectors)
        delete f;
}

Feature* ProtoWorld::get(int x, int y, int z) const
{
    return inside(x, y, z) ? sectors[index(x, y, z)] : nullptr;
}

void ProtoWorld::set(int x, int y, int z, Feature* f)
{
    if (!inside(x, y, z)) {
        delete f;
        return;
    }
    Feature*& cell = sectors[index(x, y, z)];
    // Setting a cell to the pointer it already holds keeps that feature alive instead of deleting
    // it.
    if (cell != f)
        delete cell;
    cell = f;
}

int ProtoWorld::getMeta(int x, int y, int z) const
{
    return inside(x, y, z) ? meta[index(x, y, z)] : 0;
}

void ProtoWorld::setMeta(int x, int y, int z, int i)
{
    if (inside(x, y, z))
        meta[index(x, y, z)] = i;
}
