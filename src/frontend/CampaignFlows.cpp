/*
 * Runs the single-player campaign menus and the campaign screen's buttons. The new and list pages
 * read `campName` and `campLoad`, build a `Campaign`, report refusals on their message containers,
 * and hand a built campaign to `openCampaign`, which makes it the shared `theCamp` and shows its
 * screen. A mission then takes the selected system through the `mission` helpers: `makeWorld`,
 * then `generate`, `run` nested in the button callback, and `finish`, which records a win and
 * saves. `theWorld` points at the mission world only from `makeWorld` until its loop ends.
 */
#include "frontend/CampaignFlows.h"

#include <cstdio>
#include <filesystem>
#include <vector>

#include "ai/AI.h"
#include "ai/InstalledAIs.h"
#include "editors/Studio.h"
#include "engine/FileSystem.h"
#include "engine/Local.h"
#include "engine/NumericSettings.h"
#include "engine/Random.h"
#include "engine/Textures.h"
#include "frontend/Campaign.h"
#include "frontend/LaunchFlows.h"
#include "frontend/Menus.h"
#include "hud/PointerInput.h"
#include "hud/TipBox.h"
#include "ui/Container.h"
#include "ui/KDropMenu.h"
#include "ui/KTextField.h"
#include "ui/Label.h"
#include "ui/MenuItem.h"
#include "ui/MultiContainer.h"
#include "ui/UI.h"
#include "units/BluePrint.h"
#include "units/Player.h"
#include "world/World.h"

namespace {

// The single-player pages: 1 the new campaign, 2 the list.
constexpr int kNewPage = 1;
constexpr int kLoadPage = 2;

// A page's message, word-wrapped as a hint box wraps it; "" empties it.
void setMessage(Container* message, const std::string& text)
{
    // A null container is ignored. The container is cleared before the empty check, so "" leaves
    // it blank.
    if (!message)
        return;
    message->clear();
    if (text.empty())
        return;
    // The rows and their text size come from `hintRows` at the container's width and the screen
    // height, and each row gets a label of `tipRowHeight` height.
    const int yres = intSetting(Setting::YRes);
    const int w = int(message->getSize().x);
    const HintRows h = hintRows(text, w, yres);
    for (const std::string& row : h.rows)
        message->add(new Label(w, tipRowHeight(yres), row, h.size));
}

void setCampMessage(const std::string& text)
{
    setMessage(campMessage, text);
}

void showPage(int page)
{
    // A null `spOptions` still shows the container, on whatever pane it had.
    if (spOptions)
        spOptions->setCurrentPane(page);
    setScreen(spContainer);
}

// Makes `c` the open campaign and shows its screen.
void openCampaign(std::unique_ptr<Campaign> c)
{
    // The old campaign is freed before the new one takes its place; with none open this deletes
    // null. `release` hands ownership to the global.
    delete theCamp;
    theCamp = c.release();
    setScreen(theCamp->getContainer());
}

} // namespace

void pnewCampaign(void*)
{
    setMessage(campNewMessage, "");
    spOptions->setCurrentPane(kNewPage);
}

void ploadCampaign(void*)
{
    setCampMessage("");
    // The list is rebuilt each time the page opens, so folders made since then appear.
    populateCamps();
    spOptions->setCurrentPane(kLoadPage);
}

void populateCamps()
{
    if (!campLoad)
        return;
    campLoad->clearItems();
    std::vector<std::string> entries;
    scanDirectory(entries, "Campaigns");
    // The row height is yres / 21, at least 50, and items take half of it: yres 1080 gives 51, so
    // items are 25 high, and yres 720 gives 50.
    const int m = std::max(intSetting(Setting::YRes) / 21, 50);
    for (const std::string& name : entries) {
        // The dot leaves out "." and "..", the templates and other files;
        // a campaign is a folder (or a link to one), never a plain file.
        std::error_code error;
        // The `error_code` overload reports a failed look-up by returning false rather than
        // throwing, so such an entry is skipped.
        if (name.find('.') != std::string::npos || !isSafeName(name) ||
            !std::filesystem::is_directory("Campaigns/" + name, error))
            continue;
        campLoad->addItem(new TextItem(175, m / 2, name, glm::vec3(0.6f, 1.0f, 0.8f)));
    }
    campLoad->setSelection(0);
}

