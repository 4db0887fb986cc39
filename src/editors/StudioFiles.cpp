// The studio's files, campaign limits, tutorial and tip boxes.
#include "editors/Studio.h"

#include <cstdio>

#include "engine/ByteStream.h"
#include "engine/FileSystem.h"
#include "engine/Local.h"
#include "engine/NumericSettings.h"
#include "frontend/Campaign.h"
#include "frontend/StartUnits.h"
#include "hud/KeyBinding.h"
#include "units/BluePrint.h"

namespace {

// What a player reads when a name is refused, by the reason (`isDesignName`):
// no name at all, a folder's name, or one too long or holding a separator.
// `save` picks the Save wording, else Load's.
std::string refusalText(const std::string& name, bool save)
{
    if (name.empty())
        return getLocalText(save ? "BES" : "BEL");
    if (name == "." || name == "..")
        return getLocalText(save ? "BDS" : "BDL");
    return getLocalText(save ? "BNS" : "BNL");
}

} // namespace

void Studio::setName(const std::string& name)
{
    pName = name;
    hud->setSaved(isSaved());
}

void Studio::markSaved()
{
    savedFiles[pName] = print->toBytes();
}

bool Studio::isSaved() const
{
    const auto file = savedFiles.find(pName);
    return file != savedFiles.end() && file->second == print->toBytes() && isStartUnit == testStartUnit(pName);
}

void Studio::newPrint()
{
    print = player.getPrint("");
    print->clear();
    isStartUnit = false;
    setName("");
    markSaved();
    startHistory();
    designChanged();
    hud->updateSUButton(false);
    hud->setHUDPane(0);
    hud->setDesc("");
    mirrors.clear();
}

void Studio::refuseName(const std::string& typed, const std::string& name, bool save)
{
    std::fprintf(stderr, "studio: \"%s\" is no design name; nothing %s\n", typed.c_str(), save ? "saved" : "loaded");
    setMessageBox(refusalText(name, save));
    refuse();
}

void Studio::loadPrint(std::string name)
{
    const std::string typed = name;
    name = designNameOf(name);
    if (!isDesignName(name)) {
        refuseName(typed, name, false);
        return;
    }
    // A file the reader refuses (cut short, or no design at all) leaves the
    // design on screen as it was, under its own name: a later save cannot
    // overwrite the file with an empty design.
    const bool known = player.hasPrint(name);
    BluePrint* next = player.getPrint(name);
    if (next->isRefused()) {
        if (!known)
            player.forgetPrint(name);
        setMessageBox("Could not load " + name);
        refuse();
        return;
    }
    print = next;
    isStartUnit = testStartUnit(name);
    // What the file held: a design read now is; one opened before keeps
    // what it was last loaded or saved as.
    if (!known || !savedFiles.count(name))
        savedFiles[name] = print->toBytes();
    setName(name);
    startHistory();
    designChanged();
    hud->updateSUButton(isStartUnit);
    hud->setHUDPane(0);
    hud->setDesc(print->getDesc());
    mirrors.clear();
}

bool Studio::validate(const std::string& target)
{
    if (!campaign)
        return true;
    if (!isPrecursorName(print->getName()) && !isPrecursorName(target))
        return true;
    if (print->getCarbCost() <= campaign->getPreCarb() && print->getHydroCost() <= campaign->getPreHydro())
        return true;
    setMessageBox("precursor is too expensive!");
    return false;
}

void Studio::saveAs(const std::string& typed)
{
    // The save page is open already: with no name at all, say so there.
    if (typed.empty() && pName.empty()) {
        refuseName(typed, typed, true);
        return;
    }
    savePrint(typed);
}

void Studio::savePrint(std::string name)
{
    // Save writes the file the design was loaded from or last saved to: its
    // name is taken as it stands, never cut again ("tank.print" is the file
    // "tank.print.print"). A typed name is read as Load reads it, so what is
    // saved here loads under the same name.
    std::string base;
    if (name.empty()) {
        if (pName.empty()) {
            hud->saveSubMenu();
            return;
        }
        base = pName;
    } else {
        base = designNameOf(name);
    }
    if (isPrecursorName(base))
        base = kPrecursorName;
    if (!isDesignName(base)) {
        refuseName(name, base, true);
        return;
    }
    const std::string file = base + ".print";
    if (!validate(base))
        return;
    print->setDesc(hud->getDesc());
    const std::string path = (campaign ? "Campaigns/" + campaign->getName() + "/" : std::string("Blueprints/")) + file;
    ByteWriter out;
    print->write(out);
    const std::vector<uint8_t>& bytes = out.data();
    WriteFailure failure;
    if (!writeFileAtomic(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), &failure)) {
        std::fprintf(stderr, "%s: could not save: %s\n", path.c_str(), failure.why.c_str());
        setMessageBox(failure.readOnly ? getLocalText("NRO", base) : "Could not save " + base);
        return;
    }
    savedFiles[base] = bytes;
    // The mark shows what the folder holds: a marker that could not be
    // written, or removed, leaves it as it was, and the player is told.
    std::string markerWhy;
    if (isStartUnit != testStartUnit(base) &&
        !(isStartUnit ? addStartUnit(base, &markerWhy) : removeStartUnit(base, &markerWhy))) {
        isStartUnit = testStartUnit(base);
        hud->updateSUButton(isStartUnit);
        setMessageBox(getLocalText(isStartUnit ? "SUR" : "SUW") + "\n" + startMarkerPath(base) + ": " + markerWhy);
    }
    setName(base);
    // The Tree view shows the design under its name.
    if (cView == 2)
        hud->setTreeView(1, print);
    hud->setHUDPane(0);
    if (tutorial)
        tips->tellTutorial(tutorial, print->getCarbCost(), print->getHydroCost(), base);
}

void Studio::toggleSU()
{
    isStartUnit = !isStartUnit;
    hud->updateSUButton(isStartUnit);
    hud->setSaved(isSaved());
}

void Studio::setCampaign(Campaign* camp)
{
    campaign = camp;
    const std::string folder = "Campaigns/" + camp->getName();
    player.setPrintDir(folder);
    print = player.getPrint(kPrecursorName);
    // Names now stand for the campaign's files.
    savedFiles.clear();
    markSaved();
    startHistory();
    // The limits read the statistics: they are the precursor's from now on.
    designChanged();
    hud->setFolder(folder);
    hud->popMods();
}

void Studio::activateTutor(Tutorial* tut)
{
    tutorial = tut;
    tips->showTutorial(tut, tipPos());
}

glm::vec2 Studio::tipPos()
{
    const int w = intSetting(Setting::StudioWidth);
    const int h = intSetting(Setting::YRes);
    return {float(w + 50), 0.95f * float(h)};
}

void Studio::setTipBox(const std::string& text, int, bool* shown)
{
    if (tutorial || *shown)
        return;
    *shown = true;
    tips->show(text, false, tipPos());
}

void Studio::setMessageBox(const std::string& text)
{
    tips->show(text, true, tipPos());
}

std::string Studio::crossTip()
{
    // The keys bound now: the settings hold their names only once the
    // settings screen has saved them.
    const std::string k1 = SDL_GetKeyName(keyBinds.cssInc.key.key);
    const std::string k2 = SDL_GetKeyName(keyBinds.cssDec.key.key);
    const std::string k3 = SDL_GetKeyName(keyBinds.cssMode.key.key);
    const std::string t1 = getLocalText("TIP1");
    return t1 + " " + k1 + "," + k2 + " " + getLocalText("TIP5a") + "\n" + t1 + " " + k3 + " " +
           getLocalText("TIP5b");
}
