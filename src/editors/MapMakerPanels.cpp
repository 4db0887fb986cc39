// The map maker's panels: the main bar with its option area, the save, load
// and new-map dialogs, and the widget callbacks that reach `theMaker`.
#include "editors/MapMaker.h"

#include <string>

#include <GL/glew.h>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/FileSystem.h"
#include "engine/Local.h"
#include "engine/NumericSettings.h"
#include "engine/ShaderHelp.h"
#include "engine/Vao.h"
#include "units/BluePrint.h"
#include "ui/Container.h"
#include "ui/KButton.h"
#include "ui/KDropMenu.h"
#include "ui/KFileChooser.h"
#include "ui/KTextField.h"
#include "ui/Label.h"
#include "ui/MenuItem.h"
#include "world/Map.h"

// Set by buildPanels and cleared by deletePanels; the Make Map callback reads the three sizes
// through them and does nothing while any is null.
KTextField* sizeBoxes[3] = {nullptr, nullptr, nullptr};

namespace {

const glm::vec3 kItemColor(0.6f, 1.0f, 0.8f);
const char* const kFeatureTexts[] = {"None", "Flat", "Stair", "Path", "Landing", "Building", "Level"};
const char* const kModeTexts[] = {"None", "Terrain Mode", "Start Mode", "Unit Mode"};

int studioWidth() { return intSetting(Setting::StudioWidth); }
int yres() { return intSetting(Setting::YRes); }

// Each button callback acts on `theMaker` and does nothing while it is null; the untyped argument
// is used only by the two file actions.
void saveMap(void*)
{
    if (theMaker)
        theMaker->save();
}

// Dialog codes: 1 save, 2 load, 3 new map, 0 back to the main bar (see setDialog).
void saveMapDialog(void*)
{
    if (theMaker)
        theMaker->setDialog(1);
}

void loadMapDialog(void*)
{
    if (theMaker)
        theMaker->setDialog(2);
}

void newMapDialog(void*)
{
    if (theMaker)
        theMaker->setDialog(3);
}

void cancelMapDialog(void*)
{
    if (theMaker)
        theMaker->setDialog(0);
}

void saveMapAs(void* arg)
{
    // The argument is the chooser that fileDialog gives the action button, so folder and name come
    // from the dialog's current entry.
    const auto* chooser = static_cast<KFileChooser*>(arg);
    if (!theMaker || !chooser)
        return;
    theMaker->saveAs(chooser->getFolder(), chooser->getName());
    // The main bar comes back whether or not the save succeeded.
    theMaker->setDialog(0);
}

void loadMapAs(void* arg)
{
    const auto* chooser = static_cast<KFileChooser*>(arg);
    if (!theMaker || !chooser)
        return;
    theMaker->loadAs(chooser->getFolder(), chooser->getName());
    // A failed load keeps the edited map and the earlier file name (see loadAs); the main bar
    // returns either way.
    theMaker->setDialog(0);
}

void makeNewMap(void*)
{
    if (!theMaker || !sizeBoxes[0] || !sizeBoxes[1] || !sizeBoxes[2])
        return;
    // Each text is clamped to 1..125 by parseMapSize; the dialog closes only when the map is made,
    // so a too-large request stays on screen.
    theMaker->makeNewMap(sizeBoxes[0]->getText(), sizeBoxes[1]->getText(), sizeBoxes[2]->getText());
}

void changePlaceMode(KDropMenu* menu, void*)
{
    // The selection index is the place mode, in the order of kModeTexts: 0 none, 1 terrain, 2
    // start, 3 unit.
    if (theMaker)
        theMaker->setMode(menu->getSelection());
}

void changeFeatMode(KDropMenu* menu, void*)
{
    // The selection indexes kFeatureTexts, from 0 None to 6 Level.
    if (theMaker)
        theMaker->setFeat(menu->getSelection());
}

void changeUnit(KDropMenu* menu, void*)
{
    // The selection indexes the map's unit prints in the order setMode listed them.
    if (theMaker)
        theMaker->setUnit(menu->getSelection());
}

// Enter in the name field: the entry is added now, the option area (this
// field among it) is rebuilt at the next frame's start.
void addUnitType(KTextField* field, void*)
{
    if (theMaker)
        theMaker->addUnitType(field->getText());
}

// A menu of "STUDIO_WIDTH" x "YRES" / 25 whose rows are texts of half that
// width and "YRES" / 50 high.
KDropMenu* textMenu(DropCallback callback, const char* const* texts, int count)
{
    // With YRES 1000 and STUDIO_WIDTH 300 the menu is 300 x 40 and each row 150 x 20.
    auto* menu = new KDropMenu(studioWidth(), yres() / 25, callback);
    for (int i = 0; i < count; ++i)
        menu->addItem(new TextItem(studioWidth() / 2, yres() / 50, texts[i], kItemColor));
    return menu;
}

Container* fileDialog(int w, int h, const std::string& action, ButtonCallback callback, KFileChooser*& chooser)
{
    auto* dialog = new Container(w, h);
    dialog->setBackground(glm::vec4(0.0f));
    // The chooser takes two fifths of the dialog's height, starts in the Maps folder with a text
    // size of a twenty-fifth of the height, and lists only map files.
    chooser = new KFileChooser(w, (2 * h) / 5, nullptr, "Maps", float(h / 25));
    chooser->setFilter(FileKind::Map);
    // The action button carries the chooser as its argument, which saveMapAs and loadMapAs cast
    // back to read the folder and name.
    dialog->add(new KButton(w, h / 25, callback, getLocalText(action), chooser));
    dialog->add(new KButton(w, h / 25, cancelMapDialog, getLocalText("CN"), nullptr));
    dialog->add(chooser);
    return dialog;
}

} // namespace

