// The campaign without a window: the generated galaxy, the crossing test,
// the rewards, the progress file "map.dat" and its refusals, a mission's
// world and its victory rule, and the campaign folder's preparation.
#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ai/AI.h"
#include "ai/InstalledAIs.h"
#include "editors/ModulePalette.h"
#include "engine/ByteStream.h"
#include "engine/FileSystem.h"
#include "engine/Random.h"
#include "frontend/Campaign.h"
#include "frontend/CampaignFlows.h"
#include "frontend/CampaignScreen.h"
#include "support/BadFiles.h"
#include "support/FileState.h"
#include "support/TempDir.h"
#include "units/BluePrint.h"
#include "units/FactionGen.h"
#include "units/Player.h"
#include "world/World.h"

namespace {

// Frees systems a test read.
struct Systems {
    // The destructor deletes each pointer here, so a list handed to a campaign must be emptied
    // first, as TestCampaign::take does, or its systems would be deleted twice.
    std::vector<VNode*> list;
    ~Systems()
    {
        for (VNode* n : list)
            delete n;
    }
};

// Copies each byte into one char, so a writeGalaxy result can be compared with what TempDir::read
// returns or passed to TempDir::write.
std::string bytesOf(const std::vector<uint8_t>& v)
{
    return std::string(v.begin(), v.end());
}

// The two-system galaxy of the file layout: home "10.0.1.2" linked to
// "10.0.9.33" (owner 3, strength 2, 200 and 200, reward (9, 2)).
struct TwoSystems : Systems {
    TwoSystems()
    {
        // Both ends hold the link, as the generated galaxy requires, and home's owner keeps
        // VNode's default. Home's single slot and far's 200 carbon, 200 hydro and kind 9 at level
        // 2 are the amounts the reward, file and victory tests count on.
        list = {new VNode(), new VNode()};
        VNode& home = *list[0];
        VNode& far = *list[1];
        home.name = "10.0.1.2";
        home.cRating = 1;
        home.rSlots = 1;
        far.name = "10.0.9.33";
        far.owner = 3;
        far.cRating = 2;
        far.pos = glm::vec2(-5, 7);
        far.rSlots = 1;
        far.rCarb = far.rHydro = 200;
        far.rMods = {{9, 2}};
        home.path = {&far};
        far.path = {&home};
    }
};

// A campaign of chosen systems; it owns them.
struct TestCampaign : Campaign {
    explicit TestCampaign(const std::string& name) : Campaign(name) {}
    // Deletes the campaign's own systems, then adopts the caller's pointers and empties the
    // caller's list so its Systems destructor frees nothing. selected is cleared first because it
    // could point into the systems just deleted.
    void take(std::vector<VNode*>& list)
    {
        for (VNode* n : nodes)
            delete n;
        selected = nullptr;
        nodes = list;
        list.clear();
    }
    void setSelected(VNode* n) { selected = n; }
};

} // namespace

TEST(CampaignGalaxy, PropertiesOverManySeeds)
{
    // Two hundred seeds, each checked for the same rules: 25 systems, home first at the origin
    // with owner 0, strength 1, one slot and no rewards, and every other system owned by faction 1
    // to 4.
    for (uint32_t seed = 1; seed <= 200; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        seedRandom(seed);
        Campaign c("g");
        c.makeNewVMap();
        const std::vector<VNode*>& nodes = c.getNodes();
        ASSERT_EQ(nodes.size(), 25u);
        const VNode& home = *nodes[0];
        EXPECT_EQ(home.pos, glm::vec2(0.0f));
        EXPECT_EQ(home.owner, 0);
        EXPECT_EQ(home.cRating, 1);
        EXPECT_EQ(home.rSlots, 1);
        EXPECT_EQ(home.rCarb + home.rHydro, 0);
        EXPECT_TRUE(home.rMods.empty());
        for (size_t i = 1; i < nodes.size(); ++i) {
            const VNode& n = *nodes[i];
            EXPECT_GE(n.owner, 1);
            EXPECT_LE(n.owner, 4);
            // Coordinates are whole numbers in -80..79. DrawOrderAndRepeatability shows each one
            // as draw % 160 - 80, so a draw of 0 gives -80 and a draw of 159 gives 79.
            for (float v : {n.pos.x, n.pos.y}) {
                EXPECT_EQ(v, float(int(v)));
                EXPECT_GE(v, -80.0f);
                EXPECT_LE(v, 79.0f);
            }
            EXPECT_EQ(n.rSlots, 1);
            // Resources scale with strength: a strength 4 system carries 400 carbon and 400 hydro.
            EXPECT_EQ(n.rCarb, 100 * n.cRating);
            EXPECT_EQ(n.rHydro, 100 * n.cRating);
            // Reward count by strength is 4 for strengths 1 to 3, then 6 minus strength: 2 at
            // strength 4, 1 at 5, and none from 6 up.
            const size_t rewards = n.cRating <= 3 ? 4u : n.cRating >= 6 ? 0u : size_t(6 - n.cRating);
            EXPECT_EQ(n.rMods.size(), rewards) << "strength " << n.cRating;
            for (glm::ivec2 m : n.rMods) {
                // Reward kinds run 1 to 19 but skip 5 and 6. A level is at least 1 and at most the
                // system's strength, so a strength 2 system offers only levels 1 or 2.
                EXPECT_TRUE(m.x >= 1 && m.x <= 19 && m.x != 5 && m.x != 6) << m.x;
                EXPECT_TRUE(m.y >= 1 && m.y <= n.cRating) << m.y;
            }
        }
        // Strength: one more than the system that reached it first, or 18
        // when nothing links it to home; a walk from home reaches exactly the
        // systems below 18 or chained.
        std::set<const VNode*> reached{&home};
        // Depth-first walk over path from home. insert().second is false for a system seen before,
        // so each system is pushed at most once even where links loop or repeat.
        std::vector<const VNode*> stack{&home};
        while (!stack.empty()) {
            const VNode* at = stack.back();
            stack.pop_back();
            for (const VNode* to : at->path)
                if (reached.insert(to).second)
                    stack.push_back(to);
        }
        for (size_t i = 1; i < nodes.size(); ++i) {
            const VNode& n = *nodes[i];
            // A system the walk never reached has strength 18. That gives 1800 carbon (100 per
            // strength) and no rewards (none from 6 up).
            if (!reached.count(&n)) {
                EXPECT_EQ(n.cRating, 18);
                EXPECT_EQ(n.rCarb, 1800);
                EXPECT_TRUE(n.rMods.empty());
            } else {
                // A reached system needs a neighbour exactly one weaker. Home is strength 1, so
                // its neighbours can be 2, theirs 3, and so on.
                bool parent = false;
                for (const VNode* to : n.path)
                    parent = parent || to->cRating == n.cRating - 1;
                EXPECT_TRUE(parent) << n.name << " strength " << n.cRating;
            }
        }
        // Links are held by both ends and never cross strictly.
        for (const VNode* a : nodes) {
            for (const VNode* b : a->path) {
                EXPECT_NE(std::find(b->path.begin(), b->path.end(), a), b->path.end());
                for (const VNode* c2 : nodes)
                    for (const VNode* d : c2->path)
                        EXPECT_FALSE(intersects(a->pos, b->pos, c2->pos, d->pos));
            }
        }
    }
}

