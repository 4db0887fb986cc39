/*
 * Builds and runs the unit studio's overlay. One root container the size of the window holds the
 * menu bar, a two-page left column (the editing page and the file page), a two-page middle area
 * for the tech tree, and a right column of statistics boxes. The studio calls in to refresh these
 * panels, and the widgets' plain-function callbacks take a void* argument and call back into the
 * studio or the HUD. Methods that build or change widgets first note the bound draw framebuffer,
 * then rebind it with a whole-window viewport. render draws a crosshair and the pointed module's
 * two lines, then shows the root's texture as a quad over the view.
 */
#include "editors/StudioHUD.h"

#include <glm/gtc/matrix_transform.hpp>

#include "editors/ModulePalette.h"
#include "editors/Studio.h"
#include "editors/StudioLayout.h"
#include "editors/TechTree.h"
#include "engine/FileSystem.h"
#include "engine/Local.h"
#include "engine/NumericSettings.h"
#include "engine/ShaderHelp.h"
#include "engine/TextRenderer.h"
#include "engine/Vao.h"
#include "frontend/Campaign.h"
#include "frontend/LaunchFlows.h"
#include "ui/Container.h"
#include "ui/Draw.h"
#include "ui/KButton.h"
#include "ui/KDropMenu.h"
#include "ui/KFileChooser.h"
#include "ui/KMenu.h"
#include "ui/KSlider.h"
#include "ui/KTextField.h"
#include "ui/Label.h"
#include "ui/MultiContainer.h"
#include "units/BluePrint.h"
#include "units/Module.h"

namespace {

// Row colours: ordinary rows, headings (negative module codes in popMods) and modules the campaign
// has not unlocked.
const glm::vec3 kRowColor(0.6f, 1.0f, 0.8f);
const glm::vec3 kHeadingColor(0.9f, 0.9f, 0.5f);
const glm::vec3 kLockedColor(0.8f, 0.0f, 0.1f);
// White with zero alpha, so a panel given it as background lets the 3D view show through.
const glm::vec4 kClear(1.0f, 1.0f, 1.0f, 0.0f);

// A callback gets back the argument registered with its widget, so this cast holds only where that
// argument was the Studio (the HUD for hudOf).
Studio* studioOf(void* arg)
{
    return static_cast<Studio*>(arg);
}

StudioHUD* hudOf(void* arg)
{
    return static_cast<StudioHUD*>(arg);
}

// The draw target in use before widget work, so that backTo can restore it afterwards.
GLuint boundTarget()
{
    GLint target = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &target);
    return GLuint(target);
}

// Rebinds the target for both reading and drawing, and resets the viewport to the whole window
// given by the layout.
void backTo(GLuint target, const StudioLayout& l)
{
    glBindFramebuffer(GL_FRAMEBUFFER, target);
    glViewport(0, 0, l.X, l.Y);
}

// A list row placed at half the panel width and at the text height t, e.g. a 1080-pixel-high
// window gives t = 21.
TextItem* row(const std::string& text, glm::vec3 colour = kRowColor)
{
    const StudioLayout l = currentStudioLayout();
    return new TextItem(l.w / 2, l.t, text, colour);
}

// A caption over the 3D view, on an opaque backing: the view's lines (the
// floor plate's grid) never cross its letters.
Label* caption(int w, int h, const std::string& text)
{
    auto* label = new Label(w, h, text, 0);
    label->setBacking(glm::vec4(0.0f, 0.0f, 0.0f, 1.0f));
    return label;
}

// ---- menu bar, file page and name box

