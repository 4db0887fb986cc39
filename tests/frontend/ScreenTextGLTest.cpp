// Every text the screens draw fits the room its widget gives it, at the three
// window sizes players use, and none is smaller than 9 pixels to the em: the
// menus, the lobbies with every tip, the settings and key screens, a score
// screen, the in-game menu pages, the hint, message and tutorial boxes and
// the studio's panels with the command card of every module kind, its file
// page with a long name, and its tutorial, hint and message boxes between its
// columns; the campaign screen with a system chosen; the game's panel with a
// unit selected. The column screens' widgets lie wholly inside the window, a
// label lies wholly inside a container that does not scroll, and the lines
// of a lobby tip share one size.
// The widths come from the rasteriser the widgets draw with, in the face the
// language file names.
#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "editors/Studio.h"
#include "editors/StudioHUD.h"
#include "editors/StudioRecorders.h"
#include "engine/Camera.h"
#include "engine/FontText.h"
#include "engine/Local.h"
#include "editors/StudioLayout.h"
#include "engine/Random.h"
#include "frontend/Campaign.h"
#include "frontend/Lobby.h"
#include "frontend/MenuFixture.h"
#include "frontend/NetFlows.h"
#include "frontend/ScoreScreen.h"
#include "frontend/Settings.h"
#include "frontend/StartUnits.h"
#include "hud/GameHUD.h"
#include "hud/HudRules.h"
#include "hud/TipBox.h"
#include "hud/Tutorial.h"
#include "ui/KButton.h"
#include "ui/KComboBox.h"
#include "ui/KDropMenu.h"
#include "ui/KFileChooser.h"
#include "ui/KTextField.h"
#include "ui/Label.h"
#include "ui/MenuItem.h"
#include "ui/MultiContainer.h"
#include "ui/TextRules.h"
#include "units/BluePrint.h"
#include "units/Module.h"
#include "units/Player.h"
#include "units/Unit.h"
#include "world/World.h"

namespace {

/** One line of text as a widget draws it, and the room the widget gives it. */
struct TextLine {
    std::string where;
    std::string text;
    int width = 0;     // pixels, as rasterised
    float room = 0.0f; // pixels
    int em = 0;        // pixels to the em
};

int emOf(float size)
{
    const auto image = rasterizeText(pickFace(defaultFont), "x", size, {});
    return image ? image->em : 0;
}

int widthOf(const std::string& text, float size)
{
    const auto image = rasterizeText(pickFace(defaultFont), text, size, {});
    return image ? image->width : 0;
}

// The inner face of the bevelled frame ends, halfway down, this far from the
// widget's left edge: 0.9 w less the border, the bevel and the slant to mid-height.
float frameFaceRight(float w)
{
    return 0.775f * w - 5.0f;
}

// A file chooser's name row is framed across its whole width: the inner
// face's slant reaches, at the text's foot, 0.8 w less the bevel's 5 pixels.
float chooserFaceRight(float w)
{
    return 0.8f * w - 5.0f;
}

/** A widget of a column screen and where it lies in the window. */
struct Placed {
    std::string where;
    glm::vec2 corner{0.0f};
    glm::vec2 size{0.0f};
};

class TextWalk {
public:
    std::vector<TextLine> lines;
    std::vector<Placed> placed;   // the widgets of the screens walked with `column`
    std::vector<std::string> overflows;   // labels outside their container

    void add(const std::string& where, const std::string& text, float size, float room)
    {
        if (toUTFstr(text).empty())
            return;
        lines.push_back({where, text, widthOf(text, size), room, emOf(size)});
    }
    // A text shown only as far as its widget's room: as rasterised.
    void addShown(const std::string& where, const RenText& shown, float room)
    {
        if (toUTFstr(shown.getText()).empty())
            return;
        lines.push_back({where, shown.getText(), shown.getSize().x, room, emOf(shown.getFontSize())});
    }

    // A screen as it is drawn: brought up to date first, so a label given a
    // new text has taken its new size.
    void screen(Component* c, const std::string& where)
    {
        ASSERT_NE(c, nullptr) << where;
        c->update();
        walk(c, where);
    }

    // A column screen (a spacer, the column, the print spinner): its texts,
    // and where each widget of its column lies.
    void column(Component* c, const std::string& where)
    {
        screen(c, where);
        const auto& [pos, column] = static_cast<Container*>(c)->getChildren().at(1);
        place(column, where, pos);
    }