TEST(CampaignGalaxy, DrawOrderAndRepeatability)
{
    seedRandom(77);
    // Slot 0 is unused, so draws[i] is the i-th draw after seeding. The first non-home system
    // takes draws 6 to 10, so five draws come before it.
    int draws[11];
    for (int i = 1; i <= 10; ++i)
        draws[i] = randomInt();
    seedRandom(77);
    Campaign c("g");
    c.makeNewVMap();
    const VNode& first = *c.getNodes()[1];
    // Name octets: draw 7 gives the third and draw 6 the fourth, each modulo 256. A draw of 300,
    // for instance, gives 44.
    EXPECT_EQ(first.name, "10.0." + std::to_string(draws[7] % 256) + "." + std::to_string(draws[6] % 256));
    // x comes from draw 9 and y from draw 8, each mapped into -80..79.
    EXPECT_EQ(first.pos, glm::vec2(float(draws[9] % 160 - 80), float(draws[8] % 160 - 80)));
    // The owner is draw 10 % 4 + 1, which gives 1 to 4. A draw of 7 gives owner 4.
    EXPECT_EQ(first.owner, draws[10] % 4 + 1);

    seedRandom(77);
    Campaign again("g");
    again.makeNewVMap();
    // The same seed must give the same galaxy, down to identical bytes in the written file.
    EXPECT_EQ(writeGalaxy(c.getNodes()), writeGalaxy(again.getNodes()));
}

TEST(CampaignGalaxy, CrossingTest)
{
    // o to e is the fixed segment on the x axis. Each case is checked with its arguments swapped
    // as well, so the answer must not depend on order.
    const glm::vec2 o(0, 0), e(10, 0);
    struct Case {
        const char* what;
        glm::vec2 a, b;
        bool crosses;
    } cases[] = {
        {"crossing", {5, -5}, {5, 5}, true},
        {"shared end", {10, 0}, {10, 10}, false},
        {"shared start", {0, 0}, {3, 7}, false},
        {"collinear overlap", {5, 0}, {15, 0}, false},
        {"parallel", {0, 1}, {10, 1}, false},
        {"one end touching inside", {5, 0}, {5, 5}, false},
        {"apart", {20, -5}, {20, 5}, false},
    };
    // Only the first case passes through both segments' interiors. A shared end, an end touching
    // the other segment, a collinear overlap and parallel lines all count as not crossing.
    for (const Case& c : cases) {
        EXPECT_EQ(intersects(o, e, c.a, c.b), c.crosses) << c.what;
        EXPECT_EQ(intersects(c.a, c.b, o, e), c.crosses) << c.what << ", reversed";
    }
    // cross2d is the 2D cross product a.x*b.y - a.y*b.x; here 2*7 - 3*5 = -1.
    EXPECT_FLOAT_EQ(cross2d({2, 3}, {5, 7}), 2 * 7 - 3 * 5);
}

TEST(CampaignBooks, StartingValuesRewardsAndCloseNode)
{
    Campaign c("b");
    // The starting books hold 2 print slots, 500 carbon and 500 hydro. Unlock levels differ by
    // kind and are 0 for kind 5 and for kind 20.
    EXPECT_EQ(c.getPrintSlots(), 2);
    EXPECT_EQ(c.getPreCarb(), 500);
    EXPECT_EQ(c.getPreHydro(), 500);
    EXPECT_EQ(c.getUnlocks(3), 3);
    EXPECT_EQ(c.getUnlocks(14), 1);
    EXPECT_EQ(c.getUnlocks(5), 0);
    EXPECT_EQ(c.getUnlocks(20), 0);

    VNode n;
    n.rMods = {{9, 2}, {9, 1}};
    n.rCarb = 300;
    n.rHydro = 200;
    n.rSlots = 1;
    // appReward adds every entry. The two kind 9 entries add 2 and 1 to the starting 2, giving 5.
    // Carbon becomes 500+300, hydro 500+200 and slots 2+1.
    c.appReward(&n);
    EXPECT_EQ(c.getUnlocks(9), 5);
    EXPECT_EQ(c.getPreCarb(), 800);
    EXPECT_EQ(c.getPreHydro(), 700);
    EXPECT_EQ(c.getPrintSlots(), 3);
    // Totals hold at the ends of the range instead of wrapping.
    VNode huge;
    // 800 + 2147483647 and 5 + 2147483647 both exceed int. Each total must read exactly 2147483647
    // afterwards.
    huge.rCarb = 2147483647;
    huge.rMods = {{9, 2147483647}};
    c.appReward(&huge);
    EXPECT_EQ(c.getPreCarb(), 2147483647);
    EXPECT_EQ(c.getUnlocks(9), 2147483647);

    TestCampaign near("n");
    std::vector<VNode*> list = {new VNode(), new VNode(), new VNode()};
    list[0]->pos = {50, 50};
    list[1]->pos = {1.5f, 0};
    list[2]->pos = {0.2f, 0};
    near.take(list);
    // Both [1] at distance 1.5 and [2] at 0.2 lie within 2, yet [1] is expected. The first match
    // in list order wins, not the nearest.
    EXPECT_EQ(near.getCloseNode({0, 0}, 2.0f), near.getNodes()[1]);
    // From (0, 3) the distances are about 3.35 and 3.01, both beyond 2. The next call, at (50,
    // 52), lies exactly 2 from [0] and also finds nothing.
    EXPECT_EQ(near.getCloseNode({0, 3.0f}, 2.0f), nullptr);
    // Strictly inside the radius.
    EXPECT_EQ(near.getCloseNode({50, 52}, 2.0f), nullptr);
}

