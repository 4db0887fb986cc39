// The network flows of the menus on a real context and loopback: joining,
// the online screen with a lobby server of the test's, its list and chat,
// leaving, the ready button and the start handlers' guards.
#include <algorithm>
#include <atomic>
#include <cctype>
#include <functional>
#include <optional>
#include <thread>

#include <gtest/gtest.h>

#include "ai/AI.h"
#include "ai/InstalledAIs.h"
#include "engine/ByteStream.h"
#include "engine/Local.h"
#include "frontend/Lobby.h"
#include "frontend/LobbySlots.h"
#include "frontend/MenuFixture.h"
#include "frontend/MultiFlows.h"
#include "frontend/NetFlows.h"
#include "frontend/NetGame.h"
#include "frontend/ScoreScreen.h"
#include "net/HostLobby.h"
#include "net/Network.h"
#include "net/Packet.h"
#include "net/Replay.h"
#include "net/online/Lobby.h"
#include "support/ChildProcess.h"
#include "support/ClientView.h"
#include "support/InputEvents.h"
#include "support/NetPeers.h"
#include "ui/IconButton.h"
#include "ui/KButton.h"
#include "ui/KChatBox.h"
#include "ui/KDoubleDropMenu.h"
#include "ui/KDropMenu.h"
#include "ui/KNameMenu.h"
#include "ui/KSlider.h"
#include "ui/KTextField.h"
#include "ui/Label.h"
#include "ui/ProgressBar.h"
#include "ui/UI.h"
#include "units/Player.h"
#include "world/World.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes bytesOf(const ENetPacket& p)
{
    return Bytes(p.data, p.data + p.dataLength);
}

// A packet 19 as the lobby server sends it.
Bytes status(int id, int maxPlayers, int players, uint16_t password, const std::string& name)
{
    Bytes b = {19, uint8_t(id), uint8_t(maxPlayers), uint8_t(players), uint8_t(password & 0xFF),
               uint8_t(password >> 8), uint8_t(name.size())};
    b.insert(b.end(), name.begin(), name.end());
    b.push_back(0);
    return b;
}

class NetFlowsGL : public MenuGL {
protected:
    NetFlowsGL() { terrain = Terrain::Load; }
    void SetUp() override
    {
        MenuGL::SetUp();
        build();
        net = std::make_unique<GameNet>();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        setSendTap([this](const ENetPacket& p) { sent.push_back(bytesOf(p)); });
        setBroadcastTap([this](const ENetPacket& p) { broadcast.push_back(bytesOf(p)); });
    }
    void TearDown() override
    {
        setSendTap(nullptr);
        setBroadcastTap(nullptr);
        resetMulti(nullptr);
        net.reset();
        onlineHosts.clear();
        MenuGL::TearDown();
    }

    // Hosts a local game on any free port as "Vega".
    void hostAsVega()
    {
        installHostLobby();
        gameOptions.setInt("HOST_PORT", 0);
        namePlace->setText("Vega");
        hostGame(nullptr);
    }

    // This program hosts as Vega, adds `computers` computer players, and
    // `raw` joins it as Rigel; the join is applied and the menus have taken
    // its redraw.
    void vegaHostsRigel(RawHost& raw, int computers = 0)
    {
        hostAsVega();
        ASSERT_NE(server.load(), nullptr);
        for (int i = 0; i < computers; ++i)
            ev::pressOn(multiLobby->getAddAIButton());
        ASSERT_NO_FATAL_FAILURE(joinAsRigel(raw));
        ASSERT_TRUE(pumpUntil({&raw}, [&] { return netWorld->playerCount() == 3 + computers; }));
        dispatch();
    }

    // This program joins the game `host` stands for, as "Rigel".
    void joinAsRigelAt(RawHost& host)
    {
        gameOptions.setInt("HOST_PORT", host.port());
        namePlace->setText("Rigel");
        ipPlace->setText("127.0.0.1");
        Servicing s({&host});
        joinGame(nullptr);
    }

    // Connects `raw` to the game this program hosts and asks to join under
    // the name.
    void joinAs(RawHost& raw, const std::string& name)
    {
        raw.connect(server.load()->address.port, 3);
        ASSERT_TRUE(pumpUntil({&raw}, [&] { return !raw.connected.empty(); }));
        Bytes hello{0};
        hello.insert(hello.end(), name.begin(), name.end());
        hello.push_back(0);
        raw.send(raw.connected[0], hello);
    }
    void joinAsRigel(RawHost& raw) { joinAs(raw, "Rigel"); }

    // Connects the game to `raw` as its online lobby server and opens the
    // online screen.
    void goOnline(RawHost& raw)
    {
        gameOptions.setInt("LOBBY_PORT", raw.port());
        gameOptions.setString("LOBBY_HOST", "127.0.0.1");
        namePlace->setText("Vega");
        {
            Servicing s({&raw});
            onlineMultiPlayer(nullptr);
        }
        ASSERT_NE(lobbyPeer.load(), nullptr);
        ASSERT_TRUE(pumpUntil({&raw}, [&] { return !raw.received.empty(); }));
        EXPECT_EQ(raw.received[0], (Bytes{0, 'V', 'e', 'g', 'a', 0}));
        EXPECT_EQ(mainUI->getMainPane(), onlineContainer);
    }

    // The user events queued so far, dispatched as the menu loop would.
    void dispatch() { mainUI->input(); }

    // Menu passes, the inbox drained before each, until `done` holds or this
    // program or a probe it started has spent the work; whether it held.
    bool menusUntil(const std::function<bool()>& done, walk::Work limit = walk::kStep)
    {
        StepWatch watch = ownWatch(limit);
        while (!done() && watch.verdict().empty()) {
            drainInbox();
            dispatch();
            SDL_Delay(5);
        }
        return done();
    }

    // Joins, as "Rigel", the game a probe hosts on the port it printed.
    bool joinProbe(RunningChild& host)
    {
        if (!host.waitForOutput("port ", walk::kStart) || !host.waitForOutput("\n", walk::kStep))
            return false;
        const std::string port = host.out().substr(host.out().find("port ") + 5);
        gameOptions.setInt("HOST_PORT", std::stoi(port));
        namePlace->setText("Rigel");
        ipPlace->setText("127.0.0.1");
        joinGame(nullptr);
        return clientPeer.load() != nullptr;
    }

    // A player's left press and release at a point of a widget of the shown
    // screen (its middle by default), taken by the next menu pass.
    void clickOn(const Component* widget, std::optional<glm::vec2> point = std::nullopt)
    {
        glm::vec2 origin(0.0f);
        ASSERT_TRUE(uitest::originOf(mainUI->getMainPane(), widget, origin));
        const glm::ivec2 at(origin + point.value_or(widget->getSize() * 0.5f));
        for (Uint32 type : {Uint32(SDL_MOUSEBUTTONDOWN), Uint32(SDL_MOUSEBUTTONUP)}) {
            SDL_Event e = uitest::mouse(type, at.x, at.y);
            SDL_PushEvent(&e);
        }
        dispatch();
    }
    // A row of a drop menu, chosen with two clicks.
    void choose(KDropMenu* menu, int row)
    {
        const glm::vec2 shut = menu->getSize();
        float y = shut.y;
        for (int i = 0; i < row; ++i)
            y += float(menu->getItem(i)->getSizeY());
        clickOn(menu);
        clickOn(menu, glm::vec2(shut.x / 2, y + float(menu->getItem(row)->getSizeY()) / 2));
    }
    // Typing into the widget that has the focus.
    void type(const std::string& text)
    {
        SDL_Event e = uitest::textInput(text);
        SDL_PushEvent(&e);
        dispatch();
    }
    void press(SDL_Keycode key)
    {
        SDL_Event e = uitest::key(key);
        SDL_PushEvent(&e);
        dispatch();
    }

