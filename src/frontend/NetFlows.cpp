#include "frontend/NetFlows.h"

#include <algorithm>
#include <mutex>

#include "engine/Local.h"
#include "engine/NumericSettings.h"
#include "engine/Textures.h"
#include "frontend/Lobby.h"
#include "frontend/LobbySlots.h"
#include "frontend/Menus.h"
#include "frontend/MultiFlows.h"
#include "net/HostLobby.h"
#include "net/Network.h"
#include "net/Packet.h"
#include "net/Service.h"
#include "net/online/Lobby.h"
#include "ui/Container.h"
#include "ui/IconButton.h"
#include "ui/KButton.h"
#include "ui/KChatBox.h"
#include "ui/KTextField.h"
#include "ui/Label.h"
#include "units/Player.h"
#include "world/World.h"

namespace {

std::string playerName()
{
    return namePlace ? namePlace->getText() : std::string();
}

// A fresh network world holding only the neutral player, or with the local
// host as player 1. The host's name is made plain as a joiner's is, so it
// is the whole of the name every lobby record carries, and a joiner typing
// it is numbered.
void newNetWorld(bool host)
{
    deleteNetWorld();
    netWorld = new World(true);
    if (host)
        netWorld->addPlayer(Player(1, Player::plainName(playerName()), false));
}

// The multiplayer lobby on the network world, as host or as client. The
// message lines drop what an earlier attempt or game left there: once this
// game ends they tell only why it did.
void openMultiLobby(bool joined)
{
    setDCMessage("");
    if (multiLobby)
        multiLobby->setJoined(joined);
    openLobby(multiLobby, netWorld);
}

// A row as wide as the list: the lock's square, the label, and "Join" on the
// last quarter.
void onlineRow(const HostedGame& game, int width, int h)
{
    const int join = width / 4;
    auto* row = new Container(width, h);
    row->setLayout(0);
    if (game.password != 0)
        row->add(new IconButton(h, h, nullptr, getTexture("Lock"), ""));
    else
        row->add(new Container(h, h));
    row->add(new Label(width - join - h, h,
                       game.name + "   " + std::to_string(game.numPlayers) + "/" + std::to_string(game.maxPlayers), 0));
    auto* button = new KButton(join, h, joinOnlineGame, "Join", nullptr);
    button->setArg(reinterpret_cast<void*>(intptr_t(game.gameID)));
    row->add(button);
    onlineGroup.onlineGames->add(row);
}

} // namespace

void hostGame(void*)
{
    // No lobby opens without the server: a port taken by another program or
    // one not allowed to this user is named on the LAN screen.
    const int port = intSetting(Setting::HostPort);
    if (!setupServer(uint16_t(port))) {
        if (multiMessage)
            multiMessage->setText(getLocalText("HPF") + " " + int2str(port));
        return;
    }
    newNetWorld(true);
    openMultiLobby(false);
}

void joinGame(void*)
{
    const std::string address = ipPlace ? ipPlace->getText() : std::string();
    if (!clientConnect(address)) {
        if (multiMessage)
            multiMessage->setText(getLocalText("DC0"));
        return;
    }
    newNetWorld(false);
    if (ENetPeer* host = clientPeer.load())
        sendPacket(host, makeStringPacket(0, playerName()));
    openMultiLobby(true);
}

void onlineMultiPlayer(void*)
{
    // The lobby server drops a player without a name, and every chat line
    // of one, and cuts a long name: such a name does not go online.
    const std::string name = playerName();
    if (name.empty() || name.size() > kMaxPlayerName) {
        setDCMessage(getLocalText("NMB"));
        return;
    }
    if (!lobbyPeer.load() && lobbyConnect())
        sendPacket(lobbyPeer.load(), makeStringPacket(0, name));
    if (!lobbyPeer.load()) {
        setDCMessage(getLocalText("DC1"));
        return;
    }
    if (onlineGroup.chat)
        onlineGroup.chat->clearChat();
    onlineHosts.clear();
    updateOnlineGames();
    setDCMessage("");
    setScreen(onlineContainer);
}

void hostOnlineGame(void*)
{
    if (!lobbyPeer.load())
        return;
    setupOnlineServer();
    newNetWorld(true);
    ownGame.name = getGameName();
    ownGame.password = getGamePass();
    sendHostStatus();
    openMultiLobby(false);
}

void joinOnlineGame(void* gameId)
{
    const auto found = onlineHosts.find(int(reinterpret_cast<intptr_t>(gameId)));
    if (found != onlineHosts.end())
        requestJoin(found->second.gameID, getGamePass());
}

void updateOnlineGames(SDL_Event&)
{
    updateOnlineGames();
}

void updateOnlineGames()
{
    if (!onlineGroup.onlineGames)
        return;
    onlineGroup.onlineGames->clear();
    const int width = int(onlineGroup.onlineGames->getSize().x);
    const int h = std::min(intSetting(Setting::YRes) / 25, 50);
    for (const auto& [id, game] : onlineHosts)
        onlineRow(game, width, h);
}

void joinedOnlineGame(SDL_Event&)
{
    ENetPeer* host = clientPeer.load();
    if (!host || netWorld)
        return;
    newNetWorld(false);
    sendPacket(host, makeStringPacket(0, playerName()));
    openMultiLobby(true);
}

void sendOnlineChat(KChatBox* chat, void*)
{
    ENetPeer* lobby = lobbyPeer.load();
    if (!lobby || !chat)
        return;
    std::string line = chat->getText();
    while (!line.empty()) {
        sendPacket(lobby, makeChatPacket(0, 0, line));
        line.erase(0, std::min<size_t>(255, line.size()));
    }
}

void addLobbyChat(const std::string& text)
{
    if (onlineGroup.chat)
        onlineGroup.chat->addChat(text);
}

void leaveLobbyServer(uint32_t data, bool later)
{
    std::lock_guard hold(netLock());
    ENetPeer* lobby = lobbyPeer.load();
    if (!lobby)
        return;
    if (later)
        enet_peer_disconnect_later(lobby, data);
    else
        enet_peer_disconnect(lobby, data);
    lobbyPeer = nullptr;
}

void resetOnline(void*)
{
    if (lobbyPeer.load()) {
        withdrawHostedGame();
        leaveLobbyServer(kLeaveOnline, true);
    }
    showMainMenu();
}

std::string getGameName()
{
    return onlineGroup.gameName ? onlineGroup.gameName->getText() : std::string();
}

uint16_t getGamePass()
{
    return onlineGroup.gamePass ? pjwPassHash(onlineGroup.gamePass->getText()) : 0;
}

void setDCMessage(const std::string& text)
{
    if (multiMessage)
        multiMessage->setText(text);
    if (onlineGroup.message)
        onlineGroup.message->setText(text);
}

int getWType()
{
    return multiLobby ? multiLobby->getWType() : 0;
}

int getWSize()
{
    return multiLobby ? multiLobby->getWSize() : 0;
}

void setWST(int type, int size)
{
    if (multiLobby)
        multiLobby->setWST(type, size);
}

void setMapName(const std::string& name)
{
    if (multiLobby)
        multiLobby->setMapName(name);
}
