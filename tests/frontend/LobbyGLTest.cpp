#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ai/AI.h"
#include "ai/InstalledAIs.h"
#include "engine/Local.h"
#include "engine/Random.h"
#include "frontend/Lobby.h"
#include "frontend/LobbyHooks.h"
#include "frontend/LobbyRules.h"
#include "frontend/StartUnits.h"
#include "hud/TipBox.h"
#include "support/BadFiles.h"
#include "ui/Container.h"
#include "ui/Draw.h"
#include "ui/KButton.h"
#include "ui/KChatBox.h"
#include "ui/KComboBox.h"
#include "ui/KDoubleDropMenu.h"
#include "ui/KFileChooser.h"
#include "ui/KNameMenu.h"
#include "ui/KSlider.h"
#include "ui/KTextField.h"
#include "ui/Label.h"
#include "ui/Layout.h"
#include "ui/MultiContainer.h"
#include "ui/MenuRules.h"
#include "ui/TextRules.h"
#include "ui/WidgetFixture.h"
#include "world/Map.h"
#include "world/ProtoWorld.h"
#include "world/World.h"

namespace fs = std::filesystem;
using namespace uitest;

namespace {

/**
 * Lobbies at 800 x 600 in a fresh working folder holding "ai" (two tuning
 * files), "Blueprints" (one design, marked as a start unit) and "Maps"; the
 * English texts loaded; a skirmish world with the local player bound as
 * `preWorld`; the generator seeded.
 */
class LobbyGL : public WidgetGL {
protected:
    static void SetUpTestSuite()
    {
        WidgetGL::SetUpTestSuite();
        ScopedCwd cwd(KORV_RUNDIR);
        loadLocal("en");
    }
    void SetUp() override
    {
        WidgetGL::SetUp();
        gameOptions.setInt("XRES", 800);
        gameOptions.setInt("YRES", 600);
        dir.write("ai/easy.txt", "");
        dir.write("ai/hard.lua", "");
        dir.write("Blueprints/tank.print", "%\x05tank.");
        dir.write("Blueprints/tank.start", "\x0D\x20\x05");
        fs::create_directories(dir / "Maps");
        startUnitList.clear();
        cwd = std::make_unique<ScopedCwd>(dir.path());
        seedRandom(7);
        world = std::make_unique<World>(false);
        world->addPlayer(Player(1, "player", false));
        lobbyHooks = LobbyHooks();
        lobbyHooks.preWorld = [this] { return world.get(); };
    }
    void TearDown() override
    {
        lobbyHooks = LobbyHooks();
        singleLobby = multiLobby = replayLobby = tutLobby = nullptr;
        world.reset();
        cwd.reset();
        startUnitList.clear();
        installedAIs.clear();
        thisPlayer = 1;
        WidgetGL::TearDown();
    }

    // A skirmish lobby bound to the world, its table filled; `singleLobby`.
    std::unique_ptr<Lobby> skirmish()
    {
        auto lobby = std::make_unique<Lobby>(0);
        singleLobby = lobby.get();
        lobby->setWorld(world.get());
        lobby->updatePlayers();
        return lobby;
    }

    // Where a pane-0 widget of the options sits, in window pixels (the
    // options pane is the screen's top-left corner).
    static glm::ivec2 centreOf(Lobby& lobby, const Component* widget)
    {
        for (const auto& [pos, child] : lobby.getOptions()->getPane(0)->getChildren())
            if (child == widget)
                return glm::ivec2(pos + child->getSize() * 0.5f);
        ADD_FAILURE() << "not in the options pane";
        return glm::ivec2(0);
    }
    static void click(Lobby& lobby, const Component* widget)
    {
        const glm::ivec2 at = centreOf(lobby, widget);
        SDL_Event press = mouse(SDL_MOUSEBUTTONDOWN, at.x, at.y);
        lobby.getMainPane()->hitEvent(press);
    }
    static void moveTo(Lobby& lobby, int x, int y)
    {
        SDL_Event e = mouse(SDL_MOUSEMOTION, x, y);
        lobby.getMainPane()->hitEvent(e);
    }
    // A left press and release at the middle of a widget, through the screen's routing.
    static void clickOn(Lobby& lobby, const Component* widget)
    {
        glm::vec2 origin(0.0f);
        ASSERT_TRUE(originOf(lobby.getMainPane(), widget, origin));
        const glm::ivec2 at(origin + widget->getSize() * 0.5f);
        for (Uint32 type : {Uint32(SDL_MOUSEBUTTONDOWN), Uint32(SDL_MOUSEBUTTONUP)}) {
            SDL_Event e = mouse(type, at.x, at.y);
            lobby.getMainPane()->hitEvent(e);
        }
    }
    // The tip area's text, its lines joined by line feeds.
    static std::string tipText(const Lobby& lobby)
    {
        std::string text;
        for (const auto& [pos, child] : lobby.getTipContainer()->getChildren())
            text += (text.empty() ? "" : "\n") + static_cast<Label*>(child)->getText();
        return text;
    }
    static std::string itemText(const KDropMenu* m, int i)
    {
        const auto* item = dynamic_cast<const TextItem*>(m->getItem(i));
        return item ? item->getText() : "<none>";
    }
    static std::string selectedText(const KDropMenu* m) { return itemText(m, m->getSelection()); }
    template <typename T>
    static T* cellOf(const Lobby& lobby, int row, int column)
    {
        return static_cast<T*>(lobby.cell(row, column));
    }
    // Draws the lobby's screen (a few passes, so queued chat lines show) and saves it.
    static void drawAndSave(Lobby& lobby, const std::string& name)
    {
        for (int i = 0; i < 4; ++i)
            lobby.getMainPane()->update();
        const std::vector<uint8_t> px = imageOf(*lobby.getMainPane());
        EXPECT_GT(testgl::countNot(px, 0, 0, 0), 10000) << name << " is nearly blank";
        save(name, *lobby.getMainPane());
    }

    TempDir dir;
    std::unique_ptr<ScopedCwd> cwd;
    std::unique_ptr<World> world;
};

} // namespace

