#pragma once

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/FontText.h"
#include "engine/GameOptions.h"
#include "engine/ShaderHelp.h"
#include "support/GLFixture.h"
#include "support/InputEvents.h"
#include "support/TempDir.h"
#include "ui/Component.h"
#include "ui/Container.h"
#include "ui/MultiContainer.h"

/**
 * Widgets on a real context: the "ui" program and the DejaVu faces of the
 * runtime directory, start-up's depth test and blending, "MSAA" 0 and
 * "FONT_RATIO" 0.4 (the settings are put back afterwards).
 */
class WidgetGL : public GLTest {
protected:
    static void SetUpTestSuite()
    {
        GLTest::SetUpTestSuite();
        ScopedCwd cwd(KORV_RUNDIR);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        initRenText();
        loadShaders("Shaders");
        testing::internal::GetCapturedStderr();
        testing::internal::GetCapturedStdout();
    }
    static void TearDownTestSuite()
    {
        cleanupShaders();
        cleanRenText();
    }
    void SetUp() override
    {
        GLTest::SetUp();
        saved = gameOptions.properties;
        gameOptions.setInt("MSAA", 0);
        gameOptions.setFloat("FONT_RATIO", 0.4f);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glClearColor(0, 0, 0, 1);
    }
    void TearDown() override
    {
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        gameOptions.properties = saved;
    }

    std::map<std::string, std::string> saved;
};

namespace uitest {

// A widget's image as RGBA rows read straight from its framebuffer: row 0 is
// the widget's top row (GL row 0), so nothing is flipped.
inline std::vector<uint8_t> imageOf(const Component& c)
{
    const glm::vec2 size = c.getSize();
    std::vector<uint8_t> px(size_t(size.x) * size_t(size.y) * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, c.getFBO());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, int(size.x), int(size.y), GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    return px;
}

// The colour of pixel (x, y), y from the top.
inline glm::ivec3 at(const std::vector<uint8_t>& px, int width, int x, int y)
{
    const uint8_t* p = &px[(size_t(y) * size_t(width) + size_t(x)) * 4];
    return glm::ivec3(p[0], p[1], p[2]);
}

// Within 2 of the colour, each channel.
inline bool near(glm::ivec3 a, glm::ivec3 b, int tolerance = 2)
{
    return glm::all(glm::lessThanEqual(glm::abs(a - b), glm::ivec3(tolerance)));
}

// Saves a widget's image for a person to look at; returns the path.
inline std::string save(const std::string& name, const Component& c)
{
    const glm::vec2 size = c.getSize();
    return testgl::saveScreenshot(name, int(size.x), int(size.y), imageOf(c));
}

// The widget tests' events: a left button or motion at (x, y), a key, typed
// text and the wheel, built by the input tests' helpers.
inline SDL_Event mouse(Uint32 type, int x, int y)
{
    return type == SDL_MOUSEMOTION ? ev::motion(x, y) : ev::button(type, SDL_BUTTON_LEFT, x, y, 0);
}

inline SDL_Event key(SDL_Keycode sym, Uint16 mod = 0, Uint32 type = SDL_KEYDOWN)
{
    return ev::key(type, sym, mod);
}

inline SDL_Event textInput(const std::string& text) { return ev::text(text.c_str()); }

inline SDL_Event wheel(int y) { return ev::wheel(y); }

// Where a widget of a shown tree sits: its top-left corner in the tree's
// pixels, found by walking the tree the way routing does (a paged
// container's current page, a container's scroll).
inline bool originOf(Component* node, const Component* widget, glm::vec2& out, glm::vec2 origin = glm::vec2(0.0f))
{
    if (node == widget) {
        out = origin;
        return true;
    }
    if (auto* pages = dynamic_cast<MultiContainer*>(node))
        return originOf(pages->getPane(pages->getCurrentPane()), widget, out, origin);
    auto* container = dynamic_cast<Container*>(node);
    if (!container)
        return false;
    for (const auto& [pos, child] : container->getChildren())
        if (child && originOf(child, widget, out, origin + pos + glm::vec2(0.0f, container->getScroll())))
            return true;
    return false;
}

} // namespace uitest
