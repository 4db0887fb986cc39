#pragma once

#include <glm/glm.hpp>

#include "engine/Recycle.h"

class ByteReader;
class ByteWriter;
class PathMap;
class ProtoWorld;
class Sector;

// Direction codes between a layout cell and a face neighbour: +1/-1 for
// +x/-x, +2/-2 for up/down, +4/-4 for +z/-z.
inline glm::ivec3 dirStep(int dir)
{
    const int s = dir > 0 ? 1 : -1;
    const int a = dir < 0 ? -dir : dir;
    return glm::ivec3(s * (a & 1), s * ((a & 2) / 2), s * ((a & 4) / 4));
}

// The feature kind codes; 0 is an empty cell, 7 is reserved and never made.
enum FeatureType : int {
    kFlatform = 1,
    kFullStair = 2,
    kPath = 3,
    kLanding = 4,
    kBuilding = 5,
    kLevel = 6,
};

/**
 * What one sector of a layout becomes: `build` adds its blocks to the
 * sector, `connect` adds the cell's links to the path map.
 */
class Feature : public Recycled {
public:
    virtual ~Feature() = default;
    virtual int getType() const = 0;
    // Adds the kind's blocks to the sector (nothing for a null sector). The
    // cell is the sector's grid index; w gives its neighbours.
    virtual void build(ProtoWorld* w, Sector* s) = 0;
    // Whether a ground or air link may enter this cell from its side dir
    // (the direction from here toward the cell the link comes from).
    virtual bool canEnter(int dir) const = 0;
    // Appends this cell's links to its own node's lists.
    virtual void connect(int x, int y, int z, PathMap* m, ProtoWorld* w) = 0;
    // The kind's payload in the stored layout (LayoutStream.cpp); a read past
    // the end leaves the reader failed.
    virtual void read(ByteReader& in) = 0;
    virtual void write(ByteWriter& out) const = 0;
};

// A floor with railings toward what cannot be walked into.
class Flatform : public Feature {
public:
    Flatform() = default;
    int getType() const override { return kFlatform; }
    void build(ProtoWorld* w, Sector* s) override;
    bool canEnter(int dir) const override { return dir != -2; }
    void connect(int x, int y, int z, PathMap* m, ProtoWorld* w) override;
    void read(ByteReader& in) override;
    void write(ByteWriter& out) const override;
};

// A 10-wide ramp climbing one sector: along z when `face`, along x
// otherwise; `rev` puts its foot at the low end of that axis.
class FullStair : public Feature {
public:
    FullStair(bool f, bool r) : face(f), rev(r) {}
    int getType() const override { return kFullStair; }
    void build(ProtoWorld* w, Sector* s) override;
    bool canEnter(int dir) const override { return dir == 2 || dir == footSide(); }
    void connect(int x, int y, int z, PathMap* m, ProtoWorld* w) override;
    void read(ByteReader& in) override;
    void write(ByteWriter& out) const override;
    // The side a walker steps on from, and the side it leaves at the top.
    int footSide() const { return (rev ? -1 : 1) * (face ? 4 : 1); }
    int topSide() const { return -footSide(); }

    bool face;
    bool rev;
};

// A 10-wide walkway: along x when `face`, along z otherwise.
class Path : public Feature {
public:
    explicit Path(bool f) : face(f) {}
    int getType() const override { return kPath; }
    void build(ProtoWorld* w, Sector* s) override;
    bool canEnter(int dir) const override { return dir != -2; }
    void connect(int x, int y, int z, PathMap* m, ProtoWorld* w) override;
    void read(ByteReader& in) override;
    void write(ByteWriter& out) const override;

    bool face;
};

// Two strips of floor beside the gap a stair arrives through from below.
class Landing : public Feature {
public:
    explicit Landing(bool f) : face(f) {}
    int getType() const override { return kLanding; }
    void build(ProtoWorld* w, Sector* s) override;
    bool canEnter(int) const override { return true; }
    void connect(int x, int y, int z, PathMap* m, ProtoWorld* w) override;
    void read(ByteReader& in) override;
    void write(ByteWriter& out) const override;

    bool face;
};

// A hollow tower filling the sector, roofed when nothing stands above it,
// with random windows.
class Building : public Feature {
public:
    Building() = default;
    int getType() const override { return kBuilding; }
    void build(ProtoWorld* w, Sector* s) override;
    bool canEnter(int dir) const override { return dir == 2 || dir == -2; }
    void connect(int x, int y, int z, PathMap* m, ProtoWorld* w) override;
    void read(ByteReader& in) override;
    void write(ByteWriter& out) const override;
};

// A raised block of terrain `height` blocks high, its walls framed where
// the neighbour is not a level of the same height.
class Level : public Feature {
public:
    explicit Level(int h) : height(h) {}
    int getType() const override { return kLevel; }
    void build(ProtoWorld* w, Sector* s) override;
    bool canEnter(int dir) const override { return dir != -2; }
    void connect(int x, int y, int z, PathMap* m, ProtoWorld* w) override;
    void read(ByteReader& in) override;
    void write(ByteWriter& out) const override;

    int height;
};

// A new feature of the code (owned by the caller), with face and rev true
// and height 1; null for 0, 7 and every other code.
Feature* int2Feature(int i);

// Link primitives: append the node of the neighbour in direction dir to the
// ground (air) list of the cell's node, unless the neighbour's feature
// refuses to be entered from that side or the neighbour has no node.
void groundConnect(int x, int y, int z, PathMap* m, ProtoWorld* w, int dir);
void airConnect(int x, int y, int z, PathMap* m, ProtoWorld* w, int dir);
// The links of an empty cell.
void voidConnect(int x, int y, int z, PathMap* m, ProtoWorld* w);
// The links of one layout cell: its feature's, or an empty cell's.
void connectCell(int x, int y, int z, PathMap* m, ProtoWorld* w);
