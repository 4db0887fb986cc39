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

// A wait bounded by work goes on while the child works its way there however
// long that takes on the clock, and gives up at once when it ends, when it
// has spent the work, and when it takes no CPU for the hang's time: each with
// its reason, the child killed.
TEST(ChildProcess, AWaitByWorkEndsOnlyWhenTheChildEndsSpendsItOrHangs)
{
    struct Case {
        const char* script;
        walk::Work limit;
        const char* why;   // empty: the text comes
    };
    const Case cases[] = {
        {"sleep 3; echo there", {0.5, 10}, ""},
        {"exit 3", {60, 10}, "sh ended (exit status 3)"},
        {"while :; do :; done", {0.5, 10}, "had spent"},
        {"exec sleep 1000", {60, 0.5}, "hung"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        TempDir dir;
        RunningChild child("/bin/sh", {"-c", c.script}, dir.path());
        std::string why;
        EXPECT_EQ(child.waitForOutput("there", c.limit, 0, &why), *c.why == 0) << why;
        EXPECT_NE(why.find(c.why), std::string::npos) << why;
        const ChildResult r = child.finish(c.limit);
        if (std::string(c.why) == "had spent" || std::string(c.why) == "hung") {
            EXPECT_NE(r.stopped.find(c.why), std::string::npos) << r.stopped;
            EXPECT_EQ(r.signal, SIGKILL);
        } else {
            EXPECT_EQ(r.stopped, "");
        }
    }
}