TEST_F(LobbyGL, SkirmishLobbyStateAndWorldOptions)
{
    Lobby lobby(0);
    singleLobby = &lobby;
    EXPECT_EQ(selectedText(lobby.getWorldTypeMenu()), "Platform");
    EXPECT_EQ(lobby.getWType(), 1);
    EXPECT_FLOAT_EQ(lobby.getSizeSlider()->getValue(), 10.0f);
    EXPECT_EQ(lobby.getSwapBox()->getCurrentPane(), 0);
    EXPECT_EQ(lobby.getMapButton()->getText(), "Test");
    EXPECT_TRUE(lobby.getTipContainer()->getChildren().empty());
    EXPECT_EQ(lobby.getChatBox(), nullptr);
    EXPECT_EQ(lobby.getReadyButton()->getText(), getLocalText("BG"));

    lobby.setWorld(world.get());
    lobby.updatePlayers();
    EXPECT_EQ(lobby.getMaxPlayersField()->getText(), "12");
    EXPECT_EQ(selectedText(lobby.getWinMenu()), getLocalText("SUP"));

    // The type menu swaps the size slider for the map button and back.
    KDropMenu* type = lobby.getWorldTypeMenu();
    type->setSelection(0);
    updateWorldType(type, &lobby);
    EXPECT_EQ(lobby.getSwapBox()->getCurrentPane(), 1);
    type->setSelection(4);
    updateWorldType(type, &lobby);
    EXPECT_EQ(lobby.getSwapBox()->getCurrentPane(), 0);

    lobby.setWST(0, 20);
    EXPECT_EQ(lobby.getWType(), 0);
    EXPECT_EQ(lobby.getSwapBox()->getCurrentPane(), 1);
    EXPECT_EQ(lobby.getWSize(), 20);

    // The slider's ends, through its callback on the bound world.
    World* bound = world.get();
    lobby.getSizeSlider()->setValue(7.0f);
    updateMapSize(lobby.getSizeSlider(), &bound);
    EXPECT_EQ(glm::ivec3(world->getWidth(), world->getHeight(), world->getDepth()), glm::ivec3(7, 4, 7));
    lobby.getSizeSlider()->setValue(50.1f);
    updateMapSize(lobby.getSizeSlider(), &bound);
    EXPECT_EQ(glm::ivec3(world->getWidth(), world->getHeight(), world->getDepth()), glm::ivec3(50, 26, 50));

    // A size set without a release is applied before a start, with the slider shown.
    lobby.setWST(2, 12);
    lobby.catchRemains();
    EXPECT_EQ(glm::ivec3(world->getWidth(), world->getHeight(), world->getDepth()), glm::ivec3(12, 7, 12));
    lobby.setWST(0, 9);
    lobby.catchRemains();
    EXPECT_EQ(world->getWidth(), 12);  // the map pane shows: the slider is not applied

    KDropMenu* win = lobby.getWinMenu();
    win->setSelection(2);
    setWinMode(win, &bound);
    EXPECT_EQ(world->getWinMode(), 2);
    World* none = nullptr;
    win->setSelection(0);
    setWinMode(win, &none);  // nothing bound: nothing happens
    EXPECT_EQ(world->getWinMode(), 2);
}

TEST_F(LobbyGL, WidgetTreeAt800x600)
{
    const auto sizesOf = [](const Container* c) {
        std::vector<glm::ivec2> out;
        for (const auto& [pos, child] : c->getChildren())
            out.push_back(glm::ivec2(child->getSize()));
        return out;
    };
    using V = std::vector<glm::ivec2>;
    const glm::ivec2 line(160, 30);
    for (int mode = 0; mode < 4; ++mode) {
        Lobby lobby(mode);
        EXPECT_EQ(sizesOf(lobby.getMainPane()), (V{{160, 600}, {640, 600}})) << mode;
        EXPECT_EQ(lobby.getMainPane()->getChildren()[1].first, glm::vec2(160, 0)) << mode;
        EXPECT_EQ(sizesOf(lobby.getOptions()->getPane(0)),
                  (V{{160, 1}, line, line, {160, 60}, line, line, line, line, {160, 240}, line, line, line, line}))
            << mode;
        EXPECT_EQ(sizesOf(lobby.getOptions()->getPane(1)), (V{line, line, {160, 300}})) << mode;
        EXPECT_EQ(sizesOf(lobby.getSwapBox()->getPane(0)), (V{line, line})) << mode;
        EXPECT_EQ(sizesOf(lobby.getSwapBox()->getPane(1)), (V{line, line})) << mode;
        EXPECT_EQ(sizesOf(lobby.getPlayerContainer()),
                  (V{{98, 2400}, {147, 2400}, {98, 2400}, {98, 2400}, {147, 2400}, {49, 2400}}))
            << mode;
        const V panel = sizesOf(lobby.getPlayerPanel());
        ASSERT_GE(panel.size(), 2u);
        EXPECT_EQ(panel[0], glm::ivec2(800, 28));
        EXPECT_EQ(panel[1], glm::ivec2(640, mode == 0 ? 571 : 457));
        if (mode == 1)
            EXPECT_EQ(panel, (V{{800, 28}, {640, 457}, {640, 114}}));
        else if (mode == 3)
            EXPECT_EQ(panel.size(), 2u + 3u);  // one label per line of the tutorial text
        else
            EXPECT_EQ(panel.size(), 2u);
        EXPECT_EQ(lobby.isJoined(), mode == 3);
    }

    auto lobby = skirmish();
    for (int c = 0; c < Lobby::kColumns; ++c)
        EXPECT_EQ(lobby->cell(0, c)->getSize().y, 27.0f) << c;
    EXPECT_EQ(static_cast<const TextItem*>(cellOf<KDropMenu>(*lobby, 0, 5)->getItem(0))->getSizeY(), 13);
    EXPECT_EQ(static_cast<const TextItem*>(cellOf<KDropMenu>(*lobby, 0, 5)->getItem(0))->getSizeX(), 24);
    EXPECT_EQ(static_cast<const TextItem*>(lobby->getWorldTypeMenu()->getItem(0))->getSizeX(), 80);
}

TEST_F(LobbyGL, MaximumOfPlayersField)
{
    auto lobby = skirmish();
    // An online host tells the lobby server each change of the maximum.
    int told = 0;
    lobbyHooks.maxPlayersChanged = [&] { ++told; };
    KTextField* field = lobby->getMaxPlayersField();
    field->setText("12");
    field->setLastClick(true);
    SDL_Event three = textInput("3");
    field->handleEvent(three);
    field->setLastClick(false);  // the field calls back as it loses the focus
    EXPECT_EQ(world->maxPlayers, 123);
    EXPECT_EQ(field->getText(), "123");
    EXPECT_EQ(told, 1);

    // The field also calls back on presses elsewhere: what changed nothing
    // is not told again.
    struct Case {
        std::string typed;
        int expected;
        int told;
    } cases[] = {{"", 123, 1},  {"0", 123, 1},   {"abc", 123, 1}, {"123", 123, 1}, {"99999", 255, 2},
                 {"255", 255, 2}, {std::string(30, '7'), 255, 2}, {"4", 4, 3},     {"4", 4, 3}};
    for (const Case& c : cases) {
        field->setText(c.typed);
        field->trigger();
        EXPECT_EQ(world->maxPlayers, c.expected) << c.typed;
        EXPECT_EQ(field->getText(), std::to_string(c.expected)) << c.typed;
        EXPECT_EQ(told, c.told) << c.typed;
    }
}

