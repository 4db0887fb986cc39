// End to end: a campaign as a player walks it, the real program on its own
// X server: a new campaign, a mission against a neighbour of home left
// through the in-game menu, the campaign's studio, and loading the campaign
// again from the list.
#include <filesystem>
#include <string>
#include <vector>

#include <SDL.h>
#include <gtest/gtest.h>

#include "frontend/Campaign.h"
#include "frontend/CampaignScreen.h"
#include "frontend/MenuPoints.h"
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
    ASSERT_TRUE(game.start(60));
    Frame f;
    const auto waiter = screenWaiter(game, f, "e2e_campaign_");
    const auto waitFor = [&](const std::function<bool(const Frame&)>& shown, const std::string& shot,
                             int seconds = 60) { return waiter(shown, shot, seconds); };
    ASSERT_TRUE(waitFor(mainShown, "main", 180));
    ASSERT_TRUE(game.click(mainButton(0)));  // "SP"
    SDL_Delay(500);
    ASSERT_TRUE(game.click(pageWidget(0, 1)));  // "NC"
    SDL_Delay(500);
    ASSERT_TRUE(game.click(pageWidget(1, 1)));  // the name field
    ASSERT_TRUE(game.type("E2E"));
    SDL_Delay(300);
    ASSERT_TRUE(game.click(pageWidget(1, 2)));  // "BG"
    // The loading screen while the factions generate, then the galaxy.
    if (game.waitFor([](const Frame& fr) { return !campaignShown(fr) && fr.lit(150, 150, 650, 450) > 500; }, 20, &f))
        game.screenshot("e2e_campaign_loading");
    ASSERT_TRUE(waitFor(campaignShown, "galaxy", 240));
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
        ASSERT_TRUE(game.click(galaxyPoint(target->pos)));
        SDL_Delay(500);
        game.screenshot("e2e_campaign_selected");
        ASSERT_TRUE(game.click(campWidget(kCampMission)));
        ASSERT_TRUE(waitFor(hudShown, "battle", 240));
        SDL_Delay(3000);
        // The in-game menu slides in over the top left corner; reaching the
        // galaxy again below shows that its "QT" was hit.
        const Frame battle = game.capture();
        ASSERT_TRUE(game.key("Escape"));
        ASSERT_TRUE(waitFor(gameMenuShown(battle), "game_menu", 60));
        ASSERT_TRUE(game.click(gameMenuWidget(2)));  // "QT"
        ASSERT_TRUE(waitFor(campaignShown, "galaxy_after_mission", 60));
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
                        "studio", 120));
    SDL_Delay(2000);
    game.screenshot("e2e_campaign_studio");
    ASSERT_TRUE(game.key("Escape"));
    ASSERT_TRUE(waitFor(campaignShown, "galaxy_after_studio", 60));

    // "QT", then "LC": the list offers "E2E"; "BG" loads it.
    ASSERT_TRUE(game.click(campWidget(kCampQuit)));
    ASSERT_TRUE(waitFor(mainShown, "main_again"));
    ASSERT_TRUE(game.click(mainButton(0)));
    SDL_Delay(500);
    ASSERT_TRUE(game.click(pageWidget(0, 2)));  // "LC"
    SDL_Delay(800);
    game.screenshot("e2e_campaign_list");
    ASSERT_TRUE(game.click(pageWidget(2, 1)));  // "BG"
    ASSERT_TRUE(waitFor(campaignShown, "galaxy_loaded", 60));

    ASSERT_TRUE(game.click(campWidget(kCampQuit)));
    ASSERT_TRUE(waitFor(mainShown, "main_last"));
    ASSERT_TRUE(game.click(mainButton(7)));  // "EX"
    const ChildResult r = game.finish(120);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("Exited cleanly"), std::string::npos) << r.out;
}