    std::unique_ptr<GameNet> net;
    std::vector<Bytes> sent;
    std::vector<Bytes> broadcast;
};

std::vector<std::string> netProgressTexts;
void recordProgress(const std::string& text, float fraction)
{
    if (netProgressTexts.empty() || netProgressTexts.back() != text)
        netProgressTexts.push_back(text);
    menuProgress(text, fraction);
}

// A port bound by a host nobody services: connections there are never answered.
struct SilentPort {
    RawHost raw;
    uint16_t port() const { return raw.port(); }
};

} // namespace

TEST_F(NetFlowsGL, NobodyAnsweringShowsDC0OrDC1AfterSixSeconds)
{
    SilentPort silent;
    gameOptions.setInt("HOST_PORT", silent.port());
    gameOptions.setInt("LOBBY_PORT", silent.port());
    multiPlayer(nullptr);
    namePlace->setText("Vega");
    ipPlace->setText("127.0.0.1");
    // Each gives up at the first look of the game's clock at or past six seconds.
    SteppingNetClock clock;
    joinGame(nullptr);
    EXPECT_GE(clock.waited(), 6000u);
    EXPECT_LT(clock.waited(), 6000u + SteppingNetClock::kStep);
    EXPECT_EQ(multiMessage->getText(), getLocalText("DC0"));
    EXPECT_EQ(netWorld, nullptr);
    EXPECT_EQ(mainUI->getMainPane(), multiContainer);

    clock.restart();
    onlineMultiPlayer(nullptr);
    EXPECT_GE(clock.waited(), 6000u);
    EXPECT_LT(clock.waited(), 6000u + SteppingNetClock::kStep);
    EXPECT_EQ(multiMessage->getText(), getLocalText("DC1"));
    EXPECT_EQ(onlineGroup.message->getText(), getLocalText("DC1"));
    EXPECT_EQ(lobbyPeer.load(), nullptr);
    EXPECT_EQ(mainUI->getMainPane(), multiContainer);
}

TEST_F(NetFlowsGL, OnlineScreenListChatAndJoin)
{
    RawHost server;
    goOnline(server);
    EXPECT_TRUE(onlineGroup.gamePass->isMasked());

    // Entering again while connected: no second connection or name, but the
    // chat and the list start empty.
    onlineGroup.chat->addChat("old line");
    onlineGroup.chat->update();
    onlineHosts[4].gameID = 4;
    updateOnlineGames();
    ASSERT_EQ(onlineGroup.onlineGames->getChildren().size(), 1u);
    multiPlayer(nullptr);
    sent.clear();
    onlineMultiPlayer(nullptr);
    EXPECT_TRUE(sent.empty());
    EXPECT_TRUE(onlineGroup.chat->getLog().empty());
    EXPECT_TRUE(onlineHosts.empty());
    EXPECT_TRUE(onlineGroup.onlineGames->getChildren().empty());
    EXPECT_EQ(mainUI->getMainPane(), onlineContainer);
    pumpUntil({&server}, [] { return false; }, 200);
    EXPECT_EQ(server.connected.size(), 1u);
    EXPECT_EQ(server.received.size(), 1u);

    // The server lists games 9 (with a password) and 3: rows by game id, the
    // lock only on 9.
    ENetPeer* player = server.connected[0];
    server.send(player, status(9, 6, 1, 0x0101, "Beta"));
    server.send(player, status(3, 4, 2, 0, "Alpha"));
    ASSERT_TRUE(pumpUntil({&server}, [] { return onlineHosts.size() == 2; }));
    dispatch();
    const auto& rows = onlineGroup.onlineGames->getChildren();
    ASSERT_EQ(rows.size(), 2u);
    const auto cellOf = [&](size_t row, size_t i) {
        return static_cast<Container*>(rows[row].second)->getChildren()[i].second;
    };
    EXPECT_EQ(dynamic_cast<IconButton*>(cellOf(0, 0)), nullptr);
    EXPECT_NE(dynamic_cast<IconButton*>(cellOf(1, 0)), nullptr);
    EXPECT_EQ(static_cast<Label*>(cellOf(0, 1))->getText(), "Alpha   2/4");
    EXPECT_EQ(static_cast<Label*>(cellOf(1, 1))->getText(), "Beta   1/6");
    EXPECT_EQ(rows[0].second->getSize(), glm::vec2(800 - 260, 24));
    EXPECT_GT(menutest::saveScreen(*onlineContainer, "net_online_list"), 10000);

    // Game 9 withdrawn while its row still shows: its "Join" does nothing.
    auto* join9 = static_cast<KButton*>(cellOf(1, 2));
    auto* join3 = static_cast<KButton*>(cellOf(0, 2));
    server.send(player, status(9, 0, 0, 0, ""));
    ASSERT_TRUE(pumpUntil({&server}, [] { return onlineHosts.size() == 1; }));
    sent.clear();
    ev::pressOn(join9);
    EXPECT_TRUE(sent.empty());
    onlineGroup.gamePass->setText("abc");
    ev::pressOn(join3);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], (Bytes{20, 0xFB, 0x07, 0, 0, 3, 0, 0, 0}));   // hash 2043, game 3
    dispatch();
    EXPECT_EQ(onlineGroup.onlineGames->getChildren().size(), 1u);

    // Chat: 255 bytes in one packet, 600 in 255, 255 and 90, nothing for none.
    const struct {
        size_t length;
        std::vector<int> packets;
    } lines[] = {{255, {255}}, {600, {255, 255, 90}}, {0, {}}};
    for (const auto& line : lines) {
        sent.clear();
        onlineGroup.chat->setText(std::string(line.length, 'x'));
        sendOnlineChat(onlineGroup.chat, nullptr);
        ASSERT_EQ(sent.size(), line.packets.size()) << line.length;
        for (size_t i = 0; i < sent.size(); ++i) {
            EXPECT_EQ(sent[i][0], 18);
            EXPECT_EQ(sent[i][1], 0);
            EXPECT_EQ(sent[i][2], 0);
            EXPECT_EQ(sent[i][3], line.packets[i]) << line.length << " packet " << i;
        }
    }
    // A line from the server shows in the chat box.
    server.send(player, {18, 0, 0, 5, 'H', 'e', 'l', 'l', 'o', 0});
    ASSERT_TRUE(pumpUntil({&server}, [] { return !onlineGroup.chat->getQueue().empty(); }));
    EXPECT_EQ(onlineGroup.chat->getQueue().back(), "Hello");
}

// A name the lobby server would drop (none) or cut (past its length) is
// refused before going online, with the reason on the message line; the
// longest it keeps goes online.
TEST_F(NetFlowsGL, GoingOnlineRefusesAnEmptyOrOverlongName)
{
    RawHost server;
    gameOptions.setInt("LOBBY_PORT", server.port());
    gameOptions.setString("LOBBY_HOST", "127.0.0.1");
    multiPlayer(nullptr);
    for (const std::string& name : {std::string(), std::string(kMaxPlayerName + 1, 'x')}) {
        namePlace->setText(name);
        setDCMessage("");
        onlineMultiPlayer(nullptr);
        EXPECT_EQ(lobbyPeer.load(), nullptr) << name.size();
        EXPECT_EQ(mainUI->getMainPane(), multiContainer) << name.size();
        EXPECT_EQ(multiMessage->getText(), getLocalText("NMB")) << name.size();
        EXPECT_EQ(onlineGroup.message->getText(), getLocalText("NMB")) << name.size();
    }
    EXPECT_FALSE(getLocalText("NMB").empty());
    EXPECT_GT(menutest::saveScreen(*multiContainer, "menu_lan_name_refused"), 10000);
    pumpUntil({&server}, [] { return false; }, 200);
    EXPECT_TRUE(server.connected.empty());

    const std::string longest(kMaxPlayerName, 'y');
    namePlace->setText(longest);
    {
        Servicing s({&server});
        onlineMultiPlayer(nullptr);
    }
    ASSERT_NE(lobbyPeer.load(), nullptr);
    EXPECT_EQ(mainUI->getMainPane(), onlineContainer);
    EXPECT_EQ(onlineGroup.message->getText(), "");
    ASSERT_TRUE(pumpUntil({&server}, [&] { return !server.received.empty(); }));
    EXPECT_EQ(server.received[0].size(), longest.size() + 2);
}