TEST_F(LobbyGL, MapChooserReadsTheChosenMap)
{
    fs::copy_file(std::string(KORV_RUNDIR) + "/Maps/Duel.kmap", dir / "Maps/arena.kmap");
    dir.write("Maps/junk.kmap", "not a map");
    dir.write("Maps/arena.kmap.bak", "a copy");   // listed by no map list
    dir.write("Maps/notes.txt", "x");
    const Map duel(std::string(KORV_RUNDIR) + "/Maps/Duel.kmap", false);
    ASSERT_EQ(duel.getMaxPlayers(), 2);
    const glm::ivec3 duelSize(duel.getProto()->width, duel.getProto()->height, duel.getProto()->depth);

    auto lobby = skirmish();
    KFileChooser* chooser = lobby->getChooser();
    lobby->toggleChooser();
    EXPECT_EQ(lobby->getOptions()->getCurrentPane(), 1);
    ASSERT_EQ(chooser->getFiles().size(), 3u);  // "..", arena.kmap, junk.kmap
    chooser->setText("arena.kmap");
    lobby->toggleChooser();
    EXPECT_EQ(lobby->getOptions()->getCurrentPane(), 0);
    EXPECT_EQ(lobby->getMapButton()->getText(), "arena");
    EXPECT_EQ(world->maxPlayers, 2);
    EXPECT_EQ(lobby->getMaxPlayersField()->getText(), "2");
    EXPECT_EQ(glm::ivec3(world->getWidth(), world->getHeight(), world->getDepth()), duelSize);
    ASSERT_NE(world->getMap(), nullptr);
    EXPECT_EQ(world->getMap()->getMaxPlayers(), 2);

    // A file the reader refuses, a map cut in half among them, a file that
    // cannot be read (a folder of a map's name among them), or no file at
    // all: the reader says why and the previous choice stands, and the tip
    // area tells a named one (an empty name is the way out of the chooser).
    const std::string whole = dir.read("Maps/arena.kmap");
    dir.write("Maps/half.kmap", whole.substr(0, whole.size() / 2));
    badfile::make(dir, "Maps/dir.kmap", badfile::Kind::Folder);
    badfile::make(dir, "Maps/closed.kmap", badfile::Kind::Unopenable);
    badfile::make(dir, "Maps/failing.kmap", badfile::Kind::ReadFails);
    badfile::make(dir, "Maps/empty.kmap", badfile::Kind::Empty);
    const Map* chosen = world->getMap();
    const auto told = [&] {
        std::string text = tipText(*lobby);
        std::replace(text.begin(), text.end(), '\n', ' ');
        return text;
    };
    std::string refusal;
    for (const std::string& name : std::vector<std::string>{"junk.kmap", "half.kmap", "dir.kmap", "closed.kmap",
                                                            "failing.kmap", "empty.kmap", "", "ab"}) {
        lobby->toggleChooser();
        chooser->setText(name);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        lobby->toggleChooser();
        const std::string out = testing::internal::GetCapturedStdout();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(out.find("Error Bad Map"), std::string::npos) << name;
        EXPECT_NE(err.find("map refused"), std::string::npos) << name;
        EXPECT_EQ(lobby->getOptions()->getCurrentPane(), 0) << name;
        EXPECT_EQ(lobby->getMapButton()->getText(), "arena") << name;
        EXPECT_EQ(world->getMap(), chosen) << name;
        EXPECT_EQ(glm::ivec3(world->getWidth(), world->getHeight(), world->getDepth()), duelSize) << name;
        EXPECT_EQ(world->maxPlayers, 2) << name;
        if (!name.empty())
            refusal = "Could not load map " + name;
        EXPECT_EQ(told(), refusal) << name;
    }
    ASSERT_EQ(getLocalText("CLM"), "Could not load map");

    // The line outlasts the pointer's way from the chooser's button through
    // no zone, and gives way to the first zone's tip, or to a map accepted.
    moveTo(*lobby, 100, 45);
    moveTo(*lobby, 100, 500);
    EXPECT_EQ(told(), refusal);
    moveTo(*lobby, 100, 90);
    EXPECT_EQ(tipText(*lobby), getLocalText("WTIP"));
    moveTo(*lobby, 100, 500);
    EXPECT_EQ(tipText(*lobby), "");
    for (const char* name : {"junk.kmap", "arena.kmap"}) {
        lobby->toggleChooser();
        chooser->setText(name);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        lobby->toggleChooser();
        testing::internal::GetCapturedStdout();
        testing::internal::GetCapturedStderr();
    }
    EXPECT_EQ(tipText(*lobby), "");
    EXPECT_NE(world->getMap(), chosen);
}

// The refusal of a long map name in the tip area at three window sizes:
// wrapped where one row would shrink below a readable size, each row inside
// the options pane.
TEST_F(LobbyGL, ARefusedMapIsToldInTheTipAreaAtEverySize)
{
    dir.write("Maps/a rather long map name.kmap", "not a map");
    for (const glm::ivec2& size : {glm::ivec2(800, 600), glm::ivec2(1024, 768), glm::ivec2(1920, 1080)}) {
        gameOptions.setInt("XRES", size.x);
        gameOptions.setInt("YRES", size.y);
        auto lobby = skirmish();
        lobby->toggleChooser();
        lobby->getChooser()->setText("a rather long map name.kmap");
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        lobby->toggleChooser();
        testing::internal::GetCapturedStdout();
        testing::internal::GetCapturedStderr();
        const lobby::Sizes s = lobby::sizes(size.x, size.y, 0);
        std::string joined;
        for (const auto& [pos, child] : lobby->getTipContainer()->getChildren()) {
            const auto* row = static_cast<const Label*>(child);
            joined += (joined.empty() ? "" : " ") + row->getText();
            // Within the pane: no larger than the size that fills its width.
            EXPECT_LE(row->getFontSize(), ui::labelFontSize(float(s.optionsW), float(s.line), row->getText(), 0.0f,
                                                            ui::fontRatio()) + 0.001f)
                << row->getText();
            EXPECT_GE(row->getFontSize(), std::min(kReadableHint, float(tipRowHeight(size.y)) * ui::fontRatio()));
        }
        EXPECT_EQ(joined, "Could not load map a rather long map name.kmap") << size.x;
        drawAndSave(*lobby, "lobby_map_refused_" + std::to_string(size.x));
    }
}

TEST_F(LobbyGL, TipsFollowThePointer)
{
    auto lobby = skirmish();
    const auto firstLine = [](const char* key) {
        const std::string text = getLocalText(key);
        return text.substr(0, text.find('\n'));
    };
    const auto firstShown = [&] {
        const std::string text = tipText(*lobby);
        return text.substr(0, text.find('\n'));
    };
    moveTo(*lobby, 100, 500);  // clears whatever an earlier test left
    EXPECT_EQ(tipText(*lobby), "");
    struct Step {
        int x, y;
        const char* key;  // null: cleared
    } steps[] = {
        {240, 300, "DTIP"}, {320, 300, "BTIP"}, {160, 300, "BTIP"},  // on the bound: unchanged
        {100, 90, "WTIP"},  {100, 150, "VTIP"}, {100, 250, nullptr},
        {450, 20, "PTIP"},  {550, 20, "CTIP"},  {700, 20, "TTIP"}, {780, 590, "OTIP"},
    };
    for (const Step& s : steps) {
        moveTo(*lobby, s.x, s.y);
        EXPECT_EQ(firstShown(), s.key ? firstLine(s.key) : "") << s.x << ", " << s.y;
    }
    EXPECT_EQ(tipText(*lobby), getLocalText("OTIP"));  // every line, one label each

    // One zone for all lobbies: the other lobby shows nothing for the zone
    // already entered until the pointer passes another.
    moveTo(*lobby, 240, 300);
    Lobby other(3);
    moveTo(other, 240, 300);
    EXPECT_EQ(tipText(other), "");
    moveTo(other, 320, 300);
    moveTo(other, 240, 300);
    EXPECT_EQ(tipText(other), getLocalText("DTIP"));

    // With the map chooser open the listener's pane gets nothing.
    lobby->toggleChooser();
    moveTo(*lobby, 100, 90);
    EXPECT_EQ(tipText(*lobby), getLocalText("DTIP"));
}

