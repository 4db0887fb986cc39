/*
 * Runs star-generation scripts through StarScape::loadLuaStars and checks both the points it
 * collects and what it writes to standard error. Each script is written to stars.lua in a
 * temporary directory. loadLuaStars loads it, calls its global generate, and fills the position
 * and colour vectors from addPoint calls, with each vec3 colour coming back as a vec4 whose w is
 * 1. A table of cases covers the glm bindings' arithmetic and error messages, the absent libraries
 * and the instruction limit. Further tests cover errors that name the script, binary and missing
 * files, a large point count, a shared list of hostile scripts, and string functions that must
 * keep their normal results.
 */
#include "engine/StarScape.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/HostileScripts.h"
#include "support/TempDir.h"

namespace {

// Everything one loadLuaStars call produces: both output vectors, the captured standard error, and
// the script path, which the error-prefix test compares against.
struct ScriptRun {
    std::vector<glm::vec4> positions;
    std::vector<glm::vec4> colours;
    std::string err;
    std::string path;
};

ScriptRun runScript(const TempDir& dir, const std::string& source)
{
    ScriptRun run;
    run.path = dir / "stars.lua";
    dir.write("stars.lua", source);
    // Standard error is captured around this one call, so err holds exactly what loadLuaStars
    // printed; an empty string means it reported nothing.
    testing::internal::CaptureStderr();
    StarScape::loadLuaStars(run.positions, run.colours, run.path);
    run.err = testing::internal::GetCapturedStderr();
    return run;
}

// A script whose generate adds one point made by the two expressions.
std::string onePoint(const std::string& position, const std::string& colour)
{
    return "function generate() addPoint(" + position + ", " + colour + ") end\n";
}

} // namespace

