#include "engine/StarGen.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include "engine/GameOptions.h"
#include "engine/Random.h"
#include "support/BadFiles.h"
#include "support/TempDir.h"

namespace {

void expectColour(const glm::vec3& actual, const glm::vec3& expected)
{
    EXPECT_NEAR(actual.r, expected.r, 1e-3);
    EXPECT_NEAR(actual.g, expected.g, 1e-3);
    EXPECT_NEAR(actual.b, expected.b, 1e-3);
}

/** Sets "APACK" for one test and restores the settings afterwards. */
class PackSetting {
public:
    explicit PackSetting(const std::string& pack) : saved(gameOptions.properties)
    {
        gameOptions.setString("APACK", pack);
    }
    ~PackSetting() { gameOptions.properties = saved; }

private:
    std::map<std::string, std::string> saved;
};

} // namespace

TEST(StarGen, TemperatureRamp)
{
    expectColour(temp2Color(0.0f), {1, 0, 0});
    expectColour(temp2Color(0.25f), {1, 1, 0});
    expectColour(temp2Color(0.4999f), {1, 1, 0.9996f});
    expectColour(temp2Color(0.5f), {0, 0, 1});
    expectColour(temp2Color(0.85f), {0.9975f, 0.9975f, 1});
    expectColour(temp2Color(0.8501f), {0, 0, 0.5003f});
    expectColour(temp2Color(NAN), {1, 1, 1});
    expectColour(desat({1, 0, 0}, 0.5f), {2.0f / 3, 1.0f / 6, 1.0f / 6});
    expectColour(desat({0.2f, 0.4f, 0.9f}, 0.0f), {0.5f, 0.5f, 0.5f});
}

TEST(StarGen, FrandStaysBelowOne)
{
    seedRandom(7);
    for (int i = 0; i < 100000; ++i) {
        const float f = frand();
        ASSERT_GE(f, 0.0f);
        ASSERT_LT(f, 1.0f);
    }
}

TEST(StarGen, GalaxySplitsIntoItsParts)
{
    const struct { int num; bool dust; int inner, outer, disc, glow; } cases[] = {
        {150, true, 45, 30, 75, 68},
        {150, false, 45, 30, 75, 23},
        {10, true, 3, 2, 5, 5},
        {151, true, 46, 31, 76, 68}, // the parts share index 45 and 75
        {0, true, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        const GalaxyParts parts = galaxyParts(c.num, c.dust);
        EXPECT_EQ(parts.inner, c.inner) << c.num;
        EXPECT_EQ(parts.outer, c.outer) << c.num;
        EXPECT_EQ(parts.disc, c.disc) << c.num;
        EXPECT_EQ(parts.glow, c.glow) << c.num;
    }

    seedRandom(1);
    StarList positions, colours;
    const glm::mat4 form = glm::translate(glm::mat4(1.0f), glm::vec3(1000, 0, 0));
    genSpiralGalaxy(150, 5000, positions, colours, form, true);
    ASSERT_EQ(positions.size(), 150u + 68u);
    ASSERT_EQ(colours.size(), positions.size());
    for (size_t i = 0; i < positions.size(); ++i) {
        const bool glow = i >= 150;
        EXPECT_EQ(colours[i].a, 1.0f);
        if (glow) {
            // Dusty glow: sized by distance from the centre, dim.
            EXPECT_GT(positions[i].w, 20.0f);
            EXPECT_LE(positions[i].w, 80.0f);
            EXPECT_LE(glm::max(colours[i].r, glm::max(colours[i].g, colours[i].b)), 0.1001f);
        } else {
            EXPECT_EQ(positions[i].w, 1.0f);
            // Placed by the form: around x = 1000, within the galaxy's reach.
            EXPECT_LT(glm::length(glm::vec3(positions[i]) - glm::vec3(1000, 0, 0)), 5000 * 3.2f);
        }
    }
}

TEST(StarGen, NebulaFollowsTheNoise)
{
    StarList positions, colours;
    genNebula(positions, colours, glm::mat4(1.0f), 30);
    // The positive cells of the noise on the whole-number grid (with the
    // reference's fastfloor), counted by an independent port.
    ASSERT_EQ(positions.size(), 7249u);
    for (size_t i = 0; i < positions.size(); ++i) {
        EXPECT_GT(positions[i].w, 0.0f);
        EXPECT_LE(positions[i].w, 400.0f);
        EXPECT_EQ(std::fmod(positions[i].x, 250.0f), 0.0f);
        EXPECT_EQ(colours[i], glm::vec4(0.2f, 0.2f, 0.2f, 1));
    }
}

TEST(StarGen, ProceduralSkyRepeatsUnderOneSeed)
{
    StarList a, ac, b, bc;
    seedRandom(1234);
    genProceduralSky(a, ac);
    seedRandom(1234);
    genProceduralSky(b, bc);
    ASSERT_EQ(a, b);
    ASSERT_EQ(ac, bc);
    // One large galaxy, ten small ones (150 to 1650 points and glow each), a nebula.
    EXPECT_GT(a.size(), 11500u + 10 * 217u + 7249u);
    EXPECT_LT(a.size(), 11500u + 10 * 2400u + 7249u);
    for (const glm::vec4& p : a)
        ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z) && p.w > 0);
}