TEST_F(LobbyGL, InstalledScriptsByTheLandedRule)
{
    fs::remove_all(dir / "ai");
    for (const char* name : {"a.txt", "b.lua", "c.txt.lua", "x.txt~"})
        dir.write(std::string("ai/") + name, "");
    Lobby lobby(2);
    ASSERT_EQ(installedAIs.size(), 3u);
    const std::pair<std::string, int> expected[] = {{"a", 1}, {"b", 2}, {"c.txt", 2}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(installedAIs[i].name, expected[i].first);
        EXPECT_EQ(installedAIs[i].kind, expected[i].second);
    }
}

TEST_F(LobbyGL, FreshRowAndComputerPlayers)
{
    auto lobby = skirmish();
    ASSERT_EQ(lobby->rowCount(), 1);
    EXPECT_EQ(cellOf<KNameMenu>(*lobby, 0, 0)->getName(), "player");
    EXPECT_EQ(cellOf<KComboBox>(*lobby, 0, 1)->getText(), "HR Base");
    EXPECT_EQ(itemText(cellOf<KComboBox>(*lobby, 0, 1), 0), "tank");  // the start-unit list
    EXPECT_EQ(selectedText(cellOf<KDropMenu>(*lobby, 0, 2)), "Proto");
    EXPECT_EQ(cellOf<KDoubleDropMenu>(*lobby, 0, 3)->getSelection(), 4);
    EXPECT_EQ(cellOf<KDoubleDropMenu>(*lobby, 0, 3)->getSelection2(), 9);
    EXPECT_EQ(cellOf<KDoubleDropMenu>(*lobby, 0, 3)->getItemNum(), 18);
    EXPECT_EQ(cellOf<KTextField>(*lobby, 0, 4)->getText(), "");
    auto* position = cellOf<KDropMenu>(*lobby, 0, 5);
    ASSERT_EQ(position->getItemNum(), 13);
    EXPECT_EQ(itemText(position, 0), "Obs");
    EXPECT_EQ(itemText(position, 12), "12");
    EXPECT_EQ(selectedText(position), "1");
    for (int c = 0; c < Lobby::kColumns; ++c)
        EXPECT_TRUE(lobby->cell(0, c)->getEditable()) << c;

    // "AAI", pressed on the screen.
    seedRandom(11);
    const int precursor = randomInt() % 6;
    seedRandom(11);
    click(*lobby, lobby->getAddAIButton());
    ASSERT_EQ(world->playerCount(), 3);
    const Player& ai = *world->getPlayer(2);
    // Named after its script (the last installed), as its row's menu shows it.
    EXPECT_EQ(ai.name, "hard " + getLocalText("AI"));
    EXPECT_EQ(ai.pid, 2);
    EXPECT_TRUE(ai.ready);
    EXPECT_EQ(ai.startPrint, "HR Base");
    EXPECT_EQ(ai.precursorChoice, precursor);
    ASSERT_NE(ai.ai, nullptr);
    ASSERT_EQ(lobby->rowCount(), 2);
    auto* aiName = cellOf<KNameMenu>(*lobby, 1, 0);
    ASSERT_EQ(aiName->getItemNum(), 2);
    EXPECT_EQ(itemText(aiName, 0), "easy " + getLocalText("AI"));
    EXPECT_EQ(aiName->getName(), ai.name);
    EXPECT_TRUE(aiName->isReady());
    EXPECT_EQ(cellOf<KDropMenu>(*lobby, 1, 2)->getSelection(), precursor);
    for (int c = 0; c < Lobby::kColumns; ++c)
        EXPECT_TRUE(lobby->cell(1, c)->getEditable()) << c;

    // Choosing a script names the player after it.
    aiName->setSelection(0);
    updateAIType(aiName, world->getPlayer(2));
    EXPECT_EQ(world->getPlayer(2)->ai->getScriptID(), 0);
    EXPECT_EQ(world->getPlayer(2)->name, "easy " + getLocalText("AI"));
    EXPECT_EQ(aiName->getName(), world->getPlayer(2)->name);

    // At the maximum nothing is added.
    lobby->getMaxPlayersField()->setText("2");
    lobby->getMaxPlayersField()->trigger();
    click(*lobby, lobby->getAddAIButton());
    EXPECT_EQ(world->playerCount(), 3);
    EXPECT_EQ(lobby->rowCount(), 2);

    // The tutorial lobby does not let the player edit a computer player's row.
    Lobby tutorial(3);
    tutorial.setWorld(world.get());
    tutorial.updatePlayers();
    EXPECT_TRUE(tutorial.cell(0, 4)->getEditable());
    EXPECT_FALSE(tutorial.cell(1, 0)->getEditable());
    EXPECT_FALSE(tutorial.getAddAIButton()->getEditable());
    EXPECT_FALSE(tutorial.getSizeSlider()->getEditable());
    EXPECT_TRUE(tutorial.getMaxPlayersField()->getEditable());
}

TEST_F(LobbyGL, RemovingAComputerPlayerRenumbers)
{
    auto lobby = skirmish();
    click(*lobby, lobby->getAddAIButton());
    click(*lobby, lobby->getAddAIButton());
    ASSERT_EQ(world->playerCount(), 4);
    ASSERT_EQ(lobby->rowCount(), 3);
    Component* keptRow = lobby->cell(1, 0);
    click(*lobby, lobby->getRemAIButton());
    ASSERT_EQ(world->playerCount(), 3);
    // The second of the same script was numbered; it keeps its name.
    EXPECT_EQ(world->getPlayer(2)->name, "hard " + getLocalText("AI") + " 2");
    EXPECT_EQ(world->getPlayer(2)->pid, 2);
    EXPECT_EQ(world->getPlayer(2)->startPos, 3);  // the start position stays
    EXPECT_EQ(lobby->rowCount(), 2);
    EXPECT_EQ(lobby->cell(1, 0), keptRow);  // the last row went
    // Only its columns hold the rows left.
    EXPECT_EQ(lobby->getPlayerContainer()->getChildren().size(), 6u);
    for (const auto& [pos, column] : lobby->getPlayerContainer()->getChildren())
        EXPECT_EQ(static_cast<Container*>(column)->getChildren().size(), 2u);

    // The reused row shows its new player's script, not its old player's.
    auto* name = cellOf<KNameMenu>(*lobby, 1, 0);
    EXPECT_EQ(name->getName(), "hard " + getLocalText("AI") + " 2");
    name->setSelection(0);
    updateAIType(name, world->getPlayer(2));
    click(*lobby, lobby->getAddAIButton());
    click(*lobby, lobby->getRemAIButton());
    EXPECT_EQ(world->getPlayer(2)->ai->getScriptID(), 1);
    EXPECT_EQ(cellOf<KNameMenu>(*lobby, 1, 0)->getName(), "hard " + getLocalText("AI"));
    // And a human player after a computer player: the name, shown.
    world->getPlayer(2)->ai.reset();
    world->getPlayer(2)->name = "friend";
    lobby->updatePlayers();
    EXPECT_EQ(cellOf<KNameMenu>(*lobby, 1, 0)->getName(), "friend");
    world->getPlayer(2)->ai = std::make_shared<AI>();

    // Without computer players nothing is removed.
    click(*lobby, lobby->getRemAIButton());
    click(*lobby, lobby->getRemAIButton());
    EXPECT_EQ(world->playerCount(), 2);
    EXPECT_EQ(lobby->rowCount(), 1);
}

