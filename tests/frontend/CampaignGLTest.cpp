// The campaign screen and the galaxy map on the test window, and the
// campaign's menu flows: the list, a new campaign, loading, the studio.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "editors/Studio.h"
#include "engine/FileSystem.h"
#include "engine/Local.h"
#include "engine/Random.h"
#include "frontend/Campaign.h"
#include "frontend/CampaignFlows.h"
#include "frontend/CampaignScreen.h"
#include "frontend/MenuFixture.h"
#include "frontend/VMap.h"
#include "support/BadFiles.h"
#include "support/FileState.h"
#include "ui/KButton.h"
#include "ui/KDropMenu.h"
#include "ui/Draw.h"
#include "ui/KTextField.h"
#include "ui/Label.h"
#include "ui/MenuItem.h"
#include "ui/MultiContainer.h"
#include "ui/TextRules.h"
#include "ui/UI.h"
#include "world/World.h"

namespace {

// A campaign of chosen systems with its screen; the test reads its widgets.
struct ScreenCampaign : Campaign {
    explicit ScreenCampaign(const std::string& name) : Campaign(name) {}
    void take(std::vector<VNode*> list)
    {
        nodes = std::move(list);
        buildScreen();
    }
    Container* box() const { return textBox; }
    MultiContainer* big() const { return bigBox; }
    KButton* viewB() const { return viewButton; }
};

// Home (0, 0); an owner-3 neighbour of strength 2 at (-50, 0) linked to it;
// two enemy systems 1.4 units apart at (50, 0) and (51, 1), the first linked
// to an owner-4 system at (0, 60).
std::vector<VNode*> testGalaxy()
{
    std::vector<VNode*> n;
    for (int i = 0; i < 5; ++i)
        n.push_back(new VNode());
    const auto set = [&](int i, glm::vec2 pos, int owner, int strength, const std::string& name) {
        n[size_t(i)]->pos = pos;
        n[size_t(i)]->owner = owner;
        n[size_t(i)]->cRating = strength;
        n[size_t(i)]->name = name;
        n[size_t(i)]->rSlots = 1;
        if (i > 0)
            n[size_t(i)]->rCarb = n[size_t(i)]->rHydro = 100 * strength;
    };
    set(0, {0, 0}, 0, 1, "10.0.1.2");
    set(1, {-50, 0}, 3, 2, "10.0.9.33");
    set(2, {50, 0}, 1, 3, "10.0.7.7");
    set(3, {51, 1}, 2, 3, "10.0.8.8");
    set(4, {0, 60}, 4, 3, "10.0.4.4");
    n[1]->rMods = {{9, 2}, {14, 1}};
    const auto link = [&](int a, int b) {
        n[size_t(a)]->path.push_back(n[size_t(b)]);
        n[size_t(b)]->path.push_back(n[size_t(a)]);
    };
    link(0, 1);
    link(2, 4);
    return n;
}

std::vector<std::string> labelTexts(const Container& c)
{
    std::vector<std::string> out;
    for (const auto& [at, child] : c.getChildren())
        if (const auto* l = dynamic_cast<const Label*>(child))
            out.push_back(l->getText());
    return out;
}

// Whether some pixel within `r` of (x, y) passes the test.
bool anyNear(const std::vector<uint8_t>& px, int width, int x, int y, int r,
             const std::function<bool(glm::ivec3)>& test)
{
    for (int dy = -r; dy <= r; ++dy)
        for (int dx = -r; dx <= r; ++dx)
            if (test(uitest::at(px, width, x + dx, y + dy)))
                return true;
    return false;
}

// The list page's message, its rows joined by spaces.
// The rows of a message box (the list page's, or another), one text.
std::string campaignMessage(const Container* box = campMessage)
{
    std::string text;
    for (const auto& [at, child] : box->getChildren())
        text += (text.empty() ? "" : " ") + static_cast<const Label*>(child)->getText();
    return text;
}

// Every byte but the spaces and breaks the rows were broken at.
std::string unspaced(std::string text)
{
    text.erase(std::remove_if(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\n'; }), text.end());
    return text;
}

// Each row of the message box reads whole at its size and ends inside the box.
void expectRowsFit(const Container* box)
{
    for (const auto& [at, child] : box->getChildren()) {
        const auto* row = static_cast<const Label*>(child);
        EXPECT_LE(row->getFontSize(),
                  ui::labelFontSize(row->getSize().x, row->getSize().y, row->getText(), 0.0f, ui::fontRatio()) + 0.001f)
            << row->getText();
        EXPECT_LE(at.y + row->getSize().y, box->getSize().y) << row->getText();
    }
}

bool green(glm::ivec3 c) { return c.g > 180 && c.r < 80 && c.b < 80; }
bool white(glm::ivec3 c) { return c.r > 180 && c.g > 180 && c.b > 180; }
bool red(glm::ivec3 c) { return c.r > 180 && c.g < 80 && c.b < 80; }

class CampaignGL : public MenuGL {
protected:
    void SetUp() override
    {
        MenuGL::SetUp();
        dir.copyData({"Campaigns"});
    }
    void TearDown() override
    {
        theWorld = nullptr;
        MenuGL::TearDown();
    }
    // The menus made again for a window of this size, on the single player page.
    void singlePlayerAt(glm::ivec2 size)
    {
        gameOptions.setInt("XRES", size.x);
        gameOptions.setInt("YRES", size.y);
        cleanupMenus();
        build();
        singlePlayer(nullptr);
    }
};

const glm::ivec2 kWindowSizes[] = {{800, 600}, {1024, 768}, {1920, 1080}};
// As long as a campaign folder's name may be.
const std::string kLongestName = "Andromeda expedition " + std::string(kMaxSafeName - 21, 'x');

} // namespace

TEST_F(CampaignGL, ScreenSizesMapAndInformationBox)
{
    build();
    std::filesystem::create_directories("Campaigns/Screen");
    ScreenCampaign c("Screen");
    c.take(testGalaxy());
    VNode* const* n = c.getNodes().data();
    VMap& map = *c.getMap();

    EXPECT_EQ(c.getContainer()->getSize(), glm::vec2(800, 600));
    EXPECT_EQ(c.box()->getSize(), glm::vec2(350, 325));
    EXPECT_EQ(map.getSize(), glm::vec2(400, 600));
    EXPECT_EQ(map.lineVertices(), 8);

    // Galaxy (0, 0) is drawn at pixel (200, 300): the home marker, green.
    std::vector<uint8_t> px = menutest::draw(map);
    EXPECT_TRUE(green(uitest::at(px, 400, 200, 300)));
    // Links by owners: home to its enemy neighbour white, enemy to enemy red.
    const glm::vec2 frontier = camp::galaxyToPixel({-25, 0}, {400, 600});
    const glm::vec2 enemies = camp::galaxyToPixel({25, 30}, {400, 600});
    EXPECT_TRUE(anyNear(px, 400, int(frontier.x), int(frontier.y), 1, white));
    EXPECT_TRUE(anyNear(px, 400, int(enemies.x), int(enemies.y), 1, red));

    // Back from pixels: a click on (200, 300) selects home.
    SDL_Event click = uitest::mouse(SDL_MOUSEBUTTONDOWN, 200, 300);
    map.handleEvent(click);
    EXPECT_EQ(c.getSelected(), n[0]);
    // Two systems within 2 units of the pointer: the earlier is hovered and
    // selected.
    const glm::vec2 both = camp::galaxyToPixel({51, 1}, {400, 600});
    SDL_Event hover = uitest::mouse(SDL_MOUSEMOTION, int(both.x), int(both.y));
    map.handleEvent(hover);
    EXPECT_EQ(map.getPresel(), n[2]);
    click = uitest::mouse(SDL_MOUSEBUTTONDOWN, int(both.x), int(both.y));
    map.handleEvent(click);
    EXPECT_EQ(c.getSelected(), n[2]);

    // The neighbour's information box.
    const glm::vec2 left = camp::galaxyToPixel({-50, 0}, {400, 600});
    click = uitest::mouse(SDL_MOUSEBUTTONDOWN, int(left.x), int(left.y));
    map.handleEvent(click);
    hover = uitest::mouse(SDL_MOUSEMOTION, int(left.x), int(left.y));
    map.handleEvent(hover);
    EXPECT_EQ(c.getSelected(), n[1]);
    EXPECT_EQ(labelTexts(*c.box()), camp::systemLines(*n[1]));
    EXPECT_EQ(labelTexts(*c.box())[1], "Strength 2");
    EXPECT_EQ(labelTexts(*c.box())[3], "C 200 : H 200");
    EXPECT_GT(menutest::saveScreen(*c.getContainer(), "campaign_screen_selected"), 1000);
    px = menutest::draw(map);
    // The white mark over the selected marker, wider than the coloured one.
    const glm::ivec3 rim = uitest::at(px, 400, int(left.x) + 6, int(left.y) + 3);
    EXPECT_TRUE(rim.r > 30 && rim.b > 30 && rim.g > 30) << rim.r << " " << rim.g << " " << rim.b;

    // A click on empty space empties the box and keeps the selection.
    click = uitest::mouse(SDL_MOUSEBUTTONDOWN, 30, 30);
    map.handleEvent(click);
    hover = uitest::mouse(SDL_MOUSEMOTION, 30, 30);
    map.handleEvent(hover);
    EXPECT_EQ(map.getPresel(), nullptr);
    EXPECT_TRUE(c.box()->getChildren().empty());
    EXPECT_EQ(c.getSelected(), n[1]);
    EXPECT_EQ(map.getSelected(), nullptr);

    // The tech view: two columns of 200, unlock rows of 31.
    c.toggleRewards();
    EXPECT_EQ(c.big()->getCurrentPane(), 1);
    const auto& columns = c.big()->getPane(1)->getChildren();
    ASSERT_EQ(columns.size(), 2u);
    const auto* totals = dynamic_cast<Container*>(columns[0].second);
    const auto* unlocks = dynamic_cast<Container*>(columns[1].second);
    ASSERT_TRUE(totals && unlocks);
    EXPECT_EQ(totals->getSize(), glm::vec2(200, 600));
    EXPECT_EQ(labelTexts(*totals)[0], "500 allowed precursor carbon");
    ASSERT_EQ(unlocks->getChildren().size(), 19u);
    EXPECT_EQ(unlocks->getChildren()[0].second->getSize(), glm::vec2(200, 31));
    EXPECT_GT(menutest::saveScreen(*c.getContainer(), "campaign_screen_tech"), 1000);
    c.toggleRewards();
    EXPECT_EQ(c.big()->getCurrentPane(), 0);

    // A headless win: the marker turns green and its link with it.
    World w(false);
    w.addPlayer(Player(1, "Test", false));
    w.addPlayer(Player(2, "ai1", false));
    w.getPlayer(2)->units = 0;
    EXPECT_TRUE(mission::finish(c, *n[1], w));
    px = menutest::draw(map);
    EXPECT_TRUE(green(uitest::at(px, 400, int(left.x), int(left.y))));
    EXPECT_TRUE(anyNear(px, 400, int(frontier.x), int(frontier.y), 1, green));
    EXPECT_FALSE(anyNear(px, 400, int(frontier.x), int(frontier.y), 1, white));
    EXPECT_GT(menutest::saveScreen(*c.getContainer(), "campaign_screen_won"), 1000);
    c.toggleRewards();
    EXPECT_EQ(labelTexts(*dynamic_cast<Container*>(c.big()->getPane(1)->getChildren()[0].second))[0],
              "700 allowed precursor carbon");
}

TEST_F(CampaignGL, ListNewAndLoadFlows)
{
    build();
    std::filesystem::create_directories("Campaigns/Zeta");
    std::filesystem::create_directories("Campaigns/Alpha");
    std::filesystem::create_directories("Campaigns/a.b");
    // A plain file without a dot is no campaign; a link to a folder is one.
    dir.write("Campaigns/Cfile", "x");
    std::filesystem::create_directory_symlink("Zeta", "Campaigns/Linked");
    const auto listed = [] {
        std::vector<std::string> names;
        for (int i = 0; i < campLoad->getItemNum(); ++i)
            names.push_back(static_cast<TextItem*>(campLoad->getItem(i))->getText());
        return names;
    };
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    populateCamps();
    populateCamps();
    EXPECT_EQ(listed(), (std::vector<std::string>{"Alpha", "Linked", "Zeta"}));

    // An empty list, or a folder without "map.dat": nothing opens.
    std::filesystem::remove_all("Campaigns/Alpha");
    std::filesystem::remove_all("Campaigns/Zeta");
    std::filesystem::remove("Campaigns/Linked");
    populateCamps();
    EXPECT_TRUE(listed().empty());
    loadCampaign(nullptr);
    EXPECT_EQ(theCamp, nullptr);

    // Refused names and an empty one make nothing; a refused one is told.
    for (const char* name : {"", "../x", "v1.0"}) {
        pnewCampaign(nullptr);
        campName->setText(name);
        newCampaign(nullptr);
        EXPECT_EQ(theCamp, nullptr) << name;
        EXPECT_EQ(campNewMessage->getChildren().empty(), *name == '\0') << name;
    }
    menutest::saveScreen(*spContainer, "campaign_name_refused");
    EXPECT_FALSE(std::filesystem::exists("x"));
    EXPECT_FALSE(std::filesystem::exists("Campaigns/v1.0"));

    campName->setText("Vega");
    seedRandom(4);
    newCampaign(nullptr);
    ASSERT_NE(theCamp, nullptr);
    Campaign* first = theCamp;
    EXPECT_EQ(mainUI->getMainPane(), theCamp->getContainer());
    EXPECT_TRUE(std::filesystem::exists("Campaigns/Vega/map.dat"));
    EXPECT_TRUE(std::filesystem::exists("Campaigns/Vega/Precursor.print"));
    EXPECT_TRUE(std::filesystem::exists("Campaigns/Vega/T4 Base 0.print"));
    const std::string before = dir.read("Campaigns/Vega/map.dat");

    // The same name again is refused on the page, and again after that: the
    // campaign there and the open one stay.
    const std::string vega = fileState("Campaigns/Vega");
    for (int again = 0; again < 2; ++again) {
        pnewCampaign(nullptr);
        setScreen(spContainer);
        seedRandom(5);
        newCampaign(nullptr);
        EXPECT_EQ(theCamp, first);
        EXPECT_EQ(mainUI->getMainPane(), spContainer);
        EXPECT_EQ(spOptions->getCurrentPane(), 1);
        EXPECT_EQ(campaignMessage(campNewMessage), "A campaign named Vega already exists");
        EXPECT_EQ(fileState("Campaigns/Vega"), vega);
        EXPECT_EQ(dir.read("Campaigns/Vega/map.dat"), before);
    }
    // A name that differs only in case names a folder of its own here, as
    // the file system tells names apart: a campaign is made, and the
    // message goes.
    campName->setText("vega");
    newCampaign(nullptr);
    ASSERT_NE(theCamp, first);
    EXPECT_EQ(theCamp->getName(), "vega");
    EXPECT_EQ(campaignMessage(campNewMessage), "");
    EXPECT_EQ(fileState("Campaigns/Vega"), vega);

    populateCamps();
    EXPECT_EQ(listed(), (std::vector<std::string>{"Vega", "vega"}));
    Campaign* made = theCamp;
    loadCampaign(nullptr);
    ASSERT_NE(theCamp, nullptr);
    EXPECT_NE(theCamp, made);
    EXPECT_EQ(theCamp->getName(), "Vega");
    EXPECT_EQ(theCamp->getPrintSlots(), 3);
    EXPECT_EQ(mainUI->getMainPane(), theCamp->getContainer());

    EXPECT_EQ(campaignMessage(), "");

    // A damaged file is refused: the open campaign and the page stay, and
    // the page's message line says so until the list is opened again.
    dir.write("Campaigns/Vega/map.dat", "\x01");
    Campaign* open = theCamp;
    setScreen(spContainer);
    loadCampaign(nullptr);
    EXPECT_EQ(theCamp, open);
    EXPECT_EQ(mainUI->getMainPane(), spContainer);
    ASSERT_EQ(getLocalText("CLC"), "Could not load campaign");
    EXPECT_EQ(campaignMessage(), "Could not load campaign Vega");
    ploadCampaign(nullptr);
    EXPECT_EQ(campaignMessage(), "");
    testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("\"../x\" cannot name a campaign folder"), std::string::npos) << err;
    EXPECT_NE(err.find("\"v1.0\" cannot name a campaign folder"), std::string::npos) << err;
    EXPECT_NE(err.find("map.dat: refused"), std::string::npos) << err;
}

// The list page with its message at three window sizes: the longest name
// wrapped into rows that fit the column, within the message's room.
TEST_F(CampaignGL, ARefusedCampaignIsToldOnTheListPageAtEverySize)
{
    const std::string& name = kLongestName;
    dir.write("Campaigns/" + name + "/map.dat", "");
    for (const glm::ivec2& size : kWindowSizes) {
        singlePlayerAt(size);
        ploadCampaign(nullptr);
        testing::internal::CaptureStderr();
        loadCampaign(nullptr);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(name + "/map.dat: refused"), std::string::npos) << err;
        EXPECT_EQ(theCamp, nullptr);
        EXPECT_EQ(unspaced(campaignMessage()), unspaced("Could not load campaign " + name));
        EXPECT_GT(campMessage->getChildren().size(), 1u);
        EXPECT_EQ(spOptions->getCurrentPane(), 2);
        expectRowsFit(campMessage);
        EXPECT_GT(menutest::saveScreen(*spContainer, "campaign_refused_" + std::to_string(size.x)), 1000);
    }
}

