#pragma once

#include <array>
#include <string>
#include <vector>

#include <SDL.h>

#include "frontend/LobbyRules.h"

class AI;
class Component;
class Container;
class KButton;
class KChatBox;
class KComboBox;
class KDropMenu;
class KFileChooser;
class KSlider;
class KTextField;
class MultiContainer;
class Player;
class World;

/**
 * The screen on which a game is prepared: on the left the world options
 * (type, size or custom map, victory mode, maximum of players, a tip area,
 * the computer-player buttons, ready and back), on the right the player
 * table (LobbyTable.cpp) and, by mode, the chat box or the tutorial's text.
 *
 * Four uses, by the constructor's mode: 0 skirmish, 1 network play, 2 replay,
 * 3 tutorial. Every option writes straight into the world bound with
 * `setWorld`; callbacks take the lobby or the address of `thisWorld`, so they
 * act on the world bound when they run. Main thread only: the network's
 * calls (`addChat`, `setWST`, `setMapName`) come when the main thread drains
 * its inbox.
 */
class Lobby {
public:
    static constexpr int kColumns = 6;

    // Builds the screen for a mode 0 to 3 at the settings' "XRES" and "YRES";
    // fills the start-unit list when it is empty and refills `installedAIs`.
    explicit Lobby(int multi);
    // Deletes every widget, the player rows included.
    ~Lobby();
    Lobby(const Lobby&) = delete;
    Lobby& operator=(const Lobby&) = delete;

    Container* getMainPane() const { return lobbyContainer; }
    // Binds a world (null unbinds); empties the chat, lines not yet shown
    // included, and rebuilds the first row's start-unit items.
    void setWorld(World* w);
    void setJoined(bool value) { joined = value; }
    bool isJoined() const { return joined; }
    // The constructor's mode: 0 skirmish, 1 network, 2 replay, 3 tutorial.
    int getMode() const { return mode; }
    World* getWorld() const { return thisWorld; }

    // The table, in LobbyTable.cpp: rows trimmed or added to the bound
    // world's players, every row refreshed, editability decided.
    void updatePlayers();

    // The world type: 0 custom map, 1 to 7 the generators in menu order.
    int getWType() const;
    // The size slider's value truncated.
    int getWSize() const;
    // Shows the host's choice: type t selected, its pane shown, the slider at s.
    void setWST(int t, int s);
    // The custom-map button for type 0, the size slider otherwise.
    void setSwap(int i);
    // Opens the map chooser, or accepts the name in it. A map the reader
    // refuses changes nothing but the tip area, which says "CLM" and the
    // name until the pointer enters a tip zone or a map is accepted.
    void toggleChooser();
    void setMapName(const std::string& name);
    // A chat line; only the network lobby has a chat box.
    void addChat(const std::string& line);
    // Applies edits still pending: every row's team field, and the slider's
    // size when the size pane shows.
    void catchRemains();

    // Widgets the flows and tests read.
    KDropMenu* getWorldTypeMenu() const { return worldType; }
    KSlider* getSizeSlider() const { return worldSize; }
    KButton* getMapButton() const { return worldFile; }
    MultiContainer* getSwapBox() const { return swapBox; }
    MultiContainer* getOptions() const { return worldOps; }
    KFileChooser* getChooser() const { return fileChoice; }
    KTextField* getMaxPlayersField() const { return maxPlayers; }
    KDropMenu* getWinMenu() const { return winOpts; }
    KButton* getAddAIButton() const { return addAIButton; }
    KButton* getRemAIButton() const { return remAIButton; }
    KButton* getReadyButton() const { return readyButton; }
    Container* getTipContainer() const { return tipContainer; }
    KChatBox* getChatBox() const { return chatBox; }
    Container* getPlayerPanel() const { return playerPanel; }
    Container* getPlayerContainer() const { return playerContainer; }
    int rowCount() const { return int(pData[0].size()); }
    // The widget of a row in a column (0 name ... 5 position).
    Component* cell(int row, int column) const { return pData[size_t(column)][size_t(row)]; }

