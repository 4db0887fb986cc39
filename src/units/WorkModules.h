#pragma once

#include "units/Module.h"

/** Ground drive: speed 0.25 per level; costs grow with the square of the level. */
class Track : public Module {
public:
    Track(int x, int y, int z, int size) : Module(x, y, z, size) { buildMesh(); }

    int getType() const override { return 2; }
    Module* clone() const override { return new Track(int(pos.x), int(pos.y), int(pos.z), size); }
    bool canOcclude() const override { return false; }
    void apply(UnitStats* s) override;
    void unapply(UnitStats* s) override;
    float maxCarb() const override;
    float maxHydro() const override;

protected:
    float rot = 0;

private:
    void buildMesh();   // animation angle, a running count
};

/** Flight drive: speed 0.25 per level and one unit of air power. */
class Thruster : public Module {
public:
    Thruster(int x, int y, int z, int size) : Module(x, y, z, size) { buildMesh(); }

    int getType() const override { return 10; }
    Module* clone() const override { return new Thruster(int(pos.x), int(pos.y), int(pos.z), size); }
    bool canOcclude() const override { return false; }
    bool altRender() const override { return true; }
    void apply(UnitStats* s) override;
    void unapply(UnitStats* s) override;
    float maxCarb() const override;
    float maxHydro() const override;

protected:
    float rot = 0;

private:
    void buildMesh();   // tilt in degrees, 0..90
};

/** Builder: repair rate 0.05 × 2^(level-1); brings the repair ability. */
class Construct : public Module {
public:
    Construct(int x, int y, int z, int size) : Module(x, y, z, size) { buildMesh(); }

    int getType() const override { return 4; }
    Module* clone() const override { return new Construct(int(pos.x), int(pos.y), int(pos.z), size); }
    bool canOcclude() const override { return false; }
    bool altRender() const override { return true; }
    void apply(UnitStats* s) override;
    void unapply(UnitStats* s) override;
    void applyAble(BluePrint* print, Player* player) override;

protected:
    float rot = 0;

private:
    void buildMesh();
};

/** Carbon miner: mining rate 0.05 × 2^(level-1); brings the harvest ability. */
class CMiner : public Module {
public:
    CMiner(int x, int y, int z, int size) : Module(x, y, z, size) { buildMesh(); }

    int getType() const override { return 7; }
    Module* clone() const override { return new CMiner(int(pos.x), int(pos.y), int(pos.z), size); }
    bool canOcclude() const override { return false; }
    bool altRender() const override { return true; }
    void apply(UnitStats* s) override;
    void unapply(UnitStats* s) override;
    void applyAble(BluePrint* print, Player* player) override;

protected:
    float rot = 0;

private:
    void buildMesh();
};

/** Hydrogen miner: mining rate 0.05 × 2^(level-1); brings the harvest ability. */
class HMiner : public Module {
public:
    HMiner(int x, int y, int z, int size) : Module(x, y, z, size) { buildMesh(); }

    int getType() const override { return 8; }
    Module* clone() const override { return new HMiner(int(pos.x), int(pos.y), int(pos.z), size); }
    bool canOcclude() const override { return false; }
    bool altRender() const override { return true; }
    void apply(UnitStats* s) override;
    void unapply(UnitStats* s) override;
    void applyAble(BluePrint* print, Player* player) override;

protected:
    float rot = 0;

private:
    void buildMesh();
};
