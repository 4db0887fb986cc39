#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>
#include <vector>
#include <string>

#include <gtest/gtest.h>

#include "frontend/StartUnits.h"
#include "support/BadFiles.h"
#include "support/FileState.h"
#include "support/TempDir.h"
#include "units/BluePrint.h"

namespace fs = std::filesystem;

namespace {

/** A fresh working folder with a "Blueprints" folder and an empty list. */
class StartUnits : public ::testing::Test {
protected:
    void SetUp() override
    {
        startUnitList.clear();
        fs::create_directories(dir / "Blueprints");
        cwd = std::make_unique<ScopedCwd>(dir.path());
    }
    void TearDown() override
    {
        cwd.reset();
        startUnitList.clear();
    }

    TempDir dir;
    std::unique_ptr<ScopedCwd> cwd;
};

} // namespace

// A marker is a file whose name ends in ".start": designs whose names hold
// ".start" elsewhere ("st.started.print") and other files are no markers.
// Markers whose names are no design name ("..", longer than a name may be)
// offer nothing, and a folder named like a marker is none.
TEST_F(StartUnits, FolderListingGivesTheMarkedNames)
{
    for (const char* file : {"tank.print", "st.started.print", "b.starter.print", "x.start.print", "a.start.old"})
        dir.write(std::string("Blueprints/") + file, "%");
    dir.write("Blueprints/zz.start/inside", "\x0D\x20\x05");
    for (const char* marker : {"tank.start", "x.start.start", "...start"})
        dir.write(std::string("Blueprints/") + marker, "\x0D\x20\x05");
    dir.write("Blueprints/" + std::string(kMaxDesignName, 'n') + ".start", "");
    dir.write("Blueprints/" + std::string(kMaxDesignName + 1, 'x') + ".start", "");
    startUnitList.insert("kept");
    testing::internal::CaptureStderr();
    populateSUL();
    const std::string told = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(told.begin(), told.end(), '\n'), 2) << told;
    EXPECT_EQ(startUnitList, (std::set<std::string>{"kept", std::string(kMaxDesignName, 'n'), "tank", "x.start"}));
}

TEST_F(StartUnits, MissingFolderLeavesTheListEmpty)
{
    fs::remove_all(dir / "Blueprints");
    testing::internal::CaptureStdout();
    populateSUL();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Could not open Blueprints Folder!\n");
    EXPECT_TRUE(startUnitList.empty());
}

TEST_F(StartUnits, MarkingWritesThreeBytesOnce)
{
    EXPECT_TRUE(addStartUnit("tank"));
    EXPECT_EQ(dir.read("Blueprints/tank.start"), std::string("\x0D\x20\x05", 3));
    EXPECT_TRUE(testStartUnit("tank"));

    // The list is the authority: a marker deleted behind its back is not written again.
    fs::remove(dir / "Blueprints/tank.start");
    EXPECT_TRUE(addStartUnit("tank"));
    EXPECT_FALSE(dir.exists("Blueprints/tank.start"));
    EXPECT_EQ(startUnitList.size(), 1u);
}

TEST_F(StartUnits, UnmarkingDeletesOnlyMarkedNames)
{
    dir.write("Blueprints/ghost.start", "x");
    EXPECT_TRUE(removeStartUnit("ghost"));  // not in the list: no file touched
    EXPECT_TRUE(dir.exists("Blueprints/ghost.start"));

    addStartUnit("tank");
    EXPECT_TRUE(removeStartUnit("tank"));
    EXPECT_FALSE(dir.exists("Blueprints/tank.start"));
    EXPECT_FALSE(testStartUnit("tank"));
}

TEST_F(StartUnits, NamesInByteOrder)
{
    addStartUnit("alpha");
    addStartUnit("Zeta");
    addStartUnit("beta");
    EXPECT_EQ(std::vector<std::string>(startUnitList.begin(), startUnitList.end()),
              (std::vector<std::string>{"Zeta", "alpha", "beta"}));
}

TEST_F(StartUnits, UnsafeNamesAreRefused)
{
    dir.write("x.start", "keep");
    startUnitList.insert("../x");  // as if a marker named so had been listed
    testing::internal::CaptureStderr();
    for (const char* name : {"../x", "a/b", "", ".."}) {
        EXPECT_FALSE(addStartUnit(name)) << name;
        EXPECT_FALSE(removeStartUnit(name)) << name;
    }
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(startUnitList, (std::set<std::string>{"../x"}));
    EXPECT_EQ(dir.read("x.start"), "keep");
    EXPECT_FALSE(dir.exists("Blueprints/a/b.start"));
}

// A folder or a pipe where a marker goes is left as it is, told in one line
// and the reason, and never waited on; the name is not listed, since no
// marker holds it.
TEST_F(StartUnits, AMarkersPlaceTakenIsLeftAndTold)
{
    for (const badfile::Case& c : badfile::kCases) {
        if (c.kind != badfile::Kind::Folder && c.kind != badfile::Kind::Pipe)
            continue;   // the rest are files: a marker replaces them
        startUnitList.clear();
        fs::remove_all(dir / "Blueprints/tank.start");
        badfile::make(dir, "Blueprints/tank.start", c.kind, badfile::Use::Write);
        testing::internal::CaptureStderr();
        std::string why;
        EXPECT_FALSE(addStartUnit("tank", &why)) << c.what;
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(err, std::string("Blueprints/tank.start: start-unit marker could not be written: ") + c.says + "\n");
        EXPECT_EQ(why, c.says);
        EXPECT_FALSE(testStartUnit("tank")) << c.what;
        EXPECT_EQ(temporariesOf(dir / "Blueprints/tank.start"), std::vector<std::string>{}) << c.what;
        EXPECT_EQ(fs::symlink_status(dir / "Blueprints/tank.start").type(),
                  c.kind == badfile::Kind::Pipe ? fs::file_type::fifo : fs::file_type::directory);
    }
}

// No folder for the marker: one line, and the name is not listed. A marker
// that cannot be removed keeps its name listed.
TEST_F(StartUnits, UnwritableMarkerIsReportedAndNotListed)
{
    fs::remove_all(dir / "Blueprints");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(addStartUnit("tank"));
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Blueprints/tank.start"), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1);
    EXPECT_FALSE(testStartUnit("tank"));

    dir.write("Blueprints/tank.start", "");
    startUnitList.insert("tank");
    const ModesHold modes;
    if (!modes.active)
        GTEST_SKIP() << "root's permission overrides cannot be set aside here";
    ASSERT_EQ(::chmod((dir / "Blueprints").c_str(), 0555), 0);
    std::string why;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(removeStartUnit("tank", &why));
    err = testing::internal::GetCapturedStderr();
    ::chmod((dir / "Blueprints").c_str(), 0755);
    EXPECT_EQ(err, "Blueprints/tank.start: start-unit marker could not be removed: Permission denied\n");
    EXPECT_EQ(why, "Permission denied");
    EXPECT_TRUE(testStartUnit("tank"));
    EXPECT_TRUE(dir.exists("Blueprints/tank.start"));
}
