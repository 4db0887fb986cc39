// End to end: a campaign as a player walks it, the real program on its own
// X server: a new campaign, a mission against a neighbour of home left
// through the in-game menu, the campaign's studio, loading the campaign
// again from the list, and a new campaign of its name refused.
#include <filesystem>
#include <string>
#include <vector>

#include <SDL.h>
#include <gtest/gtest.h>

#include "frontend/Campaign.h"
#include "frontend/CampaignScreen.h"
#include "frontend/MenuPoints.h"
#include "support/FileState.h"
#include "support/GameDriver.h"

namespace {

using namespace menupoints;

// The campaign screen's side column, right of its 50-pixel spacer: the
// title, the information box, then "Campaign blueprints", "Show Tech", "SM"
// and "QT".
enum CampWidget { kCampBlueprints = 2, kCampMission = 4, kCampQuit = 5 };
glm::vec2 campWidget(int index)
{
    const camp::ScreenSizes s = camp::screenSizes(kW, kH);
    const float w = 350, m = float(s.row);
    return laidOut(4, w, {{w, 30}, {w, float(s.boxHeight)}, {w, m}, {w, m}, {w, m}, {w, m}},
                   {50, 0})[size_t(index)];
}

// A galaxy point on the window: the map fills the screen right of 400.
glm::vec2 galaxyPoint(glm::vec2 g)
{
    return glm::vec2(400, 0) + camp::galaxyToPixel(g, glm::vec2(camp::screenSizes(kW, kH).map));
}

bool litButton(const Frame& f, glm::vec2 centre)
{
    const int x0 = int(centre.x) - 174, y0 = int(centre.y) - 6;
    return f.lit(x0, y0, x0 + 4, y0 + 12) > 20;
}

// The campaign screen: its buttons down the side column and the green home
// marker at the map's centre.
bool campaignShown(const Frame& f)
{
    // Home is drawn green at the centre of the map's half; a neighbour drawn
    // a pixel or two away may cover its middle, so a few pixels around it count.
    bool home = false;
    for (int y = 296; y <= 304 && !home; ++y)
        for (int x = 596; x <= 604 && !home; ++x) {
            const glm::ivec3 c = f.at(x, y);
            home = c.g > 150 && c.r < 100 && c.b < 100;
        }
    return litButton(f, campWidget(kCampBlueprints)) && litButton(f, campWidget(kCampQuit)) && home;
}

// The systems of a saved campaign; empty when it cannot be read.
struct Saved {
    std::vector<VNode*> nodes;
    explicit Saved(const std::string& bytes)
    {
        readGalaxy(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), nodes, nullptr);
    }
    ~Saved()
    {
        for (VNode* n : nodes)
            delete n;
    }
};

} // namespace

