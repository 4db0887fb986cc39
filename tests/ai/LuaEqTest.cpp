/*
 * Tests for LuaEq, which answers a query by calling the Lua function of that name in a script
 * loaded from ai/<name>.lua. The fixture writes the script into a temporary folder and loads it
 * with the working folder switched there. It keeps what loading printed on standard error, and ask
 * pairs each answer with the error output of that query. The cases cover how returns and errors
 * turn into numbers, the debug flag and stack balance after failing calls. They also cover the
 * sandbox's missing libraries and per-query budget, scripts that cannot load, and hostile scripts.
 */
#include "ai/LuaEq.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

#include "support/BadFiles.h"
#include "support/HostileScripts.h"
#include "support/TempDir.h"

namespace {

// A script in a fresh "ai" folder, loaded; what loading printed on standard
// error goes to `loadErrors`.
class LuaEqFixture : public testing::Test {
protected:
    void loadScript(const std::string& source)
    {
        dir.write("ai/test.lua", source);
        // The switch of working folder lasts only until load returns, since load reads the file
        // relative to it.
        ScopedCwd cwd(dir.path());
        testing::internal::CaptureStderr();
        eq.load("test");
        loadErrors = testing::internal::GetCapturedStderr();
    }

    // The answer and everything printed on standard error while asking.
    std::pair<float, std::string> ask(const std::string& query)
    {
        testing::internal::CaptureStderr();
        const float answer = eq.eval(query);
        return {answer, testing::internal::GetCapturedStderr()};
    }

    TempDir dir;
    LuaEq eq;
    std::string loadErrors;
};

} // namespace

TEST_F(LuaEqFixture, AnswersFromQueryFunctions)
{
    loadScript(R"(
        function bmine() return 3 end
        function text() return "2.5" end
        function two() return 4, 9 end
        function thrown() error(7) end
        function thrownText() error("8", 0) end
        function none() end
        function word() return "many" end
        function flag() return true end
        function failing() local t = nil; return t.x end
        function published() return getVar("a") * 100 + getVar("b") * 10 + getVar("never") end
        function digit() return getVar(5) end
        function tableArg() return getVar({}) end
        function nothing() return getVar() end
    )");
    EXPECT_EQ(loadErrors, "");
    EXPECT_FALSE(eq.isDebug());
    // getVar sees published values before variables, so a reads as 1 while b reads as 3 from the
    // variables. A name that neither set holds reads as 0, giving 1*100 + 3*10 + 0 = 130.
    eq.updateValues({{"a", 1}, {"5", 6}});
    eq.updateVars({{"a", 2}, {"b", 3}});

    const struct {
        const char* query;
        float expected;
        const char* errorStart;  // "" for no line
    } rows[] = {
        {"bmine", 3, ""},
        {"text", 2.5f, ""},
        {"two", 4, ""},
        {"thrown", 7, "thrown error: 7\n"},
        {"thrownText", 8, "thrownText error: 8\n"},
        {"published", 130, ""},
        {"digit", 6, ""},
        {"none", 0, "none no number returned!\n"},
        {"word", 0, "word no number returned!\n"},
        {"flag", 0, "flag no number returned!\n"},
        {"failing", 0, "failing error: "},
        {"tableArg", 0, "tableArg error: "},
        {"nothing", 0, "nothing error: "},
        {"absent", 0, "absent error: "},
    };
    for (const auto& row : rows) {
        const auto [answer, printed] = ask(row.query);
        EXPECT_EQ(answer, row.expected) << row.query;
        // rfind at position 0 checks that the output starts with errorStart, and rows with an
        // empty start must print nothing at all.
        EXPECT_EQ(printed.rfind(row.errorStart, 0), 0u) << row.query << ": " << printed;
        if (*row.errorStart == '\0') {
            EXPECT_EQ(printed, "") << row.query;
        }
    }
    const std::string tableError = ask("tableArg").second;
    // A table argument makes getVar fail with a Lua argument error, which is then also reported as
    // no number returned, so one query prints two lines.
    EXPECT_NE(tableError.find("bad argument #1 to 'getVar'"), std::string::npos) << tableError;
    EXPECT_NE(tableError.find(" no number returned!"), std::string::npos) << tableError;
}

TEST_F(LuaEqFixture, WithoutInitPrintsTwoLinesOnceAndWorks)
{
    // A global debug set to true in the script turns on isDebug.
    loadScript("debug = true\nfunction bmine() return 1 end\n");
    EXPECT_TRUE(eq.isDebug());
    testing::internal::CaptureStderr();
    // Without an init function, calling init prints an error line followed by a no-number line,
    // and later queries still answer normally.
    eq.init();
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_EQ(printed.rfind("init error: ", 0), 0u) << printed;
    EXPECT_NE(printed.find("\ninit no number returned!\n"), std::string::npos) << printed;
    EXPECT_EQ(ask("bmine"), std::make_pair(1.0f, std::string()));
}

