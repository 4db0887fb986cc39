/*
 * Tests OptiModel, which merges modules into one mesh on the GL context that the GLTest fixture
 * provides. The first test checks which modules are left out as hidden by their neighbours, and
 * that the mesh size is the sum of the drawn modules' vertex counts. Later tests read the built
 * buffers back to check the attribute layout, the refusal of modules off the 16-cell grid or added
 * after a build, and that refreshed per-vertex data keeps the vertex ranges fixed at build time.
 * Modules are owned by a unique_ptr vector that outlives the mesh, which holds only raw pointers.
 */
#include "units/OptiModel.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Model.h"
#include "support/GLFixture.h"
#include "units/Module.h"
#include "units/Structure.h"

namespace {

using Modules = std::vector<std::unique_ptr<Module>>;

class OptiModelGLTest : public GLTest {};

// Makes a module of the given kind at the cell through int2Mod; Structure modules are set to a
// whole block.
Module* add(Modules& mods, int kind, glm::ivec3 c)
{
    mods.emplace_back(int2Mod(kind, c.x, c.y, c.z));
    if (auto* s = dynamic_cast<Structure*>(mods.back().get()))
        s->setDetail(0, 2, 0);  // a whole block
    return mods.back().get();
}

// Whole light blocks filling the box [from, to).
void box(Modules& mods, glm::ivec3 from, glm::ivec3 to)
{
    for (int x = from.x; x < to.x; ++x)
        for (int y = from.y; y < to.y; ++y)
            for (int z = from.z; z < to.z; ++z)
                add(mods, 1, {x, y, z});
}

// A whole block at the cell with whole blocks on its six faces, one of
// which (the +x face) is of the given kind instead.
void enclosed(Modules& mods, glm::ivec3 c, int plusXKind)
{
    add(mods, 1, c);
    for (glm::ivec3 d : {glm::ivec3(0, 1, 0), glm::ivec3(0, -1, 0), glm::ivec3(0, 0, 1), glm::ivec3(0, 0, -1),
                         glm::ivec3(-1, 0, 0)})
        add(mods, 1, c + d);
    add(mods, plusXKind, c + glm::ivec3(1, 0, 0));
}

// The model's vertex array holds three floats per vertex, matching the 3 * i indexing in
// BuffersHoldTheLayout.
int vertices(const Module* m)
{
    return m->getModel()->getVertexSize() / 3;
}

// Whether some drawn module sits at the cell.
bool drawn(const OptiModel& mesh, glm::ivec3 cell)
{
    for (const Module* m : mesh.getVisible())
        if (glm::ivec3(m->getPos()) == cell)
            return true;
    return false;
}

constexpr int kStructure = 1, kCDepot = 5, kHDepot = 6, kBWep = 9;

} // namespace

