#include "engine/Analytic.h"

#include <csignal>
#include <sstream>

#include <gtest/gtest.h>

#include "support/ChildProcess.h"
#include "support/TempDir.h"

namespace {

/** One report of "log.txt", split into its parts. */
struct Report {
    bool wellFormed = false;
    std::string body;          // from "Crash in Thread " up to "Stack:\n"
    std::vector<int> numbers;  // the stack lines' numbers, in order
};

// Splits the log into reports, checking each one's frame: two empty lines,
// the time, the version line, the body and stack lines of "<n> 0x<hex>".
std::vector<Report> readReports(const std::string& log)
{
    std::vector<Report> reports;
    const std::string start = "\n\ncrash at ";
    size_t at = log.find(start);
    if (at != 0)
        return {Report{}};
    while (at != std::string::npos) {
        const size_t next = log.find(start, at + 1);
        const std::string one = log.substr(at, next == std::string::npos ? std::string::npos : next - at);
        at = next;

        Report r;
        size_t p = start.size();
        const size_t digits = one.find_first_not_of("0123456789", p);
        const std::string version = "\nVersion Korvanthel v0.49\n";
        const size_t stack = one.find("Stack:\n");
        if (digits == p || one.compare(digits, version.size(), version) != 0 || stack == std::string::npos) {
            reports.push_back(r);
            continue;
        }
        r.body = one.substr(digits + version.size(), stack + 7 - digits - version.size());
        std::istringstream lines(one.substr(stack + 7));
        std::string line;
        r.wellFormed = true;
        while (std::getline(lines, line)) {
            std::istringstream fields(line);
            int n = 0;
            std::string address, rest;
            fields >> n >> address;
            r.wellFormed = r.wellFormed && address.rfind("0x", 0) == 0 && address.size() > 2 &&
                           address.find_first_not_of("0123456789abcdef", 2) == std::string::npos &&
                           line == std::to_string(n) + " " + address && !(fields >> rest);
            r.numbers.push_back(n);
        }
        r.wellFormed = r.wellFormed && !one.empty() && one.back() == '\n';
        reports.push_back(r);
    }
    return reports;
}

ChildResult crash(const TempDir& dir, const char* mode)
{
    return runChild(testProgram("crash_probe"), {mode}, dir.path());
}

// Runs the probe in a fresh folder, expecting status 3 and exactly one
// well-formed report, which it returns.
Report singleReport(const char* mode, ChildResult* result = nullptr)
{
    TempDir dir;
    const ChildResult r = crash(dir, mode);
    EXPECT_EQ(r.status, 3) << mode << r.err;
    if (result)
        *result = r;
    const auto reports = readReports(dir.read("log.txt"));
    EXPECT_EQ(reports.size(), 1u) << mode;
    if (reports.size() != 1)
        return Report{};
    EXPECT_TRUE(reports[0].wellFormed) << mode << dir.read("log.txt");
    return reports[0];
}

bool countsDown(const std::vector<int>& numbers)
{
    for (size_t i = 0; i < numbers.size(); ++i)
        if (numbers[i] != int(numbers.size() - i))
            return false;
    return !numbers.empty();
}

} // namespace

