#pragma once

#include <memory>
#include <string>
#include <vector>

#include <GL/glew.h>
#include <SDL.h>

#include "editors/StudioPorts.h"

class Container;
class KButton;
class KDropMenu;
class KFileChooser;
class KNumSlider;
class KSlider;
class KTextField;
class MultiContainer;
class Studio;
namespace vao {
class CornerSquare;
}
namespace ui {
class ColorMesh;
}

/**
 * The unit studio's panels: the menu bar, the left column (the editing page
 * with the name, description, start-unit toggle, module palette, size slider
 * and command card, or the file page), the tech-tree area, the statistics
 * column, the crosshair and the pointed module's name and level. Every widget
 * hangs from one root container as large as the window, drawn over the
 * studio's view; the captions over the view lie on an opaque backing. One
 * HUD exists at a time; made, drawn and fed on the main
 * thread with the studio's OpenGL context current.
 */
class StudioHUD : public StudioPanels {
public:
    explicit StudioHUD(Studio* studio);
    ~StudioHUD() override;
    StudioHUD(const StudioHUD&) = delete;
    StudioHUD& operator=(const StudioHUD&) = delete;

    // ---- the studio's panel interface
    void updateStats(BluePrint* print, const UnitStats& stats) override;
    void updateModStats(Module* m) override;
    void setCC(Module* m) override;
    void setUI(int kind, int level) override;
    // The name field: the design's name, with "*" while unsaved.
    void setSaved(bool saved) override;
    void updateSUButton(bool isStart) override;
    void setHUDPane(int page) override;
    void setTreeView(int page, BluePrint* print) override;
    void saveSubMenu() override;
    void popMods() override;
    void setFolder(const std::string& folder) override;
    std::string getDesc() const override;
    void setDesc(const std::string& text) override;
    bool input(SDL_Event& event) override;
    bool listOpenAt(glm::ivec2 point) override;
    void render() override;

    // Open the file page to load, or to add an archive entry.
    void loadSubMenu();
    void addSubMenu();
    KFileChooser* getFileChooser() const { return mFileChooser; }

    // ---- read by the tests
    Studio* getStudio() const { return studio; }
    Container* root() const { return hWindow; }
    MultiContainer* column() const { return ui; }
    MultiContainer* middle() const { return treePane; }
    Container* card() const { return defaultCard; }
    Container* designStats() const { return statBox; }
    Container* moduleStats() const { return mStatBox; }
    Container* rightColumn() const { return rPane; }
    Container* nameBox() const { return constBox; }
    KNumSlider* slider() const { return sizeField; }
    KDropMenu* palette() const { return typeMenu; }
    KButton* startUnitButton() const { return suToggle; }
    KButton* fileButton() const { return lsButton; }
    KTextField* nameField() const { return mFileField; }
    KTextField* descriptionField() const { return descField; }
    // The pointed module's two lines; empty when no module is pointed.
    std::vector<std::string> pointerText() const;

private:
    void buildMenus();
    void buildEditingPage();
    void buildFilePage();
    // Sets the file page's button and shows the page, the folder re-read.
    void openFilePage(const std::string& key, void (*action)(void*));
    // Lets `rPane` redraw now and restores the frame's target.
    void refreshRightColumn();

    Studio* studio;
    std::unique_ptr<vao::CornerSquare> cVAO;
    MultiContainer* ui = nullptr;
    MultiContainer* treePane = nullptr;
    Container* defaultCard = nullptr;
    Container* statBox = nullptr;
    Container* mStatBox = nullptr;
    Container* rPane = nullptr;
    Container* hWindow = nullptr;
    Container* constBox = nullptr;
    KNumSlider* sizeField = nullptr;
    KDropMenu* typeMenu = nullptr;
    KButton* suToggle = nullptr;
    KTextField* mFileField = nullptr;
    KTextField* descField = nullptr;
    KButton* lsButton = nullptr;
    KFileChooser* mFileChooser = nullptr;
    std::unique_ptr<ui::ColorMesh> cross;   // the crosshair's quad
};

// Palette and slider callbacks (the studio as argument).
void changeMod(KDropMenu* menu, void* studio);
void setPower(KSlider* slider, void* studio);
// Command card callbacks: the file page's pick (a final ".print" dropped; the
// HUD as argument) and the name field's text appended to the studio's
// archive list; an entry's "DEL" row (row 1) removes entry `index` from the
// running studio's list.
void addAPrint(void* hud);
void addToAList(KTextField* field, void* studio);
void removeAItem(KDropMenu* menu, void* index);