// A computer player added after another was removed: its index is the count
// of players, which the one moved up still wears the defaults of; it takes
// the pair and the start position the removed one left, and its row shows
// them. Added with nobody gone, the formula's and its index.
TEST_F(LobbyGL, AComputerPlayerAddedAfterARemovalWearsNobodysColoursAndTakesAFreePosition)
{
    using Pair = std::pair<int, int>;
    const auto coloursOf = [&](int faction) {
        return Pair(world->getPlayer(faction)->colorChoice, world->getPlayer(faction)->colorChoice2);
    };
    auto lobby = skirmish();
    click(*lobby, lobby->getAddAIButton());
    click(*lobby, lobby->getAddAIButton());
    ASSERT_EQ(world->playerCount(), 4);
    EXPECT_EQ(coloursOf(2), Pair(8, 5));
    EXPECT_EQ(coloursOf(3), Pair(12, 1));

    EXPECT_EQ(world->getPlayer(3)->startPos, 3);

    click(*lobby, lobby->getRemAIButton());
    ASSERT_EQ(coloursOf(2), Pair(12, 1));
    click(*lobby, lobby->getAddAIButton());
    ASSERT_EQ(world->playerCount(), 4);
    EXPECT_EQ(coloursOf(3), Pair(8, 5));
    auto* colours = cellOf<KDoubleDropMenu>(*lobby, 2, 3);
    EXPECT_EQ(Pair(colours->getSelection(), colours->getSelection2()), Pair(8, 5));
    EXPECT_EQ(coloursOf(1), Pair(4, 9));
    EXPECT_EQ(coloursOf(2), Pair(12, 1));
    EXPECT_EQ(world->getPlayer(2)->startPos, 3);
    EXPECT_EQ(world->getPlayer(3)->startPos, 2);
    EXPECT_EQ(cellOf<KDropMenu>(*lobby, 2, 5)->getSelection(), 2);
}

TEST_F(LobbyGL, ReadinessAndLoweredMaximum)
{
    auto lobby = skirmish();
    click(*lobby, lobby->getAddAIButton());
    world->getPlayer(1)->ready = true;
    lobby->updatePlayers();
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < Lobby::kColumns; ++c)
            EXPECT_FALSE(lobby->cell(r, c)->getEditable()) << r << ", " << c;
    EXPECT_TRUE(cellOf<KNameMenu>(*lobby, 0, 0)->isReady());

    // A local faction the world does not hold locks every row too.
    world->getPlayer(1)->ready = false;
    thisPlayer = 9;
    lobby->updatePlayers();
    EXPECT_FALSE(lobby->cell(0, 4)->getEditable());
    EXPECT_FALSE(lobby->cell(1, 4)->getEditable());
    thisPlayer = 1;

    world->getPlayer(2)->startPos = 7;
    lobby->updatePlayers();
    EXPECT_EQ(cellOf<KDropMenu>(*lobby, 1, 5)->getSelection(), 7);
    world->maxPlayers = 4;
    testing::internal::CaptureStdout();
    lobby->updatePlayers();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Bad menu Selection 7\n"), std::string::npos) << out;
    for (int r = 0; r < 2; ++r) {
        auto* position = cellOf<KDropMenu>(*lobby, r, 5);
        ASSERT_EQ(position->getItemNum(), 5);
        EXPECT_EQ(itemText(position, 4), "4");
    }
    EXPECT_EQ(world->getPlayer(2)->startPos, 7);
    EXPECT_EQ(lobby->getMaxPlayersField()->getText(), "4");
}

// A row is drawn in its player's state from its first frame: the local
// player, not ready, red; a computer player, ready, green.
TEST_F(LobbyGL, NewRowsStartInTheirStatesColour)
{
    auto lobby = skirmish();
    click(*lobby, lobby->getAddAIButton());
    ASSERT_EQ(lobby->rowCount(), 2);
    lobby->getMainPane()->update();
    const std::vector<uint8_t> px = imageOf(*lobby->getMainPane());
    const int width = int(lobby->getMainPane()->getSize().x);
    for (int row : {0, 1}) {
        const Component* name = lobby->cell(row, 0);
        glm::vec2 origin(0.0f);
        ASSERT_TRUE(originOf(lobby->getMainPane(), name, origin));
        const glm::ivec3 c = at(px, width, int(origin.x) + 1, int(origin.y + name->getSize().y / 2));
        const bool ready = world->getPlayer(row + 1)->ready;
        EXPECT_EQ(ready, row == 1);
        EXPECT_GT(ready ? c.g - c.r : c.r - c.g, 50) << "row " << row << ": " << c.r << ", " << c.g << ", " << c.b;
    }
}

// Start units with long names: every row of the list reads (its font no
// smaller than rows are made, its text within the list's room, a long name
// cut with "..."), the names stay apart, and choosing a cut row takes the
// whole name.
TEST_F(LobbyGL, LongStartUnitNamesReadInTheList)
{
    const std::vector<std::string> names = {"Heavy assault carrier with a hangar deck", "tank",
                                            "Zephyr long range artillery platform mark one",
                                            "Zephyr long range artillery platform mark two"};
    for (const std::string& name : names)
        ASSERT_TRUE(addStartUnit(name));
    auto lobby = skirmish();
    auto* combo = cellOf<KComboBox>(*lobby, 0, 1);
    ASSERT_EQ(combo->getItemNum(), 4);
    glm::vec2 origin(0.0f);
    ASSERT_TRUE(originOf(lobby->getMainPane(), combo, origin));
    const glm::vec2 head = combo->getStartSize();
    SDL_Event open = mouse(SDL_MOUSEBUTTONDOWN, int(origin.x + head.x / 2), int(origin.y + head.y / 2));
    lobby->getMainPane()->hitEvent(open);
    ASSERT_TRUE(combo->isDropped());
    drawAndSave(*lobby, "lobby_start_units");

    std::set<std::string> shown;
    int cut = -1;
    for (int i = 0; i < combo->getItemNum(); ++i) {
        const auto* row = dynamic_cast<const TextItem*>(combo->getItem(i));
        ASSERT_NE(row, nullptr);
        const std::string& whole = row->getText();
        const std::string& drawn = row->getShownText();
        EXPECT_EQ(whole, *std::next(startUnitList.begin(), i));
        EXPECT_GE(row->getFontSize(), ui::kLeastRowSize) << whole;
        const float foot = 0.25f * head.y + row->getTextTop() + float(row->getTextSize().y);
        EXPECT_LE(float(row->getTextSize().x), ui::dropHeadRoom(head.x, head.y, foot)) << drawn;
        if (drawn != whole) {
            ASSERT_GE(drawn.size(), 3u);
            EXPECT_EQ(drawn.substr(drawn.size() - 3), "...");
            EXPECT_EQ(whole.rfind(drawn.substr(0, drawn.size() - 3), 0), 0u) << drawn;
            cut = i;
        }
        shown.insert(drawn);
    }
    EXPECT_EQ(itemText(combo, 3), "tank");
    EXPECT_EQ(static_cast<const TextItem*>(combo->getItem(3))->getShownText(), "tank");
    ASSERT_GE(cut, 0) << "no name needed a cut at 800 x 600";
    EXPECT_EQ(shown.size(), 3u) << "the two platforms share their start; the rest read apart";

    const float rowMiddle = combo->rowTop(cut) + float(combo->getItem(cut)->getSizeY()) / 2;
    SDL_Event choose = mouse(SDL_MOUSEBUTTONDOWN, int(origin.x + head.x / 2), int(origin.y + rowMiddle));
    lobby->getMainPane()->hitEvent(choose);
    EXPECT_EQ(combo->getText(), itemText(combo, cut));
    EXPECT_EQ(world->getPlayer(1)->startPrint, itemText(combo, cut));
}