    // The tip listener's callback; `v` is the tip area. The zone it remembers
    // is one for all lobbies.
    static void showTip(SDL_Event e, void* v);

private:
    void buildPlayerPanel(int multi);
    void buildOptions(int multi);
    void addRow(Player& p);
    void trimRows(size_t n);
    // Puts every row's widgets back into their columns, in row order.
    void restackColumns();
    // A row the local player is typing into (its team field or start-unit
    // box) goes with its player to the player's row among the first `wanted`
    // (one above left): the text and the focus stay with whom they belong
    // to, rather than with a place another player comes to stand in.
    void keepTypingWithItsPlayer(size_t wanted);
    void refreshRow(size_t r, Player& p, bool localReady);
    // Closes every list of row r that is open, choosing nothing.
    void closeLists(size_t r);

    /** Who a row shows, as far as a list opened in it is concerned. */
    struct RowHolder {
        const AI* ai = nullptr;   // a computer player, by its own
        bool local = false;       // the local player
        bool operator==(const RowHolder&) const = default;
    };

    Container* lobbyContainer = nullptr;
    Container* playerPanel = nullptr;  // the right-hand side: headings, table, chat or tutorial text
    Container* playerContainer = nullptr;
    Container* tipContainer = nullptr;
    MultiContainer* worldOps = nullptr;
    KFileChooser* fileChoice = nullptr;
    KDropMenu* worldType = nullptr;
    KSlider* worldSize = nullptr;
    MultiContainer* swapBox = nullptr;
    KButton* worldFile = nullptr;
    KTextField* maxPlayers = nullptr;
    KButton* addAIButton = nullptr;
    KButton* remAIButton = nullptr;
    KButton* readyButton = nullptr;
    KChatBox* chatBox = nullptr;
    KDropMenu* winOpts = nullptr;
    World* thisWorld = nullptr;
    std::array<Container*, kColumns> pTypes{};
    std::array<std::vector<Component*>, kColumns> pData;
    // Who each row showed at the last refresh. Rows stay where they are and
    // show whoever comes to stand in them, so a row that shows someone else
    // now (the players above it changed) has its open lists closed: a list
    // outlives neither the player it was opened for nor that player's place.
    std::vector<RowHolder> holders;
    bool joined = false;
    int mode = 0;
    lobby::Sizes dims;  // from the settings at construction
};

// The four lobbies the menu set-up builds and keeps for the whole run; null
// before, and each cleared when its lobby is deleted.
extern Lobby* singleLobby;
extern Lobby* multiLobby;
extern Lobby* replayLobby;
extern Lobby* tutLobby;

// Refreshes the player table of every lobby bound to the world; null: of
// every lobby bound to any world.
void refreshLobbiesOf(const World* world);

// Callbacks of the world options. A new world type, size, victory mode or
// maximum of players is told through `LobbyHooks::worldChosen` at once (a
// host sends its players the lobby); the slider calls back on its release.
void updateWorldType(KDropMenu* m, void* lobby);
void setWinMode(KDropMenu* m, void* worldAddress);
void updateMapSize(KSlider* m, void* worldAddress);
void updateMaxPlayers(KTextField* t, void* worldAddress);
void mapChooserMenu(void* lobby);
void sendChat(KChatBox* c, void* arg);

// The player table (LobbyTable.cpp).
void addPrecursors(KDropMenu* m);
// Rebuilds the menu as "Obs", "1" to i unless it holds exactly i + 1 items.
void setStartChoices(KDropMenu* m, int i);
// Appends one item per start unit, in the list's order.
void setStartUnits(KDropMenu* m);
void addColors(KDropMenu* m);
// Row callbacks, each with the row's `Player`. A computer player is named
// after its script, as its menu lists it ("<script> (AI)"), when it is
// added and when its script is chosen, and the others are told.
void updateAIType(KDropMenu* m, void* player);
void updateStartData(KDropMenu* m, void* player);
void updateTeamData(KTextField* t, void* player);
void updateColorData(KDropMenu* m, void* player);
void updatePrecursorData(KDropMenu* m, void* player);
void updateStartPos(KDropMenu* m, void* player);
// The computer-player buttons, with the address of the lobby's world.
void addAI(void* worldAddress);
void remAI(void* worldAddress);