// A computer player has one name: the host's row shows the name the lobby
// state carries, a client's row shows it, and so do both score screens.
TEST_F(NetFlowsGL, AComputerPlayerHasOneNameOnEveryScreen)
{
    RawHost rigel(false);
    ASSERT_NO_FATAL_FAILURE(vegaHostsRigel(rigel));

    ev::pressOn(multiLobby->getAddAIButton());
    ASSERT_EQ(netWorld->playerCount(), 4);
    const std::string name = netWorld->getPlayer(3)->name;
    EXPECT_EQ(static_cast<KNameMenu*>(multiLobby->cell(2, 0))->getName(), name);
    EXPECT_NE(name.find(getLocalText("AI")), std::string::npos) << name;
    // Another script chosen on the host's row: the new name, shared at once.
    auto* menu = static_cast<KNameMenu*>(multiLobby->cell(2, 0));
    ASSERT_GE(menu->getItemNum(), 2);
    rigel.received.clear();
    menu->setSelection(0);
    updateAIType(menu, netWorld->getPlayer(3));
    const std::string chosen = netWorld->getPlayer(3)->name;
    EXPECT_NE(chosen, name);
    EXPECT_EQ(menu->getName(), chosen);
    // The lobby state that carries the new name.
    Bytes state;
    const auto stateNaming = [&] {
        for (const Bytes& b : rigel.received)
            if (b[0] == 3 && std::search(b.begin(), b.end(), chosen.begin(), chosen.end()) != b.end())
                state = b;
        return !state.empty();
    };
    ASSERT_TRUE(pumpUntil({&rigel}, stateNaming));
    generateScoreScreen(netWorld);
    const auto scoreName = [](int row) {
        auto* rows = static_cast<Container*>(gameStatContainer->getChildren()[1].second);
        auto* cells = static_cast<Container*>(rows->getChildren()[size_t(row)].second);
        return static_cast<Label*>(cells->getChildren()[0].second)->getText();
    };
    EXPECT_EQ(scoreName(2), chosen);
    resetMulti(nullptr);

    // Rigel's side: the lobby state as it came, into a client's lobby.
    netWorld = new World(false);
    multiLobby->setJoined(true);
    ASSERT_TRUE(openLobby(multiLobby, netWorld));
    handleClientPacket(state);
    dispatch();
    ASSERT_EQ(multiLobby->rowCount(), 3);
    EXPECT_EQ(static_cast<KNameMenu*>(multiLobby->cell(2, 0))->getName(), chosen);
    generateScoreScreen(netWorld);
    EXPECT_EQ(scoreName(2), chosen);
    thisPlayer = 1;
}

// Each player's name as a lobby's world holds it, the neutral one left out.
std::vector<std::string> namesOf(const World& w)
{
    std::vector<std::string> out;
    for (const Player& p : w.getPlayers())
        if (p.pid != 0)
            out.push_back(p.name);
    return out;
}

// A computer player added, or given another script, after a human of its
// name joined takes the number, never the human: the host's rows, a client's
// and the recording show each name once, and the human's lobby records,
// carrying its own name as its client writes them, are still taken. A
// second computer player of one script, and one added after a removal,
// are numbered likewise.
TEST_F(NetFlowsGL, AComputerPlayerTakesTheNumberFromAHumanOfItsName)
{
    ASSERT_GE(installedAIs.size(), 2u);
    const std::string last = installedAIs.back().name + " " + getLocalText("AI");   // a new computer player's
    const std::string first = installedAIs.front().name + " " + getLocalText("AI");
    std::string human = last;   // the same name to a reader, in other cases
    for (char& c : human)
        c = std::isupper(uint8_t(c)) ? char(std::tolower(uint8_t(c))) : char(std::toupper(uint8_t(c)));
    RawHost rigel(false);
    hostAsVega();
    ASSERT_NE(server.load(), nullptr);
    ASSERT_NO_FATAL_FAILURE(joinAs(rigel, human));
    ASSERT_TRUE(pumpUntil({&rigel}, [&] { return netWorld->playerCount() == 3; }));
    dispatch();
    ASSERT_EQ(netWorld->getPlayer(2)->name, human);

    ClientView view;
    const auto shows = [&](const std::vector<std::string>& names) {
        std::vector<std::string> rows = names;
        for (size_t i = 2; i < rows.size(); ++i)
            rows[i] += "+";   // the computer players, ready
        return pumpUntil({&rigel}, [&] {
            view.look(rigel);
            return view.rows() == rows;
        });
    };
    // Each row of the host's table shows its player's name.
    const auto rowsShow = [&](const std::vector<std::string>& names) {
        std::vector<std::string> rows;
        for (int r = 0; r < multiLobby->rowCount(); ++r)
            rows.push_back(static_cast<KNameMenu*>(multiLobby->cell(r, 0))->getName());
        return rows == names;
    };
    // The human's record as its client writes it: its own name, a new team.
    const auto changeTeam = [&](const std::string& team) {
        Player mine = *view.world.getPlayer(view.me);
        mine.team = team;
        ByteWriter record;
        mine.writeLobby(record);
        ENetPacket* packet = makeStringPacket(2, record.data());
        rigel.send(rigel.connected[0], bytesOf(*packet));
        enet_packet_destroy(packet);
        return pumpUntil({&rigel}, [&] {
            view.look(rigel);
            return netWorld->getPlayer(2)->team == team && view.world.getPlayer(2)->team == team;
        });
    };

    ev::pressOn(multiLobby->getAddAIButton());
    ev::pressOn(multiLobby->getAddAIButton());
    std::vector<std::string> names{"Vega", human, last + " 2", last + " 3"};
    EXPECT_EQ(namesOf(*netWorld), names);
    EXPECT_TRUE(rowsShow(names));
    EXPECT_TRUE(shows(names)) << testing::PrintToString(view.rows());
    EXPECT_TRUE(changeTeam("red")) << netWorld->getPlayer(2)->team;

    // Other scripts chosen on the host's rows, then the first one's again:
    // the name a human or a computer player has stays with it.
    const auto script = [&](int row, int id) {
        choose(static_cast<KDropMenu*>(multiLobby->cell(row, 0)), id);
        EXPECT_EQ(netWorld->getPlayer(row + 1)->ai->getScriptID(), id);
    };
    const int lastId = int(installedAIs.size()) - 1;
    script(2, 0);
    script(3, 0);
    names = {"Vega", human, first, first + " 2"};
    EXPECT_EQ(namesOf(*netWorld), names);
    script(2, lastId);
    names = {"Vega", human, last + " 2", first + " 2"};
    EXPECT_EQ(namesOf(*netWorld), names);
    EXPECT_TRUE(rowsShow(names));
    EXPECT_TRUE(shows(names)) << testing::PrintToString(view.rows());

    // The first computer player removed and another added.
    ev::pressOn(multiLobby->getRemAIButton());
    EXPECT_EQ(namesOf(*netWorld), (std::vector<std::string>{"Vega", human, first + " 2"}));
    ev::pressOn(multiLobby->getAddAIButton());
    names = {"Vega", human, first + " 2", last + " 2"};
    EXPECT_EQ(namesOf(*netWorld), names);
    EXPECT_TRUE(rowsShow(names));
    EXPECT_TRUE(shows(names)) << testing::PrintToString(view.rows());
    EXPECT_TRUE(changeTeam("blue")) << netWorld->getPlayer(2)->team;

    // The recording's last lobby state: the same names.
    Replay* recording = netWorld->getReplay();
    ASSERT_NE(recording, nullptr);
    recording->flush();
    Bytes state;
    Replay file(recording->getName(), true, [&](std::span<const uint8_t> p) {
        if (!p.empty() && p[0] == 3)
            state.assign(p.begin(), p.end());
    });
    file.simLobby();
    ByteReader in(state);
    in.skip(6);
    const int count = in.u8();
    std::vector<std::string> recorded;
    for (int i = 1; i < count; ++i) {
        Player read;
        ASSERT_TRUE(read.readLobby(in)) << i;
        recorded.push_back(read.name);
    }
    EXPECT_EQ(recorded, names);
}

