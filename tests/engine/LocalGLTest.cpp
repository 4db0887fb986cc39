#include "engine/Local.h"

#include <gtest/gtest.h>

#include "support/ChildProcess.h"
#include "support/TempDir.h"

// The game reads the language of "LANG" during start-up: a value that is no
// file name is refused with one line, and start-up goes on to a clean exit.
TEST(LocalStartup, GameRefusesALanguagePathAndExitsCleanly)
{
    TempDir dir;
    dir.copyData({"Locals"});
    dir.copyStartData();
    dir.settings("FULLSCREEN=2\nMSAA=0\nLANG=../settings\n");
    const ChildResult r = runGame(dir.path());
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.err.find("settings.ini: LANG is not a plain file name; no language loaded\n"),
              std::string::npos) << r.err;
    EXPECT_NE(r.out.find("Exited cleanly\n"), std::string::npos);

    dir.settings("FULLSCREEN=2\nMSAA=0\n");
    const ChildResult clean = runGame(dir.path());
    EXPECT_EQ(clean.status, 0) << clean.out << clean.err;
    EXPECT_EQ(clean.err.find("LANG"), std::string::npos) << clean.err;
}