TEST_F(LobbyGL, TypedTextSurvivesOnlyInOwnRow)
{
    auto lobby = skirmish();
    world->addPlayer(Player(2, "friend", false));  // another human, not ours to edit
    lobby->updatePlayers();
    ASSERT_EQ(lobby->rowCount(), 2);
    auto* own = cellOf<KTextField>(*lobby, 0, 4);
    auto* other = cellOf<KTextField>(*lobby, 1, 4);
    EXPECT_FALSE(other->getEditable());
    own->setLastClick(true);
    own->setText("red");
    other->setLastClick(true);
    other->setText("blue");
    world->getPlayer(2)->team = "green";
    lobby->updatePlayers();
    EXPECT_EQ(own->getText(), "red");
    EXPECT_EQ(other->getText(), "green");

    // The team takes the text as the field calls back; a start-up catch takes it too.
    lobby->catchRemains();
    EXPECT_EQ(world->getPlayer(1)->team, "red");
}

TEST_F(LobbyGL, TypingSurvivesAButtonThatRefreshesTheTable)
{
    // The network lobby's share of a change, as a host's: the table is refreshed.
    const auto hostShare = [] {
        refreshLobbiesOf(nullptr);
        return true;
    };
    struct Case {
        int mode;         // 0 skirmish, 1 network
        int column;       // 4 the team field, 1 the start-unit box
        bool removeAI;    // "Remove AI" rather than "Add AI"
    };
    const Case cases[] = {{0, 4, false}, {0, 1, false}, {0, 4, true}, {0, 1, true}, {1, 4, false}, {1, 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + ", column " + std::to_string(c.column) +
                     (c.removeAI ? ", Remove AI" : ", Add AI"));
        world = std::make_unique<World>(false);
        world->addPlayer(Player(1, "player", false));
        lobbyHooks.shareLobby = c.mode == 1 ? std::function<bool()>(hostShare) : nullptr;
        lobbyHooks.netWorld = [this, mode = c.mode] { return mode == 1 ? world.get() : nullptr; };
        Lobby lobby(c.mode);
        (c.mode == 1 ? multiLobby : singleLobby) = &lobby;
        lobby.setWorld(world.get());
        lobby.updatePlayers();
        clickOn(lobby, lobby.getAddAIButton());
        ASSERT_EQ(lobby.rowCount(), 2);

        Component* field = lobby.cell(0, c.column);
        clickOn(lobby, field);
        ASSERT_TRUE(field->getLastClick());
        SDL_Event typed = textInput("Q7");
        lobby.getMainPane()->hitEvent(typed);
        const std::string text = c.column == 4 ? "Q7" : "HR BaseQ7";
        clickOn(lobby, c.removeAI ? lobby.getRemAIButton() : lobby.getAddAIButton());
        ASSERT_EQ(lobby.rowCount(), c.removeAI ? 1 : 3);

        const Player& own = *world->getPlayer(1);
        if (c.column == 4) {
            EXPECT_EQ(cellOf<KTextField>(lobby, 0, 4)->getText(), text);
            EXPECT_EQ(own.team, text);
        } else {
            EXPECT_EQ(cellOf<KComboBox>(lobby, 0, 1)->getText(), text);
            EXPECT_EQ(own.startPrint, text);
        }
        singleLobby = multiLobby = nullptr;
    }
}

// The row being typed into moves up as a player above it leaves: the typed
// text and the focus go with its player, and the keys after it still type.
// A client's own row (the lobby state that drops the last index and hands
// the records on), and a host's computer player (a human above it left).
TEST_F(LobbyGL, TypingMovesWithItsPlayersRow)
{
    struct Case {
        const char* what;
        bool host;          // else a client, the local player last
        int column;         // 4 the team field, 1 the start-unit box
        glm::ivec2 window;  // the client's team field is looked at in each
    };
    const Case cases[] = {{"client, team", false, 4, {800, 600}},
                          {"client, team", false, 4, {1024, 768}},
                          {"client, team", false, 4, {1920, 1080}},
                          {"client, start unit", false, 1, {800, 600}},
                          {"host, computer's team", true, 4, {800, 600}}};
    for (const Case& c : cases) {
        const std::string size = std::to_string(c.window.x) + "x" + std::to_string(c.window.y);
        SCOPED_TRACE(c.what + std::string(" at ") + size);
        gameOptions.setInt("XRES", c.window.x);
        gameOptions.setInt("YRES", c.window.y);
        world = std::make_unique<World>(false);
        for (int i = 1; i <= 3; ++i)
            world->addPlayer(Player(i, "player " + std::to_string(i), false));
        if (c.host)
            world->getPlayer(3)->ai = std::make_shared<AI>();
        thisPlayer = c.host ? 1 : 3;
        Lobby network(1);
        multiLobby = &network;
        network.setJoined(!c.host);
        network.setWorld(world.get());
        network.updatePlayers();
        Component* field = network.cell(2, c.column);
        ASSERT_TRUE(field->getEditable());
        clickOn(network, field);
        ASSERT_TRUE(field->getLastClick());
        SDL_Event typed = textInput("Q7");
        network.getMainPane()->hitEvent(typed);
        const std::string before = c.column == 4 ? "" : "HR Base";

        // Player 2 leaves; what the model holds of the moved player is what
        // its last record said, here the first key only.
        const Player moved = *world->getPlayer(3);
        if (c.host) {
            world->erasePlayer(2);
            world->getPlayer(2)->pid = 2;
        } else {
            world->erasePlayer(3);
            thisPlayer = 2;
            world->getPlayer(2)->name = moved.name;
        }
        Player& p = *world->getPlayer(2);
        (c.column == 4 ? p.team : p.startPrint) = before + "Q";
        network.updatePlayers();
        ASSERT_EQ(network.rowCount(), 2);
        EXPECT_TRUE(network.cell(1, c.column)->getLastClick());
        EXPECT_FALSE(network.cell(0, c.column)->getLastClick());
        SDL_Event more = textInput("X");
        network.getMainPane()->hitEvent(more);
        const auto textOf = [&](int row) {
            Component* cell = network.cell(row, c.column);
            return c.column == 4 ? static_cast<KTextField*>(cell)->getText() : static_cast<KComboBox*>(cell)->getText();
        };
        EXPECT_EQ(textOf(1), before + "Q7X");
        EXPECT_EQ(textOf(0), c.column == 4 ? "" : "HR Base");
        // Return stores it in the moved player.
        SDL_Event done = key(SDLK_RETURN);
        network.getMainPane()->hitEvent(done);
        EXPECT_EQ(c.column == 4 ? p.team : p.startPrint, before + "Q7X");
        // Each cell stands in its row.
        for (int r = 0; r < 2; ++r) {
            glm::vec2 name, cell;
            ASSERT_TRUE(originOf(network.getMainPane(), network.cell(r, 0), name));
            ASSERT_TRUE(originOf(network.getMainPane(), network.cell(r, c.column), cell));
            EXPECT_EQ(cell.y, name.y) << "row " << r;
        }
        if (!c.host && c.column == 4)
            drawAndSave(network, "lobby_typing_moved_up_" + size);
        multiLobby = nullptr;
    }
}

