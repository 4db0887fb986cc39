/*
 * Edits a unit design in a 16-cell cube: a ray from the camera is traced into the design, or onto
 * the ground below it, and kept as `pSpot`, a cell with a face code in w, which place and remove
 * act on by edit mode `cMode` (0 build, 1 select, 2 mirror) and view `cView`. A build adds the
 * module made from the current kind, level, shape and rotation together with its image in every
 * mirror plane. Place, remove and nudge first record a snapshot of cloned modules, which undo and
 * redo rebuild the design from. Each design change ends in designChanged, which recomputes the
 * stats and hands them to the panels, and `nxtCube` is a module kept from the current settings for
 * the panels' preview and stats.
 */
#include "editors/Studio.h"

#include <algorithm>
#include <cmath>
#include <iostream>

#include "engine/Camera.h"
#include "engine/Local.h"
#include "engine/MarkerMeshes.h"
#include "engine/Model.h"
#include "engine/Sound.h"
#include "engine/Vao.h"
#include "frontend/Campaign.h"
#include "hud/GameInput.h"
#include "units/Archive.h"
#include "units/BluePrint.h"
#include "units/Module.h"
#include "units/Structure.h"

Studio* theStudio = nullptr;

namespace {

bool isNameList(int kind)
{
    // These two kinds are PrintLists, filled from the archive name list rather than given a size
    // level.
    return kind == int(ModKind::Archive) || kind == int(ModKind::Upgrader);
}

bool isZero(const glm::vec4& v)
{
    return v == glm::vec4(0.0f);
}

// The module's shape, side and rotation from the settings, when it has one.
void orient(Module* m, int shape, int side, int rot)
{
    // A null module or one that cannot be oriented is left as it is.
    if (m && m->isOrientable())
        static_cast<Structure*>(m)->setDetail(shape, side, rot);
}

} // namespace

glm::vec3 getAdj(const glm::vec4& spot)
{
    // The face code's size names the axis (1 x, 2 y, 4 z) and its sign the side; the neighbour
    // across that face is the cell to fill. A ground hit (x, -1, z, 2) gives (x, 0, z), and (3, 5,
    // 2, -4) gives (3, 5, 1).
    const glm::vec3 cell(spot);
    const float s = spot.w > 0 ? 1.0f : (spot.w < 0 ? -1.0f : 0.0f);
    switch (int(spot.w)) {
    case 1: case -1: return cell + glm::vec3(s, 0, 0);
    case 2: case -2: return cell + glm::vec3(0, s, 0);
    case 4: case -4: return cell + glm::vec3(0, 0, s);
    default: break;
    }
    // Any other code, 0 among them, is reported and the cell itself returned.
    std::cout << spot.x << " " << spot.y << " " << spot.z << " " << spot.w << " has no adjacency!" << std::endl;
    return cell;
}

glm::vec3 deMirror(glm::vec3 v, float f)
{
    // Only the first nonzero axis counts: a mirror vector has one, the plane's coordinate plus an
    // offset that f takes back off.
    if (v.x != 0)
        return {v.x - f, 0, 0};
    if (v.y != 0)
        return {0, v.y - f, 0};
    if (v.z != 0)
        return {0, 0, v.z - f};
    return v;
}

glm::vec4 reflectPos(glm::vec3 cell, glm::vec3 m, float face)
{
    // A mirror vector (5,0,0) gives the plane x = 3.5 (5 - 1.5), so cell 4 maps to cell 3; with
    // the shift offset, (5.5,0,0) gives x = 4, so cell 5 maps to 3 and cell 4 to itself.
    const glm::vec3 n = glm::normalize(m);
    const glm::vec3 p = deMirror(m, 1.5f);
    const glm::vec3 image = glm::reflect(cell - p, n) + p;
    const float a = std::fabs(face);
    // A face along the mirror's axis points the other way in the image, so its sign flips: face 1
    // under an x mirror becomes -1, while faces on the other axes keep theirs.
    const bool flip = (a == 1 && m.x > std::max(m.y, m.z)) || (a == 2 && m.y > std::max(m.x, m.z)) ||
                      (a == 4 && m.z > std::max(m.x, m.y));
    return {image, flip ? -face : face};
}

