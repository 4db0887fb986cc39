// The hit tests that find a unit's modules: the ray trace and area damage.
#include "units/Unit.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cmath>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "units/BluePrint.h"
#include "units/Module.h"
#include "units/Octree.h"
#include "world/Sector.h"
#include "world/World.h"

void Unit::cacheTurn(float angle) const
{
    if (std::bit_cast<uint32_t>(angle) != std::bit_cast<uint32_t>(turnAngle)) {
        turnAngle = angle;
        turnCos = std::cos(angle);
        turnSin = std::sin(angle);
    }
}

glm::mat4 Unit::turnedY(const glm::mat4& m, float angle) const
{
    cacheTurn(angle);
    // glm::rotate's own steps, with the axis (0, 1, 0).
    const float c = turnCos, s = turnSin;
    const glm::vec3 axis(glm::normalize(glm::vec3(0.0f, 1.0f, 0.0f)));
    const glm::vec3 temp((1.0f - c) * axis);
    glm::mat4 turn;
    turn[0][0] = c + temp[0] * axis[0];
    turn[0][1] = temp[0] * axis[1] + s * axis[2];
    turn[0][2] = temp[0] * axis[2] - s * axis[1];
    turn[1][0] = temp[1] * axis[0] - s * axis[2];
    turn[1][1] = c + temp[1] * axis[1];
    turn[1][2] = temp[1] * axis[2] + s * axis[0];
    turn[2][0] = temp[2] * axis[0] + s * axis[1];
    turn[2][1] = temp[2] * axis[1] - s * axis[0];
    turn[2][2] = c + temp[2] * axis[2];
    glm::mat4 out;
    out[0] = m[0] * turn[0][0] + m[1] * turn[0][1] + m[2] * turn[0][2];
    out[1] = m[0] * turn[1][0] + m[1] * turn[1][1] + m[2] * turn[1][2];
    out[2] = m[0] * turn[2][0] + m[1] * turn[2][1] + m[2] * turn[2][2];
    out[3] = m[3];
    return out;
}

Module* Unit::trace(glm::vec3 origin, glm::vec3 dir) const
{
    glm::mat4 place = glm::translate(glm::mat4(1.0f), fData.pos);
    place = turnedY(place, fData.angle.y);
    place = glm::translate(place, -center);
    Module* best = nullptr;
    float bestDist = 1000000.0f;
    for (Module* m : blocks) {
        const glm::vec3 w = glm::vec3(place * glm::vec4(m->getPos(), 1.0f));
        const glm::vec3 v = origin - w;
        if (glm::length(v - glm::dot(v, dir) * dir) >= 1.0f)
            continue;
        const glm::vec3 o = w - origin;
        const float d2 = glm::dot(o, o);
        if (d2 < bestDist) {
            bestDist = d2;
            best = m;
        }
    }
    return best;
}

