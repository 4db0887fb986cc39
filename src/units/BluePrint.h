#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/Recycle.h"
#include "units/Octree.h"
#include "units/UnitStats.h"

// The name of every precursor design: the library's entry, the campaign's
// "Precursor.print" and the design the camera starts over.
inline constexpr char kPrecursorName[] = "Precursor";
// True for the precursor's name in any ASCII case ("precursor", "PRECURSOR").
bool isPrecursorName(std::string_view name);

// The longest design name, in bytes.
inline constexpr size_t kMaxDesignName = 127;
// The one rule for a design's name, the name alone without ".print": what
// the studio saves and loads under, the library reads and the start-unit
// list marks: 1 to `kMaxDesignName` bytes, no "/" or "\" nor control
// characters, not "." or "..". Its ".print" file and ".start" marker are
// then plain files of the design folder.
bool isDesignName(std::string_view name);
// The design a file name stands for: the name less a final ".print", and
// only there ("my.printer" stays "my.printer", "tank.print.print" is
// "tank.print"). Any other name stands as it is.
std::string designNameOf(std::string_view file);

class Ability;
class ByteReader;
class ByteWriter;
class Module;
class Player;
class Unit;

/**
 * A unit design: modules on a 16 by 16 by 16 grid, the ordered abilities its
 * units offer, and the sums and extents derived from the modules. The design
 * owns its modules and abilities.
 */
// Designs of their own (a scrap pile's, above all) come and go all game:
// their memory is recycled.
class BluePrint : public Recycled {
public:
    explicit BluePrint(std::string name);
    ~BluePrint();
    BluePrint(const BluePrint&) = delete;
    BluePrint& operator=(const BluePrint&) = delete;

    // Takes the module. A module already at its cell is replaced (deleted);
    // a module whose cell lies outside 0..15 is deleted and nothing changes.
    void add(Module* m);
    // Takes the modules and adds each as `add` does, in order (a later one at
    // a cell replaces an earlier one; nulls are skipped), then counts the sums
    // and the centre once: many modules cost one count, not one each.
    void add(std::span<Module* const> mods);
    // Deletes the module at the cell, if any; the centre is recomputed.
    void remove(glm::vec3 cell);
    Module* getMod(glm::vec3 cell) const;
    // Shifts every module; modules pushed off the grid are deleted.
    void nudge(glm::vec3 offset);
    // Deletes every module and ability; the extents stay.
    void clear();
    // The mean of the occupied cells plus half a cell.
    void calcCenter();

    std::vector<glm::vec3> getAll(int kind, int size) const;
    UnitStats genStats() const;

    const std::string& getName() const { return name; }
    const std::string& getDesc() const { return description; }
    void setDesc(const std::string& d) { description = d; }
    glm::vec3 getCenter() const { return center; }
    float getRadius() const { return radius; }
    float getFlatRadius() const { return fradius; }
    void setFRadius(float r) { fradius = r; }
    float getHeight() const { return height; }
    void setHeight(float h) { height = h; }
    int getNumBlocks() const { return maxBlocks; }
    // The sums truncated to whole numbers; a sum beyond an int's range gives
    // INT_MAX (a design of many high-level modules), never a wrapped figure.
    int getCarbCost() const { return saturatedInt(cCost); }
    int getHydroCost() const { return saturatedInt(hCost); }
    int getMaxHP() const { return saturatedInt(maxHP); }
    void getArmor(float& light, float& heavy) const { light = float(maxLHP); heavy = float(maxHHP); }
    // A sum truncated toward zero and held to an int's range.
    static int saturatedInt(double sum);
    bool isLoaded() const { return loaded; }
    // True when the last `read` refused its stream.
    bool isRefused() const { return refused; }

    const std::vector<Ability*>& getAbles() const { return ables; }
    // Null for an index outside the list.
    Ability* getAbility(int index) const;
    void addAbility(Ability* a) { ables.push_back(a); }
    // The n-th ability (from 1) of that type code; with `clients`, client
    // proxies standing for that code count too. Null when there are fewer.
    Ability* findAbility(int type, int n, bool clients) const;
    // Rebuilds the list from the archives and upgraders only (the studio's
    // tech-tree view).
    void setupAbles(Player* player);
    // The first archive in traversal order, or null (reported on stdout).
    Module* getArchive() const;

    // The first module cell along the ray (cell units) and the face code it
    // is entered through; w 0 when nothing is hit.
    glm::vec4 testRay(glm::vec3 origin, glm::vec3 direction) const
    {
        return blocks.rayIntersect(origin, direction);
    }

    // A new unit of the faction built from the design, owned by the caller:
    // finished (every module cloned, full and on) or a construction seed (the
    // first module in traversal order, empty and off). No modules: not alive.
    Unit* buildUnit(int faction, bool full);
    // A clone of the first module, in traversal order, whose cell the unit
    // has not filled yet; null when every cell is filled.
    Module* addBlock(const Unit* unit) const;

