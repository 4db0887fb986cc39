#pragma once

#include <memory>
#include <string>

#include <SDL.h>
#include <glm/glm.hpp>

class Container;
class Feature;
class KFileChooser;
class KTextField;
class Label;
class Map;
class Model;
class Sector;
namespace vao {
class CornerSquare;
}

// Applies the variant counter to a feature: a stair's face and rev from bits
// 0 and 1, a path's or landing's face from bit 0 (two's complement, so a
// negative counter still gives 0 or 1), a level's height from the counter
// modulo 16, where a negative remainder gives 0 (it builds nothing either
// way, and a negative height would not survive the file's one byte). A null
// feature is left alone.
void setFeatMeta(Feature* f, int meta);

// A size typed into the new-map dialog: optional blanks and a sign, then the
// leading digits, saturating rather than overflowing; no digits give 0. The
// result is clamped to 1..125.
int parseMapSize(const std::string& text);

// The file a save or load dialog names: `folder` + "/" + `name`, ".kmap"
// appended to the name unless it ends in ".kmap", as the map lists take a
// map file ("b.kmap.old" is saved as "b.kmap.old.kmap", which they show).
// Empty when the name alone or the file's name may not become a file name
// (`isSafeName`: no empty name, "." or "..", and a file the lobby's chooser
// can open).
std::string mapFilePath(const std::string& folder, const std::string& name);

// The main bar's notice row: its height in pixels.
inline constexpr int kNoticeRow = 25;
// A notice naming a file: `text` with the file's name without its folder in
// place of its "<name>" (after it, and a space, when it has none), the name
// cut short, "..." at its end, where the whole would not be shown at the
// full text size of a notice row `width` pixels wide, half an em in from
// either end.
std::string fileNotice(const std::string& text, const std::string& path, int width);
// The notice of a save: the localised "Saved as" and the file's name.
std::string savedNotice(const std::string& path, int width);

/**
 * The map maker: a map of sectors in which terrain features are set cell by
 * cell, the players' start spots, a palette of designs and the neutral units
 * placed from it. It owns the edited map, the preview grid of sectors (one
 * flat array, cell (x, y, z) at (y * width + x) * depth + z) and its meshes.
 * The panels are built only when a GL context is current; editing, the ray
 * march and the files need none. Main thread only.
 */
class MapMaker {
public:
    // A map file holds at most this many start spots, units and palette
    // entries (a count byte each): the editor refuses the next one.
    static constexpr int kMaxEntries = 255;

    MapMaker();
    ~MapMaker();
    MapMaker(const MapMaker&) = delete;
    MapMaker& operator=(const MapMaker&) = delete;

    // ---- editing
    void setMode(int mode);
    void setFeat(int kind);
    void setUnit(int index) { curUnit = index; }
    void changeMeta(int step);
    // The ray march from the eye `origin` along `direction` (world blocks).
    void setPrePlace(glm::vec3 origin, glm::vec3 direction);
    // Left and right click of the current mode.
    void place();
    void remove();
    // The name field's Enter in Unit mode: appends the design to the palette
    // and asks for the option area to be rebuilt at the next frame's start.
    // A name that may not become a file name, or a full palette, adds nothing.
    void addUnitType(const std::string& name);
    // What the last frame's widget callbacks left to do (the option area's
    // rebuild); the loop calls it before handling input.
    void startFrame();

    Sector* getSector(int x, int y, int z) const;
    void setSector(int x, int y, int z, Sector* s);
    void initSectors(int x, int y, int z);
    // Frees the preview grid, and gives the heap back what the recycled
    // memory keeps waiting (see `releaseRecycled`): called when a map is
    // replaced, after the old map is gone, and when the map maker closes.
    void deleteSectors();
    void setMap(Map* m);
    Map* getMap() const { return curMap; }