TEST(CampaignFile, LayoutOfTwoSystems)
{
    TwoSystems g;
    const std::vector<uint8_t> bytes = writeGalaxy(g.list);
    // Two systems take 83 bytes: a 2-byte count, then records of 36 and 45 bytes. The 9 extra
    // bytes in the second record are one more name character and far's reward entry.
    ASSERT_EQ(bytes.size(), 83u);
    // The count is stored low byte first ({2, 0}). Record 0 starts at offset 2 with home's owner 0
    // and strength 1, the same order kOwner1 and kStrength1 use for record 1.
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 4), (std::vector<uint8_t>{2, 0, 0, 1}));
    Systems back;
    // Reading and writing again must give the same bytes, so no field is lost or reordered.
    ASSERT_TRUE(readGalaxy(bytes.data(), bytes.size(), back.list, nullptr));
    EXPECT_EQ(writeGalaxy(back.list), bytes);
}

TEST(CampaignFile, SaveAndLoadKeepEverySystem)
{
    TempDir dir;
    ScopedCwd cwd(dir.path());
    // save() writes into Campaigns/<name>, so the folder is made first under the temporary working
    // directory.
    std::filesystem::create_directories("Campaigns/Keep");
    seedRandom(5);
    TestCampaign made("Keep");
    made.makeNewVMap();
    // A doubled link: both ends name each other twice.
    VNode* a = made.getNodes()[3];
    VNode* b = made.getNodes()[4];
    for (int twice = 0; twice < 2; ++twice) {
        a->path.push_back(b);
        b->path.push_back(a);
    }
    // Owner 0 marks system 2 as the player's, so load applies its rewards along with home's.
    made.getNodes()[2]->owner = 0;
    ASSERT_TRUE(made.save());

    Campaign loaded("Keep");
    ASSERT_TRUE(loaded.load());
    const std::vector<VNode*>& x = made.getNodes();
    const std::vector<VNode*>& y = loaded.getNodes();
    ASSERT_EQ(x.size(), y.size());
    // Links are pointers, which differ between the two campaigns, so they are compared by position
    // in each campaign's list.
    const auto index = [](const std::vector<VNode*>& list, const VNode* n) {
        return std::find(list.begin(), list.end(), n) - list.begin();
    };
    for (size_t i = 0; i < x.size(); ++i) {
        EXPECT_EQ(x[i]->owner, y[i]->owner);
        EXPECT_EQ(x[i]->name, y[i]->name);
        EXPECT_EQ(x[i]->pos, y[i]->pos);
        EXPECT_EQ(x[i]->cRating, y[i]->cRating);
        EXPECT_EQ(x[i]->rSlots, y[i]->rSlots);
        EXPECT_EQ(x[i]->rCarb, y[i]->rCarb);
        EXPECT_EQ(x[i]->rHydro, y[i]->rHydro);
        EXPECT_EQ(x[i]->rMods, y[i]->rMods);
        ASSERT_EQ(x[i]->path.size(), y[i]->path.size());
        for (size_t k = 0; k < x[i]->path.size(); ++k)
            EXPECT_EQ(index(x, x[i]->path[k]), index(y, y[i]->path[k]));
    }
    EXPECT_GE(std::count(y[3]->path.begin(), y[3]->path.end(), y[4]), 2);
    // Loading applies every owned system's rewards: home's slot and system 2's.
    const VNode& won = *x[2];
    // Slots are the starting 2, plus home's one, plus system 2's. Carbon adds only system 2's,
    // since home carries none.
    EXPECT_EQ(loaded.getPrintSlots(), 2 + 1 + won.rSlots);
    EXPECT_EQ(loaded.getPreCarb(), 500 + won.rCarb);
    EXPECT_EQ(loaded.getSelected(), nullptr);

    // A fresh campaign counts 2 slots; saved and loaded, 3.
    seedRandom(6);
    Campaign fresh("Keep");
    fresh.makeNewVMap();
    // makeNewVMap does not apply home's reward, so a fresh campaign shows 2 slots. After a save
    // and load the home slot is counted, giving 3, while carbon stays 500 because home has none.
    EXPECT_EQ(fresh.getPrintSlots(), 2);
    ASSERT_TRUE(fresh.save());
    Campaign reread("Keep");
    ASSERT_TRUE(reread.load());
    EXPECT_EQ(reread.getPrintSlots(), 3);
    EXPECT_EQ(reread.getPreCarb(), 500);
    // The file on disk must equal what writing the loaded systems produces.
    EXPECT_EQ(bytesOf(writeGalaxy(reread.getNodes())), dir.read("Campaigns/Keep/map.dat"));
}