    void place(Component* c, const std::string& where, glm::vec2 corner)
    {
        auto* box = dynamic_cast<Container*>(c);
        if (!box) {
            placed.push_back({where, corner, c->getSize()});
            return;
        }
        // A widget of pages counts whole.
        int n = 0;
        for (const auto& [pos, child] : box->getChildren())
            place(child, where + "/" + std::to_string(n++), corner + pos);
    }

    void walk(Component* c, const std::string& where)
    {
        ASSERT_NE(c, nullptr) << where;
        const glm::vec2 size = c->getSize();
        if (auto* multi = dynamic_cast<MultiContainer*>(c)) {
            for (int i = 0; i < multi->getPageCount(); ++i)
                walk(multi->getPane(i), where + "/" + std::to_string(i));
        } else if (auto* box = dynamic_cast<Container*>(c)) {
            int n = 0;
            for (const auto& [pos, child] : box->getChildren()) {
                const std::string at = where + "/" + std::to_string(n++);
                const glm::vec2 end = pos + child->getSize();
                if (dynamic_cast<Label*>(child) && !box->isScrollable() &&
                    (glm::min(pos.x, pos.y) < 0.0f || end.x > size.x || end.y > size.y))
                    overflows.push_back(at + " \"" + static_cast<Label*>(child)->getText() + "\"");
                walk(child, at);
            }
        } else if (auto* label = dynamic_cast<Label*>(c)) {
            add(where + " label", label->getText(), label->getFontSize(), size.x);
        } else if (auto* button = dynamic_cast<KButton*>(c)) {
            const float fs = ui::buttonFontSize(size.x, size.y, button->getText(), ui::fontRatio());
            add(where + " button", button->getText(), fs, frameFaceRight(size.x) - 0.1f * size.x);
        } else if (auto* field = dynamic_cast<KTextField*>(c)) {
            const RenText& prompt = field->promptText();
            add(where + " prompt", prompt.getText(), prompt.getFontSize(),
                frameFaceRight(size.x) - 0.05f * size.x - prompt.getFontSize());
        } else if (auto* chooser = dynamic_cast<KFileChooser*>(c)) {
            // The name and the listed entries start a tenth in.
            const float room = chooserFaceRight(size.x) - 0.1f * size.x;
            addShown(where + " chooser name", chooser->shownText(), room);
            for (const RenText& entry : chooser->getFileText())
                addShown(where + " chooser entry", entry, room);
        } else if (auto* menu = dynamic_cast<KDropMenu*>(c)) {
            // A row shows in the closed head, 15 per cent in, and in the open list.
            const glm::vec2 head = menu->getStartSize();
            for (int i = 0; i < menu->getItemNum(); ++i)
                if (auto* row = dynamic_cast<TextItem*>(menu->getItem(i)))
                    add(where + " row", row->getText(), row->getFontSize(), frameFaceRight(head.x) - 0.15f * head.x);
        }
    }
};

std::string describe(const TextLine& l)
{
    std::ostringstream out;
    out << l.where << " \"" << l.text << "\": " << l.width << " px in " << l.room << ", em " << l.em;
    return out.str();
}

// The screen's picture as "text-<name>-<width>x<height>.png" in the test output.
void picture(Component& c, const std::string& name, glm::ivec2 window)
{
    menutest::saveScreen(c, "text-" + name + "-" + std::to_string(window.x) + "x" + std::to_string(window.y));
}

class ScreenTextGL : public MenuGL, public testing::WithParamInterface<glm::ivec2> {
protected:
    ScreenTextGL() { windowSize = GetParam(); }

    void SetUp() override
    {
        MenuGL::SetUp();
        if (HasFatalFailure())
            return;
        startUnitList.clear();
        build();
    }
    void TearDown() override
    {
        theStudio = nullptr;
        theWorld = nullptr;
        startUnitList.clear();
        thisPlayer = 1;
        MenuGL::TearDown();
    }

