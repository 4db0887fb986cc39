#include "ai/PathMap.h"

#include <algorithm>
#include <cstdlib>

#include "engine/Random.h"
#include "world/GridIndex.h"
#include "world/LuRay.h"
#include "world/Sector.h"
#include "world/World.h"

namespace {

// Heap order: the entry that leaves first compares greatest.
bool later(const auto& a, const auto& b)
{
    return a.key != b.key ? a.key > b.key : a.seq > b.seq;
}

bool offGrid(glm::ivec3 v)
{
    return v.x == kOffGrid || v.y == kOffGrid || v.z == kOffGrid;
}

}

PathMap::PathMap(int w, int h, int d) : nodes(size_t(w) * size_t(h) * size_t(d)), width(w), height(h), depth(d)
{
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h; ++y)
            for (int z = 0; z < d; ++z)
                get(x, y, z)->pos = glm::ivec3(x, y, z);
    // A search enters each node once, so no list of it outgrows the map:
    // searching allocates nothing.
    open.reserve(nodes.size());
    visited.reserve(nodes.size());
    route.reserve(nodes.size());
    points.reserve(nodes.size() + 1);
    floodMark.assign(nodes.size(), 0);
    floodStack.reserve(nodes.size());
}

void PathMap::flood(glm::ivec3 start, bool air)
{
    ++floodGen;
    floodStack.clear();
    PathNode* first = get(start);
    if (!first)
        return;
    const auto mark = [this](PathNode* n) {
        uint32_t& m = floodMark[static_cast<size_t>(n - nodes.data())];
        if (m == floodGen)
            return false;
        m = floodGen;
        return true;
    };
    mark(first);
    floodStack.push_back(first);
    while (!floodStack.empty()) {
        PathNode* n = floodStack.back();
        floodStack.pop_back();
        for (PathNode* next : air ? n->air : n->ground)
            if (mark(next))
                floodStack.push_back(next);
    }
}

bool PathMap::reached(glm::ivec3 cell) const
{
    if (floodGen == 0 || cell.x < 0 || cell.y < 0 || cell.z < 0 || cell.x >= width || cell.y >= height || cell.z >= depth)
        return false;
    return floodMark[(size_t(cell.x) * size_t(height) + size_t(cell.y)) * size_t(depth) + size_t(cell.z)] == floodGen;
}

PathNode* PathMap::get(int x, int y, int z)
{
    if (x < 0 || y < 0 || z < 0 || x >= width || y >= height || z >= depth)
        return nullptr;
    return &nodes[(size_t(x) * size_t(height) + size_t(y)) * size_t(depth) + size_t(z)];
}

float getWeight(const PathNode* node, glm::ivec3 dest)
{
    const glm::ivec3 d = glm::abs(dest - node->pos);
    return float(node->weight + d.x + d.y + d.z);
}

void backTrace(PathNode* found, std::vector<PathNode*>& visited, std::vector<glm::ivec3>& route)
{
    route.clear();
    for (PathNode* n = found; n; n = n->from)
        route.push_back(n->pos);
    for (PathNode* n : visited) {
        n->weight = -1;
        n->from = nullptr;
    }
    visited.clear();
}

void PathMap::push(float key, PathNode* n)
{
    open.push_back({key, openSeq++, n});
    std::push_heap(open.begin(), open.end(), [](const Open& a, const Open& b) { return later(a, b); });
}

PathNode* PathMap::pop()
{
    std::pop_heap(open.begin(), open.end(), [](const Open& a, const Open& b) { return later(a, b); });
    PathNode* n = open.back().node;
    open.pop_back();
    return n;
}

const std::vector<glm::ivec3>& PathMap::search(glm::ivec3 start, glm::ivec3 dest, bool air)
{
    route.clear();
    PathNode* first = get(start);
    if (!first)
        return route;
    open.clear();
    openSeq = 0;
    visited.clear();
    first->weight = 0;
    push(0.0f, first);
    visited.push_back(first);
    while (!open.empty()) {
        PathNode* n = pop();
        if (n->pos == dest) {
            open.clear();
            backTrace(n, visited, route);
            return route;
        }
        for (PathNode* next : air ? n->air : n->ground) {
            if (next->weight >= 0)
                continue;
            next->weight = n->weight + 1;
            next->from = n;
            visited.push_back(next);
            push(getWeight(next, dest), next);
        }
    }
    for (PathNode* n : visited) {
        n->weight = -1;
        n->from = nullptr;
    }
    visited.clear();
    return route;
}