void MapMaker::buildPanels()
{
    // Every panel is as wide as the studio strip and as tall as the window.
    const int w = studioWidth(), h = yres();
    mainUI = new Container(w, h);
    mainUI->setBackground(glm::vec4(0.0f));
    // The refusals' line, where the bar leaves a spacer row above its buttons.
    mainNotice = new Label(w, kNoticeRow, notice, 0);
    mainUI->add(mainNotice);
    mainUI->add(new KButton(w, h / 25, saveMap, getLocalText("SV"), nullptr));
    mainUI->add(new KButton(w, h / 25, saveMapDialog, "Save As", nullptr));
    mainUI->add(new KButton(w, h / 25, newMapDialog, "New", nullptr));
    mainUI->add(new KButton(w, h / 25, loadMapDialog, getLocalText("LD"), nullptr));
    KDropMenu* modes = textMenu(changePlaceMode, kModeTexts, 4);
    modes->setArg(this);
    // The mode menu starts on its second entry, Terrain Mode.
    modes->setSelection(1);
    mainUI->add(modes);
    // The option area is emptied and refilled by setMode for each place mode.
    subOpt = new Container(w, h);
    subOpt->setBackground(glm::vec4(0.0f));
    mainUI->add(subOpt);

    // The save and load dialogs differ only in action text and callback; each fills its own
    // chooser pointer.
    saveDialog = fileDialog(w, h, "SV", saveMapAs, saveChooser);
    loadDialog = fileDialog(w, h, "LD", loadMapAs, loadChooser);

    newDialog = new Container(w, h);
    newDialog->setBackground(glm::vec4(0.0f));
    newDialog->add(new KButton(w, h / 25, ::makeNewMap, "Make Map", nullptr));
    newDialog->add(new KButton(w, h / 25, cancelMapDialog, getLocalText("CN"), nullptr));
    const char* prompts[3] = {"Width: ", "Height: ", "Length: "};
    for (int i = 0; i < 3; ++i) {
        sizeBoxes[i] = new KTextField(w, h / 25, nullptr, prompts[i]);
        newDialog->add(sizeBoxes[i]);
    }
    // A second notice label, so a refused new map is reported inside the new-map dialog as well;
    // setNotice updates both.
    newNotice = new Label(w, h / 25, notice, 0);
    newDialog->add(newNotice);
    // The main bar is the panel shown first.
    ui = mainUI;

    // The panel's quad, and window pixels with y upwards for the "hud" program.
    cVAO = std::make_unique<vao::CornerSquare>();
    const GLuint hud = getShader("hud");
    glUseProgram(hud);
    setUniform(hud, "projMatrix",
               glm::ortho(0.0f, float(intSetting(Setting::XRes)), 0.0f, float(h), -50.0f, 500.0f));
}

void MapMaker::deletePanels()
{
    // Nothing shown is left pointing at a panel about to be deleted.
    ui = nullptr;
    delete saveDialog;
    delete loadDialog;
    delete newDialog;
    delete mainUI;
    // The widget pointers into the deleted panels are cleared too, since setNotice, setDialog and
    // the Make Map callback test them for null before use.
    saveDialog = loadDialog = newDialog = mainUI = nullptr;
    saveChooser = loadChooser = nullptr;
    subOpt = nullptr;
    mainNotice = newNotice = nullptr;
    for (KTextField*& box : sizeBoxes)
        box = nullptr;
}

void MapMaker::setMode(int mode)
{
    placeMode = mode;
    // Entering unit mode starts from the first unit print.
    if (mode == 3)
        curUnit = 0;
    // The option area is emptied on every mode change, so a mode other than 1 or 3 shows no
    // options.
    if (subOpt)
        subOpt->clear();
    const int w = studioWidth(), h = yres() / 25;
    if (mode == 1) {
        if (subOpt) {
            KDropMenu* feats = textMenu(changeFeatMode, kFeatureTexts, 7);
            feats->setArg(this);
            feats->setSelection(curFeat);
            subOpt->add(feats);
        }
        // Called even without an option area, so the feature setting still takes effect.
        setFeat(curFeat);
    } else if (mode == 3 && subOpt) {
        auto* units = new KDropMenu(w, h, changeUnit);
        for (int i = 0; i < curMap->getUnitPrintCount(); ++i)
            units->addItem(new TextItem(w / 2, yres() / 50, curMap->getUnitPrint(i)->getName(), kItemColor));
        // With no unit prints the menu stays empty and has no selection.
        if (units->getItemNum() > 0)
            units->setSelection(0);
        subOpt->add(units);
        subOpt->add(new Label(w, h, "add Unit Type", 0));
        // Enter in this field adds a unit type by name (see addUnitType).
        subOpt->add(new KTextField(w, h, ::addUnitType, ""));
    }
}

void MapMaker::setNotice(const std::string& shown)
{
    // Kept so that panels built later start with the same text, as buildPanels passes `notice` to
    // both labels.
    notice = shown;
    for (Label* label : {mainNotice, newNotice})
        if (label)
            label->setText(shown);
}

void MapMaker::setDialog(int dialog)
{
    switch (dialog) {
    // Any code other than 0 to 3 leaves the shown panel as it is.
    case 0: ui = mainUI; break;
    // A file dialog lists its folder as it is now: a map just saved is
    // among the entries.
    case 1:
        ui = saveDialog;
        if (saveChooser)
            saveChooser->scanDir();
        break;
    case 2:
        ui = loadDialog;
        if (loadChooser)
            loadChooser->scanDir();
        break;
    case 3: ui = newDialog; break;
    default: break;
    }
}