    void screens(TextWalk& walk)
    {
        const std::pair<const char*, Component*> shown[] = {
            {"loading", loadingContainer}, {"online", onlineContainer},      {"end", endContainer},
            {"settings", settingsContainer}, {"keys", keyContainer},
        };
        for (const auto& [name, screen] : shown)
            walk.screen(screen, name);
        const std::pair<const char*, Component*> columns[] = {
            {"main", mainContainer}, {"lan", multiContainer}, {"single", spContainer}, {"replay", replayContainer}};
        for (const auto& [name, screen] : columns)
            walk.column(screen, name);
        picture(*mainContainer, "main", windowSize);
        // The messages the connection flows put under the buttons.
        for (const std::string& message :
             {std::string("Bad Password"), getLocalText("DC7"), getLocalText("DC2"), getLocalText("DC8"),
              getLocalText("DC9")}) {
            setDCMessage(message);
            walk.screen(multiContainer, "lan with " + message);
            walk.screen(onlineContainer, "online with " + message);
        }
        picture(*multiContainer, "lan-message", windowSize);
        onlineGroup.gameName->setText("Friday night battle");
        onlineGroup.gamePass->setText("secret");
        picture(*onlineContainer, "online", windowSize);
        picture(*settingsContainer, "settings", windowSize);
        const std::pair<const char*, Lobby*> lobbies[] = {
            {"lobby skirmish", singleLobby}, {"lobby net", multiLobby},
            {"lobby replay", replayLobby},   {"lobby tutorial", tutLobby}};
        for (const auto& [name, lobby] : lobbies)
            walk.screen(lobby->getMainPane(), name);
    }

    // The tip of every zone, shown by the pointer as a player moves it.
    void lobbyTips(TextWalk& walk)
    {
        const float x = float(windowSize.x), y = float(windowSize.y);
        const glm::vec2 zones[] = {{0.1f * x, 0.15f * y}, {0.1f * x, 0.25f * y}, {0.25f * x, 0.5f * y},
                                   {0.4f * x, 0.5f * y},  {0.55f * x, 0.5f * y}, {0.7f * x, 0.5f * y},
                                   {0.85f * x, 0.5f * y}, {0.97f * x, 0.5f * y}};
        for (const glm::vec2& at : zones) {
            SDL_Event motion{};
            motion.type = SDL_MOUSEMOTION;
            motion.motion.x = int(at.x);
            motion.motion.y = int(at.y);
            Lobby::showTip(motion, singleLobby->getTipContainer());
            const std::string where = "lobby tip at " + std::to_string(int(at.x));
            walk.screen(singleLobby->getTipContainer(), where);
            std::vector<float> sizes;
            for (const auto& [pos, child] : singleLobby->getTipContainer()->getChildren())
                sizes.push_back(static_cast<Label*>(child)->getFontSize());
            if (!sizes.empty())
                EXPECT_EQ(*std::min_element(sizes.begin(), sizes.end()), *std::max_element(sizes.begin(), sizes.end()))
                    << where;
            if (at == zones[1])
                picture(*singleLobby->getMainPane(), "lobby-tip", windowSize);
        }
    }

    void scoreScreen(TextWalk& walk)
    {
        World w(false);
        w.addPlayer(Player(1, "player", false));
        w.addPlayer(Player(2, "ai1", false));
        generateScoreScreen(&w);
        walk.screen(endContainer, "score");
        picture(*endContainer, "score", windowSize);
    }

    void gameMenus(TextWalk& walk)
    {
        World w(false);
        auto& hud = static_cast<GameHUD&>(w.getHud());
        // The pages are made at the first frame.
        TestFramebuffer fb(windowSize.x, windowSize.y);
        fb.bind();
        hud.render(true);
        walk.screen(hud.getGameMenu(), "game menu");
        walk.screen(hud.getSettingsMenu(), "game settings");
    }

    void tipBoxes(TextWalk& walk)
    {
        const std::string hints[] = {
            getLocalText("TIP1") + " Tab " + getLocalText("TIP3"), getLocalText("TIP4"), getLocalText("TIP6"),
            getLocalText("TIP7"), getLocalText("TIP8"), Studio::crossTip()};
        for (const std::string& hint : hints) {
            TipBox box(hint, 400, false);
            box.render();
            walk.screen(box.getContainer(), "hint");
        }
        TipBox message("Could not load Friday night battle", 400, true);
        message.render();
        walk.screen(message.getContainer(), "message");
        Tutorial tut;
        TipBox pager(&tut, 400);
        for (int page = 0; page <= 20; ++page) {
            pager.regenBox();
            walk.screen(pager.getContainer(), "tutorial page " + std::to_string(page + 1));
            pager.incTip(1);
        }
    }

