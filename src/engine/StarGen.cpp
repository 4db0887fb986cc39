/*
 * Builds the star backdrop's points as two parallel lists of positions and colours, and sums their
 * light into diffuse cube-map faces. genStarPoints takes the art pack's star script when
 * starScriptPath finds one, and otherwise calls genProceduralSky. genProceduralSky fills the lists
 * through genSpiralGalaxy and genNebula, and each point goes through its placement matrix before
 * it is appended. Every random value comes from randomInt, directly or through frand, so the order
 * of calls fixes the sky for a given seed. diffuseFace only reads the finished lists.
 */
#include "engine/StarGen.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>

#include <fcntl.h>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/FileSystem.h"
#include "engine/GameOptions.h"
#include "engine/Random.h"
#include "engine/SimplexNoise.h"
#include "engine/StarScape.h"
#include "engine/Vao.h"

namespace {

constexpr float kQuarterTurn = 1.570795f;

// Only names of 1 to 64 letters, digits, '-' or '_' pass, so a name can hold no '/' or '.' and the
// path built from it stays one folder below Packs.
bool isPlainFolderName(const std::string& name)
{
    if (name.empty() || name.size() > 64)
        return false;
    for (unsigned char c : name)
        if (!std::isalnum(c) && c != '-' && c != '_')
            return false;
    return true;
}

// Whether the pack has its script: a regular file that opens. Anything else
// there is told in one line and the sky is generated.
bool hasScript(const std::string& path)
{
    OpenFailure failure;
    if (openRegularFile(path.c_str(), O_RDONLY, &failure))
        return true;
    // A file that is simply absent (kind 0 with ENOENT or ENOTDIR) is a pack without a script and
    // prints nothing; any other failure is named.
    if (failure.kind != 0 || (failure.error != ENOENT && failure.error != ENOTDIR))
        std::fprintf(stderr, "%s: %s; not read\n", path.c_str(), describeOpenFailure(failure).c_str());
    return false;
}

// Three draws in the order x, y, z; the axis is not normalised here, and glm::rotate normalises
// it.
glm::vec3 randomAxis()
{
    const float x = 2 * frand() - 1;
    const float y = 2 * frand() - 1;
    const float z = 2 * frand() - 1;
    return {x, y, z};
}

glm::mat4 randomTurn()
{
    const float angle = frand() * 6.282f;
    return glm::rotate(glm::mat4(1.0f), angle, randomAxis());
}

// The height of an arm point above the plane: a spread that shrinks away
// from the centre plus a thickness that grows towards it.
float armHeight(float d, float rad)
{
    // At d = 0 the spread divides by 500 and at d = 999 by 500000, so points far out lie closer to
    // the plane; the second term is zero where d reaches rad.
    const float spread = static_cast<float>(randomInt() % 10000 - 5000) / ((d + 1) * 500);
    return spread + (frand() - 0.5f) * (rad - d) * 0.4f;
}

glm::vec4 starColour()
{
    return glm::vec4(desat(temp2Color(frand()), 0.5f), 1.0f);
}

} // namespace

float frand()
{
    return static_cast<float>(randomInt() % 13059) / 13059.0f;
}

glm::vec3 temp2Color(float t)
{
    const auto mix = [](glm::vec3 a, glm::vec3 b, float w) { return a * (1 - w) + b * w; };
    if (std::isnan(t))
        return {1, 1, 1};
    // In each band, a weight w of 1 gives the second colour: t 0.1 gives w 0.6, so (1, 0.4, 0), an
    // orange.
    if (t < 0.25f)
        return mix({1, 1, 0}, {1, 0, 0}, 1 - 4 * t);
    if (t < 0.5f)
        return mix({1, 1, 1}, {1, 1, 0}, 1 - 4 * (t - 0.25f));
    if (t <= 0.85f)
        return mix({1, 1, 1}, {0, 0, 1}, 1 - 2.85f * (t - 0.5f));
    return mix({0, 0, 1}, {0, 0, 0.5f}, 1 - 6.66f * (t - 0.85f));
}

glm::vec3 desat(const glm::vec3& colour, float f)
{
    // The grey is the plain mean of the channels: (1, 0, 0) with f 0.5 gives about (0.67, 0.17,
    // 0.17).
    const float grey = (colour.r + colour.g + colour.b) / 3.0f;
    return glm::vec3(grey) * (1 - f) + colour * f;
}

