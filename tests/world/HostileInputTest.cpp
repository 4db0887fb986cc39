// Files players share and records peers send, made by hand to hurt: each is
// refused with a console line, or what it starts ends by a limit of the
// game's, and the game goes on.
#include <climits>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ai/Equate.h"
#include "ai/LuaEq.h"
#include "engine/ByteStream.h"
#include "support/HostileScripts.h"
#include "support/TempDir.h"
#include "support/UnitWorld.h"
#include "units/Archive.h"
#include "units/Order.h"
#include "units/Player.h"
#include "units/UnitRecords.h"
#include "world/Feature.h"
#include "world/ProtoWorld.h"
#include "world/WorldLimits.h"

namespace {

using Bytes = std::vector<uint8_t>;

// What the case printed on both streams.
std::string console(const std::function<void()>& run)
{
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    run();
    return testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
}

// A position record (after its id) at the origin carrying one order record.
Bytes positionWith(const std::function<void(ByteWriter&)>& order)
{
    ByteWriter out;
    for (int i = 0; i < 6; ++i)
        out.f32(0.0f);
    out.u8(1);
    order(out);
    return out.data();
}

bool readPosition(Unit& u, const Bytes& b)
{
    ByteReader in(b);
    return u.readPPacket(in);
}

// A stored layout of w x h x d cells of one feature code (with its payload).
Bytes layoutOf(uint32_t w, uint32_t h, uint32_t d, uint8_t code, std::vector<uint8_t> payload = {})
{
    ByteWriter out;
    out.u32(w);
    out.u32(h);
    out.u32(d);
    const size_t cells = size_t(w) * h * d;
    out.data().reserve(12 + cells * (1 + payload.size()) + 1);
    for (size_t i = 0; i < cells; ++i) {
        out.u8(code);
        out.bytes(payload);
    }
    out.u8(0);
    return out.data();
}

// A 2 x 1 x 1 layout whose second cell is a level of that height.
Bytes levelOf(uint8_t height)
{
    ByteWriter out;
    out.u32(2);
    out.u32(1);
    out.u32(1);
    out.u8(kFlatform);
    out.u8(kLevel);
    out.u8(height);
    out.u8(0);
    return out.data();
}

bool layoutReads(const Bytes& b)
{
    ByteReader in(b);
    std::string why;
    const auto layout = ProtoWorld::read(in, &why);
    if (!layout)
        std::cerr << why << std::endl;
    return layout != nullptr;
}

struct HostileInput : ::testing::Test {
    HostileInput() : cwd(dir.path())
    {
        print = boxPrint("Box", {1, 1, 1}, 0.5f, 0.5f);
        unit = unitAt(*print, 1, glm::vec3(24, 2, 24));
        unit->setUUID(5);
        w.world.placeUnit(unit);
    }

    TempDir dir;
    ScopedCwd cwd;
    UnitWorld w{3, 2, 3};
    std::unique_ptr<BluePrint> print;
    Unit* unit = nullptr;
};

} // namespace