    // The ".print" stream: "%", the description's length (at most 255) and
    // bytes, then one record per module in x, y, z order.
    void write(ByteWriter& out) const;
    std::vector<uint8_t> toBytes() const;
    // Replaces the design with the stream's (header optional). A record read
    // whole but refused (off the grid, a size its kind refuses) is skipped
    // with a line on standard error; a stream that ends inside a record or
    // its header, or holds a record of unknown kind (whose length cannot be
    // known), is refused whole: one line naming `source` and the record, and
    // the design is left empty (stop and hold only) and `isRefused`.
    BluePrint* read(std::span<const uint8_t> bytes, Player* player,
                    std::string_view source = "design");
    BluePrint* read(std::string_view bytes, Player* player, std::string_view source = "design");
    // Replaces the design with the file's at `path` (`read`, naming the
    // path). A file there that cannot be read (a folder, one that will not
    // open, a read that fails on the way) is refused whole as a damaged
    // stream is, with one line naming it and what was wrong. A missing file
    // leaves the design as it was and gives false; a file there gives true.
    bool readFrom(const std::string& path, Player* player);
    // The design summary of a new-unit record: extents, hit points, name and
    // ability codes (as client proxies). False when the record is short, its
    // counts are out of range, or its extents or hit points are not finite
    // (hit points beyond an int's range too); the design is then left
    // unchanged.
    bool readMini(ByteReader& in);

    // Draws the design with the program "mod"; cells in [start, end) in the
    // main pass, animated modules of the whole grid in the extra pass.
    void render(glm::mat4 view, float angle, bool extra, glm::ivec3 start, glm::ivec3 end);
    // Draws every module with the program "heat", its "dmg" from the size
    // level (mode 0) or the hit points (mode 1).
    void renderHeat(glm::mat4 view, int mode, float angle);
    // The "dmg" value `renderHeat` gives a module, or a negative number
    // for a mode that sets none.
    static double heatValue(int mode, int size, float maxHP);
    // Binds what the programs "mod" and "unit" sample: the star backdrop's
    // cube maps (none without a backdrop) and the module texture arrays;
    // texture unit 0 stays active.
    static void bindModuleTextures();
    // Where the module at a cell is drawn: the design turned by `angle` about
    // the vertical line through its centre; angle 0 is a plain translation.
    glm::mat4 placement(glm::vec3 cell, float angle) const;

    // The player's precursor, made from the built-in stream of its choice
    // unless it has one already. Owned by the caller.
    static BluePrint* makePre1(Player* player);
    // A design filling the whole grid (patterns 1 to 3), for the test world.
    static BluePrint* makeTestTarget(int pattern);

private:
    // `read`, refusing the stream whole from the start when `why` is given.
    BluePrint* readStream(std::span<const uint8_t> bytes, Player* player, std::string_view source,
                          std::string why);
    // Stores the module at the cell (on the grid), deleting the one it
    // replaces; the sums wait for `refreshSums`.
    void place(Module* m, glm::ivec3 cell);
    // The sums, count and cell total from the modules held now, in traversal
    // order: whatever order the edits came in, the same modules give the
    // same figures (a running sum would keep what a large module swallowed).
    void refreshSums();
    void resetSums();
    // Calls f(cell, module) for every occupied cell of the box [start, end),
    // x outermost, then y, then z.
    template <typename F>
    void forCells(glm::ivec3 start, glm::ivec3 end, F f) const
    {
        for (int x = start.x; x < end.x; ++x)
            for (int y = start.y; y < end.y; ++y)
                for (int z = start.z; z < end.z; ++z)
                    if (Module** slot = blocks.get(x, y, z))
                        f(glm::ivec3(x, y, z), *slot);
    }

    Octree<Module*> blocks{4};
    std::vector<Ability*> ables;
    std::string name;
    std::string description;
    glm::vec3 center{0.0f};
    float radius = 2;
    float height = 1;
    float fradius = 0;
    // Summed in double from the modules (`refreshSums`): a level-29 module
    // alone passes an int, and 820 level-20 structures do together.
    double hCost = 0;
    double cCost = 0;
    double maxHP = 0;
    double maxHHP = 0;
    double maxLHP = 0;
    int maxBlocks = 0;
    bool loaded = false;
    bool refused = false;
    // The sum and number of the occupied cells, for `calcCenter`.
    glm::vec3 cellSum{0.0f};
    int cellCount = 0;
};

// A network client's proxy for ability `code` at `index` of design `printName`.
Ability* makeClientAbility(int index, char code, const std::string& printName);
// True when "Blueprints/<name>.print" is a regular file that can be read and
// is not empty. Names that are no design name (`isDesignName`) are never
// looked up.
bool printExists(const std::string& name);
// The built-in precursor stream of a choice (0 to 5; others give the first).
std::span<const uint8_t> builtinPrint(int choice);