int StudioClock::advance(uint32_t now)
{
    const uint32_t previous = ticks;
    // Ticks are 14 ms steps since `start`: from 3 ticks, now - start = 70 gives 5 and returns 2.
    ticks = (now - start) / 14u;
    return int(ticks - previous);
}

// hud and tips start at the built-in fallbacks, so the calls made through them need no null test.
Studio::Studio() : hud(&noPanels), tips(&boxTips)
{
    arrow = genArrow(3, glm::vec4(1, 1, 1, 0.3f));
    mirror = genMirror(16, glm::vec4(1, 1, 1, 0.1f));
    selFrame = genWireCube(glm::vec3(1), glm::vec3(1));
    print = player.getPrint("UnTiTlEd");
    markSaved();
    cStats = print->genStats();
    hud->updateStats(print, cStats);
    // Builds `nxtCube` from the current kind and level and hands its stats to the panel.
    regenNXT();
}

Studio::~Studio()
{
    delete nxtCube;
    // Frees every snapshot held by undo and redo.
    startHistory();
}

void Studio::setPanels(StudioPanels* panels)
{
    // A null argument brings back the fallback panels rather than leaving hud null.
    hud = panels ? panels : &noPanels;
}

void Studio::setTips(StudioTips* t)
{
    tips = t ? t : &boxTips;
}

void Studio::refuse()
{
    // The error sound plays at (8,8,8), the middle of the 16-cell grid.
    playSound("error", glm::vec3(8), 1.0f);
}

void Studio::designChanged()
{
    // Stats are recomputed from the whole design rather than adjusted per edit.
    cStats = print->genStats();
    hud->updateStats(print, cStats);
    hud->setSaved(isSaved());
    // The tech tree shows the design's abilities, which an edit, undo, redo
    // or another design replaces: rebuilt from the design as it is now,
    // before anything draws the old one.
    if (cView == 2) {
        print->setupAbles(&player);
        hud->setTreeView(1, print);
    }
}


bool Studio::outsideSection(glm::vec3 cell) const
{
    // Cells from lo to hi inclusive are inside; only one bound moves away from 0 or 16 (see
    // getCSSBounds).
    glm::vec3 lo(0), hi(16);
    getCSSBounds(lo, hi);
    return glm::any(glm::lessThan(cell, lo)) || glm::any(glm::greaterThan(cell, hi));
}

// ---- picking and placing

void Studio::tracePos(glm::vec3 dir)
{
    // The eye is the negated camera position; pSpot is reset, so a miss leaves it zero, which
    // isZero reads as nothing picked.
    glm::vec3 o = -mainCam.pos;
    const int f0 = int(pSpot.w);
    pSpot = glm::vec4(0.0f);
    if (cView == 1) {
        // In the cross-section view the ray starts on the section plane, whose axis is cssMode /
        // 2: an odd mode moves any ray not parallel to it, an even mode only one with a positive
        // component along that axis.
        const int a = cssMode / 2;
        if (((cssMode & 1) && dir[a] != 0) || (!(cssMode & 1) && dir[a] > 0))
            o += dir * ((float(cssPos) - o[a]) / dir[a]);
    }
    pSpot = print->testRay(o, dir);
    // A miss that is not horizontal goes on to the ground plane y = 0; inside the 16 x 16
    // footprint it picks the cell below the grid, y = -1, with the upward face 2, so a build lands
    // in row y = 0.
    if (isZero(pSpot) && dir.y != 0) {
        const glm::vec3 q = o + dir * (-o.y / dir.y);
        if (q.x >= 0 && q.x < 16 && q.z >= 0 && q.z < 16)
            pSpot = glm::vec4(std::floor(q.x), -1, std::floor(q.z), 2);
    }
    if (cView == 1 && outsideSection(glm::vec3(pSpot)))
        pSpot = glm::vec4(0.0f);
    // A structure's preview shape depends on the face, so it is oriented again when the face
    // changes.
    if (int(pSpot.w) != f0 && cMod == int(ModKind::Structure))
        orient(nxtCube, cMeta, int(pSpot.w), cRot);
}