TEST(CrashReport, MainThreadReportInExactLayout)
{
    ChildResult r;
    const Report report = singleReport("main", &r);
    EXPECT_EQ(report.body, "Crash in Thread Main\nError SEGFAULT\nLog\n"
                           "Thread 1: init step 3\nThread 2: do c9 1234\n\nStack:\n");
    EXPECT_TRUE(countsDown(report.numbers));

    // The message (on standard error while the box is skipped) carries neither
    // the version nor the stack; the emergency clean-up follows it.
    EXPECT_NE(r.err.find("crash at "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("\nCrash in Thread Main\nError SEGFAULT\nLog\nThread 1: init step 3\n"
                         "Thread 2: do c9 1234\n\n"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("Version"), std::string::npos);
    EXPECT_EQ(r.err.find("Stack:"), std::string::npos);
    EXPECT_NE(r.err.find("Shutting down net\nShutting down menus\nShutting down models\n"
                         "Shutting down sound\nShutting down Shaders\nShutting down textures\n"),
              std::string::npos) << r.err;
}

TEST(CrashReport, NetworkThreadIsNamedAndSkipsTheMainThreadCleanUp)
{
    ChildResult r;
    const Report report = singleReport("network", &r);
    EXPECT_EQ(report.body, "Crash in Thread Network\nError SEGFAULT\nLog\n"
                           "Thread 1: init step 3\nThread 2: do c3 77\n\nStack:\n");
    EXPECT_NE(r.err.find("Shutting down net\n"), std::string::npos) << r.err;
    // The main thread may be using the sound device: it is not deleted under it.
    EXPECT_EQ(r.err.find("Shutting down sound"), std::string::npos);
    EXPECT_EQ(r.err.find("Shutting down menus"), std::string::npos);
    EXPECT_EQ(r.err.find("Shutting down Shaders"), std::string::npos);
}

TEST(CrashReport, EachFailureNamesItsError)
{
    const struct { const char* mode; const char* error; } cases[] = {
        {"empty", "SEGFAULT"}, {"ill", "SEGILL"}, {"abort", "abortion!"}, {"fpe", "FPE"},
        {"overflow", "SEGFAULT"},
    };
    for (const auto& c : cases) {
        // Empty breadcrumbs print their label and the line end alone.
        EXPECT_EQ(singleReport(c.mode).body, std::string("Crash in Thread Main\nError ") + c.error +
                                                 "\nLog\nThread 1: \nThread 2: \nStack:\n")
            << c.mode;
    }
}

TEST(CrashReport, DeepStackPrintsExactlyOneHundredLines)
{
    const Report report = singleReport("deep");
    EXPECT_EQ(report.numbers.size(), 100u);
    EXPECT_TRUE(countsDown(report.numbers));
}

TEST(CrashReport, ReportsAppendAndNeverTruncate)
{
    TempDir dir;
    dir.write("log.txt", "");
    EXPECT_EQ(crash(dir, "main").status, 3);
    EXPECT_EQ(crash(dir, "abort").status, 3);
    const auto reports = readReports(dir.read("log.txt"));
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_TRUE(reports[0].wellFormed && reports[1].wellFormed);
    EXPECT_NE(reports[0].body.find("Error SEGFAULT\n"), std::string::npos);
    EXPECT_NE(reports[1].body.find("Error abortion!\n"), std::string::npos);
}

TEST(CrashReport, FaultDuringCleanUpEndsWithOneReport)
{
    TempDir dir;
    const ChildResult r = crash(dir, "reentry");
    EXPECT_EQ(r.status, 3) << r.err;
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(readReports(dir.read("log.txt")).size(), 1u);
}

TEST(CrashReport, ThreadWithoutHandlersIsNotReported)
{
    TempDir dir;
    const ChildResult r = crash(dir, "unhandled");
    EXPECT_EQ(r.signal, SIGSEGV) << r.status << r.err;
    EXPECT_FALSE(dir.exists("log.txt"));
}

TEST(CrashReport, UnwritableLogStillExitsWithStatus3)
{
    TempDir dir;
    dir.write("log.txt/blocker", "");  // a folder where the file would be
    const ChildResult r = crash(dir, "main");
    EXPECT_EQ(r.status, 3) << r.err;
    EXPECT_NE(r.err.find("Error SEGFAULT"), std::string::npos);
}

// A fault inside glibc's malloc, and glibc's own abort on a corrupted heap,
// leave malloc's arena lock held: the report still reaches "log.txt" whole,
// and the steps after it that allocate (the probe's exit handler) end at
// their deadline with status 3 instead of waiting on the lock for ever.
TEST(CrashReport, FailureInsideTheAllocatorIsReportedAndEnds)
{
    const struct { const char* mode; const char* error; const char* glibcSays; } cases[] = {
        {"fault", "SEGFAULT", ""},
        {"abort", "abortion!", "malloc(): invalid size"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        // Only a hang reaches this limit; the process's own deadline is seconds.
        const ChildResult r = runChild(testProgram("heap_crash_probe"), {c.mode}, dir.path(), {}, 120);
        EXPECT_FALSE(r.timedOut) << c.mode;
        EXPECT_EQ(r.status, 3) << c.mode << r.err;
        EXPECT_NE(r.err.find(c.glibcSays), std::string::npos) << c.mode << r.err;
        EXPECT_NE(r.err.find("Crash report: the shut-down did not finish in time"), std::string::npos)
            << c.mode << r.err;
        const auto reports = readReports(dir.read("log.txt"));
        EXPECT_EQ(reports.size(), 1u) << c.mode << dir.read("log.txt");
        if (reports.size() != 1)
            continue;
        EXPECT_TRUE(reports[0].wellFormed) << c.mode << dir.read("log.txt");
        EXPECT_EQ(reports[0].body, std::string("Crash in Thread Main\nError ") + c.error +
                                       "\nLog\nThread 1: init step 3\nThread 2: do c9 1234\n\nStack:\n")
            << c.mode;
        EXPECT_TRUE(countsDown(reports[0].numbers)) << c.mode;
    }
}

TEST(CrashReport, StackLinesCountDown)
{
    std::ostringstream out;
    printStack(out);
    const auto reports = readReports("\n\ncrash at 1\nVersion Korvanthel v0.49\nStack:\n" + out.str());
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_TRUE(reports[0].wellFormed) << out.str();
    EXPECT_TRUE(countsDown(reports[0].numbers));
}
