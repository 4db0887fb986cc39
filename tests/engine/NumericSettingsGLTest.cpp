// Every numeric setting read through its one accessor: whatever a player
// writes into "settings.ini", the program that reads it starts a world,
// sizes its text and moves its camera on finite numbers. Under the sanitizer
// build a cast of a value out of range aborts the test.
#include "engine/NumericSettings.h"

#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "engine/Camera.h"
#include "hud/HudRules.h"
#include "hud/PointerInput.h"
#include "support/GLFixture.h"
#include "support/InputEvents.h"
#include "ui/KChatBox.h"
#include "ui/Label.h"
#include "units/Player.h"
#include "world/World.h"

namespace {

class NumericSettingsGL : public GameDataGLTest {
protected:
    void SetUp() override
    {
        GameDataGLTest::SetUp();
        loadGameData({"Textures", "Shaders", "Fonts", "Locals", "Blueprints"}, Terrain::Skip);
        loadTexts();
        base = gameOptions.properties;
    }
    void TearDown() override
    {
        theWorld = nullptr;
        mainCam = Camera();
        GameDataGLTest::TearDown();
    }
    std::map<std::string, std::string> base;
};

bool finite(glm::vec3 v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

} // namespace

TEST_F(NumericSettingsGL, EveryKeyMissingOrUnusableLeavesAUsableProgram)
{
    for (const SettingRule& rule : settingRules()) {
        for (const char* value : {static_cast<const char*>(nullptr), "nan", "inf", "-1e30", "1e30"}) {
            SCOPED_TRACE(std::string(rule.key) + "=" + (value ? value : "(missing)"));
            gameOptions.properties = base;
            gameOptions.properties.erase(rule.key);
            if (value)
                gameOptions.setString(rule.key, value);
            EXPECT_EQ(settingValue(rule.setting), rule.def);

            // A world starts (its HUD sized from the window) and runs a frame.
            {
                World world(false);
                world.setSize(3, 2, 3);
                world.addPlayer(Player(1, "player", false));
                theWorld = &world;
                testing::internal::CaptureStdout();
                world.generate(true, 0, 2);
                world.step(14);
                testing::internal::GetCapturedStdout();
                theWorld = nullptr;
                const hud::Geometry g = hud::currentGeometry();
                EXPECT_GT(g.hudHeight, 0);
                EXPECT_LT(g.hudHeight, g.yres);
            }

            // Text at the widgets' size.
            const Label label(200, 40, "Carbon: 50", 0);
            EXPECT_GT(label.getFontSize(), 0.0f);
            const KChatBox chat(400, 200, nullptr);
            EXPECT_GT(chat.getTextSize(), 0.0f);
            EXPECT_TRUE(std::isfinite(chat.getTextSize()));

            // The camera turns and pans to finite places.
            mainCam = Camera();
            mainCam.setup();
            mainCam.mode = 0;
            doCamMotion(ev::motion(400, 300, 25, -40));
            mainCam.vel = glm::vec3(1.0f, 0.0f, 1.0f);
            mainCam.tick(14);
            EXPECT_TRUE(finite(mainCam.angle));
            EXPECT_TRUE(finite(mainCam.pos));
            EXPECT_NE(mainCam.pos, glm::vec3(0.0f));
            EXPECT_TRUE(finite(buildRay(400, 300)));
        }
    }
}
