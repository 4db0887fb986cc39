/*
 * Tests, using a framebuffer, that a unit built from a blueprint draws as the blueprint's own
 * design view does, in its owner's colours, and that the unit's merged mesh is culled, rebuilt,
 * refreshed and turned as its render level of detail and its modules require. The fixture sets up
 * a world with two coloured players, gives the "mod" and "unit" programs their projection and
 * texture units, and saves the global camera, which each test then points with lookAt. Pictures
 * are compared by coverage: a pixel counts as covered when any colour channel is nonzero.
 */
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <gtest/gtest.h>

#include "engine/Camera.h"
#include "engine/Model.h"
#include "engine/Random.h"
#include "engine/ShaderHelp.h"
#include "engine/Textures.h"
#include "support/GLFixture.h"
#include "support/WorldBuild.h"
#include "units/BluePrint.h"
#include "units/Module.h"
#include "units/OptiModel.h"
#include "units/Player.h"
#include "units/Structure.h"
#include "units/Unit.h"
#include "units/WorkModules.h"
#include "world/World.h"

namespace {

// Side of the square test frame in pixels; the coverage floors divide its area, so 256 * 256 / 50
// asks for at least 1310 covered pixels.
constexpr int kUnitShot = 256;

/** A thruster that counts its extra passes. */
class CountingThruster : public Thruster {
public:
    // The counter is held by reference, so the caller's int must outlive the thruster; setOn
    // decides whether the unit gives it the extra pass.
    CountingThruster(int x, int y, int z, bool on, int& passes) : Thruster(x, y, z, 1), passes(passes)
    {
        setOn(on);
    }
    // Counts calls instead of drawing, so a test can compare the number of extra passes against
    // the level of detail.
    void renderAlt(Unit*, glm::mat4, glm::mat4) override { ++passes; }

private:
    int& passes;
};

/** A half block whose render data turns it by fixed angles. */
class TurnedBlock : public Structure {
public:
    // Sits in the cell at the origin, so the cell centre the render data turns about is (0.5, 0.5,
    // 0.5), which is the point the reference mesh below is turned about.
    TurnedBlock(int side, glm::vec2 angles) : Structure(0, 0, 0, 1), angles(angles)
    {
        setDetail(1, side, 0);
        fillHP();
    }
    // The first component of 1 is the value healthOf reads for an undamaged module; the two angles
    // are what the unit's shader turns the vertices by.
    glm::vec4 getRenderData(Unit*, int) override { return glm::vec4(1.0f, angles, 0.0f); }

private:
    glm::vec2 angles;
};

/**
 * Units drawn into a framebuffer in a world of three players: 1 red and
 * blue, 2 green and yellow; the neutral player 0 keeps its own colours.
 */
class UnitRenderGLTest : public GameDataGLTest {
protected:
    void SetUp() override
    {
        GameDataGLTest::SetUp();
        loadGameData({"Textures", "Shaders"}, Terrain::Skip);
        makeStars(11);
        // Stdout is captured only while the running world is built, and the captured text is
        // dropped; the two calls must stay paired.
        testing::internal::CaptureStdout();
        running = std::make_unique<RunningWorld>();
        testing::internal::GetCapturedStdout();
        world = &running->world;
        const glm::vec3 colours[][2] = {{{0.8f, 0.05f, 0.05f}, {0.1f, 0.3f, 0.8f}},
                                        {{0.1f, 0.7f, 0.1f}, {0.9f, 0.8f, 0.1f}}};
        // Index i gives player id i + 1, with colours[i][0] as the first colour and colours[i][1]
        // as the second.
        for (int i = 0; i < 2; ++i) {
            world->addPlayer(Player(i + 1, "p" + std::to_string(i + 1), false));
            world->getPlayer(i + 1)->color = colours[i][0];
            world->getPlayer(i + 1)->color2 = colours[i][1];
        }
        // What the camera's projection step gives the programs.
        const glm::mat4 proj = glm::perspective(0.9f, 1.0f, 1.0f, 5000.0f);
        // Both programs get the same projection and the same sampler-to-unit mapping (0, 1, 3, 4),
        // so a unit and a design drawn with one view land on the same pixels.
        for (const char* name : {"mod", "unit"}) {
            const GLuint p = getShader(name);
            glUseProgram(p);
            glUniformMatrix4fv(glGetUniformLocation(p, "projectionMatrix"), 1, GL_FALSE, glm::value_ptr(proj));
            glUniform1i(glGetUniformLocation(p, "alb"), 0);
            glUniform1i(glGetUniformLocation(p, "phys"), 1);
            glUniform1i(glGetUniformLocation(p, "diffuse"), 3);
            glUniform1i(glGetUniformLocation(p, "spec"), 4);
        }
        // mainCam is global and lookAt changes it, so it is saved here and restored in TearDown.
        savedCam = mainCam;
    }
    void TearDown() override
    {
        mainCam = savedCam;
        // The world is released before the base fixture's teardown runs.
        running.reset();
        GameDataGLTest::TearDown();
    }