TEST(CampaignFile, DamagedFilesAreRefusedWhole)
{
    TwoSystems g;
    const std::vector<uint8_t> good = writeGalaxy(g.list);
    // Offsets in the layout: record 0 from 2 (36 bytes), record 1 from 38.
    constexpr size_t kOwner1 = 38, kStrength1 = 39, kNameLength1 = 48, kRewardKind1 = 75;
    // Copies the good bytes and overwrites them from offset at onward, so each damaged file
    // differs in one field only.
    const auto patched = [&](size_t at, std::vector<uint8_t> bytes) {
        std::vector<uint8_t> v = good;
        for (size_t i = 0; i < bytes.size(); ++i)
            v[at + i] = bytes[i];
        return v;
    };
    std::vector<std::pair<std::string, std::vector<uint8_t>>> bad;
    // Every proper prefix, from 0 bytes to 82, must be refused, so a cut anywhere inside a field
    // or between records fails.
    for (size_t n = 0; n < good.size(); ++n)
        bad.emplace_back("prefix of " + std::to_string(n), std::vector<uint8_t>(good.begin(), good.begin() + long(n)));
    // Counts labelled 0 and -1 are refused, as are reward kinds 20 and -1, owners 5 and -1, and
    // strengths 0 and 26.
    bad.emplace_back("count 0", patched(0, {0, 0}));
    bad.emplace_back("count -1", patched(0, {0xFF, 0xFF}));
    bad.emplace_back("kind 20", patched(kRewardKind1, {20, 0, 0, 0}));
    bad.emplace_back("kind -1", patched(kRewardKind1, {0xFF, 0xFF, 0xFF, 0xFF}));
    bad.emplace_back("owner 5", patched(kOwner1, {5}));
    bad.emplace_back("owner -1", patched(kOwner1, {0xFF}));
    bad.emplace_back("strength 0", patched(kStrength1, {0}));
    bad.emplace_back("strength 26", patched(kStrength1, {26}));
    {
        // A 300-byte name in record 1.
        std::vector<uint8_t> v(good.begin(), good.begin() + long(kNameLength1));
        // The length is written low byte first: 300 is 0x12C, giving 44 then 1.
        v.push_back(300 & 0xFF);
        v.push_back(300 >> 8);
        v.insert(v.end(), 300, 'x');
        v.insert(v.end(), good.begin() + long(kNameLength1) + 2 + 9, good.end());
        bad.emplace_back("300-byte name", v);
    }
    // Each refusal must leave the output list empty and set a reason.
    for (const auto& [what, bytes] : bad) {
        Systems out;
        std::string why;
        EXPECT_FALSE(readGalaxy(bytes.data(), bytes.size(), out.list, &why)) << what;
        EXPECT_TRUE(out.list.empty()) << what;
        EXPECT_FALSE(why.empty()) << what;
    }

    // A link index outside the list is skipped; the rest is read.
    for (uint8_t link : {uint8_t(2), uint8_t(0xFF)}) {
        // Offset 24 is record 0's first link index: 2 count bytes, owner, strength, 8 bytes, the
        // name length, the 8-character name and 2 more bytes. The index 2 points past a two-system
        // list and 0xFFFF is far outside it. The read still succeeds, with that link dropped and
        // record 1's reward intact.
        const std::vector<uint8_t> v = patched(2 + 1 + 1 + 8 + 2 + 8 + 2, {link, link == 2 ? uint8_t(0) : uint8_t(0xFF)});
        Systems out;
        ASSERT_TRUE(readGalaxy(v.data(), v.size(), out.list, nullptr)) << int(link);
        EXPECT_TRUE(out.list[0]->path.empty());
        EXPECT_EQ(out.list[1]->rMods, (std::vector<glm::ivec2>{{9, 2}}));
    }

    // A refused load keeps the campaign as it was, with a line.
    TempDir dir;
    ScopedCwd cwd(dir.path());
    // A file with owner 5 in record 1. load must refuse it, print a line naming map.dat to stderr
    // and keep the campaign without systems.
    dir.write("Campaigns/Bad/map.dat", bytesOf(patched(kOwner1, {5})));
    Campaign c("Bad");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(c.load());
    EXPECT_NE(testing::internal::GetCapturedStderr().find("map.dat"), std::string::npos);
    EXPECT_TRUE(c.getNodes().empty());
    testing::internal::CaptureStderr();
    // A campaign whose folder does not exist also fails to load, with a line containing "missing".
    EXPECT_FALSE(Campaign("Missing").load());
    EXPECT_NE(testing::internal::GetCapturedStderr().find("missing"), std::string::npos);
}

namespace {

// A campaign folder with a precursor template, a galaxy of home and one
// target of chosen strength and owner.
class MissionFixture : public ::testing::Test {
protected:
    // Writes a default blueprint named kPrecursorName as the campaign's precursor template.
    // installedAIs lists "pacifist" at indices 3 and 5, so the strength 1 case can show which
    // duplicate is picked.
    MissionFixture() : cwd(dir.path())
    {
        BluePrint pre(kPrecursorName);
        ByteWriter out;
        pre.write(out);
        dir.write("Campaigns/M/Precursor.print", bytesOf(out.data()));
        installedAIs = {{"adaptive"}, {"hard"}, {"medium"}, {"pacifist"}, {"other"}, {"pacifist"}};
    }
    ~MissionFixture() override
    {
        // makeWorld sets theWorld to the world it returns, and each test frees that world.
        // Resetting theWorld and emptying installedAIs keeps later tests from seeing either.
        theWorld = nullptr;
        installedAIs.clear();
    }
    void galaxy(int strength, int owner)
    {
        TwoSystems g;
        g.list[1]->cRating = strength;
        g.list[1]->owner = owner;
        camp.take(g.list);
    }
    VNode& target() { return *camp.getNodes()[1]; }

    TempDir dir;
    ScopedCwd cwd;
    TestCampaign camp{"M"};
};

} // namespace

