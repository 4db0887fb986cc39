#include "engine/Analytic.h"

#include <gtest/gtest.h>

#include "support/ChildProcess.h"
#include "support/TempDir.h"

// A crash with the window, the OpenGL context, textures, shaders and fonts up:
// the report is written, the emergency clean-up releases them on the main
// thread, and the process ends with status 3 rather than hanging or dying by
// a second signal.
TEST(CrashReportGL, CrashWithTheGameRunningEndsWithStatus3)
{
    TempDir dir;
    dir.copyData({"Textures", "Shaders", "Fonts", "Locals"});
    const ChildResult r = runChild(testProgram("crash_probe"), {"gl"}, dir.path());
    EXPECT_EQ(r.status, 3) << r.out << r.err;
    EXPECT_EQ(r.signal, 0);
    EXPECT_FALSE(r.timedOut);
    const std::string log = dir.read("log.txt");
    EXPECT_NE(log.find("Crash in Thread Main\nError SEGFAULT\nLog\nThread 1: init\nThread 2: \nStack:\n"),
              std::string::npos) << log;
    EXPECT_NE(r.err.find("Shutting down Shaders\nShutting down textures\n"), std::string::npos) << r.err;
}
