#include "frontend/Lobby.h"

#include <memory>
#include <span>

#include "ai/InstalledAIs.h"
#include "engine/FileSystem.h"
#include "engine/Local.h"
#include "engine/NumericSettings.h"
#include "frontend/LobbyHooks.h"
#include "frontend/StartUnits.h"
#include "hud/TipBox.h"
#include "net/Packet.h"
#include "ui/Container.h"
#include "ui/KButton.h"
#include "ui/KChatBox.h"
#include "ui/KDropMenu.h"
#include "ui/KFileChooser.h"
#include "ui/KSlider.h"
#include "ui/KTextField.h"
#include "ui/Label.h"
#include "ui/Listener.h"
#include "ui/MenuItem.h"
#include "ui/MultiContainer.h"
#include "world/Map.h"
#include "world/ProtoWorld.h"
#include "world/World.h"

Lobby* singleLobby = nullptr;
Lobby* multiLobby = nullptr;
Lobby* replayLobby = nullptr;
Lobby* tutLobby = nullptr;

namespace {

// The colour of every menu item of the lobby.
const glm::vec3 kItemColour(0.6f, 1.0f, 0.8f);

// The world options' type menu, in generator order (index = world type).
const char* const kWorldTypes[] = {"Custom", "Platform", "Flat", "Citadel", "Park", "Island", "Stair", "Cellar"};

// The tip zone the pointer was last in; one for every lobby.
int tipZoneShown = 0;

int screenWidth()
{
    return intSetting(Setting::XRes);
}

int screenHeight()
{
    return intSetting(Setting::YRes);
}

// Puts a refusal in the tip area in place of the tip, on one row or word-
// wrapped as a hint box wraps it; it stays until the pointer enters a zone.
void showRefusal(Container* tips, const std::string& text)
{
    const int w = lobby::sizes(screenWidth(), screenHeight(), 0).optionsW;
    const HintRows h = hintRows(text, w, screenHeight());
    tips->clear();
    for (const std::string& row : h.rows)
        tips->add(new Label(w, screenHeight() / 20, row, h.size));
    tipZoneShown = lobby::kTipMessage;
}

World* boundWorld(void* worldAddress)
{
    return worldAddress ? *static_cast<World**>(worldAddress) : nullptr;
}

// The buttons whose flows live in the menus and the network.
void callHook(const std::function<void(void*)>& hook, void* arg)
{
    if (hook)
        hook(arg);
}
void pressBegin(void* a) { callHook(lobbyHooks.startSingleGame, a); }
void pressReady(void* a) { callHook(lobbyHooks.ready, a); }
void pressReplay(void* a) { callHook(lobbyHooks.startReplay, a); }
void pressTutorial(void* a) { callHook(lobbyHooks.startTutGame, a); }
void pressQuit(void* a) { callHook(lobbyHooks.resetMulti, a); }

// Chat lines received before a game runs go to the network lobby.
void chatToLobby(const std::string& line)
{
    if (multiLobby)
        multiLobby->addChat(line);
}

// A world option changed: a host's players are told.
void worldChosen(const World* w)
{
    if (lobbyHooks.worldChosen)
        lobbyHooks.worldChosen(w);
}

Label* label(int w, int h, const char* key)
{
    return new Label(w, h, getLocalText(key), 0);
}

} // namespace

Lobby::Lobby(int multi) : joined(multi == 3), mode(multi)
{
    if (startUnitList.empty())
        populateSUL();
    const int xres = screenWidth();
    const int yres = screenHeight();
    dims = lobby::sizes(xres, yres, multi);

    lobbyContainer = new Container(xres, yres);
    lobbyContainer->setLayout(2);
    buildPlayerPanel(multi);
    buildOptions(multi);
    lobbyContainer->add(worldOps);
    lobbyContainer->add(playerPanel);
    findInstalledAIs();
}

void Lobby::buildPlayerPanel(int multi)
{
    const int yres = screenHeight();
    playerPanel = new Container(dims.panelW, yres);
    playerPanel->setLayout(3);

    // The headings' strip is the screen's width; the panel shows its first 0.8.
    Container* headings = new Container(screenWidth(), dims.headingH);
    headings->setLayout(2);
    static const char* const kHeadings[kColumns] = {"NM", "SU", "PRE", "CL", "TM", "POS"};
    for (int i = 0; i < kColumns; ++i)
        headings->add(label(dims.column[i], dims.headingH, kHeadings[i]));
    playerPanel->add(headings);

    playerContainer = new Container(dims.panelW, dims.tableH);
    playerContainer->setLayout(2);
    playerContainer->setScrollable(true);
    playerContainer->setScrollScale(float(yres / 42));
    for (int i = 0; i < kColumns; ++i) {
        pTypes[size_t(i)] = new Container(dims.column[i], dims.columnH);
        pTypes[size_t(i)]->setLayout(3);
        playerContainer->add(pTypes[size_t(i)]);
    }
    playerPanel->add(playerContainer);

    if (multi == 1) {
        chatBox = new KChatBox(dims.panelW, dims.chatH, sendChat);
        playerPanel->add(chatBox);
        setLobbyChatHook(chatToLobby);
    } else if (multi == 3) {
        Label::addLabels(playerPanel, dims.panelW, yres / 20, getLocalText("LTUT"));
    }
}