    void studio(TextWalk& walk)
    {
        makeStars(7);
        TipRecorder tips;
        Studio studio;
        studio.setTips(&tips);
        theStudio = &studio;
        studio.showPanels();
        auto* hud = static_cast<StudioHUD*>(studio.hud);
        walk.screen(hud->root(), "studio");
        for (int kind = 1; kind <= 19; ++kind) {
            studio.setMod(kind);
            walk.screen(hud->card(), "studio card " + std::to_string(kind));
            if (kind == 1)
                picture(*hud->root(), "studio", windowSize);
        }
        theStudio = nullptr;
    }

    // The studio's own box over a frame of the studio: the tutorial's pages,
    // the hints and the messages, each between the left column and the
    // statistics, below the menu bar and above the window's bottom edge.
    void studioBoxes(TextWalk& walk)
    {
        Studio studio;
        theStudio = &studio;
        studio.showPanels();
        const StudioLayout l = currentStudioLayout();
        const auto between = [&](const std::string& where) {
            TipBox* box = studio.mTipBox;
            ASSERT_NE(box, nullptr) << where;
            box->render();
            walk.screen(box->getContainer(), where);
            const glm::vec2 size = box->getContainer()->getSize(), top = box->getPos();
            EXPECT_GE(top.x, float(l.column.x)) << where;
            EXPECT_LE(top.x + size.x, float(l.X - l.rightColumn.x)) << where;
            EXPECT_LE(top.y, float(l.Y - l.r)) << where;
            EXPECT_GE(top.y - size.y, 0.0f) << where;
        };
        // As long as a design's name may be.
        const std::string longName = "Heavy assault walker with long range mortars and twin flamers, made for the "
                                     "third mission on the ice world of Vega";
        const std::string texts[] = {getLocalText("TIP6"), getLocalText("TIP7"), getLocalText("TIP8"),
                                     Studio::crossTip(), "precursor is too expensive!", "Could not load " + longName,
                                     getLocalText("BNS"), getLocalText("BNL")};
        for (const std::string& text : texts) {
            EXPECT_FALSE(text.empty());
            studio.setMessageBox(text);
            between("studio message " + text.substr(0, 20));
        }
        // A refused name, as the player is told it.
        framePicture(studio, "studio-refusal");
        Tutorial tut;
        studio.activateTutor(&tut);
        for (int page = 0; page <= 20; ++page) {
            studio.mTipBox->regenBox();
            between("studio tutorial page " + std::to_string(page + 1));
            studio.mTipBox->incTip(1);
        }
        // The first page as a new player reads it.
        Tutorial first;
        studio.activateTutor(&first);
        framePicture(studio, "studio-tutorial");
        theStudio = nullptr;
    }

    // The studio's module panel at a large size, a long name, and the file
    // page with a long name typed and a long file listed.
    void studioFiles(TextWalk& walk)
    {
        dir.write("Blueprints/" + std::string(100, 'L') + ".print", "");
        Studio studio;
        theStudio = &studio;
        studio.showPanels();
        auto* hud = static_cast<StudioHUD*>(studio.hud);
        studio.setMod(8);
        studio.setSize(20);
        studio.setName(std::string(60, 'N'));
        walk.screen(hud->root(), "studio module");
        framePicture(studio, "studio-module");
        hud->saveSubMenu();
        hud->getFileChooser()->setText(std::string(60, 'F'));
        walk.screen(hud->root(), "studio file page");
        framePicture(studio, "studio-file-page");
        theStudio = nullptr;
    }

    void framePicture(Studio& studio, const std::string& name)
    {
        TestFramebuffer fb(windowSize.x, windowSize.y);
        for (int i = 0; i < 2; ++i) {
            fb.bind();
            studio.frame(nullptr, 0);
        }
        fb.bind();
        testgl::saveScreenshot("text-" + name + "-" + std::to_string(windowSize.x) + "x" +
                                   std::to_string(windowSize.y),
                               windowSize.x, windowSize.y, fb.read());
    }