TEST_F(MissionFixture, WorldSetUpByStrength)
{
    struct Case {
        int strength;
        glm::ivec3 size;
        int computers;
        std::set<std::string> scripts;
    } cases[] = {
        {1, {8, 5, 8}, 1, {"pacifist"}},
        {2, {9, 6, 9}, 1, {"medium"}},
        {3, {10, 7, 10}, 1, {"hard", "adaptive"}},
        {4, {11, 8, 11}, 1, {"hard", "adaptive"}},
        {5, {12, 9, 12}, 2, {"hard", "adaptive"}},
        {18, {25, 22, 25}, 15, {"hard", "adaptive"}},
    };
    // World size is strength plus 7, plus 4 and plus 7: strength 5 gives 12 x 9 x 12 and 18 gives
    // 25 x 22 x 25. Computer players number 1 for strengths 1 to 4, 2 at strength 5 and 15 at
    // strength 18.
    for (const Case& c : cases) {
        SCOPED_TRACE("strength " + std::to_string(c.strength));
        galaxy(c.strength, 3);
        seedRandom(11);
        std::unique_ptr<World> w = mission::makeWorld(camp, target());
        EXPECT_EQ(theWorld, w.get());
        EXPECT_EQ(glm::ivec3(w->getWidth(), w->getHeight(), w->getDepth()), c.size);
        // Players 0 and 1 come first, with player 1 named "Test" and player 0 given a grey color2.
        // Computers follow, one per index from 2.
        ASSERT_EQ(w->playerCount(), 2 + c.computers);
        EXPECT_EQ(w->getPlayer(1)->name, "Test");
        EXPECT_EQ(w->getPlayer(0)->color2, glm::vec3(0.5f));
        ASSERT_NE(w->getPlayer(1)->getPrecursor(), nullptr);
        EXPECT_EQ(w->getPlayer(1)->getPrecursor()->getName(), kPrecursorName);
        // Every player from index 1 on reads designs from the campaign's folder.
        for (int i = 1; i < w->playerCount(); ++i)
            EXPECT_EQ(w->getPlayer(i)->getPrintDir(), "Campaigns/M");
        for (int k = 0; k < c.computers; ++k) {
            Player* p = w->getPlayer(2 + k);
            EXPECT_EQ(p->name, "ai" + std::to_string(k + 1));
            // Each computer starts from the design of the target's owner: owner 3 gives "T3 Base
            // 0" and owner 2 gives "T2 Base 0".
            EXPECT_EQ(p->startPrint, "T3 Base 0");
            EXPECT_TRUE(p->ready);
            ASSERT_TRUE(p->ai);
            // Scripts by strength: pacifist at 1, medium at 2, hard or adaptive from 3 on. With
            // "pacifist" at both 3 and 5, strength 1 must resolve to 5.
            EXPECT_TRUE(c.scripts.count(installedAIs[size_t(p->ai->getScriptID())].name));
        }
        // "pacifist" listed twice: the last.
        if (c.strength == 1)
            EXPECT_EQ(w->getPlayer(2)->ai->getScriptID(), 5);
    }
    // The draws: the equation draw, then the precursor draw, per computer.
    galaxy(5, 2);
    // Four draws after seed 12 cover the two computers at strength 5. Each computer takes one draw
    // for its script (odd gives index 1, "hard"; even gives index 0, "adaptive") and one for
    // precursorChoice modulo 6.
    seedRandom(12);
    const int d[4] = {randomInt(), randomInt(), randomInt(), randomInt()};
    seedRandom(12);
    std::unique_ptr<World> w = mission::makeWorld(camp, target());
    EXPECT_EQ(w->getPlayer(2)->ai->getScriptID(), d[0] % 2 ? 1 : 0);
    EXPECT_EQ(w->getPlayer(2)->precursorChoice, d[1] % 6);
    // The second computer's choice uses d[3], so its script took d[2].
    EXPECT_EQ(w->getPlayer(3)->precursorChoice, d[3] % 6);
    EXPECT_EQ(w->getPlayer(3)->startPrint, "T2 Base 0");
    // No entry of a name: index 0.
    installedAIs = {{"medium"}};
    // With only "medium" installed, the absent "pacifist" falls back to that first entry instead
    // of failing.
    EXPECT_EQ(mission::aiIndex("pacifist"), 0);
}

TEST_F(MissionFixture, WorldTypeAndTargets)
{
    std::map<int, std::set<int>> types;
    // Across 300 seeds, strength 3 must yield exactly types 3, 4, 6 and 7, and strength 4 must add
    // 5.
    for (uint32_t seed = 1; seed <= 300; ++seed) {
        seedRandom(seed);
        for (int s : {3, 4})
            types[s].insert(mission::worldType(s));
    }
    EXPECT_EQ(types[3], (std::set<int>{3, 4, 6, 7}));
    EXPECT_EQ(types[4], (std::set<int>{3, 4, 5, 6, 7}));

    galaxy(2, 3);
    // isTarget writes to stdout. Across these four calls, only the two lines "0" and "1" may
    // appear.
    testing::internal::CaptureStdout();
    EXPECT_FALSE(mission::isTarget(nullptr));
    EXPECT_FALSE(mission::isTarget(camp.getNodes()[0]));  // own system
    // The far system, owned by 3, is a target because its neighbour home is the player's. Once
    // home is given owner 1, it no longer is.
    EXPECT_TRUE(mission::isTarget(&target()));
    camp.getNodes()[0]->owner = 1;  // no own neighbour
    EXPECT_FALSE(mission::isTarget(&target()));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "0\n1\n");
}