void newPrint(void* s) { studioOf(s)->newPrint(); }
// Passes an empty name, unlike saveAsPrint, which passes the chooser's name.
void savePrint(void* s) { studioOf(s)->savePrint(""); }
// These three take the HUD, so the File menu and the card register them with `this`.
void saveSubMenuCB(void* h) { hudOf(h)->saveSubMenu(); }
void loadSubMenuCB(void* h) { hudOf(h)->loadSubMenu(); }
void addSubMenuCB(void* h) { hudOf(h)->addSubMenu(); }
// The file page's button: the HUD as argument, whose chooser names the file.
void loadPrint(void* h) { hudOf(h)->getStudio()->loadPrint(hudOf(h)->getFileChooser()->getName()); }
void saveAsPrint(void* h) { hudOf(h)->getStudio()->saveAs(hudOf(h)->getFileChooser()->getName()); }
// Cancel leaves the file page for the editing page (pane 0).
void cancelLS(void* h) { hudOf(h)->setHUDPane(0); }
void quitStudio(void* s) { studioOf(s)->exitStudio(); }

void toggleSU(void* s) { studioOf(s)->toggleSU(); }

// The selection index goes straight to the studio, so the item order in buildMenus fixes its
// meaning (view 0 is "Normal", mode 0 is "Place").
void changeView(KDropMenu* menu, void* s) { studioOf(s)->setView(menu->getSelection()); }
void changeMode(KDropMenu* menu, void* s) { studioOf(s)->setMode(menu->getSelection()); }

// ---- command card

void addAItem(const std::string& name, void* s) { studioOf(s)->addArchItem(name); }

// Meta values 0 to 3 for the four shape buttons.
void setWhole(void* s) { studioOf(s)->setMeta(0); }
void setHalf(void* s) { studioOf(s)->setMeta(1); }
void setTetra(void* s) { studioOf(s)->setMeta(2); }
void setCorn(void* s) { studioOf(s)->setMeta(3); }

// Maps a card button key to its shape; every other key, "QW" included, gives setWhole.
ButtonCallback shapeCallback(const std::string& key)
{
    if (key == "QH")
        return setHalf;
    if (key == "Q4")
        return setTetra;
    if (key == "QC")
        return setCorn;
    return setWhole;
}

} // namespace

// ---- command card

void addAPrint(void* h)
{
    // The studio's archive gets the chosen file's name as archiveNameOf turns it.
    addAItem(archiveNameOf(hudOf(h)->getFileChooser()->getName()), hudOf(h)->getStudio());
}
void addToAList(KTextField* field, void* s) { addAItem(field->getText(), s); }

void removeAItem(KDropMenu* menu, void* index)
{
    // Row 1 is the "DEL" row that setCC adds second. The entry's index arrives packed into the
    // pointer argument.
    if (menu->getSelection() == 1 && theStudio)
        theStudio->removeArchItem(int(reinterpret_cast<intptr_t>(index)));
}

// ---- palette and slider

void changeMod(KDropMenu* menu, void* s)
{
    Studio* studio = studioOf(s);
    // int2Mod returns a negative code for a heading row, which cannot be chosen.
    const int code = int2Mod(menu->getSelection());
    if (code >= 0) {
        studio->setMod(code);
        return;
    }
    // A heading: back to the studio's kind.
    int found = kPaletteRows;
    for (int r = 0; r < kPaletteRows; ++r) {
        if (int2Mod(r) == studio->getMod()) {
            found = r;
            break;
        }
    }
    menu->setSelection(found);
}

void setPower(KSlider* slider, void* s)
{
    // The slider's value is truncated to an int. buildEditingPage makes the slider whole-numbered
    // over 1 to 20.
    studioOf(s)->setSize(int(slider->getValue()));
}

// ---- construction