TEST(LuaStars, ScriptCases)
{
    // -99 in every component marks a case that expects no points at all; no case uses it as a real
    // point.
    const glm::vec4 none(-99);
    // The Lua colour is a vec3 but the expected colour is a vec4 with w 1. For example,
    // glm.vec3('7') is expected to give {7, 7, 7, 1}, so a numeric string is accepted as a number.
    // A case that errors after addPoint still expects the points added before the error.
    const struct {
        const char* name;
        std::string source;
        glm::vec4 position;  // of the one point expected, or none
        glm::vec4 colour;
        const char* error;   // a part of the standard error text, or ""
    } cases[] = {
        {"vec3 of a vec4", onePoint("glm.vec4(2)", "glm.vec3(glm.vec4(1, 2, 3, 4))"),
         glm::vec4(2), {1, 2, 3, 1}, ""},
        {"vec4 of a vec3 and w", onePoint("glm.vec4(glm.vec3(5), 6)", "glm.vec3('7')"),
         {5, 5, 5, 6}, {7, 7, 7, 1}, ""},
        {"vector sum and scale", onePoint("glm.vec4(1, 2, 3, 4) + glm.vec4(1)", "glm.vec3(1, 2, 3) * 2"),
         {2, 3, 4, 5}, {2, 4, 6, 1}, ""},
        {"identity times vec4", onePoint("glm.mat4() * glm.vec4(1, 2, 3, 1)", "glm.vec3(glm.mat4() * glm.vec4(1))"),
         {1, 2, 3, 1}, {1, 1, 1, 1}, ""},
        {"translate and scale",
         onePoint("glm.translate(glm.scale(glm.mat4(), glm.vec3(2)), glm.vec3(1, 2, 3)) * glm.vec4(0, 0, 0, 1)",
                  "glm.vec3(glm.rotate(glm.mat4(), 3.14159265, glm.vec3(0, 0, 1)) * glm.vec4(1, 0, 0, 0))"),
         {2, 4, 6, 1}, {-1, 0, 0, 1}, ""},
        {"simNoise", onePoint("glm.vec4(glm.simNoise(1, 0, 0))", "glm.vec3(glm.simNoise(0.5, 0.25))"),
         glm::vec4(-0.3215020576131685f), {-0.6471486502994073f, -0.6471486502994073f, -0.6471486502994073f, 1}, ""},
        {"simNoise argument count",
         "function generate() assert(glm.simNoise(1) == nil) addPoint(glm.vec4(), glm.vec3()) end",
         glm::vec4(0), {0, 0, 0, 1}, "wrong num of arguments! in function simNoise\n"},
        {"points before a failure stay",
         "function generate() addPoint(glm.vec4(1), glm.vec3(1)) error('boom') end",
         glm::vec4(1), {1, 1, 1, 1}, "boom"},
        {"wrong argument count", onePoint("glm.vec4(1, 2, 3)", "glm.vec3()"), none, none,
         "wrong number of arguments"},
        {"mat4 with an argument", onePoint("glm.mat4(1) * glm.vec4()", "glm.vec3()"), none, none,
         "wrong number of arguments"},
        {"vec3 + vec2", onePoint("glm.vec4()", "glm.vec3(1, 2, 3) + glm.vec2(1, 2)"), none, none,
         "argument mismatch, expected vec3"},
        {"number + vector", onePoint("glm.vec4()", "2 + glm.vec3(1)"), none, none,
         "argument mismatch, expected a vector"},
        {"2 * vec3", onePoint("glm.vec4()", "2 * glm.vec3(1, 2, 3)"), none, none,
         "bad argument #2 to '__mul' (number expected, got GLM.vec3)"},
        {"mat3 * vec4", onePoint("glm.vec4()", "glm.mat3() * glm.vec4(1, 2, 3, 4)"), none, none,
         "argument mismatch, expected a vec3 or mat3"},
        {"mat4 * vec3", onePoint("glm.mat4() * glm.vec3()", "glm.vec3()"), none, none,
         "argument mismatch, expected a vec4 or mat4"},
        {"wrong userdata", onePoint("glm.vec3()", "glm.vec3()"), none, none, "GLM.vec4 expected, got GLM.vec3"},
        {"no generate", "local x = 1\n", none, none, "stars.lua: error: attempt to call a nil value"},
        {"os.time", "function generate() os.time() end", none, none, "global 'os'"},
        {"io.open", "function generate() io.open('x') end", none, none, "global 'io'"},
        {"require", "function generate() require('x') end", none, none, "global 'require'"},
        {"dofile", "function generate() dofile('x') end", none, none, "global 'dofile'"},
        {"package and debug", "function generate() return package or debug or error('neither') end",
         none, none, "neither"},
        {"load of a binary chunk",
         "function generate() local f, m = load(string.dump(function() end), 'c', 'b') error(m) end",
         none, none, "attempt to load a binary chunk (mode is 't')"},
        {"endless loop", "function generate() while true do end end", none, none,
         "limit of 50 million instructions"},
        {"endless loop behind pcall",
         "function generate() while true do pcall(function() while true do end end) end end",
         none, none, "limit of 50 million instructions"},
        {"finalizer", "function generate() setmetatable({}, {__gc = function() end}) end", none, none,
         "finalizers (__gc) are not available"},
        // A string each instruction may compare pays for that up front.
        {"long strings", "function generate() local t = {} for i = 1, 1e9 do t[i] = string.rep('x', 1 << 20) .. i end end",
         none, none, "limit of 50 million instructions"},
        {"syntax error", "function generate(", none, none, "cannot load script: "},
        {"addPoint outside generate", "addPoint(glm.vec4(), glm.vec3())\nfunction generate() end", none, none,
         "cannot load script: "},
    };

    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ScriptRun run = runScript(dir, c.source);
        // A case with no expected point checks only positions. Otherwise exactly one entry must
        // arrive in each vector.
        if (c.position == none) {
            EXPECT_TRUE(run.positions.empty());
        } else {
            ASSERT_EQ(run.positions.size(), 1u);
            ASSERT_EQ(run.colours.size(), 1u);
            for (int i = 0; i < 4; ++i) {
                // The 1e-5 tolerance absorbs float rounding. For example, rotating (1, 0, 0, 0) by
                // 3.14159265 about z gives x close to -1 and a tiny nonzero y rather than exactly
                // 0.
                EXPECT_NEAR(run.positions[0][i], c.position[i], 1e-5);
                EXPECT_NEAR(run.colours[0][i], c.colour[i], 1e-5);
            }
        }
        // An empty expected error demands no output at all. Otherwise the text need only appear
        // somewhere, since the full message also carries the script path.
        if (*c.error)
            EXPECT_NE(run.err.find(c.error), std::string::npos) << run.err;
        else
            EXPECT_EQ(run.err, "");
    }
}

TEST(LuaStars, ErrorsInGenerateNameTheScript)
{
    TempDir dir;
    const ScriptRun run = runScript(dir, "function generate() error('stop') end");
    // rfind(prefix, 0) returns 0 only when err starts with prefix, so the message must begin with
    // the script's full path and ": error: ".
    EXPECT_EQ(run.err.rfind(run.path + ": error: ", 0), 0u) << run.err;
}