TEST_F(MissionFixture, VictoryRuleAndSave)
{
    struct Case {
        int factions, units1, units2;
        bool won;
    } cases[] = {{3, 1, 0, true}, {4, 1, 0, true}, {3, 0, 0, false}, {2, 1, 0, false}, {3, 1, 1, false}};
    // won takes the faction count, player 1's units and player 2's units. It is true for 3 or 4
    // factions with player 1 alive and player 2 out. It is false with player 1 out, with only 2
    // factions, or with player 2 still alive.
    for (const Case& c : cases)
        EXPECT_EQ(mission::won(c.factions, c.units1, c.units2), c.won)
            << c.factions << " " << c.units1 << " " << c.units2;

    for (bool win : {false, true}) {
        SCOPED_TRACE(win ? "won" : "lost");
        galaxy(2, 3);
        // The progress file is removed so the read below shows only what finish itself wrote.
        std::filesystem::remove("Campaigns/M/map.dat");
        seedRandom(3);
        std::unique_ptr<World> w = mission::makeWorld(camp, target());
        // A second computer player alive does not matter.
        w->addPlayer(Player(3, "ai2", false));
        w->getPlayer(1)->units = 1;
        w->getPlayer(2)->units = win ? 0 : 2;
        const int carb = camp.getPreCarb();
        // On a win the target passes to owner 0 and its reward applies: 200 more carbon, and kind
        // 9 goes from 2 to 4. On a loss, owner 3, carbon and unlocks stay as they were. Either way
        // map.dat is written from the current systems.
        EXPECT_EQ(mission::finish(camp, target(), *w), win);
        EXPECT_EQ(target().owner, win ? 0 : 3);
        EXPECT_EQ(camp.getPreCarb(), carb + (win ? 200 : 0));
        EXPECT_EQ(camp.getUnlocks(9), 2 + (win ? 2 : 0));
        EXPECT_EQ(dir.read("Campaigns/M/map.dat"), bytesOf(writeGalaxy(camp.getNodes())));
    }
}

// A progress file or a template that cannot be read (a folder of its name
// among them) is refused as a missing or damaged one is: false, nothing
// changed, one line naming it and what was wrong.
TEST(CampaignFolder, FilesThatCannotBeReadAreRefusedAsMissingOnesAre)
{
    TempDir dir;
    ScopedCwd cwd(dir.path());
    // Three of the four templates are good. fighter.print is made bad per case below.
    for (const char* t : {"Precursor", "worker", "base"})
        dir.write(std::string("Campaigns/") + t + ".print", std::string("template ") + t);
    for (const badfile::Case& c : badfile::kCases) {
        // Each case damages both the progress file and one template in the same way.
        badfile::make(dir, "Campaigns/Bad/map.dat", c.kind);
        badfile::make(dir, "Campaigns/fighter.print", c.kind);
        Campaign bad("Bad");
        testing::internal::CaptureStderr();
        EXPECT_FALSE(bad.load()) << c.what;
        const std::string loadErr = testing::internal::GetCapturedStderr();
        // Removed after each case so the next case starts with no Campaigns/Bad.
        std::filesystem::remove_all("Campaigns/Bad");
        EXPECT_TRUE(bad.getNodes().empty()) << c.what;
        // The line must start with the path and "refused: ", contain the case's wording and be
        // exactly one line.
        EXPECT_EQ(loadErr.find("Campaigns/Bad/map.dat: refused: "), 0u) << c.what << ": " << loadErr;
        EXPECT_NE(loadErr.find(c.says), std::string::npos) << c.what << ": " << loadErr;
        EXPECT_EQ(std::count(loadErr.begin(), loadErr.end(), '\n'), 1) << c.what << ": " << loadErr;

        // A zero-byte template is copied as it is.
        if (c.kind == badfile::Kind::Empty) {
            // An empty fighter.print is valid input for makeFiles, so for that case only the load
            // is checked.
            std::filesystem::remove_all("Campaigns/fighter.print");
            continue;
        }
        testing::internal::CaptureStderr();
        // makeFiles must fail without leaving Campaigns/P. It must name the template with the
        // case's wording in a single line and leave the generation folder at "Blueprints".
        EXPECT_FALSE(Campaign("P").makeFiles()) << c.what;
        const std::string primeErr = testing::internal::GetCapturedStderr();
        std::filesystem::remove_all("Campaigns/fighter.print");
        EXPECT_EQ(fileState("Campaigns/P"), "nothing") << c.what;
        EXPECT_NE(primeErr.find(std::string("the template Campaigns/fighter.print: ") + c.says), std::string::npos)
            << c.what << ": " << primeErr;
        EXPECT_EQ(std::count(primeErr.begin(), primeErr.end(), '\n'), 1) << c.what << ": " << primeErr;
        EXPECT_EQ(getGenDir(), "Blueprints");
    }
}

namespace {

// A runtime folder's "Campaigns" with its four templates.
void writeTemplates(const TempDir& dir)
{
    // Each template's text names it, so a copy can be matched to its source, as with "template
    // fighter".
    for (const char* t : {"Precursor", "worker", "fighter", "base"})
        dir.write(std::string("Campaigns/") + t + ".print", std::string("template ") + t);
}

// What "another program" puts into a campaign's folder while the campaign
// is made, at the progress of its first faction: one entry at a name.
struct Intruder {
    const char* what;
    const char* name;  // in "Campaigns/New"
    badfile::Kind kind;
    bool link;         // a dangling link to "Campaigns/elsewhere" instead
};
// intrude reaches its case only through these file-scope values. The test sets them before
// makeFiles, and intrude clears intruder once it has acted.
const Intruder* intruder = nullptr;
const TempDir* intruderDir = nullptr;
std::string intruded;  // what stood there once it was put

void intrude(const std::string& text, float)
{
    // Acts only on the progress message for faction T1, when Campaigns/New already exists.
    if (!intruder || text != "Generating faction T1")
        return;
    const std::string path = std::string("Campaigns/New/") + intruder->name;
    // A link "../elsewhere" made in Campaigns/New points at Campaigns/elsewhere, which must still
    // not exist at the end.
    if (intruder->link)
        std::filesystem::create_symlink("../elsewhere", path);
    else
        badfile::make(*intruderDir, path, intruder->kind, badfile::Use::Write);
    // Records the entry's state before makeFiles goes on, for comparison with the folder
    // afterwards. Clearing intruder makes later progress calls do nothing.
    intruded = fileState(path);
    intruder = nullptr;
}

} // namespace