void newCampaign(void*)
{
    // Setting the UI clock back lets the loading screen's first progress report draw at once.
    uiTickTime = 0;
    // Without a text field the name is empty, and nothing happens and no message is shown.
    const std::string name = campName ? campName->getText() : std::string();
    if (name.empty())
        return;
    // The name is refused before anything is written to disk.
    if (!isSafeName(name) || name.find('.') != std::string::npos) {
        std::fprintf(stderr, "campaign: \"%s\" cannot name a campaign folder (no \"/\" and no \".\")\n",
                     name.c_str());
        setMessage(campNewMessage, getLocalText("CNN"));
        return;
    }
    // A name in use is told at once; `makeFiles` still refuses one taken
    // after this look.
    if (campaignNameTaken(name)) {
        std::fprintf(stderr, "campaign: \"%s\" is taken; nothing written\n", name.c_str());
        setMessage(campNewMessage, getLocalText("CAE", name));
        return;
    }
    showLoadingScreen();
    updateProgress("Generating", 0);
    // The campaign and its map exist only in memory until `makeFiles`. On failure the `unique_ptr`
    // frees it and `theCamp` is untouched.
    auto c = std::make_unique<Campaign>(name);
    c->makeNewVMap();
    MakeFailure failure;
    if (!c->makeFiles(&failure)) {
        std::fprintf(stderr, "campaign: \"%s\" was not made\n", name.c_str());
        // With `failure.file` "map.dat" the message reads "<CMC> name", a line break, then
        // "map.dat: why". With no file, the "file: " part is left out.
        setMessage(campNewMessage, failure.taken ? getLocalText("CAE", name)
                                                 : getLocalText("CMC") + " " + name + "\n" +
                                                       (failure.file.empty() ? "" : failure.file + ": ") + failure.why);
        // The loading screen replaced the page, so the page is shown again.
        showPage(kNewPage);
        return;
    }
    setMessage(campNewMessage, "");
    c->buildScreen();
    openCampaign(std::move(c));
}

void loadCampaign(void*)
{
    uiTickTime = 0;
    // An empty list, or a selection that is not a `TextItem`, yields null and nothing happens.
    const auto* item = campLoad ? dynamic_cast<const TextItem*>(campLoad->getItem()) : nullptr;
    if (!item)
        return;
    auto c = std::make_unique<Campaign>(item->getText());
    // Refused (the reason on standard error): the list stays and says so.
    if (!c->load()) {
        setCampMessage(getLocalText("CLC") + " " + item->getText());
        return;
    }
    setCampMessage("");
    c->buildScreen();
    openCampaign(std::move(c));
}

void startCampMission(void*)
{
    if (!theCamp)
        return;
    // `getSelected` may give null; `isTarget` returns false for it.
    VNode* v = theCamp->getSelected();
    if (!mission::isTarget(v))
        return;
    // `makeWorld` sets `theWorld`. It is cleared on each path before this `unique_ptr` destroys
    // the world.
    std::unique_ptr<World> world = mission::makeWorld(*theCamp, *v);
    uiTickTime = 0;
    showLoadingScreen();
    updateProgress("Starting", 0);
    world->generate(true, 0, mission::worldType(v->cRating));
    // A close made while loading is the menus': they end instead.
    if (menuCloseWaiting()) {
        // This ends without `finish`, so no outcome is recorded and nothing is saved.
        theWorld = nullptr;
        return;
    }
    world->run(mainUI->getWindow());
    theWorld = nullptr;
    // The game may have left the cursor hidden (free look).
    resetInput();
    WriteFailure notSaved;
    // The campaign is saved whether the mission was won or lost. An empty `why` means the save
    // succeeded.
    mission::finish(*theCamp, *v, *world, &notSaved);
    // The outcome is kept only once saved: the player is told when it is not.
    if (!notSaved.why.empty())
        theCamp->tell(notSaved.readOnly ? getLocalText("NRO", "map.dat")
                                        : getLocalText("CNS") + "\nmap.dat: " + notSaved.why);
    setScreen(theCamp->getContainer());
}

void campStudio(void*)
{
    if (!theCamp)
        return;
    // `runStudio` skips the studio loop when a close is pending, and the campaign screen is set
    // again either way.
    showEditorLoading();
    Studio studio;
    studio.setCampaign(theCamp);
    runStudio(studio);
    setScreen(theCamp->getContainer());
}