TEST_F(OptiModelGLTest, LeavesOutOnlyEnclosedModules)
{
    const glm::ivec3 mid(6, 6, 6);
    struct Case {
        const char* name;
        std::function<void(Modules&)> make;
        glm::ivec3 probe;
        bool probeDrawn;
        int visible;
    };
    const Case cases[] = {
        {"solid 3x3x3", [&](Modules& m) { box(m, mid - 1, mid + 2); }, mid, false, 26},
        {"on the shell, neighbours inside whole",
         [](Modules& m) {
             // x = 0 is the grid's edge and has no -x neighbour, so every block here counts as
             // exposed and all six are drawn.
             add(m, kStructure, {0, 5, 5});
             for (glm::ivec3 c : {glm::ivec3(1, 5, 5), glm::ivec3(0, 4, 5), glm::ivec3(0, 6, 5), glm::ivec3(0, 5, 4),
                                  glm::ivec3(0, 5, 6)})
                 add(m, kStructure, c);
         },
         {0, 5, 5}, true, 6},
        {"beside a weapon", [&](Modules& m) { enclosed(m, mid, kBWep); }, mid, true, 7},
        {"beside a half block",
         [&](Modules& m) {
             enclosed(m, mid, kStructure);
             static_cast<Structure*>(m.back().get())->setDetail(1, 2, 0);
         },
         mid, true, 7},
        {"beside a hydrogen depot", [&](Modules& m) { enclosed(m, mid, kHDepot); }, mid, true, 7},
        {"among carbon depots",
         [&](Modules& m) {
             // Carbon depots on all six faces do hide the centre; only the six depots are drawn.
             add(m, kStructure, mid);
             for (int axis = 0; axis < 3; ++axis)
                 for (int s : {-1, 1}) {
                     glm::ivec3 c = mid;
                     c[axis] += s;
                     add(m, kCDepot, c);
                 }
         },
         mid, false, 6},
        // Two modules at one cell: the later rules the grid, both are drawn.
        {"weapon then block at one cell",
         [&](Modules& m) {
             // The block added last at +x rules that cell and hides the centre. The weapon there
             // is still drawn: 5 + 2 neighbours = 7.
             enclosed(m, mid, kBWep);
             add(m, kStructure, mid + glm::ivec3(1, 0, 0));
         },
         mid, false, 7},
        {"block then weapon at one cell",
         [&](Modules& m) {
             enclosed(m, mid, kStructure);
             // Here the weapon rules the cell, so the centre shows and all 8 modules are drawn.
             add(m, kBWep, mid + glm::ivec3(1, 0, 0));
         },
         mid, true, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Modules mods;
        c.make(mods);
        OptiModel mesh;
        for (auto& m : mods)
            mesh.addModule(m.get());
        // Every module is added before the build; adds after it are refused, as
        // RefusesLateAndOffGridModules shows.
        mesh.genVAO();
        EXPECT_EQ(drawn(mesh, c.probe), c.probeDrawn);
        EXPECT_EQ(int(mesh.getVisible().size()), c.visible);
        int sum = 0;
        for (const Module* m : mesh.getVisible())
            sum += vertices(m);
        // The mesh size is the total vertex count of the visible modules only.
        EXPECT_EQ(mesh.getSize(), sum);
        if (c.visible == 26) {
            EXPECT_EQ(mesh.getSize(), 936);
        }
    }
}

TEST_F(OptiModelGLTest, BuffersHoldTheLayout)
{
    Modules mods;
    // Two touching blocks at (6,6,6) and (7,6,6). The weapon at (9,6,6) leaves a gap, so nothing
    // is hidden.
    box(mods, {6, 6, 6}, {8, 7, 7});
    add(mods, kBWep, {9, 6, 6});
    OptiModel mesh;
    for (auto& m : mods)
        mesh.addModule(m.get());
    // render builds the mesh on its own; no genVAO call is needed first.
    mesh.render();
    ASSERT_TRUE(mesh.isBuilt());
    const GLuint* vbo = mesh.getVBO();
    const int n = mesh.getSize();

    // Attribute slot, width, buffer.
    const struct {
        GLuint slot;
        GLint width;
        int buffer;
    } layout[] = {{0, 4, 0}, {1, 3, 1}, {3, 3, 3}, {4, 4, 2}, {5, 3, 4}};
    for (const auto& l : layout) {
        SCOPED_TRACE(l.slot);
        EXPECT_EQ(testgl::vertexAttribute(mesh.getVAO(), l.slot, GL_VERTEX_ATTRIB_ARRAY_ENABLED), GL_TRUE);
        EXPECT_EQ(testgl::vertexAttribute(mesh.getVAO(), l.slot, GL_VERTEX_ATTRIB_ARRAY_SIZE), l.width);
        EXPECT_EQ(GLuint(testgl::vertexAttribute(mesh.getVAO(), l.slot, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING)),
                  vbo[l.buffer]);
        // Every buffer holds one entry of its width per vertex, for example 4n floats for
        // positions.
        EXPECT_EQ(testgl::readBuffer<float>(vbo[l.buffer]).size(), size_t(n * l.width));
    }
    EXPECT_EQ(testgl::vertexAttribute(mesh.getVAO(), 2, GL_VERTEX_ATTRIB_ARRAY_ENABLED), GL_FALSE);

    const auto pos = testgl::readBuffer<glm::vec4>(vbo[0]);
    const auto data = testgl::readBuffer<glm::vec4>(vbo[2]);
    const auto cells = testgl::readBuffer<glm::vec3>(vbo[4]);
    int v = 0;
    // Vertices appear in getVisible order, each module's block lying right after the previous one.
    // Positions copy the model's xyz with w = 0, and the cell buffer repeats the module's
    // position.
    for (const Module* m : mesh.getVisible()) {
        const float* src = m->getModel()->vertices().data();
        for (int i = 0; i < vertices(m); ++i, ++v) {
            EXPECT_EQ(pos[v], glm::vec4(src[3 * i], src[3 * i + 1], src[3 * i + 2], 0.0f));
            EXPECT_EQ(cells[v], m->getPos());
            EXPECT_EQ(data[v], glm::vec4(1, 0, 0, 0));
        }
    }
    EXPECT_EQ(v, n);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(OptiModelGLTest, RefusesLateAndOffGridModules)
{
    Modules mods;
    Module* inside = add(mods, kStructure, {3, 3, 3});
    Module* offGrid = add(mods, kStructure, {16, 3, 3});
    Module* negative = add(mods, kStructure, {3, -1, 3});
    Module* late = add(mods, kStructure, {5, 5, 5});
    OptiModel mesh;

    testing::internal::CaptureStdout();
    mesh.addModule(inside);
    mesh.addModule(offGrid);
    mesh.addModule(negative);
    const std::string refused = testing::internal::GetCapturedStdout();
    // Each of the two off-grid modules prints one line, and the first names its cell as "16 3 3".
    EXPECT_EQ(std::count(refused.begin(), refused.end(), '\n'), 2) << refused;
    EXPECT_NE(refused.find("16 3 3"), std::string::npos) << refused;

    mesh.render();
    testing::internal::CaptureStdout();
    // After render the mesh is in use: the late module is refused with this message and never
    // drawn.
    mesh.addModule(late);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error adding to Optimodel already in use.\n");
    ASSERT_EQ(mesh.getVisible().size(), 1u);
    EXPECT_EQ(mesh.getVisible()[0], inside);
    EXPECT_EQ(mesh.getSize(), vertices(inside));
    mesh.genVAO();  // built once: a second build keeps the mesh
    EXPECT_EQ(mesh.getSize(), vertices(inside));
    EXPECT_EQ(testgl::readBuffer<glm::vec4>(mesh.getVBO()[0]).size(), size_t(vertices(inside)));
}

// A kept block that changes shape after the build still fills exactly the
// vertices it had, so the modules after it keep their own data.
TEST_F(OptiModelGLTest, RenderDataKeepsTheBuiltVertexCounts)
{
    Modules mods;
    auto* first = static_cast<Structure*>(add(mods, kStructure, {2, 2, 2}));
    Module* second = add(mods, kStructure, {8, 2, 2});
    first->fillHP();
    second->fillHP();
    OptiModel mesh;
    // Calling setData before any build is accepted.
    mesh.setData(nullptr, 1);  // nothing to feed before the build
    mesh.addModule(first);
    mesh.addModule(second);
    mesh.genVAO();
    const int n1 = vertices(first), n = mesh.getSize();

    // Changing the shape shrinks first's model, but the mesh still reserves n1 vertices for it.
    first->setDetail(2, 2, 0);  // a tetra now, with fewer vertices
    ASSERT_NE(vertices(first), n1);
    // Quartering both resources is expected to drop second's data x from 1 to 0.25 after the
    // refresh below.
    second->setRes(second->getCarb() / 4, second->getHydro() / 4);
    mesh.setData(nullptr, 1);

    const auto data = testgl::readBuffer<glm::vec4>(mesh.getVBO()[2]);
    ASSERT_EQ(int(data.size()), n);
    EXPECT_EQ(data[0].x, 1.0f);
    EXPECT_EQ(data[n1 - 1].x, 1.0f);
    // second's data starts at the built offset n1, not at first's new smaller count, and runs to n
    // - 1.
    EXPECT_FLOAT_EQ(data[n1].x, 0.25f);
    EXPECT_FLOAT_EQ(data[n - 1].x, 0.25f);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}