TEST(CampaignFlow, NewCampaignMissionStudioAndLoad)
{
    GameDriver game("STAR_RES=256\nDYNAMIC_DIFF=false\nMSAA=0\n", kW, kH);
    ASSERT_TRUE(game.display().ok());
    ASSERT_TRUE(game.start());
    Frame f;
    const auto waiter = screenWaiter(game, f, "e2e_campaign_");
    const auto waitFor = [&](const std::function<bool(const Frame&)>& shown, const std::string& shot,
                             walk::Work limit = walk::kStep) { return waiter(shown, shot, limit); };
    const auto isScreen = [](const std::string& name) {
        return [name](const Frame& fr) { return screenOf(fr) == name; };
    };
    ASSERT_TRUE(waitFor(mainShown, "main", walk::kStart));
    ASSERT_TRUE(game.click(mainButton(0)));  // "SP"
    ASSERT_TRUE(waitFor(isScreen("single 0"), "single_0"));
    ASSERT_TRUE(game.click(pageWidget(0, 1)));  // "NC"
    ASSERT_TRUE(waitFor(isScreen("single 1"), "single_1"));
    // The name field, 350 by a button's height, then "BG".
    const glm::vec2 field(350, float(menus::buttonHeight(kH)));
    ASSERT_TRUE(typeIntoField(game, pageWidget(1, 1), field, "E2E", "the name field"));
    game.screenshot("e2e_campaign_named");
    ASSERT_TRUE(game.click(pageWidget(1, 2)));  // "BG"
    // The loading screen while the factions generate (a fast machine may
    // pass it between two looks), then the galaxy.
    const auto loading = [](const Frame& fr) { return !campaignShown(fr) && fr.lit(150, 150, 650, 450) > 500; };
    if (game.waitFor([&](const Frame& fr) { return loading(fr) || campaignShown(fr); }, walk::kLoad, &f) &&
        loading(f))
        game.screenshot("e2e_campaign_loading");
    ASSERT_TRUE(waitFor(campaignShown, "galaxy", walk::kLoad));
    const std::string folder = game.folder() / "Campaigns/E2E/";
    for (const char* file : {"map.dat", "Precursor.print", "worker.print", "fighter.print", "base.print",
                             "T1 Base 0.print", "T4 Base 0.print"})
        EXPECT_TRUE(std::filesystem::exists(folder + file)) << file;

    // A neighbour of home, clicked, then "SM": the loading screen, the battle.
    Saved saved(game.folder().read("Campaigns/E2E/map.dat"));
    ASSERT_FALSE(saved.nodes.empty());
    const VNode* target = nullptr;
    for (const VNode* n : saved.nodes[0]->path)
        if (n->owner != 0 && !target)
            target = n;
    if (target) {
        // Another system within 2 units before it in the list would be picked.
        const int index = int(std::find(saved.nodes.begin(), saved.nodes.end(), target) - saved.nodes.begin());
        const auto before = std::filesystem::last_write_time(folder + "map.dat");
        // The chosen system's details come into the information box.
        const Frame unchosen = f;
        const glm::vec2 box = campWidget(1);
        const int boxH = camp::screenSizes(kW, kH).boxHeight;
        ASSERT_TRUE(game.click(galaxyPoint(target->pos)));
        ASSERT_TRUE(waitFor(
            [&](const Frame& fr) {
                return fr.differing(unchosen, int(box.x) - 175, int(box.y) - boxH / 2, int(box.x) + 175,
                                    int(box.y) + boxH / 2) > 20;
            },
            "selected"));
        ASSERT_TRUE(game.click(campWidget(kCampMission)));
        ASSERT_TRUE(waitFor(hudShown, "battle", walk::kLoad));
        // The in-game menu slides in over the top left corner; reaching the
        // galaxy again below shows that its "QT" was hit.
        const Frame battle = f;
        ASSERT_TRUE(game.key("Escape"));
        ASSERT_TRUE(waitFor(gameMenuShown(battle), "game_menu"));
        ASSERT_TRUE(game.click(gameMenuWidget(2)));  // "QT"
        ASSERT_TRUE(waitFor(campaignShown, "galaxy_after_mission"));
        Saved after(game.folder().read("Campaigns/E2E/map.dat"));
        ASSERT_EQ(after.nodes.size(), saved.nodes.size());
        EXPECT_EQ(after.nodes[size_t(index)]->owner, target->owner);
        EXPECT_NE(std::filesystem::last_write_time(folder + "map.dat"), before);
    } else {
        std::printf("The galaxy's home has no link this run: no mission\n");
    }

    // "Campaign blueprints": the studio on the campaign; Escape returns.
    ASSERT_TRUE(game.click(campWidget(kCampBlueprints)));
    ASSERT_TRUE(waitFor([](const Frame& fr) { return !campaignShown(fr) && fr.lit(0, 0, kW, kH) > 5000; },
                        "studio"));
    ASSERT_TRUE(game.key("Escape"));
    ASSERT_TRUE(waitFor(campaignShown, "galaxy_after_studio"));

    // "QT", then "LC": the list offers "E2E"; "BG" loads it.
    ASSERT_TRUE(game.click(campWidget(kCampQuit)));
    ASSERT_TRUE(waitFor(mainShown, "main_again"));
    ASSERT_TRUE(game.click(mainButton(0)));
    ASSERT_TRUE(waitFor(isScreen("single 0"), "single_0_again"));
    ASSERT_TRUE(game.click(pageWidget(0, 2)));  // "LC"
    ASSERT_TRUE(waitFor(isScreen("single 2"), "list"));
    ASSERT_TRUE(game.click(pageWidget(2, 1)));  // "BG"
    ASSERT_TRUE(waitFor(campaignShown, "galaxy_loaded", walk::kLoad));

    // "NC" under the same name again: the name page says the campaign is
    // there, and it stays as it was.
    const std::string played = fileState(game.folder() / "Campaigns/E2E");
    ASSERT_TRUE(game.click(campWidget(kCampQuit)));
    ASSERT_TRUE(waitFor(mainShown, "main_last"));
    ASSERT_TRUE(game.click(mainButton(0)));
    ASSERT_TRUE(waitFor(isScreen("single 0"), "single_0_last"));
    ASSERT_TRUE(game.click(pageWidget(0, 1)));  // "NC"
    ASSERT_TRUE(waitFor(isScreen("single 1"), "single_1_again"));
    const Frame unrefused = f;
    // The message's first row, under "BK".
    const glm::vec2 back = pageWidget(1, 3);
    const int rowTop = int(back.y) + 27, rowBottom = int(back.y) + 60;
    // The field still holds the name typed before, and no message shows.
    ASSERT_EQ(unrefused.lit(60, rowTop, 390, rowBottom), 0);
    ASSERT_TRUE(game.click(pageWidget(1, 2)));  // "BG"
    ASSERT_TRUE(waitFor(
        [&](const Frame& fr) { return screenOf(fr) == "single 1" && fr.lit(60, rowTop, 390, rowBottom) > 100; },
        "name_in_use"));
    EXPECT_EQ(fileState(game.folder() / "Campaigns/E2E"), played);
    ASSERT_TRUE(game.click(back));  // "BK"
    ASSERT_TRUE(waitFor(mainShown, "main_end"));
    ASSERT_TRUE(game.click(mainButton(7)));  // "EX"
    const ChildResult r = game.finish(walk::kStep);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("Exited cleanly"), std::string::npos) << r.out;
}