GalaxyParts galaxyParts(int num, bool dust)
{
    // "i < x" for whole i holds for ceil(x) indices from 0.
    const auto below = [num](double share) { return std::max(0, static_cast<int>(std::ceil(num * share))); };
    const auto from = [num](double share) { return static_cast<int>(num * share); };
    // For num 155: inner ceil(46.5) = 47, outer ceil(77.5) - 46 = 32, disc 155 - 77 = 78, so 157
    // points before the glow. For num 10000 the parts are 3000, 2000 and 5000.
    return {below(0.3), std::max(0, below(0.5) - from(0.3)), std::max(0, num - from(0.5)),
            below(dust ? 0.45 : 0.15)};
}

void genSpiralGalaxy(int num, float rad, StarList& positions, StarList& colours,
                     const glm::mat4& form, bool dust)
{
    // Only the position goes through form; colours are appended as given, which keeps both lists
    // the same length.
    const auto store = [&](const glm::vec4& p, const glm::vec4& c) {
        positions.push_back(form * p);
        colours.push_back(c);
    };

    const GalaxyParts parts = galaxyParts(num, dust);
    // t grows 0.1 per point and d restarts at each quarter turn of t. Each span therefore sweeps a
    // curve through a quarter turn, reaching out to about 1.57 rad (at t = 1.0, d is rad). Four
    // spans make a full turn, and later spans retrace the same four arms.
    float t = 0;
    for (int i = 0; i < parts.inner; ++i, t += 0.1f) {
        const float d = std::fmod(t, kQuarterTurn) * rad;
        const float x = std::sin(t) * d + frand() * rad * 0.1f;
        const float z = std::cos(t) * d + frand() * rad * 0.1f;
        const float y = armHeight(d, rad);
        store({x, y, z, 1}, starColour());
    }

    // The outer arms start half a quarter turn later and reach 0.9 of the radius.
    t = 0;
    for (int i = 0; i < parts.outer; ++i, t += 0.1f) {
        // At t 0 the outer arms already start about 0.71 rad out (0.785 x 0.9).
        const float d = std::fmod(t + 0.7853975f, kQuarterTurn) * rad * 0.9f;
        const float x = std::sin(t) * d + frand() * rad * 0.05f;
        const float z = std::cos(t) * d + frand() * rad * 0.05f;
        const float y = armHeight(d, rad);
        store({x, y, z, 1}, starColour());
    }

    t = 0;
    // Disc distances are whole units from randomInt() % discReach, from 0 up to about 2.2 rad, and
    // do not follow the spiral.
    const int discReach = static_cast<int>(rad * 3.141f * 0.7f);
    for (int i = 0; i < parts.disc; ++i, t += 0.1f) {
        const float d = static_cast<float>(randomInt() % discReach);
        const float x = std::sin(t) * d + frand() * rad * 0.05f;
        const float z = std::cos(t) * d + frand() * rad * 0.05f;
        const float y = (frand() - 0.5f) * 0.1f * rad;
        store({x, y, z, 1}, starColour());
    }

    t = 0;
    const int glowReach = static_cast<int>(rad * 3.141f * 0.5f);
    for (int i = 0; i < parts.glow; ++i, t += 0.1f) {
        // Glow points lie at least 500 units out, up to about 1.57 rad + 500.
        const float d = static_cast<float>(randomInt() % glowReach + 500);
        const float x = std::sin(t) * d + frand() * rad * 0.05f;
        const float z = std::cos(t) * d + frand() * rad * 0.05f;
        const float y = (frand() - 0.5f) * 0.1f * rad;
        glm::vec4 p = form * glm::vec4(x, y, z, 1);
        // Set after the transform so it overwrites w. With dust, rad 5000 and d 500 it gives 77,
        // shrinking further out; without dust it is always 170.
        p.w = dust ? (rad - d) / rad * 30 + 50 : 170;
        // Temperatures 0.3 to 1 run from yellow-white through blue, at a tenth of their
        // brightness.
        const glm::vec3 c = temp2Color(frand() * 0.7f + 0.3f) * 0.1f;
        positions.push_back(p);
        colours.push_back(glm::vec4(c, 1));
    }
}

void genNebula(StarList& positions, StarList& colours, const glm::mat4& form, int size)
{
    const SimplexNoise noise;
    for (int x = 0; x < size; ++x)
        for (int y = 0; y < size; ++y)
            for (int z = 0; z < size; ++z) {
                const double n = noise.noise(x, y, z);
                if (n <= 0)
                    continue;
                // Cells are 250 units apart from the origin, so a size-30 grid spans 0 to 7250 on
                // each axis before form.
                glm::vec4 p = form * glm::vec4(250.0f * x, 250.0f * y, 250.0f * z, 1);
                p.w = static_cast<float>(400 * n);
                positions.push_back(p);
                colours.push_back({0.2f, 0.2f, 0.2f, 1});
            }
}