glm::vec3 Studio::mirrorVector() const
{
    // The z axis times the view's rotation gives the camera's viewing axis in world coordinates;
    // the plane goes across whichever axis dominates, at the picked cell plus 1 (between cells) or
    // 1.5 with shift (through the cell). With no single dominant axis the result is zero, and
    // place and remove then add or erase nothing.
    const glm::vec3 w = glm::abs(glm::vec3(0, 0, 1) * glm::mat3(mainCam.getView()));
    const float k = shiftMod ? 1.5f : 1.0f;
    glm::vec3 v(0.0f);
    if (w.x > std::max(w.y, w.z))
        v.x = pSpot.x + k;
    if (w.y > std::max(w.x, w.z))
        v.y = pSpot.y + k;
    if (w.z > std::max(w.x, w.y))
        v.z = pSpot.z + k;
    return v;
}

void Studio::place(int clicks)
{
    // View 3, the one togglePresent switches to, takes no clicks.
    if (cView == 3)
        return;
    const bool picked = !isZero(pSpot);
    if (cMode == 1 && picked) {
        // Without shift a click starts a new selection and copies the clicked module's settings;
        // with shift it adds to the selection.
        if (!shiftMod) {
            selected.clear();
            cloneMod();
        }
        if (clicks > 1) {
            // A double click selects every cell that getAll returns for the current kind and size.
            for (const glm::vec3& c : print->getAll(cMod, cSize))
                selected.push_back(c);
        } else if (pSpot.y >= 0) {
            // Ground picks (y = -1) are not selected.
            selected.push_back(glm::vec3(pSpot));
        }
    }
    if (cMode == 2 && picked) {
        const glm::vec3 v = mirrorVector();
        if (v != glm::vec3(0.0f))
            mirrors.insert(v);
    }
    // Only build mode goes on to change the design.
    if (cMode != 0)
        return;
    saveUndoPoint();
    if (cView == 4) {
        refuse();
        return;
    }
    if (cView == 1 && outsideSection(glm::vec3(pSpot))) {
        refuse();
        return;
    }
    // A thruster is refused when the design has ground speed and no air power; a track, once it
    // has any air power.
    if (cMod == int(ModKind::Thruster) && cStats.airPower == 0 && cStats.speed > 0) {
        refuse();
        return;
    }
    if (cMod == int(ModKind::Track) && cStats.airPower != 0) {
        refuse();
        return;
    }
    if (!picked)
        return;
    // The new module goes into the cell across the picked face.
    const glm::vec3 target = getAdj(pSpot);
    const float face = pSpot.w;
    // The module and its image in every mirror, added together; an image
    // off the grid is dropped.
    std::vector<Module*> placed{clickedModule(target, int(face))};
    for (const glm::vec3& m : mirrors) {
        const glm::vec4 r = reflectPos(target, m, face);
        placed.push_back(clickedModule(glm::vec3(r), int(r.w)));
    }
    // All the placed modules go in one add, followed by one stats pass.
    print->add(placed);
    designChanged();
}

void Studio::addMod(glm::vec3 cell, int face)
{
    // Adds with no undo point, unlike place.
    print->add(clickedModule(cell, face));
    // From the design itself: a replaced module or an image off the grid
    // never skews the sums.
    designChanged();
}

Module* Studio::clickedModule(glm::vec3 cell, int face) const
{
    // The module gets the current kind and level within the campaign's limits (see makeModule),
    // then the current shape and rotation for the given face.
    Module* m = makeModule(cMod, glm::ivec3(cell), cSize);
    if (m)
        orient(m, cMeta, face, cRot);
    return m;
}

int Studio::allowedLevel(int kind, int level) const
{
    // Under a campaign the level is capped by the kind's unlocks, then kept in 1..kMaxSizeLevel;
    // unlocks of 0 still give 1, so setMod and cloneMod test getUnlocks themselves to refuse a
    // locked kind.
    if (campaign)
        level = std::min(level, campaign->getUnlocks(kind));
    return std::clamp(level, 1, kMaxSizeLevel);
}

Module* Studio::makeModule(int kind, glm::ivec3 cell, int level) const
{
    // A null from int2Mod is passed on to the caller.
    Module* m = int2Mod(kind, cell.x, cell.y, cell.z);
    if (!m)
        return nullptr;
    if (isNameList(kind)) {
        // Its size is its name count.
        auto* list = static_cast<PrintList*>(m);
        // The list starts empty and gets each name of archiveList in order.
        list->setSize(0);
        for (const std::string& name : archiveList)
            list->addName(name);
    } else {
        m->setSize(allowedLevel(kind, level));
    }
    return m;
}