    // The "mod" program in a player's colours, as the studio shows a design.
    static void designColours(const Player& p)
    {
        // The colours stay in the program's uniform state, so they must be set before a design is
        // drawn, or it keeps whatever colours were set last.
        const GLuint mod = getShader("mod");
        glUseProgram(mod);
        glUniform3fv(glGetUniformLocation(mod, "pcol1"), 1, glm::value_ptr(p.color));
        glUniform3fv(glGetUniformLocation(mod, "pcol2"), 1, glm::value_ptr(p.color2));
    }

    // Looks at the point from above and to the side, from `distance` away;
    // the camera's cull sees the same eye.
    static glm::mat4 lookAt(glm::vec3 target, float distance)
    {
        // The direction is normalised so the eye is exactly `distance` from the target; the
        // unnormalised vector has length sqrt(8.25), about 2.87.
        const glm::vec3 eye = target + glm::normalize(glm::vec3(1.6f, 1.3f, 2.0f)) * distance;
        const glm::mat4 view = glm::lookAt(eye, target, glm::vec3(0, 1, 0));
        mainCam.view = view;
        // The camera keeps the eye position negated.
        mainCam.pos = -eye;
        return view;
    }

    // Draws into a fresh framebuffer cleared to black, with the module
    // textures bound as the game binds them, and reads it back.
    template <typename Draw>
    static std::vector<uint8_t> drawn(Draw draw)
    {
        return testgl::drawnFrame(kUnitShot, [&] {
            BluePrint::bindModuleTextures();
            draw();
        });
    }

