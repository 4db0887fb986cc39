/*
 * Tests the faction generator end to end, using the fixture's `generate` as the entry point.
 * `generate` points the generator at a fresh folder in a temporary directory, seeds the random
 * source and writes every design of faction "T1". The tests then read the files back. They check
 * the set of names and the name lists that link bases, builders, miners and tier designs. They
 * also check that the bytes match the in-memory designs from `makeFaction` with the same seed,
 * that the output depends only on the seed, and how a missing folder is handled. The generator
 * folder is shared state, and `TearDown` puts it back each time.
 */
#include "units/FactionGen.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/FileSystem.h"
#include "engine/Random.h"
#include "support/AbilityTypes.h"
#include "support/TempDir.h"
#include "units/Archive.h"
#include "units/BluePrint.h"
#include "units/Module.h"
#include "units/Player.h"

namespace {

class FactionGen : public testing::Test {
protected:
    // The generator folder is global state. Resetting it after each test stops a later test from
    // writing into this test's temporary directory, which is removed with the fixture.
    void TearDown() override { setGenDir("Blueprints"); }

    // Generates the faction with the seed into a fresh folder of the temp
    // directory and returns that folder.
    std::string generate(const std::string& folder, uint32_t seed, int& written)
    {
        const std::string path = dir / folder;
        // Writing an empty file creates the folder first; the last test shows that generating into
        // a folder that does not exist writes nothing.
        dir.write(folder + "/.keep", "");
        setGenDir(path);
        // Seeding just before generation makes the output a function of the seed alone, which
        // `SeedsFoldersAndFailures` relies on.
        seedRandom(seed);
        // Captures the generator's progress output so that it stays out of the test log; the
        // captured text is thrown away.
        testing::internal::CaptureStdout();
        written = genFaction("T1", 4, 5);
        testing::internal::GetCapturedStdout();
        return path;
    }

    std::vector<std::string> printFiles(const std::string& path) const
    {
        std::vector<std::string> names;
        // The length check skips a bare ".print" entry. The suffix is six characters, so "T1
        // 0a.print" becomes "T1 0a".
        for (const std::string& n : listDirectory(path).value_or(std::vector<std::string>{}))
            if (n.size() > 6 && n.ends_with(".print"))
                names.push_back(n.substr(0, n.size() - 6));
        return names;
    }

    TempDir dir;
};

std::vector<std::string> archiveNames(const BluePrint& print)
{
    testing::internal::CaptureStdout();
    // A design whose archive is not a `PrintList`, including one with no archive, gives an empty
    // list rather than a failure.
    auto* list = dynamic_cast<PrintList*>(print.getArchive());
    testing::internal::GetCapturedStdout();
    return list ? list->getStore() : std::vector<std::string>{};
}

std::unique_ptr<BluePrint> readPrint(const std::string& path, const std::string& name)
{
    auto print = std::make_unique<BluePrint>(name);
    // A missing file reads as an empty string, so the design comes back empty and the name checks
    // that follow fail instead of crashing.
    print->read(readFile(path + "/" + name + ".print").value_or(""), nullptr, name);
    return print;
}

} // namespace

TEST_F(FactionGen, WritesTheLinkedFaction)
{
    int written = 0;
    const std::string path = generate("f", 5, written);
    // 5 tiers × 4 letters give 20 tier designs, and Base, Builder and Miner at levels 0 to 5 give
    // 3 × 6 = 18 more, for 38 files in all.
    EXPECT_EQ(written, 38);

    std::vector<std::string> expected;
    for (int t = 0; t < 5; ++t)
        for (char c = 'a'; c <= 'd'; ++c)
            expected.push_back("T1 " + std::to_string(t) + c);
    for (const char* kind : {"Base", "Builder", "Miner"})
        for (int b = 0; b <= 5; ++b)
            expected.push_back(std::string("T1 ") + kind + " " + std::to_string(b));
    // Sorted so it compares equal to the directory listing as a whole vector.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(printFiles(path), expected);

    using Names = std::vector<std::string>;
    // A base of level 3 lists the miner and builder of its own level and the four tier designs of
    // tier 2. The base of level 0 below lists only "T1 0a".
    EXPECT_EQ(archiveNames(*readPrint(path, "T1 Base 3")),
              (Names{"T1 Miner 3", "T1 Builder 3", "T1 2a", "T1 2b", "T1 2c", "T1 2d"}));
    EXPECT_EQ(archiveNames(*readPrint(path, "T1 Base 0")),
              (Names{"T1 Miner 0", "T1 Builder 0", "T1 0a"}));
    const Names allBases = {"T1 Base 0", "T1 Base 1", "T1 Base 2",
                            "T1 Base 3", "T1 Base 4", "T1 Base 5"};
    // Every builder lists all six bases in level order, whatever its own level.
    for (int b = 0; b <= 5; ++b)
        EXPECT_EQ(archiveNames(*readPrint(path, "T1 Builder " + std::to_string(b))), allBases) << b;
    for (const std::string& name : expected) {
        if (name.find("Base") != std::string::npos || name.find("Builder") != std::string::npos)
            continue;
        const auto print = readPrint(path, name);
        // Only bases and builders carry name lists; every other design must hold no module of kind
        // 3.
        EXPECT_TRUE(print->getAll(3, -1).empty()) << name;
        if (name.starts_with("T1 0")) {
            // Tier 0 designs are capped at 12 modules of kinds 1 and 14 together.
            EXPECT_LE(print->getAll(1, -1).size() + print->getAll(14, -1).size(), 12u) << name;
        }
    }

    // The base of level 0 cannot move: it builds and sets its place and rally point.
    Player player(1, "a", false);
    player.setPrintDir(path);
    testing::internal::CaptureStdout();
    const std::vector<int> types = abilityTypes(*player.getPrint("T1 Base 0"));
    testing::internal::GetCapturedStdout();
    // The three type-0 entries match the three names in the level 0 base's list: miner, builder
    // and "0a".
    EXPECT_EQ(std::count(types.begin(), types.end(), 0), 3);
    ASSERT_GE(types.size(), 2u);
    EXPECT_EQ(std::vector<int>(types.end() - 2, types.end()), (std::vector<int>{6, 7}));
}

