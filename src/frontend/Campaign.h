#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

class Container;
class KButton;
class MultiContainer;
class NewFiles;       // engine/FileSystem.h
class VMap;
struct WriteFailure;  // engine/FileSystem.h

/** Which file stopped a new campaign, and why: what its player is told. */
struct MakeFailure {
    // A template by its path ("Campaigns/fighter.print"), a file of the
    // campaign's own folder by its name there ("map.dat"), a folder whose
    // entries could not be put on the disk by its path ("Campaigns"); empty
    // when the folder itself could not be made.
    std::string file;
    std::string why;   // "is a pipe", "Permission denied", ...
    // Something stood at the campaign's name already: nothing was written.
    bool taken = false;
};

/** One system of the galaxy: a plain record its campaign owns. */
struct VNode {
    // The linked systems; every link is held by both ends.
    std::vector<VNode*> path;
    int owner = 0;  // 0 the player, 1 to 4 the enemy faction T1 to T4
    std::string name;
    glm::vec2 pos{0.0f};
    int cRating = 0;  // strength; 0 only while generating
    int16_t rSlots = 0;
    std::vector<glm::ivec2> rMods;  // (module kind, levels granted)
    int rCarb = 0;
    int rHydro = 0;
};

// The number of systems of a generated galaxy.
inline constexpr int kGalaxySize = 25;
// Limits a progress file must keep to be read.
inline constexpr int kMaxSystemName = 256;
inline constexpr int kMaxStrength = 25;

/**
 * One open campaign: its galaxy of systems, the limits its progress grants
 * (the allowed level of each module kind, the precursor's budget and the
 * blueprint slots) and its screen. Its name is also its folder
 * "Campaigns/<name>/". Main thread only.
 *
 * The model needs no OpenGL: `Campaign(name)` makes one with the starting
 * limits and no screen; generation, the rewards and the progress file work
 * on it. `Campaign(name, isNew)` also builds the screen.
 */
class Campaign {
public:
    // The starting limits, no systems and no screen.
    explicit Campaign(std::string name);
    // The starting limits, then a new galaxy (`isNew`) or the one in
    // "map.dat", then the screen bound to it. A file that could not be read
    // leaves no systems: `getVRoot` is null.
    Campaign(std::string name, bool isNew);
    virtual ~Campaign();
    Campaign(const Campaign&) = delete;
    Campaign& operator=(const Campaign&) = delete;

    // Generates the 25 systems from `randomInt()`.
    void makeNewVMap();

    VNode* getVRoot() const { return nodes.empty() ? nullptr : nodes.front(); }
    VNode* getSelected() const { return selected; }
    Container* getContainer() const { return campView; }
    std::string getName() const { return filename; }
    const std::vector<VNode*>& getNodes() const { return nodes; }
    VMap* getMap() const { return vmap; }

    // The highest level of the module kind (0..19) the campaign allows; 0 or
    // less: locked. Any other code is locked.
    int getUnlocks(int kind) const;
    int getPreCarb() const { return preCarb; }
    int getPreHydro() const { return preHydro; }
    int getPrintSlots() const { return printSlots; }

    // The first system in list order strictly within `radius` of `p`; null
    // when none.
    VNode* getCloseNode(glm::vec2 p, float radius) const;
    // Adds the system's rewards to the totals (each total saturates rather
    // than wrapping).
    void appReward(const VNode* node);