TEST_F(LuaEqFixture, FailingQueriesLeaveTheStackAsItWas)
{
    loadScript("function broken() error('no') end\nfunction fine() return 1 end\n"
               "function empty() end\n");
    lua_State* L = eq.sandbox().state();
    // The stack height is taken after loading. Ten thousand rounds of failing, absent, empty and
    // working queries must leave it unchanged, so each path pops what it pushed.
    const int top = lua_gettop(L);
    testing::internal::CaptureStderr();
    for (int i = 0; i < 10000; ++i) {
        eq.eval("broken");
        eq.eval("absent");
        eq.eval("empty");
        eq.eval("fine");
    }
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(lua_gettop(L), top);
}

TEST_F(LuaEqFixture, RunsInTheSandbox)
{
    // libraries answers 2 only if none of io, os, require, debug, dofile, loadfile or package can
    // be reached, and binary answers 3 when load refuses a dumped chunk. forever and stubborn
    // never return, and stubborn catches every error with pcall. So both can end only through a
    // limit that pcall does not catch.
    loadScript(R"(
        function libraries()
            if io or os or require or debug or dofile or loadfile or package then return 1 end
            return 2
        end
        function binary()
            local f = load(string.dump(function() return 5 end))
            if f then return f() end
            return 3
        end
        function forever() while true do end end
        function stubborn()
            while true do pcall(function() while true do end end) end
        end
    )");
    EXPECT_EQ(ask("libraries").first, 2);
    EXPECT_EQ(ask("binary").first, 3);
    for (const char* query : {"forever", "stubborn"}) {
        const auto [answer, printed] = ask(query);
        EXPECT_EQ(answer, 0) << query;
        EXPECT_NE(printed.find("limit"), std::string::npos) << printed;
    }
    // The budget is per query: the next one runs normally.
    EXPECT_EQ(ask("libraries").first, 2);
}

TEST(LuaEq, AScriptThatCannotLoadAnswersZero)
{
    TempDir dir;
    // The six names cover a syntax error, a file that begins with bytes that are not source text,
    // a missing file, and three unreadable cases made by badfile.
    dir.write("ai/syntax.lua", "function bmine( return 1 end");
    dir.write("ai/binary.lua", std::string("\x1bLua\x53\x00", 6) + "function bmine() return 1 end");
    ScopedCwd cwd(dir.path());
    // A script that cannot be read (a folder of its name among them) as one
    // that is not there, with what was wrong.
    badfile::make(dir, "ai/folder.lua", badfile::Kind::Folder);
    badfile::make(dir, "ai/unopenable.lua", badfile::Kind::Unopenable);
    badfile::make(dir, "ai/failing.lua", badfile::Kind::ReadFails);
    const std::map<std::string, std::string> why = {{"folder", "is a folder"},
                                                    {"unopenable", "cannot be opened: "},
                                                    {"failing", "a read failed"}};
    for (const char* name : {"syntax", "binary", "nowhere", "folder", "unopenable", "failing"}) {
        LuaEq eq;
        testing::internal::CaptureStderr();
        eq.load(name);
        const std::string printed = testing::internal::GetCapturedStderr();
        // Every failure prints "cannot load script: " first, and the three unreadable cases must
        // also name the path and the reason given in why.
        EXPECT_EQ(printed.rfind("cannot load script: ", 0), 0u) << name << ": " << printed;
        if (why.count(name))
            EXPECT_NE(printed.find("ai/" + std::string(name) + ".lua: " + why.at(name)), std::string::npos)
                << name << ": " << printed;
        // A script that failed to load leaves debug off and answers 0. Its eval output is captured
        // only to keep the test log quiet.
        EXPECT_FALSE(eq.isDebug());
        testing::internal::CaptureStderr();
        EXPECT_EQ(eq.eval("bmine"), 0) << name;
        testing::internal::GetCapturedStderr();
    }
}

// The hostile scripts every loader must survive, run as tuning queries: each
// ends by its own limit (never the wall-clock one behind the budget), answers
// a finite number, and the script's other queries go on answering. Those that
// need the star backdrop's host type have no counterpart here.
TEST_F(LuaEqFixture, HostileQueriesEndAndTheScriptGoesOn)
{
    for (const HostileScript& script : kHostileScripts) {
        if (std::string(script.body).find("glm.") != std::string::npos)
            continue;
        SCOPED_TRACE(script.name);
        // Each hostile body is wrapped as the function hostile next to healthy, so the same loaded
        // script shows whether it still answers after hostile has ended.
        loadScript(std::string("function hostile()\n") + script.body + "\nend\nfunction healthy() return 3 end\n");
        ASSERT_EQ(loadErrors, "");
        const auto [answer, printed] = ask("hostile");
        EXPECT_TRUE(std::isfinite(answer));
        // The test tells the wall-clock stop from the script's own limit by searching the error
        // output for the text of wallClockEnd().
        EXPECT_EQ(printed.find(wallClockEnd()), std::string::npos) << printed;
        EXPECT_EQ(ask("healthy").first, 3.0f);
    }
}
