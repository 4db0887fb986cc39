#pragma once

#include <list>

#include <glm/glm.hpp>

// Line against the cube of centre m and half side h: the face code (+-1 x,
// +-2 y, +-4 z) of the crossing with the smallest line parameter below 1000,
// behind the origin included; 0 when the line misses. Every comparison is
// strict, so a line grazing an edge or a corner does not cross.
int intersectTest(glm::vec3 p, glm::vec3 d, glm::vec3 m, float h);

// Offers a child's ray result r to the best one so far: r wins when it is a
// hit, its cell corner lies ahead of the origin and is nearer than bestDist.
void testCell(glm::vec4& best, float& bestDist, glm::vec4 r, glm::vec3 pos, glm::vec3 dir);

/**
 * One node of an octree. The children are held in the order
 * xyz, Xyz, XYz, xYz, xyZ, XyZ, XYZ, xYZ (a capital is the upper half on
 * that axis); only a leaf's element is used.
 */
template <typename T>
struct Octnode {
    explicit Octnode(int lvl) : level(lvl), center(lvl > 0 ? float(1 << (lvl - 1)) : 0.5f) {}
    ~Octnode()
    {
        for (Octnode* c : child)
            delete c;
    }
    Octnode(const Octnode&) = delete;
    Octnode& operator=(const Octnode&) = delete;

    int level;      // 0 is a leaf (one cell)
    float center;   // half the node's side
    Octnode* child[8] = {};
    T obj{};
};

namespace octree {
// Low-corner offset of child i, in halves of the parent's side.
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
}

/**
 * Sparse container over a cube of 2^size integer cells a side (depth 4, 16
 * cells, in every use). `Octree<Block>` keeps copies; `Octree<Module*>` keeps
 * pointers and never creates or deletes what they point at. A leaf exists
 * for each stored cell; inner nodes stay until `clear`. No lock: one thread at
 * a time.
 */
template <typename T>
class Octree {
public:
    explicit Octree(int depth) : size(depth), center(depth > 0 ? 1 << (depth - 1) : 0), head(new Octnode<T>(depth)) {}
    ~Octree() { delete head; }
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
        Octnode<T>* n = head;
        while (n->level > 0) {
            Octnode<T>*& c = n->child[pick(n, x, y, z)];
            if (!c)
                c = new Octnode<T>(n->level - 1);
            n = c;
        }
        n->obj = obj;
    }

    // The stored element at the cell, valid until it is erased or the tree
    // cleared; null outside the grid or for an empty cell.
    T* get(int x, int y, int z) const
    {
        if (!inside(x, y, z))
            return nullptr;
        Octnode<T>* n = head;
        while (n->level > 0) {
            n = n->child[pick(n, x, y, z)];
            if (!n)
                return nullptr;
        }
        return &n->obj;
    }

    // Deletes the cell's leaf; inner nodes are kept for a later add.
    void erase(int x, int y, int z)
    {
        if (!inside(x, y, z) || head->level == 0)
            return;
        Octnode<T>* n = head;
        for (;;) {
            Octnode<T>*& c = n->child[pick(n, x, y, z)];
            if (!c)
                return;
            if (n->level == 1) {
                delete c;
                c = nullptr;
                return;
            }
            n = c;
        }
    }

    void clear()
    {
        delete head;
        head = new Octnode<T>(size);
    }

    // Every stored element, lower-z half before upper, then the quadrants
    // (low x, low y), (high x, low y), (high x, high y), (low x, high y),
    // recursively.
    std::list<T*> toList() const
    {
        std::list<T*> out;
        collect(head, out);
        return out;
    }

    // Calls f(x, y, z, element) for every stored cell, in the order of
    // `toList`; allocates nothing.
    template <typename F>
    void forEachCell(F&& f) const
    {
        visitCells(head, 0, 0, 0, f);
    }

    // The stored cell whose low corner is nearest ahead of pos along the line,
    // in x, y, z, and the face code through which the line enters it in w;
    // (0,0,0,0) when nothing is hit. Corners 10000 or more away never win.
    glm::vec4 rayIntersect(glm::vec3 pos, glm::vec3 dir) const
    {
        return ray(head, glm::vec3(0.0f), pos, dir);
    }

    // The overlapping stored cell with the greatest y (the first visited among
    // equals), for the box from corner to corner + extent; (-1,-1,-1) when
    // none. The tree is guarded by the bound 16 whatever its depth.
    glm::vec3 AABBIntersect(glm::vec3 corner, glm::vec3 extent) const
    {
        const glm::vec3 far = corner + extent;
        if (corner.x > 16 || corner.y > 16 || corner.z > 16 || far.x < 0 || far.y < 0 || far.z < 0)
            return glm::vec3(-1.0f);
        return box(head, corner, extent);
    }