    // A system with the most rewards a new galaxy gives, of the longest names.
    void campaign(TextWalk& walk)
    {
        seedRandom(11);
        Campaign camp("Text");
        camp.makeNewVMap();
        camp.buildScreen();
        VNode* node = camp.getNodes().back();
        node->name = "10.0.255.255";
        node->cRating = 3;
        node->rCarb = node->rHydro = 300;
        node->rMods = {{8, 3}, {12, 3}, {4, 3}, {16, 3}};
        camp.select(node);
        walk.screen(camp.getContainer(), "campaign");
        picture(*camp.getContainer(), "campaign", windowSize);
    }

    // The panel's rows with one of the player's units selected: each whole
    // above the window's bottom edge and within its column.
    void gamePanel()
    {
        World w(false);
        w.addPlayer(Player(1, "player", false));
        w.addPlayer(Player(2, "ai1", false));
        BluePrint print("Harvester");
        const int kinds[] = {1, 2, 7, 8, 8, 9, 15, 4};
        for (int i = 0; i < 8; ++i)
            print.add(int2Mod(kinds[i], i, 0, 0));
        std::unique_ptr<Unit> unit(print.buildUnit(1, true));
        w.getSelected().push_back(unit.get());
        const hud::Geometry g = hud::currentGeometry();
        int cBlink = 0, hBlink = 0;
        const std::vector<hud::PanelRow> rows =
            hud::panelRows(g, hud::panelSelection(w), hud::panelView(w, nullptr), cBlink, hBlink);
        ASSERT_FALSE(rows.empty());
        int statistics = 0;
        for (const hud::PanelRow& r : rows) {
            statistics += r.column == 1;
            EXPECT_GE(r.pos.y - float(g.textHeight), 0.0f) << r.text;
            EXPECT_LE(r.pos.x + float(r.text.size()) * g.glyphWidth, g.columnEnds[r.column]) << r.text;
        }
        EXPECT_GT(statistics, 0);
        TestFramebuffer fb(windowSize.x, windowSize.y);
        fb.bind();
        glClearColor(0.15f, 0.15f, 0.15f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        w.getHud().render(true);
        fb.bind();
        testgl::saveScreenshot("text-game-" + std::to_string(windowSize.x) + "x" + std::to_string(windowSize.y),
                               windowSize.x, windowSize.y, fb.read());
        w.getSelected().clear();
    }

    // The settings screen with its longest list open, for a person to look at.
    void settingsList()
    {
        doSettings(nullptr);
        SDL_Event press{};
        press.type = SDL_MOUSEBUTTONDOWN;
        press.button.button = SDL_BUTTON_LEFT;
        settings.winSize->handleEvent(press);
        for (int i = 0; i < 60; ++i)
            settingsContainer->update();
        picture(*settingsContainer, "settings-open", windowSize);
        settings.winSize->handleEvent(press);
    }

    std::vector<TextLine> everyText(TextWalk& walk)
    {
        screens(walk);
        lobbyTips(walk);
        scoreScreen(walk);
        gameMenus(walk);
        tipBoxes(walk);
        studio(walk);
        studioBoxes(walk);
        studioFiles(walk);
        campaign(walk);
        gamePanel();
        settingsList();
        return walk.lines;
    }
};

TEST_P(ScreenTextGL, EveryTextFitsItsWidgetAndReads)
{
    TextWalk walk;
    const std::vector<TextLine> lines = everyText(walk);
    ASSERT_GT(lines.size(), 200u);
    for (const TextLine& l : lines) {
        EXPECT_GE(l.em, 9) << describe(l);
        EXPECT_LE(float(l.width), l.room) << describe(l);
    }
    EXPECT_TRUE(walk.overflows.empty()) << walk.overflows.front();
    // The last row of pixels of a window can hide a frame's bottom edge: a
    // widget ends above it.
    const glm::vec2 window(GetParam());
    ASSERT_FALSE(walk.placed.empty());
    for (const Placed& p : walk.placed) {
        EXPECT_GE(glm::min(p.corner.x, p.corner.y), 0.0f) << p.where;
        EXPECT_LE(p.corner.x + p.size.x, window.x) << p.where;
        EXPECT_LT(p.corner.y + p.size.y, window.y) << p.where;
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, ScreenTextGL,
                         testing::Values(glm::ivec2(800, 600), glm::ivec2(1024, 768), glm::ivec2(1920, 1080)),
                         [](const testing::TestParamInfo<glm::ivec2>& info) {
                             return std::to_string(info.param.x) + "x" + std::to_string(info.param.y);
                         });

} // namespace
