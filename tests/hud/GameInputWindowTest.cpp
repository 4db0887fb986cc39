// The game input on a real window of a display of the test's own, driven by
// xdotool: what SDL delivers matches the events the other tests build.
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "support/ChildProcess.h"
#include "support/TempDir.h"
#include "support/XServer.h"

TEST(GameInputWindow, XdotoolInputArrivesAsTheHandMadeEvents)
{
    XServer x;
    ASSERT_TRUE(x.ok());
    TempDir dir;
    RunningChild probe(testProgram("input_probe"), {}, dir.path(), x.env());
    ASSERT_TRUE(probe.waitForOutput("READY ", 60)) << probe.out();
    std::istringstream ready(probe.out().substr(probe.out().find("READY ") + 6));
    std::string window;
    ready >> window;

    ASSERT_TRUE(x.xdotool({"mousemove", "--window", window, "--sync", "200", "150"}));
    ASSERT_TRUE(x.xdotool({"windowfocus", "--sync", window}));
    ASSERT_TRUE(x.xdotool({"key", "--delay", "50", "ctrl+F1", "shift+h", "Return"}));
    ASSERT_TRUE(x.xdotool({"type", "--delay", "50", "hi"}));
    ASSERT_TRUE(x.xdotool({"key", "Return"}));
    ASSERT_TRUE(x.xdotool({"click", "--repeat", "2", "--delay", "100", "1"}));
    ASSERT_TRUE(x.xdotool({"key", "Escape"}));
    const ChildResult r = probe.finish(90);
    ASSERT_EQ(r.status, 0) << r.out << r.err;

    std::istringstream lines(r.out);
    std::string line, typed, sequence;
    while (std::getline(lines, line)) {
        if (line.rfind("hudInput(text ", 0) == 0)
            typed += line.substr(14, line.size() - 15);
        else if (line.rfind("READY", 0) != 0)
            sequence += line + "\n";
    }
    EXPECT_EQ(typed, "hi");
    EXPECT_NE(sequence.find("key F1 ctrl\nsetCtrlGroup(0)\n"), std::string::npos) << sequence;
    EXPECT_NE(sequence.find("key H shift\nselectMask(3)\n"), std::string::npos) << sequence;
    EXPECT_NE(sequence.find("key Return\nhudChat\n"), std::string::npos) << sequence;
    // The first release selects; the second, a double click on a unit, its type.
    EXPECT_NE(sequence.find("release 1 clicks 1\nselect\nrelease 1 clicks 2\nselectType\n"), std::string::npos)
        << sequence;
    EXPECT_NE(sequence.find("key Escape\ntoggleMenu\n"), std::string::npos) << sequence;
}