namespace {
// The unit's modules by cell (list index + 1, 0 empty), for the cover test.
struct CellGrid {
    uint16_t at[16][16][16];
};

// The occupied cell the line through g along d meets whose low corner is
// nearest ahead of g, with the octree ray's rules (strict crossing, corners
// 10000 or more away never win); (0,0,0) for none. Walks the cells the line
// crosses inside the 16-cube one by one, so it needs no tree.
glm::vec3 firstCover(const CellGrid& grid, glm::vec3 g, glm::vec3 d)
{
    // A blast at a cell's very centre has no line to it: nothing covers it.
    if (d == glm::vec3(0.0f))
        return glm::vec3(0.0f);
    for (int a = 0; a < 3; ++a)
        if (!std::isfinite(g[a]) || !std::isfinite(d[a]))
            return glm::vec3(0.0f);
    float tEnter = -1e30f, tExit = 1e30f;
    for (int a = 0; a < 3; ++a) {
        if (d[a] == 0.0f) {
            if (g[a] < 0.0f || g[a] > 16.0f)
                return glm::vec3(0.0f);
            continue;
        }
        float t0 = (0.0f - g[a]) / d[a], t1 = (16.0f - g[a]) / d[a];
        if (t0 > t1)
            std::swap(t0, t1);
        tEnter = std::max(tEnter, t0);
        tExit = std::min(tExit, t1);
    }
    if (!(tEnter < tExit))
        return glm::vec3(0.0f);
    const glm::vec3 p = g + d * tEnter;
    glm::ivec3 cell(glm::floor(glm::clamp(p, glm::vec3(0.0f), glm::vec3(15.5f))));
    glm::ivec3 step(0);
    glm::vec3 tMax(1e30f), tDelta(1e30f);
    for (int a = 0; a < 3; ++a) {
        if (d[a] > 0.0f) {
            step[a] = 1;
            tMax[a] = (float(cell[a] + 1) - g[a]) / d[a];
        } else if (d[a] < 0.0f) {
            step[a] = -1;
            tMax[a] = (float(cell[a]) - g[a]) / d[a];
        }
        if (d[a] != 0.0f)
            tDelta[a] = 1.0f / std::fabs(d[a]);
    }
    glm::vec4 best(0.0f);
    float bestDist = 10000.0f;
    while (cell.x >= 0 && cell.y >= 0 && cell.z >= 0 && cell.x < 16 && cell.y < 16 && cell.z < 16) {
        if (grid.at[cell.x][cell.y][cell.z] != 0) {
            const glm::vec3 c(cell);
            const int face = intersectTest(g, d, c + glm::vec3(0.5f), 0.5f);
            if (face != 0)
                testCell(best, bestDist, glm::vec4(c, float(face)), g, d);
        }
        const int a = tMax.x <= tMax.y ? (tMax.x <= tMax.z ? 0 : 2) : (tMax.y <= tMax.z ? 1 : 2);
        cell[a] += step[a];
        tMax[a] += tDelta[a];
    }
    return glm::vec3(best);
}

// The cells a blast destroyed, kept between blasts with room for a whole
// unit: a blast allocates nothing.
std::vector<glm::vec3>& blastCells()
{
    static thread_local std::vector<glm::vec3> cells = [] {
        std::vector<glm::vec3> room;
        room.reserve(16 * 16 * 16);
        return room;
    }();
    return cells;
}
}

void Unit::reserveScratch()
{
    blastCells();
}

void Unit::doAOE(glm::vec3 point, float radius, Damage d, Sector* spill)
{
    glm::mat4 toGrid = glm::translate(glm::mat4(1.0f), center);
    toGrid = turnedY(toGrid, -angle.y);
    toGrid = glm::translate(toGrid, -pos - glm::vec3(0.5f));
    const glm::vec3 g = glm::vec3(toGrid * glm::vec4(point, 1.0f));
    const float r2 = radius * radius;
    auto reached = [&](const Module* m) {
        const glm::vec3 o = m->getPos() - g;
        return glm::dot(o, o) <= r2;
    };
    if (std::none_of(blocks.begin(), blocks.end(), reached))
        return;

    CellGrid grid{};
    for (size_t i = 0; i < blocks.size() && i < 0xFFFF; ++i) {
        const glm::ivec3 c(blocks[i]->getPos());
        if (glm::all(glm::greaterThanEqual(c, glm::ivec3(0))) && glm::all(glm::lessThan(c, glm::ivec3(16))))
            grid.at[c.x][c.y][c.z] = uint16_t(i + 1);
    }
    Sector* sector = spill ? spill : theWorld ? theWorld->sectorAt(pos) : nullptr;
    std::vector<glm::vec3>& destroyed = blastCells();
    destroyed.clear();
    for (Module* m : blocks) {
        if (!reached(m))
            continue;
        const glm::vec3 cell = m->getPos();
        const glm::vec3 h = firstCover(grid, g, cell + glm::vec3(0.5f) - g);
        const glm::vec3 toCell = cell - g, toCover = h - g;
        // A cover found at (0,0,0) counts as none, like a miss.
        const bool covered = h != cell && h != glm::vec3(0.0f) && glm::dot(toCell, toCell) > glm::dot(toCover, toCover);
        if (!covered && m->damage(d.light, d.heavy, sector, this))
            destroyed.push_back(cell);
    }
    for (const glm::vec3& cell : destroyed)
        removeMod(cell, 2, true);
}