const std::vector<glm::ivec3>& PathMap::getGroundPath(glm::ivec3 start, glm::ivec3 dest)
{
    return search(start, dest, false);
}

const std::vector<glm::ivec3>& PathMap::getAirPath(glm::ivec3 start, glm::ivec3 dest)
{
    return search(start, dest, true);
}

glm::vec3 PathMap::standPoint(glm::vec3 p, float height)
{
    const glm::ivec3 c = sectorIndex(p);
    const Sector* s = theWorld ? theWorld->getSector(c) : nullptr;
    const float f = s ? float(s->getFloor()) : 8.0f;
    return glm::vec3(p.x, float(c.y) * 16.0f + f + height, p.z);
}

glm::vec3 PathMap::startInCell(glm::vec3 p)
{
    const glm::vec3 moved = p + glm::vec3(0.01f);
    const glm::ivec3 own = sectorIndex(p), next = sectorIndex(moved);
    glm::vec3 out;
    for (int a = 0; a < 3; ++a)
        out[a] = next[a] == own[a] ? moved[a] : p[a];
    return out;
}

const std::vector<glm::vec3>& PathMap::getRealPath(glm::vec3 start, glm::vec3 dest, bool canFly, float unitHeight, bool* can)
{
    start = startInCell(start);
    dest += glm::vec3(0.01f);
    const glm::ivec3 from = sectorIndex(start);
    const glm::ivec3 to = sectorIndex(dest);
    // A point off every grid has no cell: no route (and no search).
    route.clear();
    if (!offGrid(from) && !offGrid(to))
        search(from, to, canFly);

    const auto centre = [&](glm::ivec3 c) { return standPoint(sectorCentre(c), unitHeight); };
    // A walker changes level on a stair, up its ramp into the cell over its
    // top or down from there onto the ramp, or by dropping off an edge. The
    // centre of the cell over the top on the way up, and of the stair on
    // the way down, hangs over the middle of the ramp, where the walker
    // passes under it: it could never reach it. So a cell entered from
    // another level and left sideways has its way point in the middle of
    // the side it is left by, at the height the walker stands at in the
    // cell beyond (after a drop that is on the floor it landed on).
    const auto wayPoint = [&](size_t k) {
        const glm::ivec3 c = route[k];
        if (canFly || k + 1 >= route.size() || route[k + 1].y == c.y || route[k - 1].y != c.y)
            return centre(c);
        const glm::ivec3 next = route[k - 1];
        glm::vec3 p = sectorCentre(c) + 8.0f * glm::vec3(next - c);
        p.y = centre(next).y;
        return p;
    };
    points.clear();
    glm::vec3 anchor = start;
    for (int i = int(route.size()) - 2; i >= 0; --i) {
        if (!canPathStraight(anchor, centre(route[size_t(i)]), canFly)) {
            anchor = wayPoint(size_t(i) + 1);
            points.push_back(anchor);
        }
    }
    if (can)
        *can = !route.empty();
    return points;
}

bool PathMap::canPathStraight(glm::vec3 start, glm::vec3 dest, bool air)
{
    glm::ivec3 cur = sectorIndex(start);
    const glm::ivec3 target = sectorIndex(dest);
    if (offGrid(cur) || offGrid(target))
        return false;
    if (cur == target)
        return true;
    LuRay ray(start, dest - start);
    for (int step = 0; step < 200; ++step) {
        if (cur == target)
            return true;
        const glm::ivec3 next = ray.getNextSectorPos();
        if (!canPath(cur, next, air))
            return false;
        cur = next;
    }
    return true;
}

bool PathMap::canPath(glm::ivec3 a, glm::ivec3 b, bool air)
{
    const PathNode* n = get(a);
    if (!n)
        return false;
    for (const PathNode* m : air ? n->air : n->ground)
        if (m->pos == b)
            return true;
    return false;
}

glm::ivec3 PathMap::findNearBuildSector(glm::ivec3 cell)
{
    const PathNode* n = get(cell);
    if (!n)
        return cell;
    if (n->ground.empty()) {
        if (n->air.empty())
            return cell;
        return n->air[size_t(randomInt()) % n->air.size()]->pos;
    }
    for (int i = 0; i < 4; ++i) {
        const PathNode* c = n->ground[size_t(randomInt()) % n->ground.size()];
        if (c->pos.y == cell.y)
            return c->pos;
    }
    return cell;
}