// The host's name is made plain and cut where a letter begins, as a
// joiner's is, before anybody compares or sees it: a joiner typing the same
// long name is numbered, and the joiner sees both names whole and apart,
// the host's chat under the host's.
TEST_F(NetFlowsGL, AHostsLongNameIsCutAtALetterAndAJoinerOfItNumbered)
{
    std::string umlauts;   // 127 letters of two bytes each
    for (int i = 0; i < 127; ++i)
        umlauts += "\xC3\x96";
    const auto letters = [&](size_t n) { return umlauts.substr(0, 2 * n); };
    const struct {
        const char* what;
        std::string typed;    // by the host, and again by the joiner
        std::string host;     // the host's name as everybody sees it
        std::string joiner;
    } cases[] = {
        {"127 two-byte letters", umlauts, letters(63), letters(62) + " 2"},
        {"exactly 127 bytes", " " + std::string(127, 'x') + " ", std::string(127, 'x'), std::string(125, 'x') + " 2"},
        {"200 bytes", std::string(200, 'y'), std::string(127, 'y'), std::string(125, 'y') + " 2"},
    };
    installHostLobby();
    gameOptions.setInt("HOST_PORT", 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        namePlace->setText(c.typed);
        hostGame(nullptr);
        ASSERT_NE(server.load(), nullptr);
        EXPECT_EQ(netWorld->getPlayer(1)->name, c.host);
        RawHost joiner(false);
        ASSERT_NO_FATAL_FAILURE(joinAs(joiner, c.typed));
        ASSERT_TRUE(pumpUntil({&joiner}, [&] { return netWorld->playerCount() == 3; }));
        EXPECT_EQ(namesOf(*netWorld), (std::vector<std::string>{c.host, c.joiner}));
        netWorld->sendChat(0, "hi");
        ClientView view;
        const std::string line = c.host + ": hi";
        EXPECT_TRUE(pumpUntil({&joiner}, [&] {
            view.look(joiner);
            return !view.world.getChatLog().empty() && view.world.getChatLog().back() == line;
        }));
        EXPECT_EQ(view.rows(), (std::vector<std::string>{c.host, c.joiner}));
        EXPECT_EQ(view.world.getChatLog(), (std::vector<std::string>{getLocalText("NMT") + " " + c.joiner, line}));
        resetMulti(nullptr);
    }
}

// A computer player added or removed on the host reaches a client with every
// ready mark: the computer player ready, and after a removal each player's
// mark on its own row.
TEST_F(NetFlowsGL, ComputerPlayersReachAClientWithTheReadyMarks)
{
    hostAsVega();
    ASSERT_NE(server.load(), nullptr);
    ev::pressOn(multiLobby->getAddAIButton());
    ASSERT_EQ(netWorld->playerCount(), 3);
    const std::string ai = netWorld->getPlayer(2)->name;
    RawHost rigel(false);
    ASSERT_NO_FATAL_FAILURE(joinAsRigel(rigel));
    ClientView view;
    const auto shows = [&](const std::vector<std::string>& rows) {
        return pumpUntil({&rigel}, [&] {
            view.look(rigel);
            return view.rows() == rows;
        });
    };
    EXPECT_TRUE(shows({"Vega", ai + "+", "Rigel"})) << testing::PrintToString(view.rows());

    ev::pressOn(multiLobby->getRemAIButton());
    EXPECT_TRUE(shows({"Vega", "Rigel"})) << testing::PrintToString(view.rows());
    EXPECT_EQ(view.me, 2);
}

// The host adds a computer player after removing one that stood above a
// client: the client moved up wears the defaults of the new index, so the
// computer player takes the pair and the start position the removed one
// left, on every screen.
TEST_F(NetFlowsGL, AComputerPlayerAddedAfterARemovalWearsNobodysColoursAndTakesAFreePosition)
{
    using Pair = std::pair<int, int>;
    const auto coloursOf = [](const World& w, int pid) {
        const Player& p = w.getPlayers()[size_t(pid)];
        return Pair(p.colorChoice, p.colorChoice2);
    };
    RawHost rigel(false);
    ASSERT_NO_FATAL_FAILURE(vegaHostsRigel(rigel, 1));
    EXPECT_EQ(coloursOf(*netWorld, 2), Pair(8, 5));
    EXPECT_EQ(coloursOf(*netWorld, 3), Pair(12, 1));

    ev::pressOn(multiLobby->getRemAIButton());
    ev::pressOn(multiLobby->getAddAIButton());
    ASSERT_EQ(netWorld->playerCount(), 4);
    EXPECT_EQ(netWorld->getPlayer(2)->name, "Rigel");
    EXPECT_EQ(coloursOf(*netWorld, 2), Pair(12, 1));
    EXPECT_EQ(coloursOf(*netWorld, 3), Pair(8, 5));
    auto* colours = static_cast<KDoubleDropMenu*>(multiLobby->cell(2, 3));
    EXPECT_EQ(Pair(colours->getSelection(), colours->getSelection2()), Pair(8, 5));
    EXPECT_EQ(netWorld->getPlayer(2)->startPos, 3);
    EXPECT_EQ(netWorld->getPlayer(3)->startPos, 2);
    EXPECT_EQ(static_cast<KDropMenu*>(multiLobby->cell(2, 5))->getSelection(), 2);

    ClientView view;
    const std::string ai = netWorld->getPlayer(3)->name;
    EXPECT_TRUE(pumpUntil({&rigel}, [&] {
        view.look(rigel);
        return view.rows() == std::vector<std::string>{"Vega", "Rigel", ai + "+"} &&
               coloursOf(view.world, 3) == Pair(8, 5);
    })) << testing::PrintToString(view.rows());
    EXPECT_EQ(coloursOf(view.world, 2), Pair(12, 1));
    EXPECT_EQ(view.world.getPlayer(2)->startPos, 3);
    EXPECT_EQ(view.world.getPlayer(3)->startPos, 2);
}