    // Pixels covered in one picture and not in the other.
    static int coverageDiff(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
    {
        int n = 0;
        // Steps over RGBA bytes and ignores alpha; a pixel black in one picture and (0, 10, 0) in
        // the other adds 1. Both pictures must be the same size.
        for (size_t i = 0; i < a.size(); i += 4)
            n += (a[i] || a[i + 1] || a[i + 2]) != (b[i] || b[i + 1] || b[i + 2]);
        return n;
    }

    // The health the merged mesh holds for the vertices of a module.
    static float healthOf(const Unit& u, const Module* m)
    {
        const OptiModel* mesh = u.getModel();
        // Buffer 2 holds one vec4 of render data per vertex.
        const auto data = testgl::readBuffer<glm::vec4>(mesh->getVBO()[2]);
        size_t v = 0;
        for (const Module* seen : mesh->getVisible()) {
            if (seen == m)
                return data.at(v).x;
            // Vertex data has three floats per vertex, so modules of 108 and 72 floats put the
            // second module's first vertex at index 36; a module not visible in the mesh gives -1.
            v += size_t(seen->getModel()->getVertexSize() / 3);
        }
        return -1.0f;
    }

    // Owns the world that `world` points into.
    std::unique_ptr<RunningWorld> running;
    World* world = nullptr;
    Camera savedCam;
};

// Reads a built-in design into a blueprint that the caller owns.
std::unique_ptr<BluePrint> builtin(int choice)
{
    auto print = std::make_unique<BluePrint>("Builtin " + std::to_string(choice));
    print->read(builtinPrint(choice), nullptr);
    return print;
}

} // namespace

TEST_F(UnitRenderGLTest, DrawsLikeItsDesignInEachPlayersColours)
{
    const char* names[] = {"proto", "spy", "rover", "pre4", "pre5", "pre6", "HR Base"};
    Player library(1, "lib", false);
    library.setPrintDir(std::string(KORV_RUNDIR) + "/Blueprints");
    std::vector<std::unique_ptr<BluePrint>> owned;
    for (int choice = 0; choice < 7; ++choice) {
        // Six built-in prints are kept alive in `owned`; the seventh comes from the library
        // player's blueprint folder.
        BluePrint* print = choice < 6 ? owned.emplace_back(builtin(choice)).get() : library.getPrint("HR Base");
        const std::string name = names[choice];
        ASSERT_GT(print->getNumBlocks(), 0) << name;
        designColours(*world->getPlayer(1));
        const glm::vec3 c = print->getCenter();
        // Distance is 2.6 times the radius, but never under 5.2, so small designs still fit in the
        // frame.
        const glm::mat4 view = lookAt(c, 2.6f * std::max(print->getRadius(), 2.0f));
        std::unique_ptr<Unit> unit(print->buildUnit(1, true));
        unit->setPos(c);
        for (float heading : {0.0f, 1.2f}) {
            SCOPED_TRACE(name + " at " + std::to_string(heading));
            // The unit is given the same heading the design render gets below, so the two pictures
            // should cover the same pixels.
            unit->setFudge({c, glm::vec3(0.0f, heading, 0.0f)});
            const auto asUnit = drawn([&] { unit->render(view, 7, 0); });
            const auto asDesign = drawn([&] { print->render(view, heading, false, glm::ivec3(0), glm::ivec3(16)); });
            const int covered = testgl::countNot(asDesign, 0, 0, 0);
            EXPECT_GT(covered, kUnitShot * kUnitShot / 50);
            // The allowed difference grows with the area: 10000 covered pixels allow 54 differing
            // ones.
            EXPECT_LE(coverageDiff(asUnit, asDesign), covered / 200 + 4);
            const std::string tag = name + (heading == 0.0f ? "-0" : "-1.2");
            testgl::saveScreenshot("unit-" + tag, kUnitShot, kUnitShot, asUnit);
            testgl::saveScreenshot("unit-design-" + tag, kUnitShot, kUnitShot, asDesign);
        }
        // Another owner, another paint; a faction no player has is drawn in
        // the neutral colours.
        const auto first = drawn([&] { unit->render(view, 7, 0); });
        // Faction 2's colours must change the picture; faction 0 and the unowned faction 99 must
        // give identical pixels.
        unit->setFaction(2);
        const auto second = drawn([&] { unit->render(view, 7, 0); });
        EXPECT_NE(first, second) << name;
        testgl::saveScreenshot("unit-" + name + "-player2", kUnitShot, kUnitShot, second);
        unit->setFaction(0);
        const auto neutral = drawn([&] { unit->render(view, 7, 0); });
        unit->setFaction(99);
        EXPECT_EQ(drawn([&] { unit->render(view, 7, 0); }), neutral) << name;
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(UnitRenderGLTest, SkipsUnitsBehindTheCamera)
{
    // The identity view: the eye at the origin looking down -z, its
    // backward axis +z.
    mainCam.view = glm::mat4(1.0f);
    // With this view, the unit at z 0.01 lies just on the +z side and the one at z 0 does not;
    // only the second gets a mesh, and the culled unit is left with no model at all.
    mainCam.pos = glm::vec3(0.0f);
    std::unique_ptr<BluePrint> print = builtin(0);
    std::unique_ptr<Unit> beside(print->buildUnit(1, true)), behind(print->buildUnit(1, true));
    beside->setPos({5.0f, 0.0f, 0.0f});
    behind->setPos({5.0f, 0.0f, 0.01f});
    beside->render(mainCam.view, 10, 0);
    behind->render(mainCam.view, 10, 0);
    ASSERT_NE(beside->getModel(), nullptr);
    EXPECT_TRUE(beside->getModel()->isBuilt());
    EXPECT_GT(beside->getModel()->getSize(), 0);
    EXPECT_EQ(behind->getModel(), nullptr);
}

TEST_F(UnitRenderGLTest, ExtraPassAboveSevenForSwitchedOnModules)
{
    lookAt(glm::vec3(0.0f), 10.0f);
    int on = 0, off = 0;
    Unit unit(1);
    unit.addMod(new CountingThruster(1, 1, 1, true, on));
    unit.addMod(new CountingThruster(3, 1, 1, false, off));
    const struct {
        int lod;
        int passes;
    } cases[] = {{10, 1}, {8, 1}, {7, 0}, {5, 0}};
    for (const auto& c : cases) {
        on = off = 0;
        unit.render(mainCam.view, c.lod, 0);
        EXPECT_EQ(on, c.passes) << c.lod;
        EXPECT_EQ(off, 0) << c.lod;
    }
    // Both are in the merged mesh.
    EXPECT_EQ(unit.getModel()->getVisible().size(), 2u);
}

TEST_F(UnitRenderGLTest, RebuildsOnceAfterTheModuleListChanges)
{
    const glm::mat4 view = lookAt(glm::vec3(0.0f), 10.0f);
    std::unique_ptr<BluePrint> print = builtin(0);
    std::unique_ptr<Unit> unit(print->buildUnit(1, true));
    const size_t before = unit->getBlocks().size();
    unit->render(view, 10, 0);
    const OptiModel* first = unit->getModel();
    unit->render(view, 10, 0);
    // Mesh identity is checked by pointer: the same pointer means no rebuild happened.
    EXPECT_EQ(unit->getModel(), first) << "no rebuild without a change";

    // A module placed at cell (15, 15, 15), away from the built-in design, so it can later be
    // removed by that position.
    Module* added = int2Mod(1, 15, 15, 15);
    unit->addMod(added);
    EXPECT_EQ(unit->getModel(), first) << "the change only marks the mesh";
    unit->render(view, 10, 0);
    const OptiModel* second = unit->getModel();
    ASSERT_NE(second, first);
    EXPECT_EQ(std::count(second->getVisible().begin(), second->getVisible().end(), added), 1);
    unit->render(view, 10, 0);
    EXPECT_EQ(unit->getModel(), second);

    // Removing the module restores the original block count, and the next render rebuilds without
    // it.
    unit->removeMod(glm::vec3(15, 15, 15), 0, false);
    unit->render(view, 10, 0);
    const OptiModel* third = unit->getModel();
    EXPECT_EQ(unit->getBlocks().size(), before);
    EXPECT_EQ(std::count(third->getVisible().begin(), third->getVisible().end(), added), 0);
    unit->render(view, 10, 0);
    EXPECT_EQ(unit->getModel(), third);
}

TEST_F(UnitRenderGLTest, RenderDataRefreshesAboveFive)
{
    const glm::mat4 view = lookAt(glm::vec3(0.0f), 10.0f);
    std::unique_ptr<BluePrint> print = builtin(0);
    std::unique_ptr<Unit> unit(print->buildUnit(1, true));
    unit->render(view, 6, 0);
    Module* hit = unit->getModel()->getVisible().front();
    EXPECT_EQ(healthOf(*unit, hit), 1.0f);

    // Halving both resources takes health from 1.0 to 0.5, but only a render above level 5 writes
    // the new value into the mesh.
    hit->setRes(hit->getCarb() / 2, hit->getHydro() / 2);
    unit->render(view, 5, 0);
    EXPECT_EQ(healthOf(*unit, hit), 1.0f) << "far units keep their last data";
    unit->render(view, 6, 0);
    EXPECT_FLOAT_EQ(healthOf(*unit, hit), 0.5f);

    // A unit without modules draws nothing.
    Unit empty(1);
    const auto none = drawn([&] { empty.render(view, 10, 0); });
    // Even an empty unit gets a model, with size 0 and no covered pixels.
    EXPECT_EQ(empty.getModel()->getSize(), 0);
    EXPECT_EQ(testgl::countNot(none, 0, 0, 0), 0);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// The render data turns every vertex about its cell's centre: the second
// component about the cell's z axis, then the third about its x axis. The
// unit covers what the module's mesh turned so on the CPU covers.
TEST_F(UnitRenderGLTest, RenderDataTurnsModulesAboutTheirCellCentre)
{
    const glm::mat4 view = lookAt(glm::vec3(0.5f), 3.0f);
    const GLuint mod = getShader("mod");
    designColours(*world->getPlayer(1));
    // The reference mesh is drawn straight through the "mod" program, so full alpha and dmg are
    // set here for it.
    glUniform1f(glGetUniformLocation(mod, "alpha"), 1.0f);
    glUniform1f(glGetUniformLocation(mod, "dmg"), 1.0f);
    for (glm::vec2 angles : {glm::vec2(0.7f, 0.0f), glm::vec2(0.0f, 0.7f), glm::vec2(2.0f, -1.1f)}) {
        SCOPED_TRACE(testing::Message() << "turned " << angles.x << ", " << angles.y);
        Unit unit(1);
        auto* block = new TurnedBlock(2, angles);
        unit.addMod(block);
        const auto turned = drawn([&] { unit.render(view, 10, 0); });

        // The product Rz(angles.x) · Rx(angles.y); as a pure rotation, its upper 3×3 turns normals
        // as well.
        const glm::mat4 turn = glm::rotate(glm::rotate(glm::mat4(1.0f), angles.x, glm::vec3(0, 0, 1)), angles.y,
                                           glm::vec3(1, 0, 0));
        const Model* mesh = block->getModel();
        std::vector<float> pos = mesh->vertices(), norm = mesh->normals();
        for (size_t i = 0; i + 2 < pos.size(); i += 3) {
            // Moves the vertex to the cell centre, turns it, and moves it back. A z turn of 0.7
            // takes (1, 0.5, 0.5) to about (0.882, 0.822, 0.5).
            const glm::vec3 p = glm::vec3(turn * glm::vec4(pos[i] - 0.5f, pos[i + 1] - 0.5f, pos[i + 2] - 0.5f, 1.0f));
            const glm::vec3 n = glm::mat3(turn) * glm::vec3(norm[i], norm[i + 1], norm[i + 2]);
            for (int k = 0; k < 3; ++k) {
                pos[i + size_t(k)] = p[k] + 0.5f;
                norm[i + size_t(k)] = n[k];
            }
        }
        // The model is sized by vertex count, three floats per vertex.
        Model reference(mesh->getVertexSize() / 3);
        reference.setVertexData(std::move(pos));
        reference.setColorData(mesh->colors());
        reference.setNormalData(std::move(norm));
        const auto expected = drawn([&] {
            glUseProgram(mod);
            glUniformMatrix4fv(glGetUniformLocation(mod, "viewMatrix"), 1, GL_FALSE, glm::value_ptr(view));
            glUniformMatrix4fv(glGetUniformLocation(mod, "modelMatrix"), 1, GL_FALSE,
                               glm::value_ptr(glm::mat4(1.0f)));
            reference.render();
        });
        // The same block drawn alone, without the unit's render data turn; it must miss more than
        // a tenth of the reference, which shows each turn is visible.
        const auto still = drawn([&] { block->render(&unit, glm::mat4(1.0f), mod); });

        const int covered = testgl::countNot(expected, 0, 0, 0);
        ASSERT_GT(covered, kUnitShot * kUnitShot / 50);
        // Allows covered / 100 + 4 differing pixels, twice the slack of the design comparison.
        EXPECT_LE(coverageDiff(turned, expected), covered / 100 + 4);
        EXPECT_GT(coverageDiff(still, expected), covered / 10);
    }
}