// A campaign whose template cannot be read is not made: the name page says
// so, with the file and why, in rows that fit the column at every size, and
// no folder is left for the list to offer.
TEST_F(CampaignGL, ACampaignNotMadeIsToldOnTheNamePageAndLeavesNoFolder)
{
    std::filesystem::remove("Campaigns/fighter.print");
    badfile::make(dir, "Campaigns/fighter.print", badfile::Kind::Pipe);
    const std::string& name = kLongestName;
    for (const glm::ivec2& size : kWindowSizes) {
        singlePlayerAt(size);
        pnewCampaign(nullptr);
        campName->setText(name);
        testing::internal::CaptureStderr();
        newCampaign(nullptr);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("the template Campaigns/fighter.print: is a pipe"), std::string::npos) << err;
        EXPECT_EQ(theCamp, nullptr);
        EXPECT_EQ(mainUI->getMainPane(), spContainer);
        EXPECT_EQ(spOptions->getCurrentPane(), 1);
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status("Campaigns/" + name)));
        ASSERT_EQ(getLocalText("CMC"), "Could not make campaign");
        EXPECT_EQ(unspaced(campaignMessage(campNewMessage)),
                  unspaced("Could not make campaign " + name + " Campaigns/fighter.print: is a pipe"));
        expectRowsFit(campNewMessage);
        EXPECT_GT(menutest::saveScreen(*spContainer, "campaign_not_made_" + std::to_string(size.x)), 1000);
    }
    populateCamps();
    EXPECT_EQ(campLoad->getItemNum(), 0);
    // Opened again, the page holds no old message.
    pnewCampaign(nullptr);
    EXPECT_EQ(campaignMessage(campNewMessage), "");
}

