#pragma once

#include <list>
#include <memory>

/**
 * Sparse octree over a cube of 2^depth integer cells a side. Cells outside
 * the grid are ignored by `add` and `erase` and answer null to `get`.
 * `Octree<Module*>` holds pointers it never deletes.
 */
template <typename T>
class Octree {
public:
    explicit Octree(int depth) : size(depth), center(depth > 0 ? 1 << (depth - 1) : 0),
                                 head(std::make_unique<Node>(depth)) {}

    void add(T obj, int x, int y, int z)
    {
        if (!inside(x, y, z))
            return;
        Node* n = head.get();
        while (n->level > 0) {
            auto& child = n->kids[pick(n, x, y, z)];
            if (!child)
                child = std::make_unique<Node>(n->level - 1);
            n = child.get();
        }
        n->obj = obj;
    }

    T* get(int x, int y, int z) const
    {
        if (!inside(x, y, z))
            return nullptr;
        Node* n = head.get();
        while (n && n->level > 0)
            n = n->kids[pick(n, x, y, z)].get();
        return n ? &n->obj : nullptr;
    }

    void erase(int x, int y, int z)
    {
        if (!inside(x, y, z))
            return;
        Node* n = head.get();
        while (n->level > 1) {
            n = n->kids[pick(n, x, y, z)].get();
            if (!n)
                return;
        }
        n->kids[pick(n, x, y, z)].reset();
    }

    void clear() { head = std::make_unique<Node>(size); }

    // Every stored element, pre-order with the children in the order
    // xyz, Xyz, XYz, xYz, xyZ, XyZ, XYZ, xYZ.
    std::list<T*> toList() const
    {
        std::list<T*> out;
        collect(head.get(), out);
        return out;
    }

private:
    struct Node {
        explicit Node(int l) : level(l) {}
        int level;
        std::unique_ptr<Node> kids[8];
        T obj{};
    };

    bool inside(int x, int y, int z) const
    {
        const int n = 1 << size;
        return x >= 0 && y >= 0 && z >= 0 && x < n && y < n && z < n;
    }

    // Chooses the child and makes the coordinates relative to it.
    static int pick(const Node* n, int& x, int& y, int& z)
    {
        const int h = 1 << (n->level - 1);
        const bool ux = x >= h, uy = y >= h, uz = z >= h;
        if (ux) x -= h;
        if (uy) y -= h;
        if (uz) z -= h;
        static const int order[2][2] = {{0, 3}, {1, 2}};  // [ux][uy] -> xyz, xYz / Xyz, XYz
        return order[ux][uy] + (uz ? 4 : 0);
    }

    static void collect(Node* n, std::list<T*>& out)
    {
        if (n->level == 0) {
            out.push_back(&n->obj);
            return;
        }
        for (auto& k : n->kids)
            if (k)
                collect(k.get(), out);
    }

    int size;
    int center;
    std::unique_ptr<Node> head;
};