void Studio::remove()
{
    if (isZero(pSpot))
        return;
    const glm::vec3 cell(pSpot);
    // In select mode removal drops the cell from the selection alone; the design is untouched.
    if (cMode == 1) {
        for (size_t i = 0; i < selected.size(); ++i) {
            if (selected[i] == cell) {
                selected[i] = selected.back();
                selected.pop_back();
            }
        }
    } else if (cMode == 0) {
        // The module's images in every mirror go with it, mirrored by the picked face as in place.
        saveUndoPoint();
        print->remove(cell);
        for (const glm::vec3& m : mirrors)
            print->remove(glm::vec3(reflectPos(cell, m, pSpot.w)));
        designChanged();
    } else if (cMode == 2) {
        // Erases the mirror that the same view and pick would create, so repeating them undoes a
        // placed mirror.
        mirrors.erase(mirrorVector());
    }
}

void Studio::remMod(glm::vec3 cell)
{
    print->remove(cell);
    designChanged();
}

void Studio::nudge(glm::vec3 step)
{
    if (cMode != 0)
        return;
    saveUndoPoint();
    // The whole design shifts by step.
    print->nudge(step);
    designChanged();
}

// ---- undo and redo

void Studio::freeSnapshot(Snapshot& s)
{
    // Snapshot modules are clones owned by the snapshot and deleted here.
    for (Module* m : s)
        delete m;
    s.clear();
}

Studio::Snapshot Studio::snapshot() const
{
    Snapshot s;
    // Every cell of the 16-cube is visited and each module found is cloned, so the snapshot holds
    // no live module; the block count, clamped at zero, only sizes the reservation.
    s.reserve(size_t(std::max(print->getNumBlocks(), 0)));
    for (int x = 0; x < 16; ++x)
        for (int y = 0; y < 16; ++y)
            for (int z = 0; z < 16; ++z)
                if (Module* m = print->getMod(glm::vec3(x, y, z)))
                    s.push_back(m->clone());
    return s;
}

void Studio::restore(const Snapshot& s)
{
    print->clear();
    // The snapshot keeps its own modules; the design gets fresh clones, so the same snapshot can
    // be restored again.
    Snapshot clones;
    clones.reserve(s.size());
    for (const Module* m : s)
        clones.push_back(m->clone());
    print->add(clones);
    // An empty snapshot places nothing: the centre of an empty design.
    print->calcCenter();
}

void Studio::startHistory()
{
    for (Snapshot& s : undoList)
        freeSnapshot(s);
    for (Snapshot& s : redoList)
        freeSnapshot(s);
    undoList.clear();
    redoList.clear();
}

void Studio::saveUndoPoint()
{
    // Any new edit discards the redo branch.
    for (Snapshot& s : redoList)
        freeSnapshot(s);
    redoList.clear();
    // The current design goes on top of undo; beyond kMaxUndo entries the oldest snapshot is
    // freed.
    undoList.push_back(snapshot());
    if (undoList.size() > kMaxUndo) {
        freeSnapshot(undoList.front());
        undoList.pop_front();
    }
}

void Studio::undo()
{
    if (undoList.empty())
        return;
    // On the first undo after an edit the design as it is now is saved and moved to redo, so redo
    // can bring it back.
    if (redoList.empty()) {
        saveUndoPoint();
        redoList.splice(redoList.end(), undoList, std::prev(undoList.end()));
    }
    restore(undoList.back());
    // The restored snapshot moves to redo too, so redo's last entry is the design now shown. With
    // undo [A] and design C: undo shows A and leaves redo [C, A]; redo then shows C, moves A back
    // and leaves undo [A], redo [C].
    redoList.splice(redoList.end(), undoList, std::prev(undoList.end()));
    designChanged();
}

void Studio::redo()
{
    // Fewer than two entries means redo holds at most the design now shown.
    if (redoList.size() < 2)
        return;
    restore(*std::prev(redoList.end(), 2));
    undoList.splice(undoList.end(), redoList, std::prev(redoList.end()));
    designChanged();
}

// ---- settings

