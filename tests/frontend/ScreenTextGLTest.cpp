// Every text the screens draw fits the room its widget gives it, at the three
// window sizes players use, and none is smaller than 9 pixels to the em: the
// menus, the lobbies with every tip, the settings and key screens, a score
// screen, the in-game menu pages, the hint, message and tutorial boxes and
// the studio's panels with the command card of every module kind. The
// column screens' widgets lie wholly inside the window, and the lines of a
// lobby tip share one size.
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
#include "frontend/Lobby.h"
#include "frontend/MenuFixture.h"
#include "frontend/NetFlows.h"
#include "frontend/ScoreScreen.h"
#include "frontend/Settings.h"
#include "frontend/StartUnits.h"
#include "hud/GameHUD.h"
#include "hud/TipBox.h"
#include "hud/Tutorial.h"
#include "ui/KButton.h"
#include "ui/KComboBox.h"
#include "ui/KDropMenu.h"
#include "ui/KTextField.h"
#include "ui/Label.h"
#include "ui/MenuItem.h"
#include "ui/MultiContainer.h"
#include "ui/TextRules.h"
#include "units/Player.h"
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

    void add(const std::string& where, const std::string& text, float size, float room)
    {
        if (toUTFstr(text).empty())
            return;
        lines.push_back({where, text, widthOf(text, size), room, emOf(size)});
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
            for (const auto& [pos, child] : box->getChildren())
                walk(child, where + "/" + std::to_string(n++));
        } else if (auto* label = dynamic_cast<Label*>(c)) {
            add(where + " label", label->getText(), label->getFontSize(), size.x);
        } else if (auto* button = dynamic_cast<KButton*>(c)) {
            const float fs = ui::buttonFontSize(size.x, size.y, button->getText(), ui::fontRatio());
            add(where + " button", button->getText(), fs, frameFaceRight(size.x) - 0.1f * size.x);
        } else if (auto* field = dynamic_cast<KTextField*>(c)) {
            const RenText& prompt = field->promptText();
            add(where + " prompt", prompt.getText(), prompt.getFontSize(),
                frameFaceRight(size.x) - 0.05f * size.x - prompt.getFontSize());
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

    std::vector<TextLine> everyText(TextWalk& walk)
    {
        screens(walk);
        lobbyTips(walk);
        scoreScreen(walk);
        gameMenus(walk);
        tipBoxes(walk);
        studio(walk);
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
