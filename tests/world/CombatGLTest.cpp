#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include "engine/Camera.h"
#include "engine/Random.h"
#include "support/Battle.h"
#include "support/GLFixture.h"
#include "support/UnitWorld.h"
#include "units/Order.h"
#include "world/Effect.h"
#include "world/Projectile.h"

namespace {

constexpr int kCombatShot = 160;

class CombatGLTest : public GameDataGLTest {
protected:
    void SetUp() override
    {
        GameDataGLTest::SetUp();
        loadGameData({"Textures", "Shaders"});
        setupStaticModel();
        mainCam.setProj(glm::perspective(0.9f, 1.0f, 1.0f, 500.0f));
    }
    void TearDown() override
    {
        cleanupStaticModel();
        mainCam = Camera();
        theWorld = nullptr;
        GameDataGLTest::TearDown();
    }

    // The camera at `eye` looking at `at`, for the units' own view test too.
    static glm::mat4 look(glm::vec3 eye, glm::vec3 at)
    {
        mainCam.pos = -eye;
        mainCam.view = glm::lookAt(eye, at, glm::vec3(0, 1, 0));
        return mainCam.view;
    }
};

// Pixels brighter than a dim grey.
int lit(const std::vector<uint8_t>& rgba)
{
    int n = 0;
    for (size_t i = 0; i + 3 < rgba.size(); i += 4)
        n += rgba[i] + rgba[i + 1] + rgba[i + 2] > 60;
    return n;
}

// A rock (faction 0) and a worker of faction 1 with every module that shows
// a beam or a glow, its channel set as each beam needs.
struct Scene {
    UnitWorld w{2, 1, 2};
    std::unique_ptr<BluePrint> rockPrint = makePrint("Rock", {int2Mod(5, 0, 0, 0), int2Mod(5, 1, 0, 0)});
    std::unique_ptr<BluePrint> workPrint = makePrint(
        "Worker", {int2Mod(7, 0, 0, 0), int2Mod(4, 1, 0, 0), int2Mod(11, 2, 0, 0), int2Mod(13, 3, 0, 0),
                   int2Mod(12, 4, 0, 0), int2Mod(10, 5, 0, 0), int2Mod(8, 6, 0, 0), int2Mod(1, 3, 1, 0)});
    Unit* rock = w.place(*rockPrint, 0, glm::vec3(8, 4, 6));
    Unit* worker = w.place(*workPrint, 1, glm::vec3(8, 4, 11));
    AMine mine;
    ARepair repair;
    AAttack attack;

    void channel(Ability* a)
    {
        worker->clearOrders(true);
        worker->addOrder(new ChannelOrder(a, rock->getUUID(), rock->getPos()));
        worker->setChannel(a);
    }
};

} // namespace

