#include "support/ChildProcess.h"

#include <csignal>

#include <sys/resource.h>

#include <SDL.h>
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

// A wait the test's own process works through (its menus on a probe that
// hosts) gives up when a child it does not watch by its output hangs, held
// or not; a child the test has stopped whole is held on purpose and never
// hung, and a busy one is not hung either: those waits end by the work.
// A hung probe fails the step within the step's hang figure
// (`walk::kHangSeconds` in a walk; 5 s here) times the machine's slowness.
TEST(ChildProcess, AnOwnWaitGivesUpWhenAChildHangsHeldOrNot)
{
    struct Case {
        const char* script;
        bool held;
        bool stopped;
        walk::Work limit;
        const char* why;
    };
    const Case cases[] = {
        {"echo ready; exec sleep 100000", false, false, {walk::kStep.cpuSeconds, 5},
         "sh's main thread has taken no CPU time"},
        {"echo ready; exec sleep 100000", true, false, {60, 0.5}, "sh's threads have taken no CPU time"},
        {"echo ready; exec sleep 100000", true, true, {0.2, 0.5}, "the test's threads had spent"},
        // Whichever spends the work first, the busy child or the test
        // looking at it, the machine's load decides.
        {"echo ready; while :; do :; done", false, false, {0.2, 0.5}, "had spent"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script + std::string(c.held ? ", held" : "") + (c.stopped ? ", stopped" : ""));
        TempDir dir;
        RunningChild child("/bin/sh", {"-c", c.script}, dir.path());
        ASSERT_TRUE(child.waitForOutput("ready\n", walk::kStep));
        if (c.stopped)
            ASSERT_EQ(kill(child.pid(), SIGSTOP), 0);
        child.hold(c.held);
        StepWatch watch = ownWatch(c.limit);
        std::string why;
        while ((why = watch.verdict()).empty())
            SDL_Delay(5);
        EXPECT_NE(why.find(c.why), std::string::npos) << why;
        EXPECT_EQ(why.find("hung") != std::string::npos, std::string(c.why).find("no CPU") != std::string::npos)
            << why;
        kill(child.pid(), SIGCONT);
    }
}