StudioHUD::StudioHUD(Studio* owner) : studio(owner)
{
    // Noted before any widget is made, since building widgets may rebind the framebuffer.
    const GLuint target = boundTarget();
    const StudioLayout l = currentStudioLayout();
    cVAO = std::make_unique<vao::CornerSquare>();

    // The root, as large as the window, which render draws as one textured quad.
    hWindow = new Container(l.X, l.Y);
    statBox = new Container(l.statBox.x, l.statBox.y);
    mStatBox = new Container(l.statBox.x, l.statBox.y);
    // Two panes: the editing page (0) and the file page (1).
    ui = new MultiContainer(l.column.x, l.column.y, 2);
    // A row-high gap between the design statistics and the module statistics.
    auto* spacer = new Container(l.rightColumn.x, l.r);
    treePane = new MultiContainer(l.middle.x, l.middle.y, 2);
    rPane = new Container(l.rightColumn.x, l.rightColumn.y);
    hWindow->setBackground(kClear);
    ui->getPane(0)->setBackground(kClear);
    treePane->getPane(0)->setBackground(kClear);
    rPane->setBackground(kClear);
    spacer->setBackground(kClear);
    // The right column holds, in this order, the design statistics, the gap and the module
    // statistics.
    rPane->add(statBox);
    rPane->add(spacer);
    rPane->add(mStatBox);

    // The menu bar goes into the root before the columns, so it comes first in the root's order.
    buildMenus();
    hWindow->add(ui);
    hWindow->add(treePane);
    hWindow->add(rPane);

    buildEditingPage();
    buildFilePage();
    backTo(target, l);

    // The crosshair: a unit square, grey at half opacity.
    const glm::vec3 corners[] = {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}};
    // Every channel at 0.5, alpha included, so the crosshair is grey at half opacity.
    const glm::vec4 grey[] = {glm::vec4(0.5f), glm::vec4(0.5f), glm::vec4(0.5f), glm::vec4(0.5f)};
    cross = std::make_unique<ui::ColorMesh>();
    // Four corners, drawn later as a triangle fan.
    cross->upload(corners, grey, 4, GL_STATIC_DRAW);

    const GLuint program = getShader("hud");
    glUseProgram(program);
    // Also set at the start of every render call. The origin is at the bottom left, with y
    // pointing up.
    setUniform(program, "projMatrix", glm::ortho(0.0f, float(l.X), 0.0f, float(l.Y), -50.0f, 500.0f));
}

void StudioHUD::buildMenus()
{
    const StudioLayout l = currentStudioLayout();
    auto* view = new KDropMenu(l.menuWidth, l.r, changeView);
    auto* mode = new KDropMenu(l.menuWidth, l.r, changeMode);
    // The drop menus pass the studio to changeView and changeMode.
    view->setArg(studio);
    mode->setArg(studio);
    // Each File item carries its own argument: the studio for direct actions, the HUD for the
    // items that open the file page.
    auto* file = new KMenu(l.menuWidth, l.r, "File");
    for (const char* text : {"Normal", "Cross", "Tree", "Rotate", "Heat"})
        view->addItem(row(text));
    for (const char* text : {"Place", "Edit", "Mirror"})
        mode->addItem(row(text));
    file->addItem(row("New"), newPrint, studio);
    file->addItem(row("Save"), savePrint, studio);
    file->addItem(row("Save as"), saveSubMenuCB, this);
    file->addItem(row("Load"), loadSubMenuCB, this);
    file->addItem(row("Test Unit"), testBattle, studio);
    file->addItem(row("Quit"), quitStudio, studio);

    // Takes the rest of the first row. With X = 1920 and w = 400 it is 1920 - 300 - 3*400 = 420
    // wide, and max keeps it from going below 0.
    auto* filler = new Container(std::max(l.fillerWidth, 0), l.r);
    filler->setBackground(kClear);
    hWindow->add(file);
    hWindow->add(caption(l.labelWidth, l.r, "View"));
    hWindow->add(view);
    hWindow->add(caption(l.labelWidth, l.r, "Mode"));
    hWindow->add(mode);
    hWindow->add(filler);
}