void Studio::setMod(int kind)
{
    if (campaign) {
        const int unlocked = campaign->getUnlocks(kind);
        // A locked kind is refused and the panel is set back to the current kind and size.
        if (unlocked <= 0) {
            refuse();
            hud->setUI(cMod, cSize);
            return;
        }
        // A current level above the kind's unlocks is lowered first.
        if (unlocked < cSize)
            applySize(unlocked);
    }
    // Out-of-range kinds are clamped to 1..kModuleKinds, and a new kind starts with an empty
    // archive list.
    cMod = std::clamp(kind, 1, kModuleKinds);
    archiveList.clear();
    regenNXT();
    hud->setCC(nxtCube);
    // Selected modules are turned into the new kind (see updateSelBlock).
    updateSelBlock();
}

void Studio::setSize(int level)
{
    // A level above the current kind's unlocks is refused and the panel reset.
    if (campaign && campaign->getUnlocks(cMod) < level) {
        refuse();
        hud->setUI(cMod, cSize);
        return;
    }
    applySize(level);
}

void Studio::applySize(int level)
{
    cSize = level;
    // A name-list preview keeps its name count as its size; other kinds take the level.
    if (nxtCube && !isNameList(nxtCube->getType()))
        nxtCube->setSize(cSize);
    hud->updateModStats(nxtCube);
    // Outside select mode only the preview changes.
    if (cMode != 1)
        return;
    std::vector<Module*> resized;
    for (const glm::vec3& c : selected) {
        const Module* m = print->getMod(c);
        if (!m || isNameList(m->getType()))
            continue;
        // A resized copy takes the module's place, so the design's sums
        // follow; each module within its own kind's limit.
        Module* copy = m->clone();
        copy->setSize(allowedLevel(copy->getType(), cSize));
        resized.push_back(copy);
    }
    print->add(resized);
    designChanged();
}

void Studio::setMeta(int shape)
{
    // The new shape goes to the preview and, in select mode, to every orientable selected module
    // in place.
    cMeta = shape;
    orient(nxtCube, cMeta, int(pSpot.w), cRot);
    if (cMode != 1)
        return;
    for (const glm::vec3& c : selected) {
        Module* m = print->getMod(c);
        if (m && m->isOrientable())
            static_cast<Structure*>(m)->setDetail(cMeta);
    }
    designChanged();
}

void Studio::changeRot(int steps)
{
    // Wraps into 0..3 for negative steps too: from 0, -1 gives 3.
    cRot = ((cRot + steps) % 4 + 4) % 4;
    orient(nxtCube, cMeta, int(pSpot.w), cRot);
}

void Studio::cloneMod()
{
    const Module* m = print->getMod(glm::vec3(pSpot));
    if (!m)
        return;
    // Read before `setMod`, whose undo point may replace selected modules.
    const int kind = m->getType();
    if (campaign && campaign->getUnlocks(kind) <= 0) {
        refuse();
        hud->setUI(cMod, cSize);
        return;
    }
    // An orientable module gives its shape; any other keeps the current one.
    const int shape = m->isOrientable() ? static_cast<const Structure*>(m)->getDetailType() : cMeta;
    std::vector<std::string> names;
    // The names are copied now, because setMod clears archiveList.
    if (isNameList(kind))
        names = static_cast<const PrintList*>(m)->getStore();
    // A name list's size is its name count, no level: the slider keeps its
    // own. Other kinds take the module's level within the campaign's limit.
    if (!isNameList(kind))
        cSize = allowedLevel(kind, m->getSize());
    setMod(kind);
    hud->setUI(kind, cSize);
    // Only structure and armour kinds take the copied shape.
    if (kind == int(ModKind::Structure) || kind == int(ModKind::Armor))
        cMeta = shape;
    if (isNameList(kind)) {
        // The copied names become the current archive list, and the panel is given the preview
        // again.
        archiveList.insert(archiveList.end(), names.begin(), names.end());
        hud->setCC(nxtCube);
    }
}

void Studio::regenNXT()
{
    // The old preview is deleted first; makeModule can leave nxtCube null for a kind it cannot
    // build.
    delete nxtCube;
    nxtCube = makeModule(cMod, glm::ivec3(0), cSize);
    orient(nxtCube, cMeta, int(pSpot.w), cRot);
    hud->updateModStats(nxtCube);
}

void Studio::setMode(int mode)
{
    cMode = mode;
    // Select and mirror modes each show their tip, passing their own tipRecord entry.
    if (mode == 1)
        setTipBox(getLocalText("TIP7"), 0, &tipRecord.edit);
    else if (mode == 2)
        setTipBox(getLocalText("TIP8"), 0, &tipRecord.mirror);
}