namespace {

// The systems of a saved progress file, for comparison.
std::vector<uint8_t> savedGalaxy(const std::string& bytes)
{
    std::vector<VNode*> nodes;
    readGalaxy(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), nodes, nullptr);
    const std::vector<uint8_t> out = writeGalaxy(nodes);
    for (VNode* n : nodes)
        delete n;
    return out;
}

// A flow step with its console lines kept out of the test's output; gives
// what it wrote on standard error.
std::string quietly(void (*step)(void*))
{
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    step(nullptr);
    testing::internal::GetCapturedStdout();
    return testing::internal::GetCapturedStderr();
}

// "Another program" that makes the campaign's folder, with a file of its
// own, while the new campaign's loading screen first shows: after the name
// page's look and before the make.
void anotherProgramMakesAlpha(const std::string& text, float fraction)
{
    if (text == "Generating" && !std::filesystem::exists("Campaigns/alpha")) {
        std::filesystem::create_directory("Campaigns/alpha");
        std::ofstream("Campaigns/alpha/sync.db") << "another program's";
    }
    menuProgress(text, fraction);
}

} // namespace

// A new campaign under the name of one the player has played, as the name
// page is pressed: whatever else is wrong (a template that cannot be copied,
// a progress file made read-only, the name a link to a folder elsewhere) it
// is refused with the same words, and nothing in the played campaign (or
// the link's folder) changes, bytes and modes. The list page opens it.
TEST_F(CampaignGL, ANewCampaignUnderAPlayedOnesNameChangesNothing)
{
    build();
    // The played campaign: made by the game, a system won, a design of the
    // player's own.
    campName->setText("alpha");
    seedRandom(8);
    quietly(newCampaign);
    ASSERT_NE(theCamp, nullptr);
    VNode* target = nullptr;
    for (VNode* n : theCamp->getVRoot()->path)
        if (n->owner != 0)
            target = n;
    ASSERT_NE(target, nullptr);
    World w(false);
    w.addPlayer(Player(1, "Test", false));
    w.addPlayer(Player(2, "ai1", false));
    w.getPlayer(1)->units = 1;
    w.getPlayer(2)->units = 0;
    ASSERT_TRUE(mission::finish(*theCamp, *target, w));
    theWorld = nullptr;
    dir.write("Campaigns/alpha/My scout.print", "the player's design");
    const std::string progress = dir.read("Campaigns/alpha/map.dat");
    Campaign* open = theCamp;

    enum class Also { Nothing, LastTemplateAFolder, ProgressReadOnly, LinkElsewhereLastTemplateAFolder };
    const struct {
        const char* what;
        Also also;
    } rows[] = {
        {"nothing else", Also::Nothing},
        {"the last template a folder", Also::LastTemplateAFolder},
        {"its map.dat read-only", Also::ProgressReadOnly},
        {"a link to a folder elsewhere, the last template a folder", Also::LinkElsewhereLastTemplateAFolder},
    };
    const std::string base = dir.read("Campaigns/base.print");
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        if (row.also == Also::LastTemplateAFolder || row.also == Also::LinkElsewhereLastTemplateAFolder) {
            std::filesystem::remove("Campaigns/base.print");
            badfile::make(dir, "Campaigns/base.print", badfile::Kind::Folder);
        }
        if (row.also == Also::ProgressReadOnly)
            ASSERT_EQ(::chmod("Campaigns/alpha/map.dat", 0444), 0);
        if (row.also == Also::LinkElsewhereLastTemplateAFolder) {
            std::filesystem::create_directories("Outside");
            std::filesystem::rename("Campaigns/alpha", "Outside/alpha");
            std::filesystem::create_directory_symlink("../Outside/alpha", "Campaigns/alpha");
        }
        const std::string played = fileState("Campaigns/alpha");
        const std::string outside = fileState("Outside/alpha");
        const std::string templates = fileState("Campaigns");

        singlePlayer(nullptr);
        pnewCampaign(nullptr);
        seedRandom(9);
        const std::string err = quietly(newCampaign);
        EXPECT_EQ(err, "campaign: \"alpha\" is taken; nothing written\n");
        EXPECT_EQ(theCamp, open);
        EXPECT_EQ(mainUI->getMainPane(), spContainer);
        EXPECT_EQ(spOptions->getCurrentPane(), 1);
        ASSERT_EQ(getLocalText("CAE", "alpha"), "A campaign named alpha already exists");
        EXPECT_EQ(campaignMessage(campNewMessage), "A campaign named alpha already exists");
        EXPECT_EQ(fileState("Campaigns/alpha"), played);
        EXPECT_EQ(fileState("Outside/alpha"), outside);
        EXPECT_EQ(fileState("Campaigns"), templates);

        // The list page opens it, its progress as played.
        ploadCampaign(nullptr);
        quietly(loadCampaign);
        ASSERT_NE(theCamp, nullptr);
        EXPECT_EQ(theCamp->getName(), "alpha");
        EXPECT_EQ(writeGalaxy(theCamp->getNodes()), savedGalaxy(progress));
        EXPECT_EQ(mainUI->getMainPane(), theCamp->getContainer());
        open = theCamp;

        if (row.also == Also::ProgressReadOnly)
            ::chmod("Campaigns/alpha/map.dat", 0644);
        if (row.also == Also::LastTemplateAFolder) {
            std::filesystem::remove_all("Campaigns/base.print");
            dir.write("Campaigns/base.print", base);
        }
    }
    EXPECT_EQ(dir.read("Campaigns/alpha/map.dat"), progress);
    std::filesystem::remove_all("Campaigns/base.print");
    dir.write("Campaigns/base.print", base);
    std::filesystem::remove("Campaigns/alpha");
    std::filesystem::remove_all("Outside");

    // Another program makes the folder after the page looked and before the
    // make: nothing of ours is written there and nothing of its goes.
    singlePlayer(nullptr);
    pnewCampaign(nullptr);
    setProgressHook(anotherProgramMakesAlpha);
    const std::string err = quietly(newCampaign);
    setProgressHook(menuProgress);
    EXPECT_EQ(err, "campaign: Campaigns/alpha: is there already; nothing written\ncampaign: \"alpha\" was not made\n");
    EXPECT_EQ(theCamp, open);
    EXPECT_EQ(mainUI->getMainPane(), spContainer);
    EXPECT_EQ(campaignMessage(campNewMessage), "A campaign named alpha already exists");
    EXPECT_EQ(fileState("Campaigns/alpha"), "a folder holding sync.db (" + fileState("Campaigns/alpha/sync.db") + ")");
    EXPECT_EQ(dir.read("Campaigns/alpha/sync.db"), "another program's");

    // A second name right after: made, and the message goes.
    campName->setText("beta");
    quietly(newCampaign);
    ASSERT_NE(theCamp, open);
    EXPECT_EQ(theCamp->getName(), "beta");
    EXPECT_EQ(campaignMessage(campNewMessage), "");
}

