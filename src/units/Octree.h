#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <type_traits>
#include <utility>

#include <glm/glm.hpp>

#include "engine/Recycle.h"

// Line against the cube of centre m and half side h: the face code (+-1 x,
// +-2 y, +-4 z) of the crossing with the smallest line parameter below 1000,
// behind the origin included; 0 when the line misses. Every comparison is
// strict, so a line grazing an edge or a corner does not cross.
int intersectTest(glm::vec3 p, glm::vec3 d, glm::vec3 m, float h);

// Offers a child's ray result r to the best one so far: r wins when it is a
// hit, its cell corner lies ahead of the origin and is nearer than bestDist.
void testCell(glm::vec4& best, float& bestDist, glm::vec4 r, glm::vec3 pos, glm::vec3 dir);

// True for a cell of the 16-cube grid of designs, sectors and streams
// (0..15 on every axis).
constexpr bool onGrid(int x, int y, int z)
{
    return unsigned(x) < 16u && unsigned(y) < 16u && unsigned(z) < 16u;
}
// The same for a point holding whole numbers; a non-finite point is off the grid.
inline bool onGrid(glm::vec3 p)
{
    return p.x >= 0 && p.y >= 0 && p.z >= 0 && p.x <= 15 && p.y <= 15 && p.z <= 15;
}

namespace octree {
// Low-corner offset of child i, in halves of the parent's side. The children
// are held in the order xyz, Xyz, XYz, xYz, xyZ, XyZ, XYZ, xYZ (a capital is
// the upper half on that axis).
inline constexpr int kOffX[8] = {0, 1, 1, 0, 0, 1, 1, 0};
inline constexpr int kOffY[8] = {0, 0, 1, 1, 0, 0, 1, 1};
inline constexpr int kOffZ[8] = {0, 0, 0, 0, 1, 1, 1, 1};
// The box query visits the upper y half first.
inline constexpr int kBoxOrder[8] = {2, 6, 3, 7, 1, 5, 0, 4};
// Child index of the halves (ux, uy, uz), each 0 or 1.
inline constexpr int childIndex(int ux, int uy, int uz)
{
    return uz * 4 + (uy ? (ux ? 2 : 3) : (ux ? 1 : 0));
}
// Child index by the halves packed as ux | uy << 1 | uz << 2.
inline constexpr int kChildOfBits[8] = {0, 1, 3, 2, 4, 5, 7, 6};

// Nodes handed out from chunks that never move: the first holds kFirst, each
// next one four times as many, so a full 16-cube takes a handful of
// allocations. `reset` keeps the chunks for reuse. The chunks are recycled
// memory: a small tree made and dropped every tick (a scrap pile's design)
// allocates nothing.
template <typename U, size_t kFirst>
class NodePool {
    static_assert(std::is_trivially_copyable_v<U> && std::is_trivially_destructible_v<U>);

public:
    U* alloc()
    {
        if (used == capacity(chunk)) {
            ++chunk;
            used = 0;
        }
        if (!chunks[chunk]) {
            const size_t bytes = capacity(chunk) * sizeof(U);
            chunks[chunk] = Chunk(static_cast<U*>(recycledNew(bytes)), ChunkFree{bytes});
        }
        U* u = ::new (static_cast<void*>(&chunks[chunk][used++])) U{};
        return u;
    }
    void reset()
    {
        chunk = 0;
        used = 0;
    }

private:
    static constexpr size_t capacity(size_t k) { return kFirst << (2 * k); }
    struct ChunkFree {
        size_t bytes = 0;
        void operator()(U* p) const noexcept { recycledDelete(p, bytes); }
    };
    using Chunk = std::unique_ptr<U[], ChunkFree>;
    std::array<Chunk, 12> chunks{};
    size_t chunk = 0;
    size_t used = 0;
};
}

/**
 * Sparse container over a cube of 2^size integer cells a side (depth 4, 16
 * cells, in every use). `Octree<Block>` keeps copies; `Octree<Module*>` keeps
 * pointers and never creates or deletes what they point at. Inner nodes stay
 * until `clear`. The nodes live in pools owned by the tree, so the tree moves
 * cheaply and a stored element keeps its address until its cell is erased or
 * the tree cleared. No lock: one thread at a time.
 *
 * Elements are plain values (a block, a pointer). The lowest inner level
 * holds its eight cells itself, with a bit per cell that is stored.
 */