void StudioHUD::buildEditingPage()
{
    const StudioLayout l = currentStudioLayout();
    constBox = new Container(l.constBox.x, l.constBox.y);
    constBox->setLayout(3);
    // Zero alpha, so the red does not show.
    constBox->setBackground(glm::vec4(1, 0, 0, 0));
    // Starts on "N", matching updateSUButton(false).
    suToggle = new KButton(l.w, l.r, ::toggleSU, getLocalText("SU") + ": " + getLocalText("N"), studio);
    mFileField = new KTextField(l.w, l.r, nullptr, "");
    // Read-only. setSaved writes the design name into it.
    mFileField->setEditable(false);
    descField = new KTextField(l.w, l.r, nullptr, "");
    // Range 1 to 20 in steps of 1, calling setPower with the studio.
    sizeField = new KNumSlider(l.slider.x, l.slider.y, 1, 20, 1, setPower);
    sizeField->setArg(studio);
    sizeField->setInt(true);
    defaultCard = new Container(l.card.x, l.card.y);
    defaultCard->setLayout(3);
    defaultCard->setBackground(glm::vec4(0, 0, 1, 0));
    typeMenu = new KDropMenu(l.w, l.r, changeMod);
    typeMenu->setArg(studio);
    // Needs typeMenu and studio already set, since it fills the menu from the studio's campaign.
    popMods();
    auto* spacer = new Container(l.w, l.r);
    spacer->setBackground(glm::vec4(0.0f));
    constBox->add(spacer);
    constBox->add(mFileField);
    constBox->add(descField);
    constBox->add(suToggle);

    // add puts widgets into the current pane, so pane 0 is chosen before the editing page is
    // filled.
    ui->setCurrentPane(0);
    ui->add(constBox);
    ui->add(typeMenu);
    ui->add(caption(l.w, l.r, getLocalText("PL")));
    ui->add(sizeField);
    // A one-pixel-wide container of row height, used as a gap.
    ui->add(new Container(1, l.r));
    ui->add(defaultCard);
    ui->update();
}

void StudioHUD::buildFilePage()
{
    const StudioLayout l = currentStudioLayout();
    // The file page goes into pane 1.
    ui->setCurrentPane(1);
    mFileChooser = new KFileChooser(l.browser.x, l.browser.y, nullptr, "Blueprints", float(l.browserRow));
    mFileChooser->setFilter(FileKind::Design);
    // Has no callback until openFilePage gives it one along with its text.
    lsButton = new KButton(l.w, l.r, nullptr, getLocalText("LD"), this);
    ui->add(lsButton);
    ui->add(new KButton(l.w, l.r, cancelLS, getLocalText("CN"), this));
    ui->add(mFileChooser);
    // Back to pane 0, so the editing page shows first.
    ui->setCurrentPane(0);
}

StudioHUD::~StudioHUD()
{
    // Unbinds the vertex array before the crosshair's mesh is released.
    glBindVertexArray(0);
    cross.reset();
    // The other widget pointers all hang below hWindow and are not deleted on their own here.
    delete hWindow;
}

// ---- the studio's calls

void StudioHUD::setSaved(bool saved)
{
    // e.g. a design named "Tank" shows "Tank*" until it is saved.
    mFileField->setText(studio->pName + (saved ? "" : "*"));
}

void StudioHUD::updateSUButton(bool isStart)
{
    suToggle->setText(getLocalText("SU") + ": " + getLocalText(isStart ? "Y" : "N"));
}

void StudioHUD::setHUDPane(int page)
{
    ui->setCurrentPane(page);
}

void StudioHUD::setTreeView(int page, BluePrint* print)
{
    // Page 0 only switches panes.
    treePane->setCurrentPane(page);
    if (page == 0)
        return;
    const GLuint target = boundTarget();
    const StudioLayout l = currentStudioLayout();
    // Any other page drops the old tree and builds a new TechTree for the print on every call.
    treePane->clear();
    treePane->add(new TechTree(l.middle.x, l.middle.y, print, studio->pName));
    backTo(target, l);
}

void StudioHUD::openFilePage(const std::string& key, void (*action)(void*))
{
    // The callers use the keys "LD", "SV" and "ADD", with a matching callback for each.
    lsButton->setText(getLocalText(key));
    lsButton->setCB(action);
    ui->setCurrentPane(1);
    // The folder is re-read every time the page opens, so files saved since then appear.
    mFileChooser->scanDir();
}