// Whatever stands at a new campaign's name, a folder (a played campaign),
// a file or a link (dangling too), is someone else's: nothing is written
// there and nothing of it changes or goes. Without "Campaigns" the folder
// cannot be made, and nothing is made.
TEST(CampaignFolder, ANameTakenIsNeverWrittenInto)
{
    TempDir dir;
    ScopedCwd cwd(dir.path());
    writeTemplates(dir);
    // A played campaign's files with map.dat read-only, a plain file, a dangling link and a link
    // to a folder outside: four kinds of entry already at a campaign name.
    dir.write("Campaigns/Played/map.dat", "the player's progress");
    dir.write("Campaigns/Played/T1 Base 0.print", "the player's design");
    ::chmod("Campaigns/Played/map.dat", 0444);
    dir.write("Campaigns/Plain", "x");
    std::filesystem::create_symlink("elsewhere", "Campaigns/Dangling");
    dir.write("Outside/Linked/Precursor.print", "outside");
    std::filesystem::create_directory_symlink("../Outside/Linked", "Campaigns/Linked");
    for (const char* name : {"Played", "Plain", "Dangling", "Linked"}) {
        // A snapshot of the whole tree before each attempt. It must match afterwards, so nothing
        // is created, changed or removed.
        const std::string before = fileState(dir.path());
        seedRandom(3);
        Campaign c(name);
        c.makeNewVMap();
        MakeFailure failure;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(c.makeFiles(&failure)) << name;
        const std::string err = testing::internal::GetCapturedStderr();
        // taken is set and file left empty because the refusal concerns the folder name, not a
        // file inside it.
        EXPECT_TRUE(failure.taken) << name;
        EXPECT_EQ(failure.file, "") << name;
        EXPECT_EQ(err, "campaign: Campaigns/" + std::string(name) + ": is there already; nothing written\n");
        EXPECT_EQ(fileState(dir.path()), before) << name;
        EXPECT_TRUE(campaignNameTaken(name)) << name;
    }
    // The lookup distinguishes case here: "played" does not match "Played".
    EXPECT_FALSE(campaignNameTaken("played"));

    // A directory with no Campaigns folder. Making Campaigns/Q fails with the system's message,
    // and the tree stays empty.
    TempDir bare;
    ScopedCwd inBare(bare.path());
    MakeFailure failure;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(Campaign("Q").makeFiles(&failure));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "campaign: Campaigns/Q: its folder could not be made: No such file or directory; nothing written\n");
    EXPECT_FALSE(failure.taken);
    EXPECT_EQ(fileState(bare.path()), "a folder holding");
}

// What another program puts into the folder a new campaign has just made is
// never opened, written over or taken away: the campaign stops at that name,
// takes away what it wrote and leaves the folder with the other's entry.
TEST(CampaignFolder, WhatAnotherProgramPutsInTheNewFolderStays)
{
    // Three intrusions: an empty design file, a pipe, and a dangling link named map.dat.
    const Intruder cases[] = {
        {"a design of theirs", "T3 Base 0.print", badfile::Kind::Empty, false},
        {"a pipe", "T1 0a.print", badfile::Kind::Pipe, false},
        {"a dangling link", "map.dat", badfile::Kind::Empty, true},
    };
    for (const Intruder& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        ScopedCwd cwd(dir.path());
        writeTemplates(dir);
        seedRandom(3);
        Campaign made("New");
        made.makeNewVMap();
        intruder = &c;
        intruderDir = &dir;
        // The hook is set only around makeFiles and cleared right after, so no later campaign
        // calls intrude.
        setProgressHook(intrude);
        MakeFailure failure;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(made.makeFiles(&failure));
        const std::string err = testing::internal::GetCapturedStderr();
        setProgressHook(nullptr);
        // taken is false because the folder was new, and file names the entry that stopped the
        // run.
        EXPECT_FALSE(failure.taken);
        EXPECT_EQ(failure.file, c.name);
        EXPECT_EQ(failure.why, "is there already");
        EXPECT_NE(err.find("Campaigns/New/" + std::string(c.name) + ": is there already; not made"),
                  std::string::npos) << err;
        // Removing the folder then fails, because the intruder's entry remains.
        EXPECT_NE(err.find("campaign: Campaigns/New was left: Directory not empty"), std::string::npos) << err;
        // The folder must hold only the intruder's entry, in the state it had when placed.
        // Everything the campaign wrote is gone.
        EXPECT_EQ(fileState("Campaigns/New"), "a folder holding " + std::string(c.name) + " (" + intruded + ")");
        // The link was never followed, so nothing appeared at its target.
        EXPECT_EQ(fileState("Campaigns/elsewhere"), "nothing");
    }
}

TEST(CampaignFolder, MakeFilesWritesTemplatesFactionsAndProgress)
{
    std::map<std::string, std::string> first;
    // Two runs from seed 21 in separate folders must produce the same file names and contents.
    for (int run = 0; run < 2; ++run) {
        TempDir dir;
        ScopedCwd cwd(dir.path());
        writeTemplates(dir);
        seedRandom(21);
        Campaign c("P");
        c.makeNewVMap();
        ASSERT_TRUE(c.makeFiles());
        // The generation folder reads "Blueprints" after makeFiles returns.
        EXPECT_EQ(getGenDir(), "Blueprints");
        std::map<std::string, std::string> files;
        for (const auto& e : std::filesystem::directory_iterator("Campaigns/P"))
            files[e.path().filename().string()] = dir.read("Campaigns/P/" + e.path().filename().string());
        // Four copied templates, 152 other files and map.dat.
        EXPECT_EQ(files.size(), 4u + 152u + 1u);
        EXPECT_EQ(files["fighter.print"], "template fighter");
        EXPECT_EQ(files["map.dat"], bytesOf(writeGalaxy(c.getNodes())));
        // Each of factions 1 to 4 has its base design among them.
        for (int t = 1; t <= 4; ++t)
            EXPECT_TRUE(files.count("T" + std::to_string(t) + " Base 0.print")) << t;
        if (run == 0)
            first = files;
        else
            EXPECT_EQ(files, first);
    }

    // A missing template: false with a line, and no folder left.
    TempDir dir;
    ScopedCwd cwd(dir.path());
    // Only an empty Campaigns folder exists. The first template checked, Precursor.print, is
    // reported missing, and Campaigns stays empty.
    std::filesystem::create_directories("Campaigns");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(Campaign("Q").makeFiles());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "campaign: the template Campaigns/Precursor.print is missing\n");
    EXPECT_EQ(fileState("Campaigns"), "a folder holding");
}