// A host and two clients; the host adds computer players, a client leaves,
// the host adds more: each newcomer takes a start position nobody holds, so
// no two players share one, on the host and on the other client's screen.
TEST_F(NetFlowsGL, ComputerPlayersAddedAfterALeaveTakeFreePositions)
{
    const auto positions = [](const World& w) {
        std::vector<int> out;
        for (const Player& p : w.getPlayers())
            if (p.pid != 0)
                out.push_back(p.startPos);
        return out;
    };
    RawHost deneb(false), rigel(false);
    hostAsVega();
    ASSERT_NE(server.load(), nullptr);
    deneb.connect(server.load()->address.port, 3);
    ASSERT_TRUE(pumpUntil({&deneb}, [&] { return !deneb.connected.empty(); }));
    deneb.send(deneb.connected[0], {0, 'D', 'e', 'n', 'e', 'b', 0});
    ASSERT_TRUE(pumpUntil({&deneb}, [&] { return netWorld->playerCount() == 3; }));
    ASSERT_NO_FATAL_FAILURE(joinAsRigel(rigel));
    ASSERT_TRUE(pumpUntil({&deneb, &rigel}, [&] { return netWorld->playerCount() == 4; }));
    ev::pressOn(multiLobby->getAddAIButton());
    ev::pressOn(multiLobby->getAddAIButton());
    ASSERT_EQ(positions(*netWorld), (std::vector<int>{1, 2, 3, 4, 5}));

    enet_peer_disconnect(deneb.connected[0], kLeaving);
    ASSERT_TRUE(pumpUntil({&deneb, &rigel}, [&] { return netWorld->playerCount() == 5; }));
    dispatch();
    ev::pressOn(multiLobby->getAddAIButton());
    ev::pressOn(multiLobby->getAddAIButton());
    ASSERT_EQ(netWorld->playerCount(), 7);
    EXPECT_EQ(positions(*netWorld), (std::vector<int>{1, 3, 4, 5, 2, 6}));
    for (int row = 0; row < 6; ++row)
        EXPECT_EQ(static_cast<KDropMenu*>(multiLobby->cell(row, 5))->getSelection(),
                  positions(*netWorld)[size_t(row)])
            << "row " << row;

    ClientView view;
    EXPECT_TRUE(pumpUntil({&rigel}, [&] {
        view.look(rigel);
        return positions(view.world) == positions(*netWorld);
    })) << testing::PrintToString(positions(view.world));
}

// The host's Ready press changes its own flag alone, and sends that alone.
TEST_F(NetFlowsGL, TheHostsReadyPressSendsItsOwnFlagAlone)
{
    RawHost rigel(false);
    ASSERT_NO_FATAL_FAILURE(vegaHostsRigel(rigel));
    ev::pressOn(multiLobby->getAddAIButton());
    ASSERT_EQ(netWorld->playerCount(), 4);
    const std::string ai = netWorld->getPlayer(3)->name;
    ClientView view;
    const auto shows = [&](const std::vector<std::string>& rows) {
        return pumpUntil({&rigel}, [&] {
            view.look(rigel);
            return view.rows() == rows;
        });
    };
    EXPECT_TRUE(shows({"Vega", "Rigel", ai + "+"})) << testing::PrintToString(view.rows());
    broadcast.clear();
    clickOn(multiLobby->getReadyButton());
    EXPECT_EQ(broadcast, std::vector<Bytes>{Bytes({4, 1, 1})});
    EXPECT_TRUE(shows({"Vega+", "Rigel", ai + "+"})) << testing::PrintToString(view.rows());
}

// The maximum of players typed below the players there (the host and two
// computer players) stops at them, and the lobby server lists the game so;
// above them, what is typed stands.
TEST_F(NetFlowsGL, TheMaximumOfPlayersNeverFallsBelowThePlayersThere)
{
    RawHost lobby;
    goOnline(lobby);
    onlineGroup.gameName->setText("Alpha");
    hostOnlineGame(nullptr);
    ASSERT_NE(netWorld, nullptr);
    ev::pressOn(multiLobby->getAddAIButton());
    ev::pressOn(multiLobby->getAddAIButton());
    ASSERT_EQ(netWorld->playerCount(), 4);
    // The maximum and the players the lobby server was told last.
    const auto listed = [&] {
        for (auto b = sent.rbegin(); b != sent.rend(); ++b)
            if ((*b)[0] == 19)
                return std::vector<int>{(*b)[2], (*b)[3]};
        return std::vector<int>();
    };
    KTextField* field = multiLobby->getMaxPlayersField();
    clickOn(field);
    press(SDLK_BACKSPACE);
    press(SDLK_BACKSPACE);
    type("2");
    press(SDLK_RETURN);
    EXPECT_EQ(netWorld->maxPlayers, 3);
    EXPECT_EQ(field->getText(), "3");
    EXPECT_EQ(listed(), (std::vector<int>{3, 3}));

    press(SDLK_BACKSPACE);
    type("5");
    press(SDLK_RETURN);
    EXPECT_EQ(netWorld->maxPlayers, 5);
    EXPECT_EQ(field->getText(), "5");
    EXPECT_EQ(listed(), (std::vector<int>{5, 3}));
}

// The host's world choices reach its players as it makes them: each change
// of the world type, the size, the victory mode or the maximum of players
// sends the lobby. A client shows the last of them and answers none (the
// host would count each answer against its allowance of lobby changes).
TEST_F(NetFlowsGL, TheHostsWorldChoicesReachItsPlayersAtOnce)
{
    RawHost rigel(false);
    ASSERT_NO_FATAL_FAILURE(vegaHostsRigel(rigel));

    // The lobby state Rigel got last: world type, size, maximum, victory.
    const auto lastState = [&] {
        for (auto b = rigel.received.rbegin(); b != rigel.received.rend(); ++b)
            if ((*b)[0] == 3)
                return std::vector<int>{(*b)[2], (*b)[3], (*b)[4], (*b)[5]};
        return std::vector<int>();
    };
    const auto told = [&](const std::vector<int>& state) {
        return pumpUntil({&rigel}, [&] { return lastState() == state; });
    };
    ASSERT_TRUE(told({1, 10, 12, 1})) << testing::PrintToString(lastState());

    choose(multiLobby->getWorldTypeMenu(), 2);
    EXPECT_TRUE(told({2, 10, 12, 1})) << testing::PrintToString(lastState());
    choose(multiLobby->getWinMenu(), 2);
    EXPECT_TRUE(told({2, 10, 12, 2})) << testing::PrintToString(lastState());
    KSlider* size = multiLobby->getSizeSlider();
    clickOn(size, glm::vec2(size->getSize().x * 0.9f, size->getSize().y / 2));
    const int sized = getWSize();
    ASSERT_GT(sized, 10);
    EXPECT_TRUE(told({2, sized, 12, 2})) << testing::PrintToString(lastState());
    clickOn(multiLobby->getMaxPlayersField());
    type("5");
    press(SDLK_RETURN);
    EXPECT_TRUE(told({2, sized, 125, 2})) << testing::PrintToString(lastState());
    std::vector<Bytes> states;
    for (const Bytes& b : rigel.received)
        if (b[0] == 3)
            states.push_back(b);

    // Rigel's side: the same states, from a host of the test's, into this
    // program joined as a client.
    resetMulti(nullptr);
    RawHost host;
    joinAsRigelAt(host);
    ASSERT_NE(clientPeer.load(), nullptr);
    ASSERT_TRUE(pumpUntil({&host}, [&] { return !host.received.empty(); }));
    sent.clear();
    for (const Bytes& b : states)
        host.send(host.connected[0], b);
    EXPECT_TRUE(menusUntil(
        [&] {
            host.service();
            return multiLobby->rowCount() == 2 && multiLobby->getMaxPlayersField()->getText() == "125";
        }));
    EXPECT_EQ(getWType(), 2);
    EXPECT_EQ(getWSize(), sized);
    EXPECT_EQ(multiLobby->getWinMenu()->getSelection(), 2);
    EXPECT_EQ(host.received.size(), 1u);
    EXPECT_TRUE(sent.empty()) << sent.size();
}