void StudioHUD::loadSubMenu() { openFilePage("LD", loadPrint); }
void StudioHUD::saveSubMenu() { openFilePage("SV", saveAsPrint); }
void StudioHUD::addSubMenu() { openFilePage("ADD", addAPrint); }

void StudioHUD::setFolder(const std::string& folder)
{
    mFileChooser->setPath(folder);
}

std::string StudioHUD::getDesc() const
{
    return descField->getText();
}

void StudioHUD::setDesc(const std::string& text)
{
    descField->setText(text);
}

bool StudioHUD::input(SDL_Event& event)
{
    // True when the root took the event.
    return hWindow->hitEvent(event);
}

bool StudioHUD::listOpenAt(glm::ivec2 point)
{
    return hWindow->importantAt(glm::vec2(point));
}

// ---- palette and slider

void StudioHUD::popMods()
{
    // Rebuilt from scratch each call, so the locked colours follow the campaign's current unlocks.
    typeMenu->clearItems();
    const Campaign* campaign = studio->getCampaign();
    for (int r = 0; r < kPaletteRows; ++r) {
        const int code = int2Mod(r);
        glm::vec3 colour = kRowColor;
        if (code < 0)
            colour = kHeadingColor;
        else if (campaign && campaign->getUnlocks(code) <= 0)
            colour = kLockedColor;
        typeMenu->addItem(row(getModName(code), colour));
    }
    // Row 1, the first row after row 0.
    typeMenu->setSelection(1);
}

void StudioHUD::setUI(int kind, int level)
{
    int found = kPaletteRows;
    // The search starts at row 1. When no row matches, the selection is set one past the last row.
    for (int r = 1; r < kPaletteRows; ++r) {
        if (int2Mod(r) == kind) {
            found = r;
            break;
        }
    }
    typeMenu->setSelection(found);
    sizeField->setValue(float(level));
}

// ---- statistics

namespace {

void fillLines(Container* box, const std::vector<std::string>& lines)
{
    const StudioLayout l = currentStudioLayout();
    box->clear();
    for (const std::string& line : lines)
        box->add(new Label(int(0.7 * l.w), l.Y / 25, line, 0));
}

} // namespace

void StudioHUD::refreshRightColumn()
{
    const GLuint target = boundTarget();
    rPane->update();
    backTo(target, currentStudioLayout());
}

void StudioHUD::updateStats(BluePrint* print, const UnitStats& stats)
{
    // The design's figures and the campaign decide the lines: a campaign's precursor also shows
    // its budget.
    fillLines(statBox, designStatLines(figuresOf(*print), stats, studio->getCampaign()));
    refreshRightColumn();
}

void StudioHUD::updateModStats(Module* m)
{
    // Cleared here as well, so a null module leaves the box empty.
    mStatBox->clear();
    if (m)
        fillLines(mStatBox, moduleStatLines(*m));
    refreshRightColumn();
}

// ---- command card

void StudioHUD::setCC(Module* m)
{
    // Taken before the old card goes: deleting a widget binds the window's
    // framebuffer, and the frame being drawn carries on into its own target.
    const GLuint target = boundTarget();
    const StudioLayout l = currentStudioLayout();
    ui->setCurrentPane(0);
    // The old card always goes, so a null module leaves it empty.
    defaultCard->clear();
    if (!m) {
        backTo(target, l);
        return;
    }
    std::vector<std::string> names;
    for (int i = 0; i < studio->getArchSize(); ++i)
        names.push_back(studio->getArchItem(i));
    using T = CardEntry::Type;
    // printExists colours each archive entry by whether its design file is there.
    for (const CardEntry& e : cardEntries(m->getType(), m->getDescript(), names, printExists)) {
        switch (e.type) {
        case T::Line:
            defaultCard->add(caption(l.w, l.r, e.text));
            break;
        case T::Button:
            // "ALI" opens the file page for adding, so it takes the HUD. The shape buttons take
            // the studio.
            if (e.key == "ALI")
                defaultCard->add(new KButton(l.w, l.r, addSubMenuCB, e.text, this));
            else
                defaultCard->add(new KButton(l.w, l.r, shapeCallback(e.key), e.text, studio));
            break;
        case T::Field: {
            auto* field = new KTextField(l.w, l.r, addToAList, "");
            field->setArg(studio);
            defaultCard->add(field);
            break;
        }
        case T::Entry: {
            // Row 0 shows the entry's name and row 1 is "DEL". The entry's index travels as the
            // pointer argument that removeAItem unpacks.
            auto* entry = new KDropMenu(l.w, l.r, removeAItem);
            entry->setArg(reinterpret_cast<void*>(intptr_t(e.index)));
            entry->addItem(row(e.text));
            entry->addItem(row(getLocalText("DEL")));
            // The closed colour is dark green when the design exists and dark red when it does
            // not.
            entry->setColors(e.closed, e.open);
            defaultCard->add(entry);
            break;
        }
        }
    }
    backTo(target, l);
}