TEST(LuaStars, FilesAreReadAsTextOnly)
{
    TempDir dir;
    // The start of a precompiled chunk.
    const ScriptRun run = runScript(dir, std::string("\x1bLuaS\0\x19\x93\r\n\x1a\n", 12));
    EXPECT_TRUE(run.positions.empty());
    // The file fails at load time, before generate runs, so no point is added and the message
    // starts with the load-failure prefix.
    EXPECT_EQ(run.err.rfind("cannot load script: ", 0), 0u) << run.err;
    EXPECT_NE(run.err.find("binary chunk"), std::string::npos) << run.err;

    std::vector<glm::vec4> positions, colours;
    testing::internal::CaptureStderr();
    // A file that does not exist takes the same load-failure path, with the same message prefix
    // and no points.
    StarScape::loadLuaStars(positions, colours, dir / "missing.lua");
    EXPECT_EQ(testing::internal::GetCapturedStderr().rfind("cannot load script: ", 0), 0u);
    EXPECT_TRUE(positions.empty());
}

TEST(LuaStars, ManyPoints)
{
    TempDir dir;
    const ScriptRun run = runScript(dir, R"(
        function generate()
            local form = glm.rotate(glm.mat4(), 0.5, glm.vec3(0, 1, 0))
            for i = 1, 20000 do
                addPoint(form * glm.vec4(i, 0, 0, 1), glm.vec3(1, 0.5, 0.25))
            end
        end)");
    EXPECT_EQ(run.err, "");
    ASSERT_EQ(run.positions.size(), 20000u);
    // Rotation keeps length, so the last point, (20000, 0, 0) turned 0.5 radians about y, still
    // lies 20,000 from the origin; 0.01 allows for float error at that size.
    EXPECT_NEAR(glm::length(glm::vec3(run.positions.back())), 20000.0f, 0.01f);
    // The vec3 colour (1, 0.5, 0.25) comes back with w 1 added.
    EXPECT_EQ(run.colours.back(), glm::vec4(1, 0.5f, 0.25f, 1));
}

TEST(LuaStars, HostileScriptsEndAndTheGameGoesOn)
{
    TempDir dir;
    // Adds (2, 2, 2, 2) with colour (3, 3, 3). Run after each hostile script, it must succeed with
    // exactly that point, so no limit, error or leftover state from the hostile run reaches the
    // next load.
    const std::string healthy = onePoint("glm.vec4(1) + glm.vec4(1)", "glm.vec3(1) * 3");
    for (const HostileScript& script : kHostileScripts) {
        SCOPED_TRACE(script.name);
        // Each hostile body becomes the body of generate, so it runs under the same limits as any
        // star script.
        const ScriptRun run = runScript(dir, std::string("function generate() ") + script.body + " end\n");
        // A hostile script with an empty expected error only has to end; its message is not
        // checked.
        if (*script.error) {
            EXPECT_NE(run.err.find(script.error), std::string::npos) << run.err;
        }
        EXPECT_EQ(run.err.find(wallClockEnd()), std::string::npos) << run.err;
        EXPECT_TRUE(run.positions.empty());

        // The next script runs as if nothing had happened.
        const ScriptRun next = runScript(dir, healthy);
        EXPECT_EQ(next.err, "");
        ASSERT_EQ(next.positions.size(), 1u);
        EXPECT_EQ(next.positions[0], glm::vec4(2));
        EXPECT_EQ(next.colours[0], glm::vec4(3, 3, 3, 1));
    }
}

TEST(LuaStars, BoundedStringFunctionsKeepTheirResults)
{
    TempDir dir;
    // Each assert checks a string function's result, so an empty error output and one point mean
    // every result matched. For example, '%d+' finds 12, 0, 5, 0, 25 and 1, six runs. find('%u+',
    // 5) starts at the space after SIZE and first reaches COLOUR at position 12. table.move copies
    // 1..3 to start at 2, giving {1, 1, 2, 3}.
    const ScriptRun run = runScript(dir, R"(
        function generate()
            local line = 'SIZE = 12, COLOUR = 0.5 0.25 1'
            local key, value = line:match('^(.-)%s*=%s*(.*)$')
            assert(key == 'SIZE' and value == '12, COLOUR = 0.5 0.25 1')
            assert(select(2, line:gsub('%d+', '#')) == 6)
            assert(line:find('COLOUR', 1, true) == 12 and line:find('%u+', 5) == 12)
            local words = {}
            for w in line:gmatch('%a+') do words[#words + 1] = w end
            assert(table.concat(words, ',') == 'SIZE,COLOUR')
            assert(('ab'):rep(3, '-') == 'ab-ab-ab' and ('x'):rep(0) == '')
            assert(table.concat(table.move({1, 2, 3}, 1, 3, 2), ',') == '1,1,2,3')
            assert(('a(b)c'):find('%b()') == 2 and ('THE (quick) fox'):find('%f[%a]%a+', 5) == 6)
            addPoint(glm.vec4(1), glm.vec3(1))
        end)");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.positions.size(), 1u);
}
