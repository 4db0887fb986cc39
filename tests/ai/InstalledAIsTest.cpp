/*
 * Tests for the scan that fills the shared installedAIs list from an "ai" folder, and for
 * makeEquations, which builds an evaluator by list index. The scan keeps only regular files ending
 * in .txt or .lua, strips the extension, sorts by name and marks each entry as an equation file or
 * a script. Scanning a missing folder empties the list.
 */
#include "ai/InstalledAIs.h"

#include <gtest/gtest.h>

#include "ai/LuaEq.h"
#include "support/TempDir.h"

TEST(InstalledAIs, ListsTuningFilesInSortedOrder)
{
    TempDir dir;
    for (const char* name : {"zeta.txt", "beta.lua", "alpha.txt", "README.md", "old.txt~", "x.txt.bak", "y.lua.orig"})
        dir.write(std::string("ai/") + name, "");
    dir.write("ai/gamma.lua/inside", "");   // a folder is no script
    findInstalledAIs(dir / "ai");
    ASSERT_EQ(installedAIs.size(), 3u);
    EXPECT_EQ(installedAIs[0].name, "alpha");
    EXPECT_EQ(installedAIs[0].kind, InstalledAI::kEquationFile);
    EXPECT_EQ(installedAIs[1].name, "beta");
    EXPECT_EQ(installedAIs[1].kind, InstalledAI::kScript);
    EXPECT_EQ(installedAIs[2].name, "zeta");

    findInstalledAIs(dir / "nowhere");
    EXPECT_TRUE(installedAIs.empty());
}

TEST(InstalledAIs, MakesTheEvaluatorOfItsKindOrAnEmptyOne)
{
    TempDir dir;
    dir.write("ai/eq.txt", "bmine:4\n");
    dir.write("ai/script.lua", "local ready = 0\nfunction init() ready = 5; return 0 end\nfunction bmine() return ready end\n");
    ScopedCwd cwd(dir.path());
    // Called with no argument, it scans the "ai" folder of the working folder.
    findInstalledAIs();
    ASSERT_EQ(installedAIs.size(), 2u);

    EXPECT_EQ(makeEquations(0)->eval("bmine"), 4);
    const auto script = makeEquations(1);
    EXPECT_NE(dynamic_cast<LuaEq*>(script.get()), nullptr);
    EXPECT_EQ(script->eval("bmine"), 5);  // its init ran

    // An index outside the list prints a message naming that index and still returns an evaluator,
    // one that answers 0.
    for (int outside : {-1, 2}) {
        testing::internal::CaptureStdout();
        const auto empty = makeEquations(outside);
        EXPECT_NE(testing::internal::GetCapturedStdout().find("no tuning file number " + std::to_string(outside)),
                  std::string::npos);
        EXPECT_EQ(empty->eval("bmine"), 0);
    }
    // installedAIs is shared state, so it is emptied for the tests that follow.
    installedAIs.clear();
}