// ---- drawing

std::vector<std::string> StudioHUD::pointerText() const
{
    const Module* m = studio->getSelectedMod();
    if (!m)
        return {};
    // e.g. a level-3 module gives its localized name and "Level 3".
    return {getModName(m->getType()), "Level " + std::to_string(m->getSize())};
}

void StudioHUD::render()
{
    const GLuint target = boundTarget();
    const StudioLayout l = currentStudioLayout();
    const float X = float(l.X), Y = float(l.Y);
    const GLuint program = getShader("hud");
    glUseProgram(program);
    setUniform(program, "projMatrix", glm::ortho(0.0f, X, 0.0f, Y, -50.0f, 500.0f));
    setUniform(program, "modelMatrix", glm::mat4(1.0f));
    setUniform(program, "mode", 1);
    // With the depth test off, the overlay draws over the 3D view.
    glDisable(GL_DEPTH_TEST);
    const glm::mat4 centre = glm::translate(glm::mat4(1.0f), glm::vec3(X / 2.0f, Y / 2.0f, 0.0f));
    // The unit square is scaled to 2 by 15 pixels and then to 15 by 2 at the window's centre,
    // which gives a plus sign.
    setUniform(program, "modelMatrix", glm::scale(centre, glm::vec3(2, 15, 1)));
    cross->drawFan(0);
    setUniform(program, "modelMatrix", glm::scale(centre, glm::vec3(15, 2, 1)));
    cross->drawFan(0);

    TextRenderer text("TextAB");
    text.setRenderSize(12, 18);
    setUniform(program, "mode", 2);
    const std::vector<std::string> lines = pointerText();
    if (!lines.empty()) {
        // The HudHeight setting is multiplied by the window width X. The two lines sit 10 and 25
        // pixels below that height, 15 pixels apart.
        const float h = floatSetting(Setting::HudHeight) * X;
        setUniform(program, "textColor", glm::vec3(1, 0, 0));
        setUniform(program, "modelMatrix", glm::translate(glm::mat4(1.0f), glm::vec3(10, h - 10, 0)));
        text.renderString(lines[0], 0);
        setUniform(program, "modelMatrix", glm::translate(glm::mat4(1.0f), glm::vec3(10, h - 25, 0)));
        text.renderString(lines[1], 0);
    }

    glBindVertexArray(cVAO->vao);
    setUniform(program, "mode", 0);
    const glm::vec2 size = hWindow->getSize();
    // The root's quad starts at the window's top edge (y = Y), is scaled to the root's size, and
    // has y negated.
    glm::mat4 m = glm::translate(glm::mat4(1.0f), glm::vec3(0, Y, 0));
    m = glm::scale(m, glm::vec3(size, 1.0f));
    setUniform(program, "modelMatrix", glm::scale(m, glm::vec3(1, -1, 1)));
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, hWindow->getTexture());
    glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
    glBindVertexArray(0);
    // Depth testing is turned back on for whatever draws after the overlay.
    glEnable(GL_DEPTH_TEST);
    hWindow->update();
    backTo(target, l);
}