void deleteOpenCampaign()
{
    delete theCamp;
    theCamp = nullptr;
}

namespace mission {

bool isTarget(const VNode* v)
{
    // The player's own systems (owner 0) and null are never targets.
    if (!v || v->owner == 0)
        return false;
    bool bordersHome = false;
    // The system is a target if any neighbour has owner 0: owner 2 with neighbour owners {1, 0}
    // gives true.
    for (const VNode* n : v->path) {
        std::printf("%d\n", n->owner);
        bordersHome = bordersHome || n->owner == 0;
    }
    return bordersHome;
}

int aiIndex(const std::string& name)
{
    // Starting at 0 makes entry 0 the fallback for a missing name, and the loop never stops early,
    // so the last duplicate wins.
    int found = 0;
    for (size_t i = 0; i < installedAIs.size(); ++i)
        if (installedAIs[i].name == name)
            found = int(i);
    return found;
}

std::unique_ptr<World> makeWorld(const Campaign& c, const VNode& v)
{
    const int s = v.cRating;
    const int pacifist = aiIndex("pacifist");
    const int medium = aiIndex("medium");
    const int hard = aiIndex("hard");
    const int adaptive = aiIndex("adaptive");

    auto world = std::make_unique<World>(false);
    theWorld = world.get();
    // The size grows with strength: strength 2 gives 9 × 6 × 9.
    world->setSize(unsigned(s + 7), unsigned(s + 4), unsigned(s + 7));
    world->addPlayer(Player(1, "Test", false));
    world->getPlayer(0)->color2 = glm::vec3(0.5f);

    // Strength up to 4 gives one computer player; strength 6 gives three.
    const int computers = std::max(s - 3, 1);
    for (int k = 0; k < computers; ++k) {
        // `pid` is the index the new player takes, so `getPlayer(pid)` finds it, and its name is
        // `pid - 1`.
        const int pid = world->playerCount();
        world->addPlayer(Player(pid, "ai" + std::to_string(pid - 1), false));
        Player* p = world->getPlayer(pid);
        p->ai = std::make_shared<AI>();
        // Strength 1 uses the pacifist script and 2 the medium one. Higher strengths pick hard or
        // adaptive by the parity of a random draw.
        if (s == 1) {
            p->ai->setEquations(pacifist);
        } else if (s == 2) {
            p->ai->setEquations(medium);
        } else {
            const int draw = randomInt();
            p->ai->setEquations(draw % 2 ? hard : adaptive);
        }
        // Every computer player starts from the system owner's base design.
        p->startPrint = "T" + std::to_string(v.owner) + " Base 0";
        p->precursorChoice = randomInt() % 6;
        p->ready = true;
    }

    const std::string folder = "Campaigns/" + c.getName();
    // Starting at 1 skips player 0, so only the factions read designs from the campaign folder.
    for (int i = 1; i < world->playerCount(); ++i)
        world->getPlayer(i)->setPrintDir(folder);
    Player* player = world->getPlayer(1);
    // The player's precursor is read from "<kPrecursorName>.print" in the campaign folder.
    player->setPrecursor(player->getSinglePrint(kPrecursorName, folder + "/" + kPrecursorName + ".print"));
    return world;
}

int worldType(int strength)
{
    // Draws are redrawn while they give 5 at strength 3 or below: strength 2 drawing 5 draws
    // again, strength 4 keeps it.
    int t = randomInt() % 5 + 3;
    while (t == 5 && strength <= 3)
        t = randomInt() % 5 + 3;
    return t;
}

bool won(int factions, int playerUnits, int firstAIUnits)
{
    // More than 2 factions means that besides players 0 and 1 at least one computer player exists.
    return factions > 2 && playerUnits > 0 && firstAIUnits == 0;
}

bool won(World& w)
{
    // This guards `getPlayer(2)` when the world has no computer player.
    if (w.playerCount() <= 2)
        return false;
    return won(w.playerCount(), w.getPlayer(1)->units, w.getPlayer(2)->units);
}

bool finish(Campaign& c, VNode& v, World& w, WriteFailure* notSaved)
{
    const bool win = won(w);
    if (win) {
        // The won system becomes the player's before `appReward` adds its rewards.
        v.owner = 0;
        c.appReward(&v);
    }
    c.save(notSaved);
    return win;
}

} // namespace mission