private:
    bool inside(int x, int y, int z) const
    {
        const int n = 1 << size;
        return x >= 0 && y >= 0 && z >= 0 && x < n && y < n && z < n;
    }

    // Chooses the child holding the cell and makes the cell relative to it.
    static int pick(const Octnode<T>* n, int& x, int& y, int& z)
    {
        const int h = 1 << (n->level - 1);
        const int ux = x >= h, uy = y >= h, uz = z >= h;
        x -= ux * h;
        y -= uy * h;
        z -= uz * h;
        return octree::childIndex(ux, uy, uz);
    }

    static void collect(Octnode<T>* n, std::list<T*>& out)
    {
        if (n->level == 0)
            out.push_back(&n->obj);
        for (Octnode<T>* c : n->child)
            if (c)
                collect(c, out);
    }

    template <typename F>
    static void visitCells(const Octnode<T>* n, int x, int y, int z, F& f)
    {
        if (n->level == 0) {
            f(x, y, z, n->obj);
            return;
        }
        const int h = 1 << (n->level - 1);
        for (int i = 0; i < 8; ++i)
            if (n->child[i])
                visitCells(n->child[i], x + h * octree::kOffX[i], y + h * octree::kOffY[i], z + h * octree::kOffZ[i], f);
    }

    static glm::vec4 ray(const Octnode<T>* n, glm::vec3 o, glm::vec3 pos, glm::vec3 dir)
    {
        const float h = n->center;
        const int face = intersectTest(pos, dir, o + glm::vec3(h), h);
        if (face == 0)
            return glm::vec4(0.0f);
        if (n->level == 0)
            return glm::vec4(o, float(face));
        glm::vec4 best(0.0f);
        float bestDist = 10000.0f;
        for (int i = 0; i < 8; ++i) {
            if (!n->child[i])
                continue;
            const glm::vec3 co = o + h * glm::vec3(octree::kOffX[i], octree::kOffY[i], octree::kOffZ[i]);
            testCell(best, bestDist, ray(n->child[i], co, pos, dir), pos, dir);
        }
        return best;
    }

    static glm::vec3 box(const Octnode<T>* n, glm::vec3 corner, glm::vec3 extent)
    {
        if (n->level == 0)
            return glm::vec3(0.0f);
        const float h = n->center;
        const glm::vec3 far = corner + extent;
        const bool upper[3] = {far.x >= h, far.y >= h, far.z >= h};
        const bool lower[3] = {corner.x < h, corner.y < h, corner.z < h};
        glm::vec3 best(-1.0f);
        for (int i : octree::kBoxOrder) {
            const Octnode<T>* c = n->child[i];
            const int off[3] = {octree::kOffX[i], octree::kOffY[i], octree::kOffZ[i]};
            if (!c)
                continue;
            bool reaches = true;
            for (int a = 0; a < 3; ++a)
                reaches = reaches && (off[a] ? upper[a] : lower[a]);
            if (!reaches)
                continue;
            const glm::vec3 offset = h * glm::vec3(off[0], off[1], off[2]);
            const glm::vec3 r = box(c, corner - offset, extent);
            if (r == glm::vec3(-1.0f))
                continue;
            const glm::vec3 cand = r + offset;
            if (cand.y > best.y)
                best = cand;
        }
        return best;
    }

    int size;     // depth: 2^size cells a side
    int center;   // half the side
    Octnode<T>* head;
};