void Lobby::buildOptions(int multi)
{
    const int w = dims.optionsW;
    const int line = dims.line;
    worldOps = new MultiContainer(w, screenHeight(), 2);
    worldOps->setLayout(3);

    tipContainer = new Container(w, dims.tipH);
    tipContainer->setLayout(3);
    Listener* tipListener = new Listener(w, 1);
    tipListener->addCallback(showTip, tipContainer);
    worldOps->add(tipListener);

    worldOps->add(label(w, line, "WY"));
    worldType = new KDropMenu(w, line, updateWorldType);
    for (const char* type : kWorldTypes)
        worldType->addItem(new TextItem(dims.menuItemW, dims.menuItemH, type, kItemColour));
    worldType->setArg(this);
    worldType->setSelection(1);
    worldOps->add(worldType);

    swapBox = new MultiContainer(w, dims.swapH, 2);
    swapBox->setLayout(3);
    swapBox->add(label(w, line, "WS"));
    worldSize = new KSlider(w, line, 7.0f, 50.1f, 10.0f, updateMapSize);
    worldSize->setInt(true);
    worldSize->setArg(&thisWorld);
    swapBox->add(worldSize);
    swapBox->setCurrentPane(1);
    swapBox->setLayout(3);
    swapBox->add(label(w, line, "MN"));
    worldFile = new KButton(w, line, mapChooserMenu, "Test", this);
    swapBox->add(worldFile);
    swapBox->setCurrentPane(0);
    worldOps->add(swapBox);

    worldOps->add(label(w, line, "VY"));
    winOpts = new KDropMenu(w, line, setWinMode);
    for (const char* key : {"AN", "SUP", "ASS"})
        winOpts->addItem(new TextItem(dims.menuItemW, dims.menuItemH, getLocalText(key), kItemColour));
    winOpts->setArg(&thisWorld);
    worldOps->add(winOpts);

    worldOps->add(label(w, line, "MXP"));
    maxPlayers = new KTextField(w, line, updateMaxPlayers, "");
    maxPlayers->setCallOnChange(true);
    maxPlayers->setArg(&thisWorld);
    worldOps->add(maxPlayers);

    worldOps->add(tipContainer);
    remAIButton = new KButton(w, line, remAI, getLocalText("RA"), &thisWorld);
    worldOps->add(remAIButton);
    addAIButton = new KButton(w, line, addAI, getLocalText("AAI"), &thisWorld);
    worldOps->add(addAIButton);
    static const ButtonCallback kReady[] = {pressBegin, pressReady, pressReplay, pressTutorial};
    const int m = multi >= 0 && multi <= 3 ? multi : 0;
    readyButton = new KButton(w, line, kReady[m], getLocalText(m == 1 ? "RD" : "BG"), &thisWorld);
    worldOps->add(readyButton);
    worldOps->add(new KButton(w, line, pressQuit, getLocalText("QT"), &thisWorld));

    worldOps->setCurrentPane(1);
    worldOps->setLayout(3);
    worldOps->add(label(w, line, "CHM"));
    worldOps->add(new KButton(w, line, mapChooserMenu, getLocalText("AC"), this));
    fileChoice = new KFileChooser(w, dims.chooserH, nullptr, "Maps", float(dims.chooserRow));
    fileChoice->setFilter(FileKind::Map);
    worldOps->add(fileChoice);
    worldOps->setCurrentPane(0);
}

Lobby::~Lobby()
{
    delete lobbyContainer;
    for (auto& column : pData)
        column.clear();
    for (Lobby** global : {&singleLobby, &multiLobby, &replayLobby, &tutLobby})
        if (*global == this)
            *global = nullptr;
}

void Lobby::setWorld(World* w)
{
    thisWorld = w;
    // Lines that came while the box was not shown (after a game, on the
    // score screen) belong to the game that is over.
    if (chatBox)
        chatBox->emptyAll();
    if (!pData[1].empty()) {
        auto* starts = static_cast<KDropMenu*>(pData[1][0]);
        starts->clearItems();
        setStartUnits(starts);
    }
}

int Lobby::getWType() const
{
    return worldType->getSelection();
}

int Lobby::getWSize() const
{
    return worldSize ? lobby::worldDims(worldSize->getValue()).x : 13;
}

void Lobby::setWST(int t, int s)
{
    worldType->setSelection(t);
    setSwap(t);
    worldSize->setValue(float(s));
}

void Lobby::setSwap(int i)
{
    swapBox->setCurrentPane(i == 0 ? 1 : 0);
}