// The words of a name in use fit the name page's column at every size, the
// longest name too.
TEST_F(CampaignGL, ANameInUseIsToldOnTheNamePageAtEverySize)
{
    const std::string& name = kLongestName;
    dir.write("Campaigns/" + name + "/map.dat", "played");
    const std::string played = fileState("Campaigns/" + name);
    for (const glm::ivec2& size : kWindowSizes) {
        singlePlayerAt(size);
        pnewCampaign(nullptr);
        campName->setText(name);
        quietly(newCampaign);
        EXPECT_EQ(theCamp, nullptr);
        EXPECT_EQ(spOptions->getCurrentPane(), 1);
        EXPECT_EQ(unspaced(campaignMessage(campNewMessage)), unspaced("A campaign named " + name + " already exists"));
        expectRowsFit(campNewMessage);
        EXPECT_GT(menutest::saveScreen(*spContainer, "campaign_name_in_use_" + std::to_string(size.x)), 1000);
        campName->setText("alpha");
        dir.write("Campaigns/alpha/map.dat", "played");
        quietly(newCampaign);
        EXPECT_EQ(campaignMessage(campNewMessage), "A campaign named alpha already exists");
        EXPECT_GT(menutest::saveScreen(*spContainer, "campaign_alpha_in_use_" + std::to_string(size.x)), 1000);
    }
    EXPECT_EQ(fileState("Campaigns/" + name), played);
}

