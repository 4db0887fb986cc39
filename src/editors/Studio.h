#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <SDL.h>
#include <glm/glm.hpp>

#include "editors/StudioPorts.h"
#include "editors/StudioTipBox.h"
#include "engine/VecHelp.h"
#include "units/Player.h"
#include "units/UnitStats.h"

class BluePrint;
class Campaign;
class Model;
class Module;
class TipBox;
class Tutorial;
namespace vao {
class CornerSquare;
}

// The cell one step across the spot's face (w: +-1 x, +-2 y, +-4 z). Any other
// face prints the spot and " has no adjacency!" and gives the spot's cell.
glm::vec3 getAdj(const glm::vec4& spot);
// A cell and its face reflected in mirror `m`: the cell's image in x, y, z and
// the face in w, turned over when the face lies along the mirror's normal.
glm::vec4 reflectPos(glm::vec3 cell, glm::vec3 m, float face);
// The one non-zero component of `v` less `f`, on its own axis; zero stays zero.
glm::vec3 deMirror(glm::vec3 v, float f);

// Frame clock of the studio loop: whole 14 ms ticks since `start`.
struct StudioClock {
    uint32_t start = 0;
    uint32_t ticks = 0;
    // The ticks the frame ending at `now` (ms, SDL's clock) advances by.
    int advance(uint32_t now);
};

/**
 * The unit studio: one design on the 16 by 16 by 16 grid, the placement
 * settings, the editing mode and view, the cross-section, the mirror planes,
 * the Edit-mode selection and the undo and redo snapshots, with every editing
 * operation. Editing needs no window, context or audio: the panels and the
 * tip box are reached through `StudioPanels` and `StudioTips`, and refusals are
 * the sound "error" at (8, 8, 8) through `playSound`. Main thread only.
 */
class Studio {
public:
    // Snapshots kept for undo.
    static constexpr size_t kMaxUndo = 26;

    struct TipRecord {
        bool heat = false;
        bool cross = false;
        bool edit = false;
        bool mirror = false;
    };

    Studio();
    ~Studio();
    Studio(const Studio&) = delete;
    Studio& operator=(const Studio&) = delete;

    // Attaches the panels and the tip box (not owned; null detaches).
    void setPanels(StudioPanels* panels);
    void setTips(StudioTips* tips);

    // ---- editing
    // Picks the spot along a ray from the camera's eye in world direction `dir`.
    void tracePos(glm::vec3 dir);
    // Left click with the button's click count.
    void place(int clicks);
    // Right click.
    void remove();
    void addMod(glm::vec3 cell, int face);
    void remMod(glm::vec3 cell);
    void nudge(glm::vec3 step);
    void undo();
    void redo();
    void saveUndoPoint();

    void setMod(int kind);
    void setSize(int level);
    void setMeta(int shape);
    void changeRot(int steps);
    void cloneMod();
    void regenNXT();
    void setMode(int mode);
    void setView(int view);
    void moveCSS(int step);
    void incCSSMode(int step);
    // Narrows bounds the caller has set to the cross-section.
    void getCSSBounds(glm::vec3& lo, glm::vec3& hi) const;

    // Appends a name for new archives and upgraders; past the most a record
    // carries (`PrintList::kMaxNames`) it is refused with a message.
    void addArchItem(const std::string& name);
    // An index outside the list does nothing.
    void removeArchItem(int index);
    // "" for an index outside the list.
    std::string getArchItem(int index) const;
    int getArchSize() const { return int(archiveList.size()); }
    void updateSelBlock();
    void updateSelArchives();
    Module* getSelectedMod() const;
    bool hudInput(SDL_Event& event);
    void togglePresent();
    void exitStudio() { quit = true; }
    Campaign* getCampaign() const { return campaign; }
    int getMod() const { return cMod; }
    BluePrint* getPrint() const { return print; }
    // The mirror plane a click on the picked spot adds or erases, from the
    // camera's viewing axis; zero when no axis strictly dominates.
    glm::vec3 mirrorVector() const;

