#pragma once

#include <cstdint>
#include <string>

#include <glm/glm.hpp>

#include "engine/ByteStream.h"
#include "engine/Recycle.h"
#include "units/UnitStats.h"

class BluePrint;
class Model;
class Player;
class Sector;
class Unit;

// The module kinds by their one-byte codes, as records and files carry them.
enum class ModKind : int {
    Structure = 1,
    Track = 2,
    Archive = 3,
    Construct = 4,
    CDepot = 5,
    HDepot = 6,
    CMiner = 7,
    HMiner = 8,
    BWep = 9,
    Thruster = 10,
    LaserG = 11,
    IonCharger = 12,
    IonFocus = 13,
    Armor = 14,
    GatWep = 15,
    Flamer = 16,
    Mortar = 17,
    Warhead = 18,
    Upgrader = 19,
};

// Kind codes run 1..19.
constexpr int kModuleKinds = 19;

// What a module's mesh depends on: its kind and, for the shaped blocks, the
// shape (0 whole, 1 half, 2 tetra, 3 corner, or kPlainCube for the plain
// cube in `color`), side and rotation. Modules that look alike share one
// mesh, built by the drawing side at its first need.
struct ModuleLook {
    static constexpr int kPlainCube = -1;
    int kind = 0;
    int shape = 0;
    int side = 0;
    int rot = 0;
    glm::vec3 color{0.0f};

    bool operator==(const ModuleLook&) const = default;
};

// Size levels a record may carry for the kinds whose costs scale with their
// size (all but Archive and Upgrader): 0 would halve the base cost and large
// levels overflow the costs to infinity, which then spreads into every sum.
constexpr int kMaxSizeLevel = 64;

/**
 * One cell of a design: one of 19 kinds, told apart by a one-byte kind code.
 * Its hit points are the carbon and hydrogen it holds; a full module holds its
 * building cost (`maxCarb`, `maxHydro`). Made empty and off.
 */
// Modules come and go with every unit built, upgraded or scrapped: their
// memory is recycled.
class Module : public Recycled {
public:
    Module(int x, int y, int z, int size);
    virtual ~Module();
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;

    // Uses the program, sets its "modelMatrix" and draws the mesh, if any
    // (drawing side; the mesh is built and uploaded at its first draw).
    virtual void render(Unit* unit, glm::mat4 modelMatrix, unsigned int program);
    virtual void renderAlt(Unit*, glm::mat4 /*view*/, glm::mat4 /*modelMatrix*/) {}
    virtual bool altRender() const { return false; }
    virtual int getType() const = 0;
    // Adds the module's share to a unit's statistics; unapply takes exactly
    // that back, except that the weapon range stays.
    virtual void apply(UnitStats*) {}
    virtual void unapply(UnitStats*) {}
    // The module record: kind code, size, then the kind's payload.
    virtual void write(ByteWriter& out) const;
    // Reads the size and the payload (the kind byte is the reader's). False
    // when the record is cut short or carries a size the kind refuses; the
    // module is then not to be used. A refused size still has its payload
    // read, so the stream stays on the record boundary.
    virtual bool read(ByteReader& in);
    // Adds the abilities the module brings to a design.
    virtual void applyAble(BluePrint*, Player*) {}
    // A new empty, switched-off module of the same kind, cell and size.
    virtual Module* clone() const = 0;
    virtual bool canColorize() const { return false; }
    virtual void colorize(Player&) {}
    virtual bool isWep() const { return false; }
    virtual bool isOrientable() const { return false; }
    virtual bool canOcclude() const { return true; }
    // (health fraction, then animation angles); dt in 14 ms ticks.
    virtual glm::vec4 getRenderData(Unit* unit, int dt);
    // The localised description: the name key followed by "D".
    virtual std::string getDescript() const;
    // A two-part hit: by default the larger part counts.
    virtual bool damage(float light, float heavy, Sector* sector, Unit* unit);
    virtual float maxCarb() const;
    virtual float maxHydro() const;
    virtual float maxHP() const { return 5.0f; }
    // What the module's mesh is made from.
    virtual ModuleLook look() const { return {getType()}; }

    bool isOn() const { return on; }
    void setOn(bool b) { on = b; }
    glm::vec3 getPos() const { return pos; }
    void setPos(glm::vec3 p) { pos = p; }
    int getSize() const { return size; }
    void setSize(int s) { size = static_cast<uint8_t>(s); }
    // The shared mesh of the module's look (drawing side: built on first
    // need, kept until the models are cleaned up).
    Model* getModel() const;
    float getCarb() const { return carb; }
    float getHydro() const { return hydro; }
    float getHP() const { return hp; }
    // The kind's localised name.
    std::string getName() const;
    // The kind's name key ("MLA", "MWB" ...).
    const char* getNameKey() const;

    // Fills the module to its full cost and hit points.
    void fillHP();
    // Sets the held resources and recomputes the hit points from them.
    void setRes(float c, float h);
    // Pours up to `budget` of the player's resources into the module, split
    // by what is missing; a share the player cannot pay in full is skipped
    // whole, and anything above what is missing is lost. Returns the whole
    // budget when the module lacks nothing, else 0.
    float repair(float budget, Player& player, Unit* unit);
    // Moves up to `amount` of carbon (hydrogen) to the player; true when the
    // module's hit points have reached 0.
    bool extractC(float amount, Player& player, Unit* unit);
    bool extractH(float amount, Player& player, Unit* unit);
    // Takes `amount` hit points and spills the matching resources into the
    // sector; true when destroyed (the caller removes the module, whose
    // resources have all been spilled).
    bool damage(float amount, Sector* sector, Unit* unit);

protected:
    // Hit points for the held resources: maxHP × held / full.
    float hpFromRes() const;
    // 2^(size-1), the factor most costs and effects scale by.
    double levelFactor() const;
    // The part of the record after the size byte.
    virtual void writePayload(ByteWriter&) const {}
    virtual bool readPayload(ByteReader&) { return true; }
    // Whether a size read from a record is one the kind can take.
    virtual bool sizeAllowed(int s) const { return s >= 1 && s <= kMaxSizeLevel; }
    float carb = 0;
    float hydro = 0;
    float hp = 0;
    bool on = false;
    uint8_t size;
    glm::vec3 pos;

private:
    bool extract(float amount, float& held, bool carbon, Player& player, Unit* unit);
};

// A new module of the kind at the cell, size 1, empty and off; null for a
// code outside 1..19. The caller owns it.
Module* int2Mod(int kind, int x, int y, int z);
// The name key ("MLA", "MWB" ...) of a module kind 1 to 19; "" for others.
const char* moduleNameKey(int kind);

// What became of one module record.
enum class RecordStatus {
    Read,          // the module is returned
    Skipped,       // read whole but refused (a size or payload its kind refuses)
    UnknownKind,   // its length cannot be known: the stream cannot go on
    CutShort,      // the stream ends inside it
};

// Reads one whole module record (kind byte, size, payload) for the cell.
// An unknown kind prints "Loaded bad mod: <kind>" on standard output; a record
// cut short or with a size its kind refuses prints one line naming `source`
// on standard error. Either way nothing is returned and nothing leaks;
// `status`, when given, says which.
Module* readModuleRecord(ByteReader& in, int x, int y, int z, const std::string& source,
                         RecordStatus* status = nullptr);