TEST_F(NetFlowsGL, LeavingAnOnlineGameWithdrawsItFirst)
{
    RawHost lobby;
    goOnline(lobby);
    onlineGroup.gameName->setText("Alpha");
    onlineGroup.gamePass->setText("abc");
    sent.clear();
    hostOnlineGame(nullptr);
    EXPECT_EQ(server.load(), client.load());
    ASSERT_NE(netWorld, nullptr);
    EXPECT_EQ(netWorld->getPlayer(1)->name, "Vega");
    EXPECT_EQ(mainUI->getMainPane(), multiLobby->getMainPane());
    EXPECT_FALSE(multiLobby->isJoined());
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], (Bytes{19, 0, 12, 1, 0xFB, 0x07, 5, 'A', 'l', 'p', 'h', 'a', 0}));

    sent.clear();
    resetMulti(nullptr);
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent[0], (Bytes{19, 0, 0, 0, 0, 0, 4, 'd', 'e', 'a', 'd', 0}));
    EXPECT_EQ(server.load(), nullptr);
    EXPECT_EQ(netWorld, nullptr);
    EXPECT_EQ(mainUI->getMainPane(), onlineContainer);

    // "BK" leaves the server once its packets are out, and shows the main menu.
    resetOnline(nullptr);
    EXPECT_EQ(lobbyPeer.load(), nullptr);
    EXPECT_EQ(mainUI->getMainPane(), mainContainer);
    ASSERT_TRUE(pumpUntil({&lobby}, [&] { return !lobby.disconnects.empty(); }));
    EXPECT_EQ(lobby.disconnects[0], 0u);
    pumpUntil({&lobby}, [] { return false; }, 300);
    EXPECT_EQ(mainUI->getMainPane(), mainContainer);
}

// The lobby server lost while this program's online game is in its lobby:
// the game is left with it (no server role, no world) and the LAN screen
// says why. Data 0 is what a time-out gives.
TEST_F(NetFlowsGL, LosingTheLobbyServerLeavesAnOnlineGamesLobbyWithTheReason)
{
    const struct {
        uint32_t data;
        const char* text;
    } losses[] = {{kLobbyReason, "DC3"}, {kRefused, "DC4"}, {0, "DC9"}};
    for (const auto& loss : losses) {
        SCOPED_TRACE(loss.text);
        RawHost lobby;
        goOnline(lobby);
        hostOnlineGame(nullptr);
        ASSERT_EQ(server.load(), client.load());
        ASSERT_EQ(mainUI->getMainPane(), multiLobby->getMainPane());
        enet_peer_disconnect(lobby.connected[0], loss.data);
        ASSERT_TRUE(pumpUntil({&lobby}, [] { return lobbyPeer.load() == nullptr; }));
        pumpUntil({&lobby}, [] { return false; }, 100);
        EXPECT_EQ(server.load(), nullptr);
        EXPECT_EQ(netWorld, nullptr);
        EXPECT_EQ(multiLobby->getWorld(), nullptr);
        EXPECT_EQ(mainUI->getMainPane(), multiContainer);
        EXPECT_EQ(multiMessage->getText(), getLocalText(loss.text));
        EXPECT_FALSE(multiMessage->getText().empty());
    }
    EXPECT_GT(menutest::saveScreen(*multiContainer, "menu_lan_lobby_server_lost"), 10000);
}

TEST_F(NetFlowsGL, ClientJoinsAndReadiesTwice)
{
    RawHost host;
    joinAsRigelAt(host);
    ASSERT_NE(clientPeer.load(), nullptr);
    ASSERT_NE(netWorld, nullptr);
    EXPECT_TRUE(multiLobby->isJoined());
    EXPECT_EQ(mainUI->getMainPane(), multiLobby->getMainPane());
    ASSERT_TRUE(pumpUntil({&host}, [&] { return !host.received.empty(); }));
    EXPECT_EQ(host.received[0], (Bytes{0, 'R', 'i', 'g', 'e', 'l', 0}));

    sent.clear();
    ready(nullptr);
    ready(nullptr);
    std::vector<Bytes> readies;
    for (const Bytes& b : sent)
        if (b[0] == 4)
            readies.push_back(b);
    EXPECT_EQ(readies, (std::vector<Bytes>{{4, 0, 1}, {4, 0, 1}}));

    // The host leaving: back on the LAN screen with its message.
    host.service();
    enet_peer_disconnect(host.connected[0], 3);
    ASSERT_TRUE(pumpUntil({&host}, [] { return clientPeer.load() == nullptr; }));
    pumpUntil({&host}, [] { return false; }, 100);
    dispatch();
    EXPECT_EQ(netWorld, nullptr);
    EXPECT_EQ(mainUI->getMainPane(), multiContainer);
    EXPECT_EQ(multiMessage->getText(), getLocalText("DC5"));
}

// The LAN screen's reason is the last game's: a game the player leaves
// with the lobby's "QT" shows none, whatever an earlier attempt or game left
// there, while a game that ends for a reason still shows that one.
TEST_F(NetFlowsGL, LeavingAGameShowsNoOlderReason)
{
    const auto leaveWithQuit = [&] {
        ASSERT_EQ(mainUI->getMainPane(), multiLobby->getMainPane());
        clickOn(multiLobby->getOptions()->getPane(0)->getChildren().back().second);
        ASSERT_EQ(mainUI->getMainPane(), multiContainer);
    };
    {
        SilentPort silent;
        gameOptions.setInt("LOBBY_PORT", silent.port());
        gameOptions.setString("LOBBY_HOST", "127.0.0.1");
        multiPlayer(nullptr);
        namePlace->setText("Vega");
        SteppingNetClock clock;
        onlineMultiPlayer(nullptr);
    }
    ASSERT_EQ(multiMessage->getText(), getLocalText("DC1"));
    hostAsVega();
    ASSERT_NO_FATAL_FAILURE(leaveWithQuit());
    EXPECT_EQ(multiMessage->getText(), "");
    EXPECT_EQ(onlineGroup.message->getText(), "");

    // A game with no room: its reason, and the way back to the LAN screen.
    RawHost full;
    joinAsRigelAt(full);
    ASSERT_NE(clientPeer.load(), nullptr);
    ASSERT_TRUE(pumpUntil({&full}, [&] { return !full.connected.empty(); }, 60000));
    enet_peer_disconnect(full.connected[0], kNoRoom);
    ASSERT_TRUE(pumpUntil({&full}, [&] {
        dispatch();
        return mainUI->getMainPane() == multiContainer;
    }, 60000));
    EXPECT_EQ(multiMessage->getText(), getLocalText("DC8"));

    // The next game, joined and left: once its host has seen the leave and
    // every notice of it is applied, the screen says nothing.
    RawHost host;
    joinAsRigelAt(host);
    ASSERT_NE(clientPeer.load(), nullptr);
    ASSERT_TRUE(pumpUntil({&host}, [&] { return !host.received.empty(); }, 60000));
    ASSERT_NO_FATAL_FAILURE(leaveWithQuit());
    ASSERT_TRUE(pumpUntil({&host}, [&] { return !host.disconnects.empty(); }, 60000));
    dispatch();
    EXPECT_EQ(host.disconnects[0], kLeaving);
    EXPECT_EQ(mainUI->getMainPane(), multiContainer);
    EXPECT_EQ(multiMessage->getText(), "");
    EXPECT_GT(menutest::saveScreen(*multiContainer, "menu_lan_after_leaving"), 10000);
}

TEST_F(NetFlowsGL, MapNameWithoutTheLobbyDoesNothing)
{
    cleanupMenus();
    setMapName("Crater");
    setWST(2, 3);
    EXPECT_EQ(getWType(), 0);
    EXPECT_EQ(getWSize(), 0);
}

TEST_F(NetFlowsGL, StartHandlersOnlyInTheirStep)
{
    SDL_Event e{};
    // No world: nothing happens.
    setScreen(multiContainer);
    for (auto handler : {loadingEvent, startEvent, clientLoadingEvent, clientSkinningEvent, regenEvent})
        handler(e);
    EXPECT_EQ(mainUI->getMainPane(), multiContainer);
    EXPECT_EQ(theWorld, nullptr);

    // A client's world in the lobby: the start and skinning wait for loading.
    netWorld = new World(true);
    netWorld->addPlayer(Player(1, "a", false));
    startEvent(e);
    clientSkinningEvent(e);
    EXPECT_EQ(mainUI->getMainPane(), multiContainer);
    EXPECT_EQ(netStep(), NetStep::Lobby);
    clientLoadingEvent(e);
    EXPECT_EQ(mainUI->getMainPane(), loadingContainer);
    EXPECT_EQ(netStep(), NetStep::Loading);
    setScreen(multiContainer);
    clientLoadingEvent(e);   // twice: nothing
    loadingEvent(e);
    EXPECT_EQ(mainUI->getMainPane(), multiContainer);
    EXPECT_EQ(netStep(), NetStep::Loading);

    // The sector packets move the bar while loading.
    sectorsReceived(0.25f);
    EXPECT_FLOAT_EQ(theBar->getProgress(), 0.25f);
}