    // ---- files, campaign and tips
    void newPrint();
    // Opens a design by name or by file name: a final ".print" is dropped
    // (`designNameOf`), and only that. A name `isDesignName` refuses is
    // refused ("error", a console line and a message box giving the reason).
    void loadPrint(std::string name);
    // Saves the design into "<name>.print", the name read as `loadPrint`
    // reads it, so what is saved loads by the same name. An empty name saves
    // under `pName` as it stands (the file last loaded or saved), or opens
    // the save page when there is none. A refused name or a failed write (a
    // file the player made read-only too) changes nothing and says so in a
    // message box. The start-unit marker follows the flag; one that cannot
    // be written or removed leaves the flag as the folder holds it, and the
    // box says why.
    void savePrint(std::string name);
    // The save page's button: `savePrint` with the typed name, except that
    // with no name typed and none to save under it tells the player so.
    void saveAs(const std::string& typed);
    // True while the design and its start-unit flag are what the file of its
    // name held when last loaded or saved; the name field's "*" shows otherwise.
    bool isSaved() const;
    // The campaign's precursor budget test for a save under `target`.
    bool validate(const std::string& target);
    bool validate() { return validate(pName); }
    void setName(const std::string& name);
    void toggleSU();
    void setCampaign(Campaign* camp);
    void activateTutor(Tutorial* tut);
    void setTipBox(const std::string& text, int ignored, bool* shown);
    void setMessageBox(const std::string& text);
    // The one refusal of the editors: the sound "error" at (8, 8, 8).
    static void refuse();
    // Refuses a name for loading or saving (`save`): a console line naming
    // what was typed, a message box with the reason `name` fails, "error".
    void refuseName(const std::string& typed, const std::string& name, bool save);
    // Where the tip and message boxes stand: right of the left panel, near the bottom.
    static glm::vec2 tipPos();
    // The cross-section tip with the names of the keys bound now.
    static std::string crossTip();

    // ---- loop and views (need the window's context)
    // Makes the studio's own panels when none are attached and shows the
    // studio's state on them.
    void showPanels();
    void run(SDL_Window* window);
    // One frame of `run` after `dt` ticks: input, camera, drawing, swap.
    void frame(SDL_Window* window, int dt);
    void renderPlate(glm::mat4 view);
    void renderArrow(glm::mat4 view);
    void renderMirrors(glm::mat4 view);
    void renderNextCube(glm::mat4 view);
    void renderSelection(glm::mat4 view);
    void renderCSS(glm::mat4 view);

    // ---- state (read by the panels, the input and the tests)
    Module* nxtCube = nullptr;
    std::unique_ptr<Model> arrow;
    std::unique_ptr<Model> mirror;
    std::unique_ptr<Model> selFrame;
    glm::vec4 pSpot{0.0f};
    int cMod = 1;
    int cRot = 0;
    int cMeta = 0;
    int cSize = 1;
    int cMode = 0;
    int cView = 0;
    int cssMode = 0;
    int cssPos = 8;
    float present = 0;
    bool resetHUD = true;
    bool isStartUnit = false;
    bool quit = false;
    Tutorial* tutorial = nullptr;
    Campaign* campaign = nullptr;
    BluePrint* print = nullptr;
    UnitStats cStats;
    std::unique_ptr<vao::CornerSquare> plate;   // made at the first draw
    Player player;
    std::string pName;
    std::vector<glm::vec3> selected;
    std::vector<std::string> archiveList;
    std::set<glm::vec3, veccomp> mirrors;
    std::list<std::vector<Module*>> undoList;
    std::list<std::vector<Module*>> redoList;
    StudioPanels* hud;
    StudioTips* tips;
    // The box on screen, owned through `boxTips`; null when none shows.
    TipBox* mTipBox = nullptr;
    TipRecord tipRecord;

private:
    using Snapshot = std::vector<Module*>;
    static void freeSnapshot(Snapshot& s);
    Snapshot snapshot() const;
    // Empties the design and adds clones of the snapshot's modules.
    void restore(const Snapshot& s);
    // The one notification that the design changed (an edit, undo, redo,
    // another design): recomputes `cStats` and shows them and the unsaved
    // mark, and rebuilds the tech tree when it shows.
    void designChanged();
    // A design loaded or started has a history of its own: the undo and redo
    // snapshots of the one before are dropped.
    void startHistory();
    // Records the design as what the file named `pName` holds.
    void markSaved();
    // Sets the level without the campaign's test (the preview and the Edit-mode selection follow).
    void applySize(int level);
    // The level a module of the kind is made at: within the campaign's
    // limit and the levels a record carries.
    int allowedLevel(int kind, int level) const;
    // A module the studio may place: a name list holds the archive list (its
    // size is the count), any other kind the level within `allowedLevel`.
    Module* makeModule(int kind, glm::ivec3 cell, int level) const;
    // The module a click puts at the cell, on the face: the kind, level,
    // shape and turn chosen; null for none.
    Module* clickedModule(glm::vec3 cell, int face) const;
    bool outsideSection(glm::vec3 cell) const;
    void drawDesign(glm::mat4 view);

    // The bytes of each design file, by name, as this studio last loaded or
    // saved it (in the folder of the player's designs).
    std::map<std::string, std::vector<uint8_t>> savedFiles;
    StudioPanels noPanels;
    std::unique_ptr<StudioPanels> ownPanels;   // the HUD `showPanels` made
    StudioTipBox boxTips{mTipBox};
};

// The running unit studio: set while the studio (and its test battle) runs,
// null otherwise. While it runs the camera's place is `CamPlace::Studio`.
extern Studio* theStudio;