TEST_F(FactionGen, FilesReadBackAsGenerated)
{
    int written = 0;
    const std::string path = generate("f", 11, written);
    // Reseeding with the same value makes `makeFaction` produce exactly the designs that
    // `genFaction` wrote to disk.
    seedRandom(11);
    testing::internal::CaptureStdout();
    const auto designs = makeFaction("T1", 4, 5);
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(designs.size(), 38u);

    for (const auto& made : designs) {
        const std::string& name = made->getName();
        const std::string bytes = readFile(path + "/" + name + ".print").value_or("");
        // The bytes on disk must equal the design's own serialisation before any reading is
        // involved.
        EXPECT_EQ(made->toBytes(), std::vector<uint8_t>(bytes.begin(), bytes.end())) << name;

        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const auto read = readPrint(path, name);
        const std::string out = testing::internal::GetCapturedStdout();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(out.find("Loaded bad mod"), std::string::npos) << name;
        EXPECT_EQ(err, "") << name;  // no record cut short or off the grid
        EXPECT_EQ(read->toBytes(), std::vector<uint8_t>(bytes.begin(), bytes.end())) << name;

        // The 16 × 16 × 16 walk covers every cell a design can use and compares the module at each
        // one field by field.
        EXPECT_EQ(read->getNumBlocks(), made->getNumBlocks()) << name;
        for (int x = 0; x < 16; ++x)
            for (int y = 0; y < 16; ++y)
                for (int z = 0; z < 16; ++z) {
                    Module* a = made->getMod(glm::vec3(x, y, z));
                    Module* b = read->getMod(glm::vec3(x, y, z));
                    ASSERT_EQ(a == nullptr, b == nullptr) << name;
                    if (!a)
                        continue;
                    EXPECT_EQ(a->getType(), b->getType()) << name;
                    EXPECT_EQ(a->getSize(), b->getSize()) << name;
                    EXPECT_EQ(a->maxCarb(), b->maxCarb()) << name;
                    EXPECT_EQ(a->maxHydro(), b->maxHydro()) << name;
                    EXPECT_EQ(a->maxHP(), b->maxHP()) << name;
                }
    }
}

TEST_F(FactionGen, SeedsFoldersAndFailures)
{
    int written = 0;
    const std::string a = generate("a", 3, written);
    const std::string b = generate("b", 3, written);
    const std::string c = generate("c", 4, written);
    bool differs = false;
    for (const std::string& name : printFiles(a)) {
        // Folders a and b share seed 3 and must match file for file. Folder c, with seed 4, must
        // differ in at least one file.
        EXPECT_EQ(readFile(a + "/" + name + ".print"), readFile(b + "/" + name + ".print")) << name;
        differs |= readFile(a + "/" + name + ".print") != readFile(c + "/" + name + ".print");
    }
    EXPECT_TRUE(differs);

    // The folder stays until it is set again.
    EXPECT_EQ(getGenDir(), c);
    testing::internal::CaptureStdout();
    // With arguments 1 and 0 only the level 0 base, builder and miner are written, 3 files, into
    // folder c, which is still the current folder.
    EXPECT_EQ(genFaction("T9", 1, 0), 3);
    testing::internal::GetCapturedStdout();
    for (const char* name : {"T9 Base 0", "T9 Builder 0", "T9 Miner 0"})
        EXPECT_TRUE(dir.exists(std::string("c/") + name + ".print")) << name;

    // A folder that does not exist: every file is reported, none written.
    setGenDir(dir / "missing");
    testing::internal::CaptureStdout();
    // Every one of the 38 writes fails, so the return value counts only files actually written,
    // which is 0 here.
    EXPECT_EQ(genFaction("T1", 4, 5), 0);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Could not write " + (dir / "missing") + "/T1 Base 0.print: "), std::string::npos);
    size_t reports = 0;
    for (size_t at = out.find("Could not write "); at != std::string::npos;
         at = out.find("Could not write ", at + 1))
        ++reports;
    // One report per design: the failure of one file does not stop the others from being tried.
    EXPECT_EQ(reports, 38u);
    // The generator must not create the missing folder itself.
    EXPECT_FALSE(dir.exists("missing"));
}