// A client's own colour list is open while another player joins or leaves:
// every row's cells stand in their row, under the open list and after it
// closes.
TEST_F(LobbyGL, RowsKeepTheirPlacesWhileAListIsOpen)
{
    struct Case {
        const char* what;
        int players;   // before the change, the local one second
        bool joins;    // one more, else the last one leaves
    };
    const Case cases[] = {{"join", 2, true}, {"leave", 4, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        world = std::make_unique<World>(false);
        for (int i = 1; i <= c.players; ++i)
            world->addPlayer(Player(i, "player " + std::to_string(i), false));
        thisPlayer = 2;
        Lobby network(1);
        multiLobby = &network;
        network.setJoined(true);
        network.setWorld(world.get());
        network.updatePlayers();
        const auto rowsInPlace = [&] {
            for (int r = 0; r < network.rowCount(); ++r) {
                glm::vec2 name, cell;
                if (!originOf(network.getMainPane(), network.cell(r, 0), name))
                    return false;
                for (int col = 1; col < Lobby::kColumns; ++col)
                    if (!originOf(network.getMainPane(), network.cell(r, col), cell) || cell.y != name.y) {
                        ADD_FAILURE() << "row " << r << ", column " << col << " at " << cell.y << ", not " << name.y;
                        return false;
                    }
            }
            return true;
        };
        auto* colours = cellOf<KDoubleDropMenu>(network, 1, 3);
        glm::vec2 at;
        ASSERT_TRUE(originOf(network.getMainPane(), colours, at));
        SDL_Event open = mouse(SDL_MOUSEBUTTONDOWN, int(at.x) + 60, int(at.y) + 10);
        network.getMainPane()->hitEvent(open);
        ASSERT_TRUE(colours->isDropped());

        // The lobby state that changes the players, as a client takes it.
        if (c.joins)
            world->addPlayer(Player(c.players + 1, "newcomer", false));
        else
            world->erasePlayer(c.players);
        network.updatePlayers();
        ASSERT_EQ(network.rowCount(), c.joins ? c.players + 1 : c.players - 1);
        EXPECT_TRUE(rowsInPlace());
        if (c.joins)
            drawAndSave(network, "lobby_list_open_join");

        // The third colour of the list.
        const float third = colours->getStartSize().y + 2.5f * float(colours->getItem(0)->getSizeY());
        SDL_Event choose = mouse(SDL_MOUSEBUTTONDOWN, int(at.x) + 60, int(at.y + third));
        network.getMainPane()->hitEvent(choose);
        EXPECT_FALSE(colours->isDropped());
        EXPECT_EQ(world->getPlayer(2)->colorChoice2, 2);
        EXPECT_TRUE(rowsInPlace());
        if (c.joins)
            drawAndSave(network, "lobby_list_closed_join");
    }
}

TEST_F(LobbyGL, StartUnitColourTellsWhetherTheDesignExists)
{
    auto lobby = skirmish();
    auto* combo = cellOf<KComboBox>(*lobby, 0, 1);
    combo->setText("tank");
    updateStartData(combo, world->getPlayer(1));
    EXPECT_EQ(world->getPlayer(1)->startPrint, "tank");
    EXPECT_EQ(combo->getClosedColor(), glm::vec3(0.0f, 0.2f, 0.0f));
    combo->setText("nothing");
    updateStartData(combo, world->getPlayer(1));
    EXPECT_EQ(world->getPlayer(1)->startPrint, "nothing");
    EXPECT_EQ(combo->getClosedColor(), glm::vec3(0.2f, 0.0f, 0.0f));

    // Without a game being prepared, the edit is ignored.
    lobbyHooks.preWorld = nullptr;
    combo->setText("tank");
    updateStartData(combo, world->getPlayer(1));
    EXPECT_EQ(world->getPlayer(1)->startPrint, "nothing");

    // Binding a world rebuilds the first row's start units from the list.
    addStartUnit("alpha");
    lobby->setWorld(world.get());
    EXPECT_EQ(combo->getItemNum(), 2);
    EXPECT_EQ(itemText(combo, 0), "alpha");
}

TEST_F(LobbyGL, ButtonsCallTheirFlows)
{
    std::vector<std::string> calls;
    lobbyHooks.startSingleGame = [&](void* a) { calls.push_back(*static_cast<World**>(a) == world.get() ? "begin" : "?"); };
    lobbyHooks.startTutGame = [&](void*) { calls.push_back("tutorial"); };
    lobbyHooks.resetMulti = [&](void*) { calls.push_back("quit"); };
    auto lobby = skirmish();
    click(*lobby, lobby->getReadyButton());
    Lobby tutorial(3);
    click(tutorial, tutorial.getReadyButton());
    const Component* quit = lobby->getOptions()->getPane(0)->getChildren().back().second;
    click(*lobby, quit);
    EXPECT_EQ(calls, (std::vector<std::string>{"begin", "tutorial", "quit"}));

    // The network lobby's ready button waits for its flow; chat needs a network world.
    Lobby network(1);
    EXPECT_EQ(network.getReadyButton()->getText(), getLocalText("RD"));
    click(network, network.getReadyButton());
    ASSERT_NE(network.getChatBox(), nullptr);
    sendChat(network.getChatBox(), nullptr);
}

TEST_F(LobbyGL, ScreensUnderXvfb)
{
    auto lobby = skirmish();
    click(*lobby, lobby->getAddAIButton());
    click(*lobby, lobby->getAddAIButton());
    moveTo(*lobby, 100, 500);
    moveTo(*lobby, 240, 300);
    ASSERT_EQ(tipText(*lobby), getLocalText("DTIP"));
    drawAndSave(*lobby, "lobby_skirmish");

    // The first row's colour menu, dropped open by a press on its left part.
    const float columnsLeft = 160.0f + 98 + 147 + 98;
    SDL_Event press = mouse(SDL_MOUSEBUTTONDOWN, int(columnsLeft + 10), 28 + 10);
    lobby->getMainPane()->hitEvent(press);
    ASSERT_TRUE(cellOf<KDoubleDropMenu>(*lobby, 0, 3)->isDropped());
    drawAndSave(*lobby, "lobby_colour_menu");
    SDL_Event close = mouse(SDL_MOUSEBUTTONDOWN, int(columnsLeft + 10), 28 + 10);
    lobby->getMainPane()->hitEvent(close);

    fs::copy_file(std::string(KORV_RUNDIR) + "/Maps/Duel.kmap", dir / "Maps/arena.kmap");
    lobby->toggleChooser();
    lobby->getChooser()->setText("arena.kmap");
    drawAndSave(*lobby, "lobby_map_chooser");

    Lobby tutorial(3);
    tutLobby = &tutorial;
    World tutWorld(false);
    tutWorld.addPlayer(Player(1, "player", false));
    tutWorld.addPlayer(Player(2, "ai", false));
    tutWorld.getPlayer(2)->ready = true;
    tutorial.setWorld(&tutWorld);
    tutorial.updatePlayers();
    drawAndSave(tutorial, "lobby_tutorial");

    Lobby network(1);
    multiLobby = &network;
    network.setWorld(world.get());
    network.updatePlayers();
    network.addChat("player: hello");
    network.addChat("ai1: ready when you are");
    // A chat line received before the game runs reaches the network lobby.
    world->getChat(1, 0, "anyone there?");
    drawAndSave(network, "lobby_network");
    EXPECT_EQ(network.getChatBox()->getLog().size(), 3u);
}

// A list outlives neither its row nor its press, at each window size players
// use (each screen saved). A client's own colour list is open when the
// computer player above it goes: its row moves up, and the list, which the
// player below now stands under, closes. On the host, "Assassination" picked
// from the Victory list over the Max Players field: the press and its
// release are the list's, the field takes no focus, and the tip area shows
// what the pointer is over now, not the Victory tip it showed while the list
// was open.
TEST_F(LobbyGL, ListsLeaveNothingBehindAtEveryWindowSize)
{
    for (const glm::ivec2& size : {glm::ivec2(800, 600), glm::ivec2(1024, 768), glm::ivec2(1920, 1080)}) {
        const std::string tag = std::to_string(size.x) + "x" + std::to_string(size.y);
        SCOPED_TRACE(tag);
        gameOptions.setInt("XRES", size.x);
        gameOptions.setInt("YRES", size.y);
        const auto pressAndRelease = [](Lobby& lobby, glm::ivec2 at) {
            for (Uint32 type : {Uint32(SDL_MOUSEBUTTONDOWN), Uint32(SDL_MOUSEBUTTONUP)}) {
                SDL_Event e = mouse(type, at.x, at.y);
                lobby.getMainPane()->hitEvent(e);
            }
        };

        // The client, Rigel, third of four: a computer player above and below.
        world = std::make_unique<World>(false);
        for (const char* name : {"Vega", "ai1", "Rigel", "ai2"})
            world->addPlayer(Player(world->playerCount(), name, false));
        thisPlayer = 3;
        Lobby client(1);
        multiLobby = &client;
        client.setJoined(true);
        client.setWorld(world.get());
        client.updatePlayers();
        auto* colours = cellOf<KDoubleDropMenu>(client, 2, 3);
        glm::vec2 at;
        ASSERT_TRUE(originOf(client.getMainPane(), colours, at));
        const glm::vec2 cellSize = colours->getSize();
        pressAndRelease(client, glm::ivec2(at + glm::vec2(0.7f, 0.5f) * cellSize));
        ASSERT_TRUE(colours->isDropped());
        // The host's lobby state without ai1, as a client takes it: the last
        // player goes, every record moves up, this player is now second.
        world->erasePlayer(2);
        for (int i = 0; i < world->playerCount(); ++i)
            world->getPlayer(i)->pid = i;
        thisPlayer = 2;
        client.updatePlayers();
        ASSERT_EQ(client.rowCount(), 3);
        for (int r = 0; r < client.rowCount(); ++r)
            for (int c = 0; c < Lobby::kColumns; ++c)
                if (auto* list = dynamic_cast<KDropMenu*>(client.cell(r, c))) {
                    EXPECT_FALSE(list->isDropped()) << "row " << r << ", column " << c;
                    EXPECT_FALSE(list->getImportant()) << "row " << r << ", column " << c;
                }
        drawAndSave(client, "lobby_client_row_moved_up_" + tag);
        // A press where the third colour of the list was chooses nobody's colour.
        const int first = world->getPlayer(3)->colorChoice, second = world->getPlayer(3)->colorChoice2;
        pressAndRelease(client, glm::ivec2(at.x + 0.7f * cellSize.x, at.y + colours->rowTop(2) + 2.0f));
        EXPECT_EQ(world->getPlayer(3)->colorChoice, first);
        EXPECT_EQ(world->getPlayer(3)->colorChoice2, second);

        // The host, Vega, with a computer player.
        world = std::make_unique<World>(false);
        world->addPlayer(Player(1, "Vega", false));
        world->addPlayer(Player(2, "ai1", false));
        thisPlayer = 1;
        Lobby host(1);
        multiLobby = &host;
        host.setJoined(false);
        host.setWorld(world.get());
        host.updatePlayers();
        KDropMenu* victory = host.getWinMenu();
        const glm::ivec2 head = centreOf(host, victory);
        moveTo(host, head.x, head.y);
        ASSERT_EQ(tipText(host), getLocalText("VTIP"));
        pressAndRelease(host, head);
        ASSERT_TRUE(victory->isDropped());
        const glm::ivec2 top = head - glm::ivec2(victory->getStartSize() * 0.5f);
        const glm::ivec2 assassination(head.x, top.y + int(victory->rowTop(2)) + victory->getItem(2)->getSizeY() / 2);
        ASSERT_EQ(itemText(victory, 2), getLocalText("ASS"));
        moveTo(host, assassination.x, assassination.y);
        pressAndRelease(host, assassination);
        EXPECT_FALSE(victory->isDropped());
        EXPECT_EQ(world->getWinMode(), 2);
        KTextField* maxPlayers = host.getMaxPlayersField();
        ASSERT_TRUE(ui::pointInside(glm::vec2(assassination), glm::vec2(centreOf(host, maxPlayers)) - maxPlayers->getSize() * 0.5f,
                                maxPlayers->getSize()))
            << "the row lies over the field";
        EXPECT_FALSE(maxPlayers->getLastClick());
        const int zone = lobby::tipZone(assassination.x, assassination.y, size.x, size.y);
        EXPECT_EQ(tipText(host), zone == lobby::kTipClear ? "" : getLocalText(lobby::tipKey(zone)));
        drawAndSave(host, "lobby_victory_picked_" + tag);
    }
}