void Studio::setView(int view)
{
    // Entering view 2 sets up the design's abilities for the tech tree and leaving it closes the
    // tree; designChanged keeps the tree current while it is open.
    if (view == 2) {
        print->setupAbles(&player);
        hud->setTreeView(1, print);
    } else if (cView == 2) {
        hud->setTreeView(0, print);
    }
    cView = view;
    if (view == 1)
        setTipBox(crossTip(), 0, &tipRecord.cross);
    else if (view == 4)
        setTipBox(getLocalText("TIP6"), 0, &tipRecord.heat);
}

void Studio::moveCSS(int step)
{
    // The section plane moves in whole cells within 0..16.
    cssPos = std::clamp(cssPos + step, 0, 16);
}

void Studio::incCSSMode(int step)
{
    // Six modes, three axes (mode / 2) times a lower or upper bound (odd gives upper); wraps both
    // ways, so from 0 a step of -1 gives 5.
    cssMode = ((cssMode + step) % 6 + 6) % 6;
}

void Studio::getCSSBounds(glm::vec3& lo, glm::vec3& hi) const
{
    // Only one bound is set and the other keeps the caller's value: mode 3 at position 8 leaves
    // cells with y above 8 outside.
    const int a = cssMode / 2;
    if (cssMode % 2 == 0)
        lo[a] = float(cssPos);
    else
        hi[a] = float(cssPos);
}

// ---- selection and archive list

void Studio::updateSelBlock()
{
    saveUndoPoint();
    if (cMode != 1)
        return;
    std::vector<Module*> turned;
    for (const glm::vec3& c : selected) {
        Module* m = print->getMod(c);
        if (!m)
            continue;
        // The module keeps its level; a name list's size is a count, not a
        // level, so one turned into another kind takes the slider's.
        const int level = isNameList(m->getType()) ? cSize : m->getSize();
        // Each selected module is rebuilt as the current kind in its cell, taking over the old
        // shape when both are orientable, and the add replaces the old module there.
        Module* n = makeModule(cMod, glm::ivec3(c), level);
        if (n->isOrientable() && m->isOrientable())
            static_cast<Structure*>(n)->setDetail(static_cast<const Structure*>(m));
        turned.push_back(n);
    }
    print->add(turned);
    designChanged();
}

void Studio::updateSelArchives()
{
    if (cMode != 1)
        return;
    std::vector<Module*> lists;
    for (const glm::vec3& c : selected) {
        Module* m = print->getMod(c);
        if (!m || !isNameList(m->getType()))
            continue;
        // A fresh module of the same kind and cell takes the list, so the
        // size follows the count.
        lists.push_back(makeModule(m->getType(), glm::ivec3(c), cSize));
    }
    print->add(lists);
    designChanged();
}

void Studio::addArchItem(const std::string& name)
{
    // A list longer than a record carries would lose its end when saved.
    if (archiveList.size() >= PrintList::kMaxNames) {
        std::cerr << "studio: an archive holds at most " << PrintList::kMaxNames << " names; \"" << name
                  << "\" not added" << std::endl;
        setMessageBox("An archive holds at most " + std::to_string(PrintList::kMaxNames) + " names");
        refuse();
        return;
    }
    archiveList.push_back(name);
    // Sets resetHUD, then rebuilds the selected name-list modules from the new list.
    resetHUD = true;
    updateSelArchives();
}

void Studio::removeArchItem(int index)
{
    // Out-of-range indices are ignored, as in getArchItem, which returns an empty string for them.
    if (index < 0 || index >= getArchSize())
        return;
    archiveList.erase(archiveList.begin() + index);
    resetHUD = true;
    updateSelArchives();
}

std::string Studio::getArchItem(int index) const
{
    if (index < 0 || index >= getArchSize())
        return "";
    return archiveList[size_t(index)];
}

Module* Studio::getSelectedMod() const
{
    return print->getMod(glm::vec3(pSpot));
}

bool Studio::hudInput(SDL_Event& event)
{
    // Panel input goes to whichever panels are set, the fallback included.
    return hud->input(event);
}

void Studio::togglePresent()
{
    // Switches between view 3 and view 0 and resets `present`; the switch goes through setView, so
    // leaving view 2 for 3 closes the tech tree.
    present = 0;
    setView(cView != 3 ? 3 : 0);
}