void genProceduralSky(StarList& positions, StarList& colours)
{
    genSpiralGalaxy(10000, 20000, positions, colours, randomTurn(), false);

    // Each galaxy is turned on itself, moved 20000 to 80000 along x, and then turned as a whole,
    // so it lands at that distance in a random direction.
    for (int g = 0; g < 10; ++g) {
        const glm::mat4 turn = randomTurn();
        const float distance = frand() * 60000 + 20000;
        const glm::mat4 form = glm::translate(turn, glm::vec3(distance, 0, 0)) * randomTurn();
        // r from 50 to about 550 gives 150 up to about 1650 points, before galaxyParts' rounding.
        const float r = frand() * 500 + 50;
        genSpiralGalaxy(static_cast<int>(r * 3), 5000, positions, colours, form, true);
    }

    // glm::translate multiplies on the right, so the grid is first shifted by -3750 on each axis,
    // putting its middle near the origin, and then turned.
    const glm::mat4 form = glm::translate(randomTurn(), glm::vec3(-3750, -3750, -3750));
    genNebula(positions, colours, form, 30);
}

std::string starScriptPath()
{
    // An unset option gives an empty name, which isPlainFolderName refuses, so no file is looked
    // at.
    const std::string pack = gameOptions.getString("APACK", "");
    if (!isPlainFolderName(pack))
        return {};
    const std::string path = "Packs/" + pack + "/stars.lua";
    return hasScript(path) ? path : std::string();
}

void genStarPoints(StarList& positions, StarList& colours)
{
    const std::string script = starScriptPath();
    // A found script is the only source even if it adds no points.
    if (!script.empty())
        StarScape::loadLuaStars(positions, colours, script);
    else
        genProceduralSky(positions, colours);
}

std::vector<uint8_t> diffuseFace(int face, int res, const StarList& positions, const StarList& colours)
{
    // A negative res counts as 0 texels and yields an empty list.
    const size_t texels = size_t(std::max(res, 0)) * size_t(std::max(res, 0));
    // One list per component, walked texel by texel for each point: the
    // inner loop has no sum across its steps, so it runs four texels at once.
    std::vector<float> nx(texels), ny(texels), nz(texels), r(texels), g(texels), b(texels);
    for (int y = 0; y < res; ++y)
        for (int x = 0; x < res; ++x) {
            // Texels are sampled at their centres: for res 32, x 0 gives -0.96875 and x 31 gives
            // 0.96875.
            const glm::vec2 ndc((float(x) + 0.5f) / float(res) * 2.0f - 1.0f,
                                (float(y) + 0.5f) / float(res) * 2.0f - 1.0f);
            const glm::vec3 n = glm::normalize(vao::cubeFaceDirection(face, ndc));
            const size_t t = size_t(y) * size_t(res) + size_t(x);
            nx[t] = n.x;
            ny[t] = n.y;
            nz[t] = n.z;
        }
    // Points beyond the shorter list are skipped, while the scale below still divides by the
    // number of positions.
    const size_t points = std::min(positions.size(), colours.size());
    for (size_t i = 0; i < points; ++i) {
        const glm::vec3 p(positions[i]);
        const float length = glm::length(p);
        // Written as a negated comparison so that a NaN length is skipped too.
        if (!(length > 0.0f))
            continue;
        const glm::vec3 u = p / length, c(colours[i]);
        for (size_t t = 0; t < texels; ++t) {
            const float lit = nx[t] * u.x + ny[t] * u.y + nz[t] * u.z;
            const float d = lit > 0.0f ? lit : 0.0f;
            r[t] += c.r * d;
            g[t] += c.g * d;
            b[t] += c.b * d;
        }
    }
    // An empty list gives scale 2 with every sum zero, so every texel is black.
    const float scale = 2.0f / float(std::max<size_t>(positions.size(), 1));
    const auto toByte = [scale](float v) {
        const float x = v * scale;
        // A scaled 0.5 gives lround(127.5) = 128; anything at or above 1 gives 255.
        return x > 0.0f ? uint8_t(std::lround(std::min(x, 1.0f) * 255.0f)) : uint8_t(0);
    };
    std::vector<uint8_t> rgb(texels * 3);
    for (size_t t = 0; t < texels; ++t) {
        rgb[t * 3] = toByte(r[t]);
        rgb[t * 3 + 1] = toByte(g[t]);
        rgb[t * 3 + 2] = toByte(b[t]);
    }
    return rgb;
}
