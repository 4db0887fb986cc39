#include "support/ChildProcess.h"

#include <csignal>

#include <sys/resource.h>

#include <gtest/gtest.h>

#include "support/TempDir.h"

namespace {

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

} // namespace

TEST(ChildProcess, WaitsOnTheOpenPipeAfterTheOtherCloses)
{
    TempDir dir;
    // Standard output closes at once; standard error speaks a second later.
    const double before = cpuSeconds();
    const ChildResult r = runChild("/bin/sh", {"-c", "exec 1>&-; sleep 1; echo \"late $EXTRA\" >&2"},
                                   dir.path(), {{"EXTRA", "word"}});
    const double used = cpuSeconds() - before;
    EXPECT_EQ(r.status, 0);
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "late word\n");
    EXPECT_LT(used, 0.5) << "the wait polled a closed pipe without sleeping";
}

TEST(ChildProcess, PassesTheEnvironmentWithOverrides)
{
    TempDir dir;
    const ChildResult r = runChild("/bin/sh", {"-c", "echo $SDL_AUDIODRIVER $SDL_VIDEODRIVER $PATH; pwd"},
                                   dir.path(), {{"SDL_VIDEODRIVER", "dummy"}});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, std::string("dummy dummy ") + getenv("PATH") + "\n" + dir.path() + "\n");
}

TEST(ChildProcess, RunsBesideTheTestUntilFinished)
{
    TempDir dir;
    RunningChild c("/bin/sh", {"-c", "echo ready; exec sleep 30"}, dir.path());
    ASSERT_TRUE(c.waitForOutput("ready\n", 10));
    EXPECT_EQ(c.out(), "ready\n");
    // The child still runs until told to end.
    kill(c.pid(), SIGTERM);
    const ChildResult r = c.finish(10);
    EXPECT_EQ(r.signal, SIGTERM);
    EXPECT_EQ(r.out, "ready\n");
}