// One point far along +X, coloured (1, 0.5, 0.25), and three at the origin
// (counted among the points, giving no light): a 2 x 2 face's texel centres
// look along (+-0.5, +-0.5) off the face's axis, so a +X texel takes
// cos = 1 / sqrt(1.5) of the point's light, a +Y texel on the +X side
// 0.5 / sqrt(1.5), one on the -X side none, and the -X face none at all.
TEST(StarGen, DiffuseFaceSumsEachPointsLightByItsAngle)
{
    const StarList positions = {{1000, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}};
    const StarList colours = {{1, 0.5f, 0.25f, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}};
    const float full = 2.0f / 4.0f / std::sqrt(1.5f);
    const auto byte = [](float v) { return int(std::lround(v * 255.0f)); };
    const auto texel = [](const std::vector<uint8_t>& face, int x, int y) {
        const uint8_t* p = &face[size_t(y * 2 + x) * 3];
        return glm::ivec3(p[0], p[1], p[2]);
    };

    const std::vector<uint8_t> px = diffuseFace(0, 2, positions, colours);
    ASSERT_EQ(px.size(), 12u);
    for (int t = 0; t < 4; ++t)
        EXPECT_EQ(texel(px, t % 2, t / 2), glm::ivec3(byte(full), byte(full / 2), byte(full / 4))) << t;
    const std::vector<uint8_t> nx = diffuseFace(1, 2, positions, colours);
    EXPECT_TRUE(std::all_of(nx.begin(), nx.end(), [](uint8_t v) { return v == 0; }));
    // +Y: the texels whose direction leans towards +X.
    const std::vector<uint8_t> py = diffuseFace(2, 2, positions, colours);
    int lit = 0;
    for (int t = 0; t < 4; ++t) {
        const glm::ivec3 c = texel(py, t % 2, t / 2);
        if (c.r == 0)
            continue;
        ++lit;
        EXPECT_EQ(c.r, byte(full / 2)) << t;
    }
    EXPECT_EQ(lit, 2);

    // Too bright clamps to white; a NaN colour gives no light; no points, none.
    EXPECT_EQ(texel(diffuseFace(0, 2, {{1, 0, 0, 1}}, {{9, 9, 9, 1}}), 0, 0), glm::ivec3(255));
    const float nan = std::nanf("");
    EXPECT_EQ(texel(diffuseFace(0, 2, {{1, 0, 0, 1}}, {{nan, 1, 0, 1}}), 0, 0).r, 0);
    EXPECT_EQ(diffuseFace(4, 3, {}, {}), std::vector<uint8_t>(27, 0));
}

// A pack's script that cannot be opened is told in one line, a pipe never
// waited on, and the sky is generated. One that opens is the pack's script,
// whatever it gives (an empty file, a read that fails: no sky).
TEST(StarGen, APackScriptThatCannotBeReadGivesTheGeneratedSky)
{
    TempDir dir;
    ScopedCwd cwd(dir.path());
    PackSetting pack("Bad");
    const std::string path = "Packs/Bad/stars.lua";
    for (const badfile::Case& c : badfile::kCases) {
        std::filesystem::remove_all(dir / path);
        badfile::make(dir, path, c.kind);
        StarList positions, colours;
        testing::internal::CaptureStderr();
        const std::string script = starScriptPath();
        genStarPoints(positions, colours);
        const std::string err = testing::internal::GetCapturedStderr();
        if (c.kind == badfile::Kind::Empty || c.kind == badfile::Kind::ReadFails) {
            EXPECT_EQ(script, path) << c.what;
            EXPECT_TRUE(positions.empty()) << c.what << ": the script alone";
            continue;
        }
        EXPECT_EQ(script, "") << c.what;
        EXPECT_GT(positions.size(), 20000u) << c.what;
        const std::string line = path + ": " + c.says;
        EXPECT_EQ(err.find(line), 0u) << c.what << ": " << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 2) << "one line for each look: " << err;
    }
}

TEST(StarGen, PackScriptOnlyForPlainNamesThatHaveOne)
{
    TempDir dir;
    ScopedCwd cwd(dir.path());
    dir.write("Packs/Night/stars.lua", "function generate() addPoint(glm.vec4(1), glm.vec3(1)) end");
    dir.write("Packs/Bare/pack.ini", "");
    dir.write("stars.lua", "function generate() end");
    const struct { const char* pack; const char* path; } cases[] = {
        {"Night", "Packs/Night/stars.lua"},
        {"Bare", ""},
        {"", ""},
        {"..", ""},
        {"Night/../Night", ""},
        {"../Packs/Night", ""},
        {"Night ", ""},
    };
    for (const auto& c : cases) {
        PackSetting pack(c.pack);
        EXPECT_EQ(starScriptPath(), c.path) << c.pack;
    }

    {
        PackSetting pack("Night");
        StarList positions, colours;
        genStarPoints(positions, colours);
        EXPECT_EQ(positions.size(), 1u);  // the script alone
    }
    {
        PackSetting pack("Bare");
        StarList positions, colours;
        genStarPoints(positions, colours);
        EXPECT_GT(positions.size(), 20000u);  // the generated sky
    }
    {
        dir.write("Packs/Broken/stars.lua", "this is not lua");
        PackSetting pack("Broken");
        StarList positions, colours;
        testing::internal::CaptureStderr();
        genStarPoints(positions, colours);
        testing::internal::GetCapturedStderr();
        EXPECT_TRUE(positions.empty());  // no fall-back to the generated sky
    }
}