template <typename T>
class Octree : public Recycled {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>,
                  "an octree holds plain values");

public:
    explicit Octree(int depth) : size(depth < 1 ? 1 : depth), center(depth > 0 ? 1 << (depth - 1) : 0),
          span(depth > 0 ? 1 << depth : 1)
    {
        head = newNode(size);
    }
    // Moving keeps every element at its address; a moved-from tree may only
    // be assigned to or destroyed.
    Octree(Octree&&) noexcept = default;
    Octree& operator=(Octree&&) noexcept = default;
    Octree(const Octree&) = delete;
    Octree& operator=(const Octree&) = delete;

    int getSize() const { return size; }
    int getCenter() const { return center; }

    // Stores the element at the cell, overwriting what was there; cells
    // outside 0..2^size-1 are ignored.
    void add(const T& obj, int x, int y, int z)
    {
        if (!inside(x, y, z))
            return;
        void* n = head;
        for (int level = size; level > 1; --level) {
            void*& c = static_cast<Inner*>(n)->child[pick(level, x, y, z)];
            if (!c)
                c = newNode(level - 1);
            n = c;
        }
        Bottom* b = static_cast<Bottom*>(n);
        const int i = pick(1, x, y, z);
        b->obj[i] = obj;
        b->used = static_cast<uint8_t>(b->used | (1u << i));
    }

    // The stored element at the cell, valid until it is erased or the tree
    // cleared; null outside the grid or for an empty cell.
    T* get(int x, int y, int z) const
    {
        if (!inside(x, y, z))
            return nullptr;
        void* n = head;
        for (int level = size; level > 1; --level) {
            n = static_cast<Inner*>(n)->child[pick(level, x, y, z)];
            if (!n)
                return nullptr;
        }
        Bottom* b = static_cast<Bottom*>(n);
        const int i = pick(1, x, y, z);
        return (b->used >> i) & 1u ? &b->obj[i] : nullptr;
    }

    // Empties the cell; inner nodes are kept for a later add.
    void erase(int x, int y, int z)
    {
        if (!inside(x, y, z))
            return;
        void* n = head;
        for (int level = size; level > 1; --level) {
            n = static_cast<Inner*>(n)->child[pick(level, x, y, z)];
            if (!n)
                return;
        }
        Bottom* b = static_cast<Bottom*>(n);
        b->used = static_cast<uint8_t>(b->used & ~(1u << pick(1, x, y, z)));
    }

    // Empties the tree; its memory is kept for the cells added next.
    void clear()
    {
        inners.reset();
        bottoms.reset();
        head = newNode(size);
    }

    // Calls f(element) or f(element, cell) for every stored element, lower-z
    // half before upper, then the quadrants (low x, low y), (high x, low y),
    // (high x, high y), (low x, high y), recursively. Allocates nothing. The
    // visitor may change the element but not add or erase cells.
    template <typename F>
    void forEach(F&& f) const
    {
        walk(head, size, glm::ivec3(0), f);
    }

    // The first stored element, in `forEach` order, for which pred(element)
    // is true; null when none is.
    template <typename P>
    T* findFirst(P&& pred) const
    {
        return find(head, size, pred);
    }

    // Every stored element, in `forEach` order.
    std::list<T*> toList() const
    {
        std::list<T*> out;
        forEach([&](T& obj) { out.push_back(&obj); });
        return out;
    }

    // Calls f(x, y, z, element) for every stored cell, in the order of
    // `toList`; allocates nothing.
    template <typename F>
    void forEachCell(F&& f) const
    {
        forEach([&f](T& obj, glm::ivec3 c) { f(c.x, c.y, c.z, obj); });
    }

    // The stored cell whose low corner is nearest ahead of pos along the line,
    // in x, y, z, and the face code through which the line enters it in w;
    // (0,0,0,0) when nothing is hit. Corners 10000 or more away never win.
    glm::vec4 rayIntersect(glm::vec3 pos, glm::vec3 dir) const
    {
        const Ray r{pos, dir, glm::normalize(dir)};
        return ray(head, size, glm::vec3(0.0f), r, kFar);
    }

    // The overlapping stored cell with the greatest y (the first visited among
    // equals), for the box from corner to corner + extent; (-1,-1,-1) when
    // none. The tree is guarded by the bound 16 whatever its depth.
    glm::vec3 AABBIntersect(glm::vec3 corner, glm::vec3 extent) const
    {
        const glm::vec3 far = corner + extent;
        if (corner.x > 16 || corner.y > 16 || corner.z > 16 || far.x < 0 || far.y < 0 || far.z < 0)
            return glm::vec3(-1.0f);
        return box(head, size, corner, extent);
    }