namespace {

// The mission's world, while it loads, gets a game of a few frames.
void shortGame(const std::string& text, float fraction)
{
    if (theWorld)
        theWorld->setFrameLimit(3);
    menuProgress(text, fraction);
}

} // namespace

TEST_F(CampaignGL, StudioAndMissionReturnToTheCampaign)
{
    build();
    campName->setText("Run");
    seedRandom(8);
    testing::internal::CaptureStdout();
    newCampaign(nullptr);
    ASSERT_NE(theCamp, nullptr);
    menutest::leaveEditorAtOnce();
    campStudio(nullptr);
    EXPECT_EQ(theStudio, nullptr);
    EXPECT_EQ(mainUI->getMainPane(), theCamp->getContainer());

    // A mission against a home neighbour, over after a few frames: lost,
    // the owner unchanged, the campaign saved again.
    VNode* target = nullptr;
    for (VNode* n : theCamp->getVRoot()->path)
        if (n->owner != 0)
            target = n;
    ASSERT_NE(target, nullptr);
    theCamp->select(target);
    const int owner = target->owner;
    std::filesystem::remove("Campaigns/Run/map.dat");
    setProgressHook(shortGame);
    startCampMission(nullptr);
    setProgressHook(menuProgress);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(theWorld, nullptr);
    EXPECT_EQ(target->owner, owner);
    EXPECT_TRUE(std::filesystem::exists("Campaigns/Run/map.dat"));
    EXPECT_EQ(mainUI->getMainPane(), theCamp->getContainer());

    // Its progress file made read-only: kept as it is, and the information
    // box says so.
    ASSERT_EQ(::chmod("Campaigns/Run/map.dat", 0444), 0);
    const std::string kept = dir.read("Campaigns/Run/map.dat");
    theCamp->select(target);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    setProgressHook(shortGame);
    startCampMission(nullptr);
    setProgressHook(menuProgress);
    testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Campaigns/Run/map.dat: could not save: is read-only"), std::string::npos) << err;
    EXPECT_EQ(dir.read("Campaigns/Run/map.dat"), kept);
    EXPECT_EQ(mainUI->getMainPane(), theCamp->getContainer());
    // The information box: the side column's second widget.
    const auto* side = static_cast<const Container*>(theCamp->getContainer()->getChildren()[1].second);
    EXPECT_EQ(labelTexts(*static_cast<const Container*>(side->getChildren()[1].second)),
              std::vector<std::string>{"Not saved: map.dat is read-only"});
    EXPECT_GT(menutest::saveScreen(*theCamp->getContainer(), "campaign_progress_read_only"), 1000);
    ::chmod("Campaigns/Run/map.dat", 0644);
}