TEST(CampaignScreenRules, SizesCoordinatesColoursAndLines)
{
    // At 800 x 600 the rows are 50 high, the information box is 325 high, the map is 400 x 600,
    // the tech column is 200 wide and unlocks start at row 31. At 1920 x 1080 the rows are 51
    // high.
    const camp::ScreenSizes s = camp::screenSizes(800, 600);
    EXPECT_EQ(s.row, 50);
    EXPECT_EQ(s.boxHeight, 325);
    EXPECT_EQ(s.map, glm::ivec2(400, 600));
    EXPECT_EQ(s.techColumn, 200);
    EXPECT_EQ(s.unlockRow, 31);
    EXPECT_EQ(camp::screenSizes(1920, 1080).row, 51);

    const glm::vec2 map(400, 600);
    // Galaxy coordinates span -100..100 on each axis. The origin lands at the map's centre, and
    // (-100, 100) lands at (0, 600), so galaxy y 100 maps to pixel y 600.
    EXPECT_EQ(camp::galaxyToPixel({0, 0}, map), glm::vec2(200, 300));
    EXPECT_EQ(camp::galaxyToPixel({-100, 100}, map), glm::vec2(0, 600));
    EXPECT_EQ(camp::pixelToGalaxy({200, 300}, map), glm::vec2(0, 0));
    // pixelToGalaxy undoes galaxyToPixel to within float error.
    const glm::vec2 back = camp::pixelToGalaxy(camp::galaxyToPixel({30, -40}, map), map);
    EXPECT_NEAR(back.x, 30, 1e-4);
    EXPECT_NEAR(back.y, -40, 1e-4);

    TwoSystems g;
    std::vector<glm::vec3> pos;
    std::vector<glm::vec4> col;
    // Each end lists the link, so one link gives two segments of four vertices, all at z 0. The
    // colour is white from home to an owner 3 system, green when both ends are owner 0, and red
    // when neither is.
    camp::linkLines(g.list, pos, col);
    ASSERT_EQ(pos.size(), 4u);
    EXPECT_EQ(pos[0], glm::vec3(0, 0, 0));
    EXPECT_EQ(pos[1], glm::vec3(-5, 7, 0));
    EXPECT_EQ(col[0], glm::vec4(1, 1, 1, 1));  // frontier
    g.list[1]->owner = 0;
    camp::linkLines(g.list, pos, col);
    // col[3] is the fourth vertex, the far end of the second segment.
    EXPECT_EQ(col[3], glm::vec4(0, 1, 0, 1));
    g.list[0]->owner = 2;
    g.list[1]->owner = 4;
    camp::linkLines(g.list, pos, col);
    EXPECT_EQ(col[2], glm::vec4(1, 0, 0, 1));

    // The lines are the name, the strength, a heading, the resources, then one line per reward
    // with the kind's name and level.
    EXPECT_EQ(camp::systemLines(*g.list[1]), (std::vector<std::string>{"System 10.0.9.33", "Strength 2", "Rewards",
                                                                       "C 200 : H 200", getModName(9) + " +2"}));

    // The information box (325 high at 800 x 600, rows of 50): lines that do
    // not fit at 50 share its height down to 25; past that the last row
    // counts the rest.
    const auto lines = [](int n) {
        std::vector<std::string> out;
        for (int i = 0; i < n; ++i)
            out.push_back("line " + std::to_string(i));
        return out;
    };
    const struct {
        int count, row;
        size_t shown;
        std::string last;
    } boxes[] = {{4, 50, 4, "line 3"}, {6, 50, 6, "line 5"}, {8, 40, 8, "line 7"},
                 {13, 25, 13, "line 12"}, {30, 25, 13, "+ 18 more"}};
    // Rows start at 50 and shrink to fit. 6 lines fit at 50 (300 high), 8 need 325 / 8 = 40, and
    // 13 reach the floor of 25 (325 high). 30 lines show 12 plus "+ 18 more".
    for (const auto& b : boxes) {
        const camp::InfoRows rows = camp::infoRows(lines(b.count), 325, 50);
        EXPECT_EQ(rows.row, b.row) << b.count;
        ASSERT_EQ(rows.lines.size(), b.shown) << b.count;
        EXPECT_EQ(rows.lines.back(), b.last) << b.count;
        // Whatever the count, rows times row height never exceeds the box.
        EXPECT_LE(int(rows.lines.size()) * rows.row, 325) << b.count;
    }

    Campaign c("t");
    // totalsLines puts carbon first and slots third. unlockLines gives 19 lines, and index 2
    // reports kind 3 at its starting level 3.
    EXPECT_EQ(camp::totalsLines(c)[0], "500 allowed precursor carbon");
    EXPECT_EQ(camp::totalsLines(c)[2], "2 slots unlocked");
    ASSERT_EQ(camp::unlockLines(c).size(), 19u);
    EXPECT_EQ(camp::unlockLines(c)[2], getModName(3) + " level 3 unlocked");
}
