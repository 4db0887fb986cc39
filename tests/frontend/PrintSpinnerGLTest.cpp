// The print spinner over the folders it may meet.
#include <filesystem>

#include <gtest/gtest.h>

#include "engine/Random.h"
#include "frontend/MenuFixture.h"
#include "frontend/PrintSpinner.h"
#include "support/BadFiles.h"
#include "units/BluePrint.h"

namespace fs = std::filesystem;

class SpinnerGL : public MenuGL {
protected:
    // "Blueprints" holding only these files of the runtime folder's, by name.
    void onlyDesigns(const std::vector<std::pair<std::string, std::string>>& files)
    {
        const std::string hrBase = dir.read("Blueprints/HR Base.print");
        ASSERT_FALSE(hrBase.empty());
        fs::remove_all(dir / "Blueprints");
        fs::create_directories(dir / "Blueprints");
        for (const auto& [name, content] : files)
            dir.write("Blueprints/" + name, content == "HR Base" ? hrBase : content);
    }
};

TEST_F(SpinnerGL, TheOneDesignOfTheFolderIsAlwaysShownAndTurns)
{
    onlyDesigns({{"only.print", "HR Base"}});
    seedRandom(77);
    for (int i = 0; i < 3; ++i) {
        PrintSpinner spinner(400, 600);
        ASSERT_NE(spinner.getPrint(), nullptr);
        EXPECT_GT(spinner.getPrint()->getNumBlocks(), 0);
        const std::vector<uint8_t> px = menutest::draw(spinner);
        EXPECT_GT(testgl::countNot(px, 0, 0, 0), 500);
        EXPECT_FLOAT_EQ(spinner.getSpin(), 0.01f);
        if (i == 0)
            testgl::saveScreenshot("print_spinner", 400, 600, px);
    }
    // The pick is an interface draw: the game's sequence is untouched.
    const int next = randomInt();
    seedRandom(77);
    EXPECT_EQ(randomInt(), next);
}

TEST_F(SpinnerGL, EmptyOrMissingFolderGivesAnEmptyWidget)
{
    onlyDesigns({});
    {
        PrintSpinner spinner(400, 600);
        EXPECT_EQ(spinner.getPrint(), nullptr);
        EXPECT_EQ(testgl::countNot(menutest::draw(spinner), 0, 0, 0), 0);
    }
    fs::remove_all(dir / "Blueprints");
    testing::internal::CaptureStdout();
    PrintSpinner spinner(300, 600);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Could not open Blueprints Folder!"), std::string::npos);
    EXPECT_EQ(spinner.getPrint(), nullptr);
    EXPECT_TRUE(spinner.update());
}

// The only "design" of the folder cannot be read (a folder of a design's
// name among them): the spinner shows nothing, as for an empty design file.
// A folder is never picked at all.
TEST_F(SpinnerGL, ADesignThatCannotBeReadShowsNothing)
{
    onlyDesigns({});
    for (const badfile::Case& c : badfile::kCases) {
        fs::remove_all(dir / "Blueprints/zz.print");
        badfile::make(dir, "Blueprints/zz.print", c.kind);
        testing::internal::CaptureStderr();
        PrintSpinner spinner(400, 600);
        const std::string err = testing::internal::GetCapturedStderr();
        if (c.kind == badfile::Kind::Folder)
            EXPECT_EQ(spinner.getPrint(), nullptr) << c.what;
        EXPECT_TRUE(!spinner.getPrint() || spinner.getPrint()->getNumBlocks() == 0) << c.what;
        EXPECT_EQ(testgl::countNot(menutest::draw(spinner), 0, 0, 0), 0) << c.what;
        if (spinner.getPrint() && c.kind != badfile::Kind::Empty)
            EXPECT_NE(err.find(std::string("Blueprints/zz.print: ") + c.says), std::string::npos) << c.what << ": " << err;
    }
}

// Start-unit markers lie beside the designs: a spinner never reads one. With
// a design among them every spinner shows the design; without, nothing; and
// nothing is refused on standard error.
TEST_F(SpinnerGL, AStartMarkerIsNeverReadAsADesign)
{
    const std::string marker("\x0D\x20\x05", 3);
    onlyDesigns({{"tank.start", marker}, {"my.printer.start", marker}, {"my.printer", "HR Base"},
                 {"zz.start", marker}, {"my.printer.print", "HR Base"}});
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    for (int i = 0; i < 8; ++i) {
        PrintSpinner spinner(400, 600);
        EXPECT_TRUE(spinner.getPrint() && spinner.getPrint()->getNumBlocks() > 0) << i;
    }
    // The design gone: the markers, and a file of no kind, show nothing.
    fs::remove(dir / "Blueprints/my.printer.print");
    {
        PrintSpinner spinner(400, 600);
        EXPECT_EQ(spinner.getPrint(), nullptr);
        EXPECT_EQ(testgl::countNot(menutest::draw(spinner), 0, 0, 0), 0);
    }
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}