    // ---- panels and files
    // 0 the main bar, 1 the save dialog, 2 the load dialog, 3 the new-map
    // dialog; any other value changes nothing. A file dialog reads its
    // folder again as it opens.
    void setDialog(int dialog);
    // `saveFile` = the path, ".kmap" appended unless it ends in ".kmap".
    void setFile(const std::string& path);
    // Writes the map to `saveFile` through a temporary file, and the notice
    // row says under which name. Nothing is written while no file is named
    // (a new map has none until Save As): false, and the player is told, as
    // when the write fails. A map the game could not open is still written,
    // and the player is told.
    bool save();
    // Reads `saveFile`; a file that is not a map changes nothing (false).
    bool load();
    // A new empty map, named by no file until Save As names one; a grid too
    // large to play (see WorldLimits.h) is refused, the player told, and the
    // edited map and its file kept (false).
    bool newMap(int x, int y, int z);
    // The dialogs' actions with the chooser's folder and typed name; a name
    // that may not become a file name is refused and the player told.
    bool saveAs(const std::string& folder, const std::string& name);
    bool loadAs(const std::string& folder, const std::string& name);
    // "Make Map": the three size texts, then back to the main bar; a map too
    // large to play keeps the dialog open with the reason shown.
    void makeNewMap(const std::string& w, const std::string& h, const std::string& l);
    bool hasPanels() const { return mainUI != nullptr; }

    // ---- loop, drawing and input (need the window's context)
    void run(SDL_Window* window);
    // One frame of `run` without the delay and the swap.
    void frame(bool& quit);
    void renderTerrain(glm::mat4 view);
    void renderBorders(glm::mat4 view);
    void renderUnits(glm::mat4 view);
    void renderStarts(glm::mat4 view);
    void renderUI();
    bool hudInput(SDL_Event& e);

    // ---- state (read by the panels, the input and the tests)
    int width = 0, height = 0, depth = 0;
    std::unique_ptr<vao::CornerSquare> cVAO;
    Container* ui = nullptr;
    Container* mainUI = nullptr;
    Container* subOpt = nullptr;
    Container* saveDialog = nullptr;
    Container* loadDialog = nullptr;
    Container* newDialog = nullptr;
    KFileChooser* saveChooser = nullptr;   // the file dialogs' choosers
    KFileChooser* loadChooser = nullptr;
    Map* curMap = nullptr;
    Sector** previewMods = nullptr;
    Model* preMod = nullptr;
    Model* mapFrame = nullptr;
    Model* arrow = nullptr;
    int placeMode = 0;
    int curFeat = 0;
    int curUnit = 0;
    int meta = 0;
    glm::vec3 prePlace{0.0f};
    glm::vec3 preSelect{0.0f};
    std::string saveFile;
    // The option area is rebuilt at the next frame's start.
    bool resetOptions = false;
    // The last refusal told to the player, or the last save, shown on the
    // main bar and the new-map dialog until the next map is made, loaded or
    // saved.
    std::string notice;
    Label* mainNotice = nullptr;
    Label* newNotice = nullptr;

private:
    void buildPanels();
    void deletePanels();
    // Rebuilds a cell's preview sector from the layout.
    Sector* buildSector(int x, int y, int z);
    bool full(size_t count, const char* what);
    // A refusal: the line on standard error, the sound "error" and the
    // short text on the panels.
    void tell(const std::string& line, const std::string& shown);
    void setNotice(const std::string& shown);
    // Whether the cell may take the feature (null: emptied) and the map
    // still open in the game; a refusal is told.
    bool roomFor(glm::ivec3 cell, const Feature* f);
};

// The running map maker: set while it runs, null otherwise. While it runs
// the camera's place is `CamPlace::MapMaker`.
extern MapMaker* theMaker;
// The new-map dialog's Width, Height and Length fields (null without panels).
extern KTextField* sizeBoxes[3];

// Drains the event queue once for the running map maker; sets `quit` when
// the player leaves.
void mapperInput(bool& quit);