// Every effect kind, a bolt and a shell, each drawn alone after a few
// ticks: something lights up, and the picture is saved for a look.
TEST_F(CombatGLTest, EffectsAndShotsDraw)
{
    Scene s;
    const int rock = s.rock->getUUID(), worker = s.worker->getUUID();
    const glm::vec3 o(0.0f), mid(8.0f, 4.5f, 8.5f);
    const glm::mat4 view = look(glm::vec3(8.0f, 9.0f, 17.0f), mid);

    struct Case {
        std::string name;
        Ability* channel;   // null: none needed
        int ticks;
        std::function<std::unique_ptr<Effect>()> make;
    };
    const Case cases[] = {
        {"death", nullptr, 10, [&] { return std::make_unique<DeathEffect>(mid, glm::vec3(1, 0.5f, 0), 1.0f); }},
        {"mine", nullptr, 10,
         [&] { return std::make_unique<MineEffect>(int2Mod(5, 0, 0, 0), s.rock->getPos(), o, glm::vec3(-0.5f)); }},
        {"flame", nullptr, 20,
         [&] { return std::make_unique<FlameEffect>(mid + glm::vec3(-3, 0, 0), glm::vec3(1, 0, 0), glm::vec3(6, 0, 0)); }},
        {"obstacle", nullptr, 10, [&] { return std::make_unique<ObstEffect>(mid, glm::vec3(1, 0, 0)); }},
        {"harvest", &s.mine, 60,
         [&] { return std::make_unique<HarvestEffect>(rock, o, worker, o, glm::vec3(0, 0, 1), true); }},
        {"repair", &s.repair, 30,
         [&] { return std::make_unique<RepairEffect>(worker, glm::vec3(1, 0, 0), rock, o, glm::vec3(0, 1, 0)); }},
        {"laser", &s.attack, 2,
         [&] { return std::make_unique<LaserEffect>(worker, glm::vec3(2, 0, 0), rock, o, glm::vec3(1, 0, 0)); }},
        {"ion", &s.attack, 2,
         [&] { return std::make_unique<IonEffect>(worker, glm::vec3(3, 0, 0), rock, o, glm::vec3(0.3f, 1, 1)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.channel)
            s.channel(c.channel);
        if (c.name == "repair") {
            Module* depot = s.rock->getMod(o);
            depot->setRes(depot->getCarb() * 0.5f, depot->getHydro());
        }
        seedRandom(3);
        auto e = c.make();
        for (int i = 1; i < c.ticks; ++i)
            e->tick(1);
        const auto pixels = testgl::drawnFrame(kCombatShot, [&] {
            e->tick(1);
            ASSERT_FALSE(e->isDone());
            // The game loop leaves the module textures bound from the units.
            BluePrint::bindModuleTextures();
            e->render(view);
        });
        testgl::saveScreenshot("effect-" + c.name, kCombatShot, kCombatShot, pixels);
        EXPECT_GT(testgl::countNot(pixels, 0, 0, 0), 15);
        if (c.name == "mine") {
            // The mined module is drawn whole, lit as in its unit.
            uint8_t brightest = 0;
            for (size_t i = 0; i + 3 < pixels.size(); i += 4)
                brightest = std::max({brightest, pixels[i], pixels[i + 1], pixels[i + 2]});
            EXPECT_GT(brightest, 60);
        }
    }

    // A bolt faces the camera in red; a shell is drawn in its owner's colours.
    const Projectile bolt(mid, mid + glm::vec3(1, 0, 0), Damage(1.0f), 0.2f, 1, 0);
    const Projectile shell(mid, mid + glm::vec3(20, 0, 0), Damage(1.0f), 0.5f, 1, 2);
    for (const auto& [name, drawn] : {std::pair{"bolt", &bolt}, std::pair{"shell", &shell}}) {
        const Projectile* p = drawn;   // a lambda may capture a variable, not a binding
        const auto pixels = testgl::drawnFrame(kCombatShot, [&] { p->render(view); });
        testgl::saveScreenshot(std::string("projectile-") + name, kCombatShot, kCombatShot, pixels);
        EXPECT_GT(lit(pixels), 15) << name;
    }
}

// The worker drawn at full detail shows its modules' glows (thruster,
// builder, miners, laser, charger); drawing builds its mesh, and an
// upgrade that only resizes a kept block makes the mesh stale again.
TEST_F(CombatGLTest, ModuleGlowsAndUpgradeMesh)
{
    Scene s;
    const glm::mat4 view = look(glm::vec3(8.0f, 8.0f, 17.0f), s.worker->getPos());
    s.channel(&s.attack);
    const auto drawUnit = [&](int lod) {
        return testgl::drawnFrame(kCombatShot, [&] {
            BluePrint::bindModuleTextures();
            s.worker->render(view, lod, 1);
        });
    };
    const auto plain = drawUnit(5);
    const auto glowing = drawUnit(10);
    testgl::saveScreenshot("unit-plain", kCombatShot, kCombatShot, plain);
    testgl::saveScreenshot("unit-glows", kCombatShot, kCombatShot, glowing);
    EXPECT_GT(lit(plain), 100);
    EXPECT_GT(testgl::countNot(glowing, 0, 0, 0), testgl::countNot(plain, 0, 0, 0));
    EXPECT_FALSE(s.worker->isOldModel());

    std::vector<Module*> mods;
    for (const Module* m : s.worker->getBlocks())
        mods.push_back(m->clone());
    for (Module* m : mods)
        if (m->getPos() == glm::vec3(3, 1, 0))
            m->setSize(2);
    auto bigger = makePrint("Worker 2", mods);
    const int before = s.worker->getNumBlocks();
    s.worker->upgrade(bigger.get());
    EXPECT_EQ(s.worker->getNumBlocks(), before);
    EXPECT_TRUE(s.worker->isOldModel());
}

// The seeded battle drawn every frame through the game loop ends on the
// same tick with the same survivors and resources as the headless one.
TEST_F(CombatGLTest, DrawnBattleMatchesHeadless)
{
    const BattleOutcome headless = runBattle(21, [](World& w) { w.step(1); });

    TestFramebuffer fb(256, 256);
    fb.bind();
    glEnable(GL_DEPTH_TEST);
    int frames = 0;
    const BattleOutcome drawn = runBattle(21, [&](World& w) {
        if (frames == 0) {
            look(glm::vec3(27.0f, 24.0f, 34.0f), glm::vec3(27.0f, 2.0f, 12.0f));
            mainCam.angle = glm::vec3(0.8f, 0.0f, 0.0f);
        }
        w.frame(testgl::window(), 1);
        if (++frames == 200)
            testgl::saveScreenshot("battle-frame-200", 256, 256, fb.read());
    });
    EXPECT_EQ(drawn.ticks, headless.ticks);
    EXPECT_EQ(drawn.alive1, headless.alive1);
    EXPECT_EQ(drawn.alive2, headless.alive2);
    EXPECT_EQ(drawn.after, headless.after);
    EXPECT_EQ(drawn.effectsSeen, headless.effectsSeen);
}

// A slow drawn game hands the frame several ticks at once: a unit falling
// onto a floor passes the same heights, frame for frame of four ticks, as
// in a headless game of one tick a frame.
TEST_F(CombatGLTest, DrawnFallOfFourTicksAFrameMatchesHeadless)
{
    auto walker = statPrint("Walker", statsOf(1.0f), {}, 0.5f, 0.5f);
    const auto fall = [&](const std::function<void(World&)>& fourTicks) {
        UnitWorld w(2, 2, 2);
        w.addFloor();
        Unit* u = w.place(*walker, 1, glm::vec3(8.5f, 28.5f, 8.5f));
        std::vector<float> heights;
        for (int frame = 0; frame < 40; ++frame) {
            fourTicks(w.world);
            heights.push_back(u->getPos().y);
        }
        return heights;
    };
    const std::vector<float> headless = fall([](World& w) {
        for (int t = 0; t < 4; ++t)
            w.step(1);
    });
    TestFramebuffer fb(64, 64);
    fb.bind();
    look(glm::vec3(20.0f, 20.0f, 20.0f), glm::vec3(8.5f, 8.0f, 8.5f));
    const std::vector<float> drawn = fall([](World& w) { w.frame(testgl::window(), 4); });
    EXPECT_EQ(drawn, headless);
    // It fell from the second layer of sectors onto the floor's top at y 1.
    EXPECT_GE(headless.back(), 1.0f);
    EXPECT_LT(headless.back(), 3.0f);
}
