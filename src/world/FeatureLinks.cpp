#include "ai/PathMap.h"
#include "world/Feature.h"
#include "world/ProtoWorld.h"

// Links are one-way: each call appends to the lists of its own cell's node
// only, and the neighbour makes the reverse link, if any, on its own turn.

namespace {

PathNode* linkTarget(int x, int y, int z, PathMap* m, ProtoWorld* w, int dir)
{
    const glm::ivec3 n = glm::ivec3(x, y, z) + dirStep(dir);
    if (const Feature* f = w ? w->get(n.x, n.y, n.z) : nullptr; f && !f->canEnter(-dir))
        return nullptr;
    return m->get(n);
}

void link(int x, int y, int z, PathMap* m, ProtoWorld* w, int dir, bool air)
{
    if (!m)
        return;
    PathNode* self = m->get(x, y, z);
    PathNode* to = linkTarget(x, y, z, m, w, dir);
    if (self && to)
        (air ? self->air : self->ground).push_back(to);
}

// The top side of a stair in the cell below, or 0 when none is there.
int stairTopBelow(int x, int y, int z, ProtoWorld* w)
{
    const Feature* below = w ? w->get(x, y - 1, z) : nullptr;
    return below && below->getType() == kFullStair ? static_cast<const FullStair*>(below)->topSide() : 0;
}

// Whether a walker gets from the cell into its neighbour in direction dir
// as far as that neighbour's floor goes: a walkway's floor is ten blocks
// wide in the middle of its cell, and its long sides are open, so it is
// walked onto only at its ends (or dropped onto from above). A link from
// beside it would lead a walker to the edge of the gap and leave it there.
bool walksOnto(int x, int y, int z, ProtoWorld* w, int dir)
{
    if (dir == 2 || dir == -2 || !w)
        return true;
    const glm::ivec3 n = glm::ivec3(x, y, z) + dirStep(dir);
    const Feature* f = w->get(n.x, n.y, n.z);
    if (!f || f->getType() != kPath)
        return true;
    const int along = static_cast<const Path*>(f)->face ? 1 : 4;
    return dir == along || dir == -along;
}

// The sideways links of a floor-like cell, then up by air.
void floorLinks(int x, int y, int z, PathMap* m, ProtoWorld* w)
{
    for (int d : {1, -1, 4, -4})
        groundConnect(x, y, z, m, w, d);
    for (int d : {1, -1, 4, -4, 2})
        airConnect(x, y, z, m, w, d);
}

} // namespace

void groundConnect(int x, int y, int z, PathMap* m, ProtoWorld* w, int dir)
{
    if (!walksOnto(x, y, z, w, dir))
        return;
    link(x, y, z, m, w, dir, false);
}

void airConnect(int x, int y, int z, PathMap* m, ProtoWorld* w, int dir)
{
    link(x, y, z, m, w, dir, true);
}

void voidConnect(int x, int y, int z, PathMap* m, ProtoWorld* w)
{
    groundConnect(x, y, z, m, w, -2);
    if (const int t = stairTopBelow(x, y, z, w))
        groundConnect(x, y, z, m, w, t);
    for (int d : {1, -1, 4, -4, 2, -2})
        airConnect(x, y, z, m, w, d);
}

void Flatform::connect(int x, int y, int z, PathMap* m, ProtoWorld* w)
{
    floorLinks(x, y, z, m, w);
}

void Level::connect(int x, int y, int z, PathMap* m, ProtoWorld* w)
{
    floorLinks(x, y, z, m, w);
}

void Path::connect(int x, int y, int z, PathMap* m, ProtoWorld* w)
{
    groundConnect(x, y, z, m, w, face ? 1 : 4);
    groundConnect(x, y, z, m, w, face ? -1 : -4);
    for (int d : {1, -1, 4, -4, 2})
        airConnect(x, y, z, m, w, d);
}

void Building::connect(int x, int y, int z, PathMap* m, ProtoWorld* w)
{
    groundConnect(x, y, z, m, w, -2);
    airConnect(x, y, z, m, w, -2);
    airConnect(x, y, z, m, w, 2);
}

void FullStair::connect(int x, int y, int z, PathMap* m, ProtoWorld* w)
{
    groundConnect(x, y, z, m, w, 2);
    airConnect(x, y, z, m, w, 2);
    groundConnect(x, y, z, m, w, footSide());
    airConnect(x, y, z, m, w, footSide());
}

void Landing::connect(int x, int y, int z, PathMap* m, ProtoWorld* w)
{
    if (const int t = stairTopBelow(x, y, z, w)) {
        groundConnect(x, y, z, m, w, -2);
        groundConnect(x, y, z, m, w, t);
    }
    for (int d : {1, 2, -2, 4, -1, -4})
        airConnect(x, y, z, m, w, d);
}

void connectCell(int x, int y, int z, PathMap* m, ProtoWorld* w)
{
    if (Feature* f = w ? w->get(x, y, z) : nullptr)
        f->connect(x, y, z, m, w);
    else
        voidConnect(x, y, z, m, w);
}