    // Writes "Campaigns/<name>/map.dat" whole (replacing it at once), then
    // has the map rebuild its link lines. False, with a line, when the file
    // could not be written (`failure`, when given, says why).
    bool save(WriteFailure* failure = nullptr);
    // A new campaign's files: makes the folder "Campaigns/<name>", then in
    // it the four templates' copies, the four enemy factions' designs and
    // "map.dat"; true once all of them and the folder's entry are on the
    // disk. "map.dat" is made only once the rest is there, so a crash on the
    // way leaves no folder, or one without a progress file that reads (which
    // `load` refuses), or a whole campaign. Only a folder this call made is
    // written into: when anything stands at the name (a folder, a file, a
    // link, dangling too), be it there long or made a moment ago by another
    // program, nothing is written and nothing there changes
    // (`MakeFailure::taken`). Each file is made only where nothing stands. A
    // failure after the folder was made takes away what this call wrote,
    // then the folder unless something else was put in it. False, with a
    // line on standard error saying what failed (and `failure`, when given,
    // saying it for the screen), when the folder cannot be made, a template
    // cannot be read or a file cannot be written or put on the disk.
    bool makeFiles(MakeFailure* failure = nullptr);
    // Reads "Campaigns/<name>/map.dat" in place of the systems and applies
    // the rewards of every owned system. A missing or damaged file is refused
    // whole with a line on standard error: false, and nothing changes.
    bool load();

    // The screen: shows the system in the information box and selects it;
    // null empties the box and keeps the selection.
    void select(VNode* node);
    // Shows a message in the information box in place of a system,
    // word-wrapped as a hint box wraps it; the next `select` replaces it.
    void tell(const std::string& text);
    // Switches the large area between the galaxy map and the tech view.
    void toggleRewards();
    // Builds the screen (the constructor with `isNew` does it).
    void buildScreen();

    // The file's path, "Campaigns/<name>/map.dat".
    std::string mapPath() const { return "Campaigns/" + filename + "/map.dat"; }

protected:
    Container* campView = nullptr;
    Container* textBox = nullptr;
    MultiContainer* bigBox = nullptr;
    KButton* viewButton = nullptr;
    VMap* vmap = nullptr;
    std::string filename;
    int modUnlocks[20] = {};
    int printSlots = 2;
    int preCarb = 500;
    int preHydro = 500;
    std::vector<VNode*> nodes;
    VNode* selected = nullptr;

private:
    void deleteNodes();
    // The templates' copies, the factions' designs and "map.dat" in the
    // folder `makeFiles` just made through `batch`, each made only where
    // nothing stands and added to `made` once written; the rest put on the
    // disk before "map.dat" is made, and "map.dat" after. False at the first
    // that fails, with a line and `failure`.
    bool primeFiles(const std::string& folder, NewFiles& batch, std::vector<std::string>& made,
                    MakeFailure& failure) const;

    // The window size the screen was built for.
    int screenW = 800;
    int screenH = 600;
};

// The open campaign, or null.
extern Campaign* theCamp;

// Whether anything stands at "Campaigns/<name>": a folder, a file or a link,
// dangling too. Names compare as the file system compares them (on Linux,
// exactly: "Alpha" is not "alpha"). What a new campaign may use is decided
// by `Campaign::makeFiles` alone; this is the name page's early word.
bool campaignNameTaken(const std::string& name);

// The two-dimensional cross product a.x * b.y - a.y * b.x.
float cross2d(glm::vec2 a, glm::vec2 b);
// Whether the segments cross strictly inside both: a shared end, a touch
// at one end, parallel and collinear segments never do.
bool intersects(glm::vec2 p1a, glm::vec2 p1b, glm::vec2 p2a, glm::vec2 p2b);
// Whether the segment crosses any link of the systems.
bool intersects(glm::vec2 p1a, glm::vec2 p1b, const std::vector<VNode*>& nodes);

// The progress file "map.dat": the system count, then one record per system
// (owner, strength, position, name, links by list index, slots, carbon,
// hydrogen, module rewards), little-endian.
std::vector<uint8_t> writeGalaxy(const std::vector<VNode*>& nodes);
// Reads a whole progress file into new systems (owned by the caller through
// `out`, empty on refusal). Refused, with the reason in `why`: a file that
// ends early, a count below 1, a name over 256 bytes, a reward kind outside
// 0..19, an owner outside 0..4 or a strength outside 1..25. A link index
// outside the list is skipped, a negative count reads nothing.
bool readGalaxy(const uint8_t* data, size_t size, std::vector<VNode*>& out, std::string* why);
