// Every text the screens draw fits the room its widget gives it, at the three
// window sizes players use, and none is smaller than 9 pixels to the em: the
// menus, the lobbies with every tip and with a computer player of each
// script, the settings and key screens, a score screen, the in-game menu
// pages, the hint, message and tutorial boxes and the studio's panels with
// the command card of every module kind, its file page with a long name, and
// its tutorial, hint and message boxes between its columns; a campaign's
// studio; the campaign screen with a system chosen; the game's panel with a
// unit selected and the command card's tip; the tutorial battle with the
// in-game menu open. The column screens' widgets lie wholly inside the
// window, a label lies wholly inside a container that does not scroll, the
// lines of a lobby tip share one size, no text meets the edge of its box (a
// field's, an open list's panel), and the studio's labels over its view lie
// on an opaque ground.
// The widths come from the rasteriser the widgets draw with, in the face the
// language file names.
#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ai/AI.h"
#include "ai/InstalledAIs.h"
#include "editors/Studio.h"
#include "editors/StudioHUD.h"
#include "editors/StudioRecorders.h"
#include "engine/Camera.h"
#include "engine/FileSystem.h"
#include "engine/FontText.h"
#include "engine/Local.h"
#include "editors/StudioLayout.h"
#include "engine/Random.h"
#include "frontend/Campaign.h"
#include "frontend/CampaignFlows.h"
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
#include "support/InputEvents.h"
#include "ui/KButton.h"
#include "ui/KComboBox.h"
#include "ui/KDropMenu.h"
#include "ui/KFileChooser.h"
#include "ui/KSlider.h"
#include "ui/KTextField.h"
#include "ui/Label.h"
#include "ui/MenuItem.h"
#include "ui/MenuRules.h"
#include "ui/MultiContainer.h"
#include "ui/Shapes.h"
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
    std::vector<std::string> edges;       // texts on or past an edge of their box
    std::vector<std::string> unbacked;    // labels over a 3D view without an opaque ground

    // The labels of a tree drawn over a 3D view: each clears to its own
    // backing or to its container's background, which the compositing keeps
    // as it is; either must be opaque, or the view's lines cross the letters.
    void grounds(Component* c, const std::string& where)
    {
        if (auto* multi = dynamic_cast<MultiContainer*>(c)) {
            for (int i = 0; i < multi->getPageCount(); ++i)
                grounds(multi->getPane(i), where + "/" + std::to_string(i));
        } else if (auto* box = dynamic_cast<Container*>(c)) {
            int n = 0;
            for (const auto& [pos, child] : box->getChildren()) {
                const std::string at = where + "/" + std::to_string(n++);
                auto* label = dynamic_cast<Label*>(child);
                if (label && std::max(label->getBacking().a, box->getBackground().a) < 1.0f)
                    unbacked.push_back(at + " \"" + label->getText() + "\"");
                grounds(child, at);
            }
        }
    }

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
            // Not typed into, a field shows its text from its start, where
            // the margin ends, and within the face.
            const RenText& shown = field->shownText();
            const float fs = prompt.getText().empty() ? shown.getFontSize() : prompt.getFontSize();
            const float pw = float(prompt.getSize().x), tw = float(shown.getSize().x);
            const float margin = 0.05f * size.x + fs;
            const float start = margin + pw + ui::fieldTextShift(size.x, fs, pw, tw);
            if (!toUTFstr(shown.getText()).empty() && (start < margin || start + tw > frameFaceRight(size.x)))
                edges.push_back(where + " field \"" + shown.getText() + "\"");
        } else if (auto* chooser = dynamic_cast<KFileChooser*>(c)) {
            // The name and the listed entries start a tenth in.
            const float room = chooserFaceRight(size.x) - 0.1f * size.x;
            addShown(where + " chooser name", chooser->shownText(), room);
            for (const RenText& entry : chooser->getFileText())
                addShown(where + " chooser entry", entry, room);
        } else if (auto* menu = dynamic_cast<KDropMenu*>(c)) {
            const glm::vec2 head = menu->getStartSize();
            // A combo box's own text: a tenth in, its baseline at 0.6 of the
            // head, up to the slanted edge beside its foot.
            if (auto* combo = dynamic_cast<KComboBox*>(menu)) {
                const RenText& shown = combo->shownText();
                const float foot = 0.6f * head.y - shown.getBearing() + float(shown.getSize().y);
                addShown(where + " combo text", shown, ui::comboHeadRoom(head.x, head.y, foot));
            }
            // A row shows in the closed head, 15 per cent in and a quarter
            // down, where the slanted edge leaves it least room at its foot,
            // and in the open list.
            const int n = menu->getItemNum();
            for (int i = 0; i < n; ++i)
                if (auto* row = dynamic_cast<TextItem*>(menu->getItem(i))) {
                    const float foot = 0.25f * head.y + row->getTextTop() + float(row->getTextSize().y);
                    add(where + " row", row->getShownText(), row->getFontSize(),
                        ui::dropHeadRoom(head.x, head.y, foot));
                }
            // In the open list the first row's text stays 2 pixels below the
            // panel's top border (at the head's foot), the last's as far above
            // its bottom border.
            if (auto* first = n > 0 ? dynamic_cast<TextItem*>(menu->getItem(0)) : nullptr;
                first && menu->rowTop(0) + first->getTextTop() < head.y + 2.0f)
                edges.push_back(where + " first row \"" + first->getText() + "\"");
            if (auto* last = n > 0 ? dynamic_cast<TextItem*>(menu->getItem(n - 1)) : nullptr) {
                const float panelEnd = menu->rowTop(n - 1) + float(last->getSizeY()) + ui::kListPad;
                if (menu->rowTop(n - 1) + last->getTextTop() + float(last->getTextSize().y) > panelEnd - 2.0f)
                    edges.push_back(where + " last row \"" + last->getText() + "\"");
            }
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
        picture(*multiContainer, "lan", windowSize);
        // The messages the connection flows put under the buttons.
        for (const std::string& message :
             {std::string("Bad Password"), getLocalText("DC7"), getLocalText("DC2"), getLocalText("DC8"),
              getLocalText("DC9"), getLocalText("JTO")}) {
            setDCMessage(message);
            walk.screen(multiContainer, "lan with " + message);
            walk.screen(onlineContainer, "online with " + message);
        }
        picture(*onlineContainer, "online-message", windowSize);
        picture(*multiContainer, "lan-message", windowSize);
        onlineGroup.gameName->setText("Friday night battle");
        onlineGroup.gamePass->setText("secret");
        picture(*onlineContainer, "online", windowSize);
        picture(*settingsContainer, "settings", windowSize);
        // A save the file refuses, told beside the title.
        std::filesystem::remove("settings.ini");
        std::filesystem::create_directory("settings.ini");
        doSettings(nullptr);
        testing::internal::CaptureStderr();
        saveSettngs(nullptr);
        testing::internal::GetCapturedStderr();
        EXPECT_FALSE(settings.notice->getText().empty());
        walk.screen(settingsContainer, "settings not saved");
        picture(*settingsContainer, "settings-not-saved", windowSize);
        // A file there at start but not read: kept, and told so.
        testing::internal::CaptureStderr();
        gameOptions.load("settings.ini");
        saveSettngs(nullptr);
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(settings.notice->getText(), getLocalText("SNR"));
        walk.screen(settingsContainer, "settings not read");
        picture(*settingsContainer, "settings-not-read", windowSize);
        std::filesystem::remove("settings.ini");
        gameOptions.load("settings.ini");
        // The campaign list telling a refused campaign of the longest name.
        const std::string longCampaign = "Andromeda expedition " + std::string(kMaxSafeName - 21, 'x');
        dir.write("Campaigns/" + longCampaign + "/map.dat", "");
        singlePlayer(nullptr);
        ploadCampaign(nullptr);
        testing::internal::CaptureStderr();
        loadCampaign(nullptr);
        testing::internal::GetCapturedStderr();
        EXPECT_FALSE(campMessage->getChildren().empty());
        walk.column(spContainer, "single list refused");
        picture(*spContainer, "campaign-refused", windowSize);
        std::filesystem::remove_all("Campaigns/" + longCampaign);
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
        // A map the chooser's reader refuses, of a long name, told there.
        dir.write("Maps/Friday night battle on the ice world.kmap", "not a map");
        singleLobby->toggleChooser();
        singleLobby->getChooser()->setText("Friday night battle on the ice world.kmap");
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        singleLobby->toggleChooser();
        testing::internal::GetCapturedStdout();
        testing::internal::GetCapturedStderr();
        EXPECT_FALSE(singleLobby->getTipContainer()->getChildren().empty());
        walk.screen(singleLobby->getTipContainer(), "lobby map refused");
        picture(*singleLobby->getMainPane(), "lobby-map-refused", windowSize);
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

    // The tutorial battle's interface with the in-game menu slid all the way
    // in, on each of its pages: the tutorial box drawn first, then the HUD,
    // as the game's frame draws them. Read back with rows from the top.
    std::vector<uint8_t> tutorialFrame(World& w, TestFramebuffer& fb, bool withBox)
    {
        auto& hud = static_cast<GameHUD&>(w.getHud());
        const auto draw = [&] {
            fb.bind();
            glClearColor(0.15f, 0.15f, 0.15f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            if (withBox)
                w.renderTipBox();
            hud.render(true);
        };
        const float height = hud.getShownMenu()->getSize().y;
        for (int i = 0; i < 400 && hud.getMenuDrop() < height; ++i)
            draw();
        // Twice more, so the page's texture shows its last update.
        draw();
        draw();
        fb.bind();
        return fb.read();
    }

    // Each page of the menu lies wholly over the tutorial box: where its
    // panel is, the frame is the same with the box as without it. Its
    // heading's letters keep a third of a menu row clear of the window's top
    // edge.
    void tutorialMenu()
    {
        World w(false);
        w.addPlayer(Player(1, "player", false));
        w.setTutorial(new Tutorial);
        auto& hud = static_cast<GameHUD&>(w.getHud());
        TestFramebuffer fb(windowSize.x, windowSize.y);
        fb.bind();
        hud.render(true);
        hud.toggleMenu();
        const hud::Geometry g = hud::currentGeometry();
        for (const char* page : {"game-menu", "game-settings"}) {
            const std::vector<uint8_t> over = tutorialFrame(w, fb, true);
            const std::vector<uint8_t> alone = tutorialFrame(w, fb, false);
            testgl::saveScreenshot("text-tutorial-" + std::string(page) + "-" + std::to_string(windowSize.x) + "x" +
                                       std::to_string(windowSize.y),
                                   windowSize.x, windowSize.y, over);
            const Container& shown = *hud.getShownMenu();
            float bottom = 0.0f;
            for (const auto& [pos, child] : shown.getChildren())
                bottom = std::max(bottom, pos.y + child->getSize().y);
            const hud::MenuPanel panel = hud::menuPanel(g, shown.getSize().x, bottom);
            int underneath = 0, letters = 0;
            for (int y = 0; y < int(panel.size.y); ++y)
                for (int x = 0; x < int(panel.size.x); ++x) {
                    const size_t i = (size_t(y) * size_t(windowSize.x) + size_t(x)) * 4;
                    underneath += !std::equal(&over[i], &over[i] + 3, &alone[i]);
                    if (y < g.rowHeight / 3)
                        letters += std::min({alone[i], alone[i + 1], alone[i + 2]}) > 150;
                }
            EXPECT_EQ(underneath, 0) << page;
            EXPECT_EQ(letters, 0) << page;
            hud.goToSettings();
        }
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
        for (const std::string& text :
             {std::string("Could not load Friday night battle"), getLocalText("SNR"), getLocalText("SNW")}) {
            TipBox message(text, 400, true);
            message.render();
            walk.screen(message.getContainer(), "message " + text);
        }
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
        // The block's card over the floor plate, as the studio opens.
        studio.setMod(1);
        walk.grounds(hud->root(), "studio");
        mainCam.place = CamPlace::Studio;
        mainCam.setup();
        mainCam.pos = glm::vec3(-16, -8, -8);
        mainCam.angle = glm::vec3(0.95f, -1.5705f, 0);
        framePicture(studio, "studio-card");
        mainCam.place = CamPlace::Battle;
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
                                     getLocalText("BNS"), getLocalText("BNL"), getLocalText("BES"),
                                     getLocalText("BEL"), getLocalText("BDS"), getLocalText("BDL"),
                                     getLocalText("SNR")};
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
        // The long file chosen, then the page opened again with a design
        // listed above it: the mark stays on the long file.
        KFileChooser& chooser = *hud->getFileChooser();
        const std::string longFile = std::string(100, 'L') + ".print";
        const auto& files = chooser.getFiles();
        const auto chosen = std::find_if(files.begin(), files.end(), [&](const FileEnt& f) { return f.name == longFile; });
        ASSERT_NE(chosen, files.end());
        SDL_Event press{};
        press.type = SDL_MOUSEBUTTONDOWN;
        press.button.button = SDL_BUTTON_LEFT;
        press.button.clicks = 1;
        press.button.x = 10;
        press.button.y = int((float(chosen - files.begin()) + 1.5f) * float(chooser.getSubHeight()));
        chooser.handleEvent(press);
        ASSERT_EQ(chooser.getName(), longFile);
        dir.write("Blueprints/0.print", "");
        hud->loadSubMenu();
        ASSERT_GE(chooser.getSelected(), 0);
        ASSERT_LT(chooser.getSelected(), int(chooser.getFiles().size()));
        EXPECT_EQ(chooser.getFiles()[size_t(chooser.getSelected())].name, longFile);
        framePicture(studio, "studio-file-rescan");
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

    // The command card's tip of the precursor's last button, the base it
    // builds, as the pointer rests on the button: every line ends before the
    // panel's divider in front of the card and, when the tip rises above the
    // strip, lies on its plate clear of the plate's rim (a 32nd of its size).
    void cardTip()
    {
        World w(false);
        theWorld = &w;
        w.addPlayer(Player(1, "player", false));
        Player& p = *w.getPlayer(1);
        p.startPrint = "HR Base";
        BluePrint* proto = BluePrint::makePre1(&p);
        p.setPrecursor(proto);
        w.setCC(proto);
        auto& hud = static_cast<GameHUD&>(w.getHud());
        TestFramebuffer fb(windowSize.x, windowSize.y);
        const auto draw = [&] {
            fb.bind();
            glClearColor(0.15f, 0.15f, 0.15f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            hud.render(true);
        };
        draw();
        const hud::Geometry g = hud::currentGeometry();
        const std::vector<hud::CardEntry> offer = hud::cardOffer(proto, g);
        ASSERT_FALSE(offer.empty());
        const glm::vec2 at = g.cardCorner + glm::vec2(offer.back().cell) + 0.5f * float(g.button);
        w.hudInput(ev::motion(int(at.x), int(at.y)));
        draw();
        draw();
        ASSERT_FALSE(hud.getToolText().empty());
        EXPECT_EQ(hud.getToolText().front(), "HR Base");
        int cBlink = 0, hBlink = 0;
        const glm::vec4 box = hud::toolTextBox(g, hud.getToolText().size());
        const glm::vec2 clear(std::max(box.z, box.w) / 32.0f + 2.0f);
        const float divider = (0.895f - 1.0f / 512.0f) * float(windowSize.x);
        for (const hud::PanelRow& r : hud::panelRows(g, {}, hud::panelView(w, &hud.getToolText()), cBlink, hBlink)) {
            if (r.column != 4)
                continue;
            const glm::vec2 low(r.pos.x, r.pos.y - float(g.textHeight));
            const glm::vec2 high(r.pos.x + float(r.text.size()) * g.glyphWidth, r.pos.y);
            EXPECT_LE(high.x, divider) << r.text;
            if (high.y > float(g.hudHeight)) {
                EXPECT_TRUE(glm::all(glm::greaterThanEqual(low, glm::vec2(box) + clear))) << r.text;
                EXPECT_TRUE(glm::all(glm::lessThanEqual(high, glm::vec2(box) + glm::vec2(box.z, box.w) - clear)))
                    << r.text;
            }
        }
        fb.bind();
        testgl::saveScreenshot("text-card-tip-" + std::to_string(windowSize.x) + "x" + std::to_string(windowSize.y),
                               windowSize.x, windowSize.y, fb.read());
        theWorld = nullptr;
    }

    // A campaign's studio as it opens: the precursor with its description.
    void campaignStudio(TextWalk& walk)
    {
        // The campaign's folder starts with the templates.
        dir.copyData({"Campaigns"});
        std::filesystem::create_directories(dir / "Campaigns/Texts");
        std::filesystem::copy_file(dir / "Campaigns/Precursor.print", dir / "Campaigns/Texts/Precursor.print");
        seedRandom(11);
        Campaign camp("Texts");
        camp.makeNewVMap();
        Studio studio;
        studio.setCampaign(&camp);
        theStudio = &studio;
        studio.showPanels();
        auto* hud = static_cast<StudioHUD*>(studio.hud);
        EXPECT_FALSE(hud->getDesc().empty());
        walk.screen(hud->root(), "campaign studio");
        framePicture(studio, "campaign-studio");
        theStudio = nullptr;
    }

    // The skirmish lobby with a computer player of each script, each row
    // showing its script's name as the host would pick it, and a second of
    // one script showing its numbered name.
    void lobbyComputers(TextWalk& walk)
    {
        // Start units, one with a name longer than any list's room.
        startUnitList = {"tank", "Heavy assault carrier with a hangar deck and two wings"};
        World w(false);
        w.addPlayer(Player(1, "player", false));
        // The player's own box, closed, holds the long one.
        w.getPlayer(1)->startPrint = *startUnitList.begin();
        w.maxPlayers = 8;
        World* bound = &w;
        singleLobby->setWorld(&w);
        for (size_t i = 0; i < installedAIs.size(); ++i) {
            addAI(&bound);
            Player& computer = *w.getPlayer(w.playerCount() - 1);
            computer.ai->setEquations(int(i));
            computer.name = installedAIs[i].name + " " + getLocalText("AI");
        }
        // One more of the last script, numbered after the one there.
        addAI(&bound);
        EXPECT_EQ(w.getPlayer(w.playerCount() - 1)->name, installedAIs.back().name + " " + getLocalText("AI") + " 2");
        singleLobby->updatePlayers();
        walk.screen(singleLobby->getMainPane(), "lobby computers");
        picture(*singleLobby->getMainPane(), "lobby-computers", windowSize);
        // The first row's start units open, for a person to look at.
        auto* starts = static_cast<KDropMenu*>(singleLobby->cell(0, 1));
        ASSERT_EQ(starts->getItemNum(), 2);
        SDL_Event press{};
        press.type = SDL_MOUSEBUTTONDOWN;
        press.button.button = SDL_BUTTON_LEFT;
        starts->handleEvent(press);
        for (int i = 0; i < 60; ++i)
            singleLobby->getMainPane()->update();
        picture(*singleLobby->getMainPane(), "lobby-start-units", windowSize);
        starts->handleEvent(press);
        singleLobby->setWorld(nullptr);
    }

    // The settings screen with its longest list open, for a person to look at.
    void settingsList()
    {
        doSettings(nullptr);
        // A field of view with a fraction, whose readout is cut to four characters.
        settings.FOV->setValue(119.5f);
        for (int i = 0; i < 2; ++i)
            settingsContainer->update();
        picture(*settingsContainer, "settings-fov", windowSize);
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
        campaignStudio(walk);
        lobbyComputers(walk);
        gamePanel();
        cardTip();
        tutorialMenu();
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
    EXPECT_TRUE(walk.edges.empty()) << walk.edges.size() << " texts, as " << walk.edges.front();
    EXPECT_TRUE(walk.unbacked.empty()) << walk.unbacked.size() << " labels, as " << walk.unbacked.front();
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