TEST_F(NetFlowsGL, LostHostDuringLoadingWaitsForTheLoadingToReturn)
{
    netWorld = new World(true);
    netWorld->addPlayer(Player(1, "a", false));
    netWorld->setSize(3, 2, 3);
    triggerEvent(8);
    SDL_Event e{};
    loadingEvent(e);
    // The loading's passes ran no handler: the world was made whole.
    ASSERT_NE(netWorld, nullptr);
    EXPECT_TRUE(netWorld->isUnitReady());
    // The menu loop's next pass takes the loss.
    mainUI->input();
    EXPECT_EQ(netWorld, nullptr);
    EXPECT_EQ(theWorld, nullptr);
    EXPECT_EQ(mainUI->getMainPane(), multiContainer);
}

TEST_F(NetFlowsGL, HostAloneReadyLoadsAndStartsTheGame)
{
    hostAsVega();
    ASSERT_NE(server.load(), nullptr);
    ASSERT_NE(netWorld, nullptr);
    EXPECT_EQ(netWorld->getPlayer(1)->name, "Vega");
    EXPECT_FALSE(multiLobby->isJoined());
    EXPECT_EQ(mainUI->getMainPane(), multiLobby->getMainPane());
    // A small flat world that ends after a few frames.
    multiLobby->setWST(2, 7);
    netWorld->setFrameLimit(3);

    netProgressTexts.clear();
    setProgressHook(recordProgress);
    broadcast.clear();
    ready(nullptr);
    ASSERT_FALSE(broadcast.empty());
    EXPECT_EQ(broadcast.back()[0], 16);
    dispatch();   // the loading
    dispatch();   // the start: the game runs its frames, then the score screen
    setProgressHook(menuProgress);
    ASSERT_GE(netProgressTexts.size(), 2u);
    EXPECT_EQ(netProgressTexts.front(), "Initiating");
    EXPECT_EQ(netProgressTexts.back(), getLocalText("WFP"));
    EXPECT_EQ(netStep(), NetStep::Over);
    EXPECT_EQ(mainUI->getMainPane(), endContainer);
    EXPECT_EQ(theWorld, nullptr);

    // A second start does nothing; "AC" leads back to the LAN screen.
    triggerEvent(2);
    dispatch();
    EXPECT_EQ(mainUI->getMainPane(), endContainer);
    resetMulti(nullptr);
    EXPECT_EQ(server.load(), nullptr);
    EXPECT_EQ(mainUI->getMainPane(), multiContainer);
}

// A player leaving a game in play, between this program and the game's
// net code in another: its peer is told within seconds, not once the
// score screen is left.
TEST_F(NetFlowsGL, AHostQuittingMidGameTellsItsClientAtOnce)
{
    hostAsVega();
    ASSERT_NE(server.load(), nullptr);
    multiLobby->setWST(2, 7);
    // The host leaves its game after a few frames, as by the menu's "QT".
    netWorld->setFrameLimit(30);
    RunningChild guest(testProgram("replay_probe"), {"client", std::to_string(server.load()->address.port)},
                       dir.path());
    ASSERT_TRUE(menusUntil([] { return netWorld->playerCount() == 3 && netWorld->getPlayer(2)->ready; }))
        << guest.out();
    ready(nullptr);
    ASSERT_TRUE(menusUntil([] { return netStep() == NetStep::Over; }, walk::kLoad)) << guest.out();
    EXPECT_EQ(mainUI->getMainPane(), endContainer);
    EXPECT_TRUE(guest.waitForOutput("host lost", walk::kStep)) << guest.out();
    guest.finish(walk::kStep);
}

TEST_F(NetFlowsGL, AClientQuittingMidGameIsNamedToItsHost)
{
    RunningChild host(testProgram("replay_probe"), {"host", "7", "stay"}, dir.path());
    ASSERT_TRUE(joinProbe(host)) << host.out();
    StepWatch watch = ownWatch(walk::kLoad);
    bool pressed = false;
    while (netStep() != NetStep::Over && watch.verdict().empty()) {
        drainInbox();
        dispatch();
        if (!pressed && thisPlayer == 2 && netWorld && netWorld->playerCount() == 3) {
            // The client leaves its game after a few frames, as by "QT".
            netWorld->setFrameLimit(30);
            ready(nullptr);
            pressed = true;
        }
        SDL_Delay(5);
    }
    ASSERT_EQ(netStep(), NetStep::Over) << host.out();
    EXPECT_TRUE(host.waitForOutput("Rigel disconnected.", walk::kStep)) << host.out();
    EXPECT_EQ(host.finish(walk::kStep).status, 0);
}

// A person's lobby choices and Ready presses on a client, clicked as fast as
// the menus take them, each reach the host once and in order: one lobby
// record for each change, none for a press that changed nothing, and the
// host refuses none.
TEST_F(NetFlowsGL, EachLobbyChangeAndReadyPressReachesTheHostOnceInOrder)
{
    RunningChild host(testProgram("replay_probe"), {"lobby"}, dir.path());
    ASSERT_TRUE(joinProbe(host)) << host.out();
    ASSERT_TRUE(menusUntil([] { return thisPlayer == 2 && multiLobby->rowCount() == 2; })) << host.out();
    const Player& me = *netWorld->getPlayer(2);
    const std::string start = me.startPrint;
    Component* ready = multiLobby->getReadyButton();
    const auto own = [](int column) { return multiLobby->cell(1, column); };
    const auto readyShown = [&](bool flag) { return menusUntil([&] { return me.ready == flag; }); };
    sent.clear();

    // A colour from the colour menu's left half.
    auto* colours = static_cast<KDropMenu*>(own(3));
    const glm::vec2 shut = colours->getSize();
    const int colour = (me.colorChoice + 3) % colours->getItemNum();
    float below = shut.y;
    for (int i = 0; i < colour; ++i)
        below += float(colours->getItem(i)->getSizeY());
    clickOn(colours, glm::vec2(0.2f * shut.x, shut.y / 2));
    clickOn(colours, glm::vec2(0.2f * shut.x, below + float(colours->getItem(colour)->getSizeY()) / 2));
    // A team typed and taken as Ready is pressed; Ready again once shown.
    clickOn(own(4));
    type("2");
    clickOn(ready);
    ASSERT_TRUE(readyShown(true));
    clickOn(ready);
    ASSERT_TRUE(readyShown(false));
    // A start unit typed into its box in place of the one shown; Ready
    // three times in a row.
    clickOn(own(1));
    for (size_t i = 0; i < start.size(); ++i)
        press(SDLK_BACKSPACE);
    type("HR Tank");
    press(SDLK_RETURN);
    for (int i = 0; i < 3; ++i)
        clickOn(ready);

    const auto record = [&](const std::string& team, const std::string& unit) {
        return "record 2 [" + team + "] [" + unit + "] " + std::to_string(colour) + " " +
               std::to_string(me.colorChoice2) + " " + std::to_string(me.precursorChoice) + "\n";
    };
    const std::string taken = record("", start) + record("2", start) + "ready 2 1\nready 2 0\n" +
                              record("2", "HR Tank") + "ready 2 1\nready 2 0\nready 2 1\n";
    const bool allTaken = host.waitForOutput(taken, walk::kStep);
    std::vector<int> types;
    for (const Bytes& b : sent)
        types.push_back(b[0]);
    resetMulti(nullptr);
    const ChildResult end = host.finish(walk::kStep);
    EXPECT_TRUE(allTaken) << end.out;
    EXPECT_EQ(types, (std::vector<int>{2, 2, 4, 4, 2, 4, 4, 4}));
    EXPECT_EQ(end.err.find("refused"), std::string::npos) << end.err;
    EXPECT_EQ(end.status, 0) << end.out << end.err;
}

