#pragma once

#include <string>

#include <SDL.h>
#include <glm/glm.hpp>

#include "units/UnitStats.h"

class BluePrint;
class Module;
class Tutorial;

/**
 * The studio's panels as the studio's editing sees them: what it shows there
 * after an edit, and the description field it reads when saving. Every call
 * of this base does nothing, so the studio edits with no panels at all (a
 * headless test, or before the panels are attached).
 */
class StudioPanels {
public:
    virtual ~StudioPanels() = default;

    // The statistics page for the design.
    virtual void updateStats(BluePrint*, const UnitStats&) {}
    // The statistics of one module (the preview).
    virtual void updateModStats(Module*) {}
    // The command card for the preview module.
    virtual void setCC(Module*) {}
    // Puts the palette and size slider on that kind and level.
    virtual void setUI(int /*kind*/, int /*size*/) {}
    // The name field's "*": shown when false.
    virtual void setSaved(bool) {}
    virtual void updateSUButton(bool) {}
    // 0 the editing page.
    virtual void setHUDPane(int) {}
    // 1 shows the tech tree of the design, 0 hides it.
    virtual void setTreeView(int, BluePrint*) {}
    // Opens the file page for saving.
    virtual void saveSubMenu() {}
    // Refills the palette (locked kinds marked).
    virtual void popMods() {}
    // Points the file page at a folder.
    virtual void setFolder(const std::string&) {}
    virtual std::string getDesc() const { return {}; }
    virtual void setDesc(const std::string&) {}
    // True when a panel took the event.
    virtual bool input(SDL_Event&) { return false; }
    // True when an open list lies under the window point (pixels, y down):
    // drawn over the tip box, it takes a press there before the box.
    virtual bool listOpenAt(glm::ivec2) { return false; }
    virtual void render() {}
};

/**
 * The box at the studio's left panel's edge: a hint, a message or the
 * tutorial's pager; at most one at a time, owned here. This base shows
 * nothing; the tip-box implementation draws and feeds a real box.
 */
class StudioTips {
public:
    virtual ~StudioTips() = default;

    // Replaces the box on screen by a new one of width 400 at `pos`: a hint
    // (message false) or a message box.
    virtual void show(const std::string& /*text*/, bool /*message*/, glm::vec2 /*pos*/) {}
    // Replaces the box on screen by the tutorial's pager at `pos`.
    virtual void showTutorial(Tutorial*, glm::vec2 /*pos*/) {}
    // Tells the tutorial the costs and name of a design just saved.
    virtual void tellTutorial(Tutorial*, int /*carbon*/, int /*hydrogen*/, const std::string& /*name*/) {}
    virtual void clear() {}
    // True when the box took the event.
    virtual bool input(SDL_Event&) { return false; }
    virtual void render() {}
};
