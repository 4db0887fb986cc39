#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/FontText.h"
#include "engine/GameOptions.h"
#include "engine/Local.h"
#include "frontend/Menus.h"
#include "support/GLFixture.h"
#include "ui/Component.h"
#include "ui/Container.h"
#include "ui/WidgetFixture.h"

/**
 * The menus on the test window, built from a copy of the runtime data at
 * 800 by 600 unless the fixture asks for another size ("MSAA" 0, so every image reads back directly); deleted
 * afterwards, fonts and texts with them.
 */
class MenuGL : public GameDataGLTest {
protected:
    void SetUp() override
    {
        GameDataGLTest::SetUp();
        gameOptions.setInt("XRES", windowSize.x);
        gameOptions.setInt("YRES", windowSize.y);
        gameOptions.setInt("MSAA", 0);
        loadGameData({"Textures", "Shaders", "Fonts", "Locals", "Blueprints", "ai"}, terrain);
        std::filesystem::create_directories(dir / "Replays");
        testing::internal::CaptureStdout();
        initRenText();
        setupLocal();
        testing::internal::GetCapturedStdout();
    }
    void TearDown() override
    {
        cleanupMenus();
        cleanRenText();
        GameDataGLTest::TearDown();
    }
    // The menus draw no terrain; a fixture whose tests start games loads it.
    Terrain terrain = Terrain::Skip;
    // The window the menus are built for; a derived fixture may change it
    // before `SetUp`.
    glm::ivec2 windowSize{800, 600};

    void build()
    {
        testing::internal::CaptureStdout();
        setupMenus(testgl::window());
        testing::internal::GetCapturedStdout();
    }
};

namespace menutest {

// A widget tree's image, brought up to date, rows from the top.
inline std::vector<uint8_t> draw(Component& c)
{
    c.update();
    return uitest::imageOf(c);
}

// Draws the screen, saves it as "<name>.png" in the test output and gives
// the number of pixels that are not black.
inline int saveScreen(Component& c, const std::string& name)
{
    const std::vector<uint8_t> px = draw(c);
    const glm::vec2 size = c.getSize();
    testgl::saveScreenshot(name, int(size.x), int(size.y), px);
    return testgl::countNot(px, 0, 0, 0);
}

// Ends the editor loop that a flow starts next at its first pass: Escape
// released, which the studio and the map maker take as leaving wherever the
// pointer is. (A close waiting when the flow's load ends would end the menus
// instead, as on any menu screen.)
inline void leaveEditorAtOnce()
{
    SDL_Event up{};
    up.type = SDL_KEYUP;
    up.key.keysym.sym = SDLK_ESCAPE;
    SDL_PushEvent(&up);
}

} // namespace menutest