TEST_F(NetFlowsGL, HostingOnATakenPortStaysOnTheLanScreenAndSaysWhy)
{
    SilentPort taken;
    gameOptions.setInt("HOST_PORT", taken.port());
    multiPlayer(nullptr);
    testing::internal::CaptureStderr();
    hostGame(nullptr);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(server.load(), nullptr);
    EXPECT_EQ(netWorld, nullptr);
    EXPECT_EQ(multiLobby->getWorld(), nullptr);
    EXPECT_EQ(mainUI->getMainPane(), multiContainer);
    EXPECT_EQ(multiMessage->getText(), getLocalText("HPF") + " " + std::to_string(taken.port()));
    EXPECT_FALSE(getLocalText("HPF").empty());
    EXPECT_GT(menutest::saveScreen(*multiContainer, "menu_lan_port_taken"), 10000);
}

// A lobby's rows hold their players' addresses: a change of the list (here
// computer players added until the list moves) rebuilds them, whether or
// not a network role shares the change, so an edit writes into the player
// its row shows.
TEST_F(NetFlowsGL, RowsFollowTheirPlayersWhenTheListMoves)
{
    netWorld = new World(false);
    netWorld->addPlayer(Player(1, "Vega", false));
    multiLobby->setJoined(false);
    ASSERT_TRUE(openLobby(multiLobby, netWorld));
    for (int i = 0; i < 11; ++i)
        ev::pressOn(multiLobby->getAddAIButton());
    ASSERT_EQ(netWorld->playerCount(), 13);
    ASSERT_EQ(multiLobby->rowCount(), 12);
    for (int row : {0, 11}) {
        auto* team = static_cast<KTextField*>(multiLobby->cell(row, 4));
        team->setText("red" + std::to_string(row));
        team->trigger();
        EXPECT_EQ(netWorld->getPlayer(row + 1)->team, "red" + std::to_string(row));
    }
    // Removing one moves those behind it: the table follows at once.
    ev::pressOn(multiLobby->getRemAIButton());
    EXPECT_EQ(multiLobby->rowCount(), 11);
    auto* last = static_cast<KTextField*>(multiLobby->cell(10, 4));
    last->setText("blue");
    last->trigger();
    EXPECT_EQ(netWorld->getPlayer(11)->team, "blue");
}

// A client's own colour list is open when the host removes the computer
// player above the client's row: the row's players move up and the list,
// opened for the client where another player now stands, closes; a press
// where its colours were chooses nobody's colour and sends nothing. The
// lobby states are the host's own: this program hosts as Vega, adds a
// computer player, takes Rigel, adds another and removes the first; then it
// joins a host of the test's as Rigel and is sent the same states.
TEST_F(NetFlowsGL, AClientsOpenListClosesWhenItsRowMovesUp)
{
    RawHost rigel(false);
    ASSERT_NO_FATAL_FAILURE(vegaHostsRigel(rigel, 1));
    ev::pressOn(multiLobby->getAddAIButton());
    ASSERT_EQ(netWorld->playerCount(), 5);
    ev::pressOn(multiLobby->getRemAIButton());
    // The last state of five players (Rigel third) and the last of four (Rigel second).
    Bytes four, three;
    ASSERT_TRUE(pumpUntil({&rigel}, [&] {
        for (const Bytes& b : rigel.received) {
            if (b.size() <= 6 || b[0] != 3)
                continue;
            if (b[6] == 5 && b[1] == 3)
                four = b;
            else if (b[6] == 4 && b[1] == 2)
                three = b;
        }
        return !four.empty() && !three.empty();
    }));
    resetMulti(nullptr);

    RawHost host;
    joinAsRigelAt(host);
    ASSERT_NE(clientPeer.load(), nullptr);
    ASSERT_TRUE(pumpUntil({&host}, [&] { return !host.received.empty(); }));
    host.send(host.connected[0], four);
    ASSERT_TRUE(menusUntil([&] { host.service(); return multiLobby->rowCount() == 4; }));
    ASSERT_EQ(thisPlayer, 3);
    auto* colours = static_cast<KDropMenu*>(multiLobby->cell(2, 3));
    const glm::vec2 cell = colours->getSize();
    glm::vec2 at(0.0f);
    ASSERT_TRUE(uitest::originOf(mainUI->getMainPane(), colours, at));
    clickOn(colours, glm::vec2(0.7f, 0.5f) * cell);
    ASSERT_TRUE(colours->isDropped());
    const glm::vec2 thirdColour(0.7f * cell.x, colours->rowTop(2) + 2.0f);

    host.send(host.connected[0], three);
    ASSERT_TRUE(menusUntil([&] { host.service(); return multiLobby->rowCount() == 3; }));
    ASSERT_EQ(thisPlayer, 2);
    for (int r = 0; r < multiLobby->rowCount(); ++r)
        for (int c = 0; c < Lobby::kColumns; ++c)
            if (auto* list = dynamic_cast<KDropMenu*>(multiLobby->cell(r, c)))
                EXPECT_FALSE(list->isDropped()) << "row " << r << ", column " << c;
    EXPECT_GT(menutest::saveScreen(*mainUI->getMainPane(), "lan_client_row_moved_up"), 10000);
    std::vector<std::pair<int, int>> choices;
    for (int i = 1; i < netWorld->playerCount(); ++i)
        choices.emplace_back(netWorld->getPlayer(i)->colorChoice, netWorld->getPlayer(i)->colorChoice2);
    sent.clear();
    for (Uint32 type : {Uint32(SDL_MOUSEBUTTONDOWN), Uint32(SDL_MOUSEBUTTONUP)}) {
        SDL_Event e = uitest::mouse(type, int(at.x + thirdColour.x), int(at.y + thirdColour.y));
        SDL_PushEvent(&e);
    }
    dispatch();
    for (int i = 1; i < netWorld->playerCount(); ++i)
        EXPECT_EQ(choices[size_t(i - 1)],
                  std::make_pair(netWorld->getPlayer(i)->colorChoice, netWorld->getPlayer(i)->colorChoice2))
            << "player " << i;
    EXPECT_TRUE(sent.empty()) << sent.size();
}

// Lines that reach the multiplayer lobby while it is not shown (after a
// game, on the score screen) belong to that game: the next lobby shows none.
TEST_F(NetFlowsGL, ANewLobbyShowsNoChatOfAnEarlierOne)
{
    for (const char* game : {"first", "second"}) {
        netWorld = new World(false);
        netWorld->addPlayer(Player(1, "Vega", false));
        netWorld->addPlayer(Player(2, "Rigel", false));
        multiLobby->setJoined(true);
        ASSERT_TRUE(openLobby(multiLobby, netWorld));
        KChatBox* chat = multiLobby->getChatBox();
        for (int i = 0; i < 3; ++i)
            multiLobby->getMainPane()->update();
        EXPECT_TRUE(chat->getLog().empty()) << game;
        EXPECT_TRUE(chat->getQueue().empty()) << game;
        EXPECT_EQ(chat->getScroll(), 0) << game;
        // The score screen is up; lines come in.
        setScreen(endContainer);
        for (int i = 0; i < 8; ++i)
            netWorld->getChat(2, 0, std::string("gg ") + game);
        resetMulti(nullptr);
    }
}