TEST_F(HostileInput, EachIsRefusedOrEndsAndTheGameGoesOn)
{
    // A unit the world knows under 5, and a second one.
    ASSERT_EQ(w.world.getUnit(5), unit);
    Unit* other = w.place(*print, 2, glm::vec3(8, 2, 8));

    struct Case {
        const char* name;
        std::function<bool()> run;   // true when the input was taken
        const char* said;            // the console line's telling part
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<Case> cases = {
        {"wait INT_MIN",
         [&] { return readPosition(*unit, positionWith([](ByteWriter& o) { o.u8(1); o.i32(INT_MIN); })); },
         "order 0 with a field out of range"},
        {"wait of a year",
         [&] { return readPosition(*unit, positionWith([](ByteWriter& o) { o.u8(1); o.i32(kMaxWaitTicks + 1); })); },
         "order 0 with a field out of range"},
        {"move to NaN y",
         [&] {
             return readPosition(*unit, positionWith([&](ByteWriter& o) {
                 o.u8(2); o.f32(10); o.f32(nan); o.f32(10); o.f32(1);
             }));
         },
         "order 0 with a field out of range"},
        {"attack move to infinite z",
         [&] {
             return readPosition(*unit, positionWith([&](ByteWriter& o) {
                 o.u8(5); o.f32(10); o.f32(2); o.f32(INFINITY); o.f32(1);
             }));
         },
         "order 0 with a field out of range"},
        {"move within NaN",
         [&] {
             return readPosition(*unit, positionWith([&](ByteWriter& o) {
                 o.u8(2); o.f32(10); o.f32(2); o.f32(10); o.f32(nan);
             }));
         },
         "order 0 with a field out of range"},
        {"escort within NaN",
         [&] { return readPosition(*unit, positionWith([&](ByteWriter& o) { o.u8(6); o.i32(5); o.f32(nan); })); },
         "order 0 with a field out of range"},
        {"channel at NaN",
         [&] {
             return readPosition(*unit, positionWith([&](ByteWriter& o) {
                 o.u8(3); o.u8(6); o.i32(5); o.f32(1); o.f32(nan); o.f32(1);
             }));
         },
         "order 0 with a field out of range"},
        {"summary record under another id",
         [&] {
             ByteWriter out;
             other->writeBPacket(out);
             ByteReader in(out.data());
             return unit->readBPacket(in);
         },
         "is not the unit's"},
        {"structure record under another id",
         [&] {
             ByteWriter out;
             other->writeSPacket(out, nullptr);
             ByteReader in(out.data());
             return unit->readSPacket(in);
         },
         "is not the unit's"},
        {"map of 125 x 125 x 125", [&] { return layoutReads(layoutOf(125, 125, 125, 0)); }, "above the 512 MiB"},
        {"map of 80 x 80 x 80", [&] { return layoutReads(layoutOf(80, 80, 80, 0)); }, "above the 512 MiB"},
        {"map of 40 x 40 x 40 towers", [&] { return layoutReads(layoutOf(40, 40, 40, kBuilding)); },
         "above the 512 MiB"},
        {"level height 0", [&] { return layoutReads(levelOf(0)); }, "level height 0 at cell 1 0 0 is outside 1 to 16"},
        {"level height 17", [&] { return layoutReads(levelOf(17)); }, "level height 17 at cell 1 0 0 is outside 1 to 16"},
        {"equation file of 50 MB",
         [&] {
             dir.write("ai/huge.txt", "bmine:" + std::string(50u << 20, '1') + "\n");
             Equate eq;
             eq.load("huge");
             return eq.eval("bmine") != 0;
         },
         "ai/huge.txt is larger than 1 MiB; not read"},
    };
    for (const Case& c : cases) {
        bool taken = true;
        const std::string said = console([&] { taken = c.run(); });
        EXPECT_FALSE(taken) << c.name;
        EXPECT_NE(said.find(c.said), std::string::npos) << c.name << ": " << said;
    }

    // The unit kept its id and its orders, and the world steps on.
    EXPECT_EQ(unit->getUUID(), 5);
    EXPECT_EQ(w.world.getUnit(5), unit);
    EXPECT_EQ(w.world.getUnit(other->getUUID()), other);
    for (int i = 0; i < 50; ++i)
        w.world.step(1);
}

TEST_F(HostileInput, WaitsAtTheEdgesOfTheirRangeEnd)
{
    // The longest wait a record may carry, ticked by the largest steps: no
    // wrap, and it ends.
    WaitOrder longest(kMaxWaitTicks);
    EXPECT_FALSE(longest.tick(kMaxWaitTicks - 1, unit));
    EXPECT_TRUE(longest.tick(INT_MAX, unit));
    WaitOrder negative(INT_MIN);
    EXPECT_TRUE(negative.tick(INT_MAX, unit));
}

TEST_F(HostileInput, ChainOfTwentyThousandDesignsLoadsWithoutRecursion)
{
    constexpr int kChain = 20000;
    for (int i = 0; i < kChain; ++i) {
        BluePrint link("D" + std::to_string(i));
        link.add(int2Mod(1, 0, 0, 0));
        auto* archive = new Archive(1, 0, 0);
        archive->addName("D" + std::to_string((i + 1) % kChain));   // the last names the first
        link.add(archive);
        const auto bytes = link.toBytes();
        dir.write("Blueprints/D" + std::to_string(i) + ".print", std::string(bytes.begin(), bytes.end()));
    }
    Player p(1, "a", false);
    BluePrint* first = p.getPrint("D0");
    ASSERT_TRUE(first->isLoaded());
    // Every link was read once, and the last names the first again.
    BluePrint* last = p.getPrint("D" + std::to_string(kChain - 1));
    EXPECT_TRUE(last->isLoaded());
    const Ability* back = last->findAbility(int(AbleType::Build), 1, false);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(static_cast<const ABuild*>(back)->getPrint(), first);
}

// The scripts that cost far more than their instructions, as tuning queries
// and at load: each ends by its own limit (at load the error it names), never
// by the wall-clock limit behind the budget.
TEST_F(HostileInput, ScriptsEndWithinTheirBudget)
{
    for (const HostileScript& script : kHostileScripts) {
        const std::string body = script.body;
        if (body.find("glm.") != std::string::npos)
            continue;
        SCOPED_TRACE(script.name);
        dir.write("ai/h.lua", "function hostile()\n" + body + "\nend\nfunction healthy() return 3 end\n" + body + "\n");
        LuaEq eq;
        const std::string loading = console([&] { eq.load("h"); });
        if (*script.error)
            EXPECT_NE(loading.find(script.error), std::string::npos) << loading;
        float answer = 0;
        const std::string query = console([&] { answer = eq.eval("hostile"); });
        EXPECT_TRUE(std::isfinite(answer));
        for (const std::string& said : {loading, query})
            EXPECT_EQ(said.find(wallClockEnd()), std::string::npos) << said;
    }
}

// A shared design's weapon may reach further than any world: its idle search
// for targets walks the rings that hold sectors of the grid, so a tick ends.
TEST_F(HostileInput, WeaponOfEndlessReachIdlesWithinATick)
{
    auto gun = makePrint("Gun", {new StatModule(0, 0, 0, statsOf(0, 1e9f, 1))}, {new AAttack()});
    Unit* shooter = w.place(*gun, 1, glm::vec3(40, 8, 40));
    Sector* home = w.world.sectorAt(shooter->getPos());
    ASSERT_NE(home, nullptr);
    ASSERT_EQ(home->getIndex(), glm::ivec3(2, 0, 2));
    // Two rings reach the far corner of the 3 x 2 x 3 grid.
    EXPECT_EQ(home->ringsInGrid(INT_MAX), 2);
    EXPECT_EQ(home->ringsInGrid(1), 1);
    EXPECT_EQ(w.world.getSector(glm::ivec3(1, 1, 1))->ringsInGrid(INT_MAX), 1);
    EXPECT_FALSE(home->testAttack(shooter, INT_MAX, false));
    for (int i = 0; i < 10; ++i)
        w.world.step(1);
}