void Lobby::toggleChooser()
{
    const int next = 1 - worldOps->getCurrentPane();
    if (next == 1) {
        fileChoice->setPath("Maps");
    } else if (worldFile && thisWorld) {
        const std::string name = fileChoice->getName();
        const std::string shown = lobby::mapButtonText(name);
        // The chooser gives no path for an empty or unusable name: that
        // reads no file and counts as a file that is no map.
        const std::string path = fileChoice->getPath();
        auto map = path.empty() ? std::make_unique<Map>(std::span<const uint8_t>(), false, "Maps/" + name)
                                : std::make_unique<Map>(path, false);
        // A file the reader refuses (it said why on standard error) leaves
        // the previous choice standing, and the tip area says so; an empty
        // name is the way out of the chooser without a choice.
        if (!map->isGood()) {
            if (!name.empty())
                showRefusal(tipContainer, getLocalText("CLM") + " " + name);
            worldOps->setCurrentPane(next);
            return;
        }
        if (tipZoneShown == lobby::kTipMessage) {
            tipContainer->clear();
            tipZoneShown = lobby::kTipClear;
        }
        worldFile->setText(shown);
        maxPlayers->setText(std::to_string(map->getMaxPlayers()));
        maxPlayers->trigger();
        const ProtoWorld* layout = map->getProto();
        const unsigned w = layout ? layout->width : 7, h = layout ? layout->height : 4,
                       d = layout ? layout->depth : 7;
        thisWorld->setMap(map.release());
        thisWorld->setSize(w, h, d);
        if (server && lobbyHooks.mapChosen)
            lobbyHooks.mapChosen(shown);
    }
    worldOps->setCurrentPane(next);
}

void Lobby::setMapName(const std::string& name)
{
    worldFile->setText(name);
}

void Lobby::addChat(const std::string& line)
{
    if (chatBox)
        chatBox->addChat(line);
}

void Lobby::catchRemains()
{
    // A callback may refresh the table, so the rows are counted afresh.
    for (size_t r = 0; r < pData[4].size(); ++r)
        static_cast<KTextField*>(pData[4][r])->trigger();
    if (swapBox->getCurrentPane() == 0)
        updateMapSize(worldSize, &thisWorld);
}

void Lobby::showTip(SDL_Event e, void* v)
{
    if (e.type != SDL_MOUSEMOTION)
        return;
    auto* tips = static_cast<Container*>(v);
    const int xres = screenWidth();
    const int yres = screenHeight();
    const int zone = lobby::tipZone(e.motion.x, e.motion.y, xres, yres);
    if (zone == lobby::kTipNone || (zone != lobby::kTipClear && zone == tipZoneShown))
        return;
    // A refusal outlasts the pointer's way back from the chooser's button.
    if (zone == lobby::kTipClear && tipZoneShown == lobby::kTipMessage)
        return;
    tips->clear();
    tipZoneShown = zone;
    if (zone != lobby::kTipClear)
        Label::addLabels(tips, lobby::sizes(xres, yres, 0).optionsW, yres / 20, getLocalText(lobby::tipKey(zone)));
}

void updateWorldType(KDropMenu* m, void* lobby)
{
    auto* l = static_cast<Lobby*>(lobby);
    l->setSwap(m->getSelection());
    worldChosen(l->getWorld());
}

void setWinMode(KDropMenu* m, void* worldAddress)
{
    World* w = boundWorld(worldAddress);
    if (!w || w->getWinMode() == m->getSelection())
        return;
    w->setWinMode(m->getSelection());
    worldChosen(w);
}

void updateMapSize(KSlider* m, void* worldAddress)
{
    World* w = boundWorld(worldAddress);
    if (!w)
        return;
    // The slider calls back on each release, and the ready button applies
    // it again: only a new size is told.
    const glm::ivec3 size = lobby::worldDims(m->getValue());
    if (glm::ivec3(w->getWidth(), w->getHeight(), w->getDepth()) == size)
        return;
    w->setSize(unsigned(size.x), unsigned(size.y), unsigned(size.z));
    worldChosen(w);
}

void updateMaxPlayers(KTextField* t, void* worldAddress)
{
    World* w = boundWorld(worldAddress);
    if (!w)
        return;
    // The field calls back on every press elsewhere too: only a new maximum
    // is stored and told. It never goes below the players already there
    // (player 0, the neutral one, is nobody's).
    const int n = lobby::maxPlayersFrom(t->getText(), 0, w->playerCount() - 1);
    if (n > 0 && n != w->maxPlayers) {
        w->maxPlayers = n;
        if (lobbyHooks.maxPlayersChanged)
            lobbyHooks.maxPlayersChanged();
        worldChosen(w);
    }
    t->setText(std::to_string(w->maxPlayers));
}

void mapChooserMenu(void* lobby)
{
    static_cast<Lobby*>(lobby)->toggleChooser();
}

void sendChat(KChatBox* c, void*)
{
    World* net = lobbyHooks.netWorld ? lobbyHooks.netWorld() : nullptr;
    if (net)
        net->sendChat(0, c->getText());
}
