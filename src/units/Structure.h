#pragma once

#include "units/Module.h"

/**
 * The light structural block and the base of the shaped kinds: a shape
 * (0 whole, 1 half, 2 tetra, 3 corner), the face code it is turned to and a
 * quarter-turn rotation 0..3, carried as one detail byte in its record.
 */
class Structure : public Module {
public:
    Structure(int x, int y, int z, int size);

    int getType() const override { return int(ModKind::Structure); }
    Module* clone() const override { return cloneShaped<Structure>(); }
    bool canColorize() const override { return true; }
    void colorize(Player& player) override;
    bool isOrientable() const override { return true; }
    bool canOcclude() const override { return type == 0; }
    bool damage(float light, float heavy, Sector* sector, Unit* unit) override;
    float maxCarb() const override;
    float maxHydro() const override { return 0.0f; }
    float maxHP() const override;
    // The plain cube in `color` until a shape is set; the shaped meshes are
    // textured and no longer show `color`.
    ModuleLook look() const override;

    virtual glm::vec3 getColor() const { return color; }
    // Stores the shape, which the mesh then shows; the depots keep their own.
    virtual void setDetail(int type, int side, int rot);
    // Changes the shape only.
    virtual void setDetail(int type);
    // Copies another block's shape, side and rotation.
    virtual void setDetail(const Structure* other);
    int getDetailType() const { return type; }
    int getSide() const { return side; }
    int getRot() const { return rot; }

    using Module::damage;

    // The detail byte: shape in bits 0-1, rotation in 2-3, side code in 4-7
    // (+1, +2, +4, -1, -2, -4 as 0..5; a side that is not a face code gives 0).
    static uint8_t detailByte(int type, int side, int rot);
    // The side a detail byte names: codes 0..2 are +2^code, 3 and up
    // -2^(code-3), a byte of 0x80 or more (a negative code) 0.
    static int sideOfDetail(uint8_t b);

protected:
    // For the kinds: their colour.
    Structure(int x, int y, int z, int size, glm::vec3 color);
    // Carbon and hit points at level 1 (both scale by 2^(level-1)).
    virtual double perLevel() const { return 5.0; }
    // The owner's colour the block takes.
    virtual glm::vec3 ownerColor(const Player& player) const;
    // A new block of the kind at the same cell and size, with this shape.
    template <class Kind>
    Module* cloneShaped() const
    {
        Kind* m = new Kind(int(pos.x), int(pos.y), int(pos.z), size);
        m->setDetail(type, side, rot);
        return m;
    }
    void storeDetail(int t, int s, int r);
    void writePayload(ByteWriter& out) const override;
    bool readPayload(ByteReader& in) override;

    int8_t type = 0;
    int8_t side = 2;
    int8_t rot = 0;
    bool plain = true;   // no shape set yet: the mesh is the plain cube
    glm::vec3 color{0.3f, 0.5f, 0.7f};
};

/** The heavy armour block: twice a structure's carbon and hit points; takes the heavy part of a hit. */
class Armor : public Structure {
public:
    Armor(int x, int y, int z, int size);

    int getType() const override { return int(ModKind::Armor); }
    Module* clone() const override { return cloneShaped<Armor>(); }
    bool damage(float light, float heavy, Sector* sector, Unit* unit) override;
    using Module::damage;

protected:
    double perLevel() const override { return 10.0; }
    glm::vec3 ownerColor(const Player& player) const override;
};

/** Carbon depot: much carbon behind few hit points; its shape changes nothing. */
class CDepot : public Structure {
public:
    CDepot(int x, int y, int z, int size);

    int getType() const override { return int(ModKind::CDepot); }
    Module* clone() const override;
    bool canColorize() const override { return false; }
    bool canOcclude() const override { return true; }
    float maxCarb() const override;
    float maxHydro() const override { return 0.0f; }
    ModuleLook look() const override { return Module::look(); }
    void setDetail(int, int, int) override {}
    using Structure::setDetail;
};

/** Hydrogen depot: much hydrogen behind few hit points; never hides its neighbours. */
class HDepot : public Structure {
public:
    HDepot(int x, int y, int z, int size);

    int getType() const override { return int(ModKind::HDepot); }
    Module* clone() const override;
    bool canColorize() const override { return false; }
    bool canOcclude() const override { return false; }
    float maxCarb() const override { return 0.0f; }
    float maxHydro() const override;
    ModuleLook look() const override { return Module::look(); }
    void setDetail(int, int, int) override {}
    using Structure::setDetail;
};