private:
    // An inner node above the lowest level: eight children, null when absent.
    struct Inner {
        void* child[8];
    };
    // A node of level 1: its eight cells and a bit for each stored one.
    struct Bottom {
        T obj[8];
        uint8_t used;
    };
    struct Ray {
        glm::vec3 pos, dir, unit;
    };
    static constexpr float kFar = 10000.0f;

    void* newNode(int level)
    {
        if (level > 1)
            return inners.alloc();
        return bottoms.alloc();
    }

    bool inside(int x, int y, int z) const
    {
        return unsigned(x) < unsigned(span) && unsigned(y) < unsigned(span) && unsigned(z) < unsigned(span);
    }

    // The child of a node of that level holding the cell.
    static int pick(int level, int x, int y, int z)
    {
        const int s = level - 1;
        return octree::kChildOfBits[((x >> s) & 1) | (((y >> s) & 1) << 1) | (((z >> s) & 1) << 2)];
    }

    static glm::ivec3 offset(int i, int half)
    {
        return half * glm::ivec3(octree::kOffX[i], octree::kOffY[i], octree::kOffZ[i]);
    }

    template <typename F>
    static void walk(const void* n, int level, glm::ivec3 o, F& f)
    {
        if (level == 1) {
            const Bottom* b = static_cast<const Bottom*>(n);
            for (int i = 0; i < 8; ++i) {
                if (!((b->used >> i) & 1u))
                    continue;
                T& obj = const_cast<T&>(b->obj[i]);
                if constexpr (std::is_invocable_v<F&, T&, glm::ivec3>)
                    f(obj, o + offset(i, 1));
                else
                    f(obj);
            }
            return;
        }
        const Inner* in = static_cast<const Inner*>(n);
        const int half = 1 << (level - 1);
        for (int i = 0; i < 8; ++i)
            if (in->child[i])
                walk(in->child[i], level - 1, o + offset(i, half), f);
    }

    template <typename P>
    static T* find(const void* n, int level, P& pred)
    {
        if (level == 1) {
            const Bottom* b = static_cast<const Bottom*>(n);
            for (int i = 0; i < 8; ++i) {
                T& obj = const_cast<T&>(b->obj[i]);
                if (((b->used >> i) & 1u) && pred(obj))
                    return &obj;
            }
            return nullptr;
        }
        const Inner* in = static_cast<const Inner*>(n);
        for (void* c : in->child)
            if (c)
                if (T* hit = find(c, level - 1, pred))
                    return hit;
        return nullptr;
    }

    // Offers a candidate cell corner: it wins when it lies ahead of the
    // origin and is nearer than the best so far (the same test as testCell).
    static void offer(glm::vec4& best, float& bestDist, glm::vec4 r, const Ray& ray)
    {
        if (r == glm::vec4(0.0f))
            return;
        const glm::vec3 to = glm::vec3(r) - ray.pos;
        const float dist = glm::length(to);
        if (!(dist < bestDist))
            return;
        if (dist == 0.0f || glm::dot(to / dist, ray.unit) <= 0.0f)
            return;
        best = r;
        bestDist = dist;
    }

    // Whether some corner of the cells of the node with low corner o and side
    // 2h could lie nearer to the origin than `bound`: a cheap, slightly
    // generous test, so skipping a node never changes the answer.
    static bool mayBeat(glm::vec3 o, float h, const Ray& r, float bound)
    {
        const glm::vec3 hi = o + glm::vec3(2.0f * h - 1.0f);
        const glm::vec3 gap = glm::max(glm::max(o - r.pos, r.pos - hi), glm::vec3(0.0f));
        const float lower = glm::length(gap);
        return lower <= bound * 1.0001f + 0.001f;
    }

    // The node's best cell, as the children are offered in their order; a
    // child whose cells all lie at `bound` or farther cannot change what the
    // caller keeps and is not visited.
    static glm::vec4 ray(const void* n, int level, glm::vec3 o, const Ray& r, float bound)
    {
        const float h = float(1 << (level - 1));
        const int face = intersectTest(r.pos, r.dir, o + glm::vec3(h), h);
        if (face == 0)
            return glm::vec4(0.0f);
        glm::vec4 best(0.0f);
        float bestDist = kFar;
        if (level == 1) {
            const Bottom* b = static_cast<const Bottom*>(n);
            for (int i = 0; i < 8; ++i) {
                if (!((b->used >> i) & 1u))
                    continue;
                const glm::vec3 co = o + glm::vec3(octree::kOffX[i], octree::kOffY[i], octree::kOffZ[i]);
                const int f = intersectTest(r.pos, r.dir, co + glm::vec3(0.5f), 0.5f);
                if (f != 0)
                    offer(best, bestDist, glm::vec4(co, float(f)), r);
            }
            return best;
        }
        const Inner* in = static_cast<const Inner*>(n);
        for (int i = 0; i < 8; ++i) {
            if (!in->child[i])
                continue;
            const glm::vec3 co = o + h * glm::vec3(octree::kOffX[i], octree::kOffY[i], octree::kOffZ[i]);
            const float limit = bestDist < bound ? bestDist : bound;
            if (!mayBeat(co, h / 2.0f, r, limit))
                continue;
            offer(best, bestDist, ray(in->child[i], level - 1, co, r, limit), r);
        }
        return best;
    }

    static glm::vec3 box(const void* n, int level, glm::vec3 corner, glm::vec3 extent)
    {
        const float h = float(1 << (level - 1));
        const glm::vec3 far = corner + extent;
        // Bit a of `reach` (x 0, y 1, z 2) for the upper half, a + 3 for the lower.
        const unsigned reach = unsigned(far.x >= h) | unsigned(far.y >= h) << 1 | unsigned(far.z >= h) << 2 |
                               unsigned(corner.x < h) << 3 | unsigned(corner.y < h) << 4 | unsigned(corner.z < h) << 5;
        glm::vec3 best(-1.0f);
        for (int k = 0; k < 8; ++k) {
            // The upper y half comes first; any cell found there is higher
            // than every cell of the lower half.
            if (k == 4 && best.y >= 0.0f)
                break;
            const int i = octree::kBoxOrder[k];
            const int off[3] = {octree::kOffX[i], octree::kOffY[i], octree::kOffZ[i]};
            bool reaches = true;
            for (int a = 0; a < 3; ++a)
                reaches = reaches && ((reach >> (off[a] ? a : a + 3)) & 1u);
            if (!reaches)
                continue;
            const glm::vec3 shift = h * glm::vec3(off[0], off[1], off[2]);
            glm::vec3 r;
            if (level == 1) {
                // A cell answers (0,0,0): the halving tests have decided the overlap.
                if (!((static_cast<const Bottom*>(n)->used >> i) & 1u))
                    continue;
                r = glm::vec3(0.0f);
            } else {
                const void* c = static_cast<const Inner*>(n)->child[i];
                if (!c)
                    continue;
                r = box(c, level - 1, corner - shift, extent);
                if (r == glm::vec3(-1.0f))
                    continue;
            }
            const glm::vec3 cand = r + shift;
            if (cand.y > best.y)
                best = cand;
        }
        return best;
    }

    int size;     // depth: 2^size cells a side
    int center;   // half the side
    int span;     // cells a side
    void* head;   // the root: an inner node, or the lowest level for depth 1
    octree::NodePool<Inner, 4> inners;
    octree::NodePool<Bottom, 16> bottoms;
};
