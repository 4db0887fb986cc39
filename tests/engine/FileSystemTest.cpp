#include "engine/FileSystem.h"

#include <sys/stat.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "support/BadFiles.h"
#include "support/TempDir.h"

TEST(FileSystem, ListingIsSorted)
{
    TempDir dir;
    for (const char* name : {"b.png", "A.png", "a.png", "10.png", "2.png"})
        dir.write(std::string("d/") + name, "");
    const auto names = listDirectory(dir / "d");
    ASSERT_TRUE(names);
    EXPECT_EQ(*names, (std::vector<std::string>{"10.png", "2.png", "A.png", "a.png", "b.png"}));
    const auto withDots = listDirectory(dir / "d", true);
    ASSERT_TRUE(withDots);
    EXPECT_EQ((*withDots)[0], ".");
    EXPECT_EQ((*withDots)[1], "..");
    EXPECT_FALSE(listDirectory(dir / "missing"));
}

TEST(FileSystem, SafeNames)
{
    const struct { std::string name; bool safe; } cases[] = {
        {"HR Base", true},
        {"Tank-2_b (copy)", true},
        {std::string(127, 'x'), true},
        {std::string(128, 'x'), false},
        {"", false},
        {".", false},
        {"..", false},
        {"../x", false},
        {"a/b", false},
        {"a\\b", false},
        {std::string("a\0b", 3), false},
        {"tab\there", false},
        {"..x", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isSafeName(c.name), c.safe) << c.name;
}

// A file's kind is its name's ending alone; the kind's text inside a name
// is part of the name.
TEST(FileSystem, FileKindsByTheEndOfTheName)
{
    const struct { const char* name; FileKind kind; bool is; } cases[] = {
        {"tank.print", FileKind::Design, true},
        {"my.printer", FileKind::Design, false},
        {"my.printer.print", FileKind::Design, true},
        {"my.printer.start", FileKind::Design, false},
        {"tank.print.bak", FileKind::Design, false},
        {"tank.PRINT", FileKind::Design, false},
        {"zz.start", FileKind::StartMarker, true},
        {"st.started", FileKind::StartMarker, false},
        {"a.start.old", FileKind::StartMarker, false},
        {"arena.kmap", FileKind::Map, true},
        {"arena.kmap.bak", FileKind::Map, false},
        {"2026-12-16 14.02.11.replay", FileKind::Replay, true},
        {"game.replay.tmp", FileKind::Replay, false},
        {"game.replay", FileKind::Map, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isFileOfKind(c.name, c.kind), c.is) << c.name;
    EXPECT_EQ(kindEnding(FileKind::Replay), ".replay");
}

TEST(FileSystem, AtomicWrites)
{
    TempDir dir;
    std::string error;
    // New, then replaced whole.
    EXPECT_TRUE(writeFileAtomic(dir / "f.bin", std::string_view("\0\1\2", 3), &error));
    EXPECT_EQ(dir.read("f.bin"), std::string("\0\1\2", 3));
    EXPECT_TRUE(writeFileAtomic(dir / "f.bin", "x", &error));
    EXPECT_EQ(dir.read("f.bin"), "x");
    EXPECT_FALSE(dir.exists("f.bin.tmp"));
    // A missing folder, and a folder as the target: false with a reason, the
    // target as it was, no temporary left.
    error.clear();
    EXPECT_FALSE(writeFileAtomic(dir / "missing/f.bin", "x", &error));
    EXPECT_FALSE(error.empty());
    dir.write("d/inside", "kept");
    error.clear();
    EXPECT_FALSE(writeFileAtomic(dir / "d", "x", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(dir.read("d/inside"), "kept");
    EXPECT_FALSE(dir.exists("d.tmp"));
}

// A reader gets the bytes of a regular file and of nothing else: whatever
// stands in a file's place gives no bytes and a reason, never an exception,
// and a pipe is not waited on.
TEST(FileSystem, ReadingGivesTheBytesOrWhyNot)
{
    TempDir dir;
    dir.write("good", std::string("a\0b", 3));
    ReadFailure failure;
    EXPECT_EQ(readFile(dir / "good", &failure), std::string("a\0b", 3));
    EXPECT_TRUE(failure.why.empty());
    EXPECT_EQ(readFile(dir / "good"), std::string("a\0b", 3));

    EXPECT_FALSE(readFile(dir / "missing", &failure));
    EXPECT_TRUE(failure.missing);
    EXPECT_FALSE(readFile(dir / "good/below", &failure)) << "a file on the way";
    EXPECT_TRUE(failure.missing);

    for (const badfile::Case& c : badfile::kCases) {
        const std::string rel = std::string("case ") + c.what;
        badfile::make(dir, rel, c.kind);
        const std::optional<std::string> bytes = readFile(dir / rel, &failure);
        if (c.kind == badfile::Kind::Empty) {
            EXPECT_EQ(bytes, std::string()) << c.what;
            continue;
        }
        EXPECT_FALSE(bytes) << c.what;
        EXPECT_FALSE(failure.missing) << c.what;
        EXPECT_FALSE(failure.tooLarge) << c.what;
        EXPECT_NE(failure.why.find(c.says), std::string::npos) << c.what << ": " << failure.why;
    }

    ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0600), 0);
    EXPECT_FALSE(readFile(dir / "pipe", &failure));
    EXPECT_EQ(failure.why, "is not a regular file");

    // A cap: the bytes up to it, nothing past it.
    dir.write("ten", "0123456789");
    EXPECT_EQ(readFile(dir / "ten", &failure, 10), "0123456789");
    EXPECT_FALSE(readFile(dir / "ten", &failure, 9));
    EXPECT_TRUE(failure.tooLarge);
    EXPECT_FALSE(failure.missing);
}

// Listings of a kind hold regular files only: a folder or a pipe named like
// a design is none; a link to a design file is one.
TEST(FileSystem, ListingsOfAKindHoldRegularFilesOnly)
{
    TempDir dir;
    dir.write("B/a.print", "x");
    dir.write("B/b.start", "x");
    badfile::make(dir, "B/zz.print", badfile::Kind::Folder);
    ASSERT_EQ(mkfifo((dir / "B/pipe.print").c_str(), 0600), 0);
    std::filesystem::create_symlink("a.print", dir / "B/link.print");
    std::filesystem::create_symlink("zz.print", dir / "B/dirlink.print");
    EXPECT_EQ(listFilesOfKind(dir / "B", FileKind::Design), (std::vector<std::string>{"a.print", "link.print"}));
    EXPECT_EQ(listFilesOfKind(dir / "B", FileKind::StartMarker), std::vector<std::string>{"b.start"});
    EXPECT_FALSE(listFilesOfKind(dir / "missing", FileKind::Design));
    EXPECT_TRUE(isRegularFile(dir / "B/link.print"));
    EXPECT_FALSE(isRegularFile(dir / "B/zz.print"));
    EXPECT_FALSE(isRegularFile(dir / "B/pipe.print"));
    EXPECT_FALSE(isRegularFile(dir / "B/missing.print"));
}
