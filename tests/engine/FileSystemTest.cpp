#include "engine/FileSystem.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "support/BadFiles.h"
#include "support/FileState.h"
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

// A write replaces a regular file or nothing: whatever else stands where the
// file goes is left as it is, with a reason, and a pipe there is never
// waited on. Whatever stands at a temporary's name, a crash's leftover or
// anything else, is passed by and left as it is.
TEST(FileSystem, AtomicWritesReplaceOnlyARegularFile)
{
    TempDir dir;
    WriteFailure failure;
    for (const badfile::Case& c : badfile::kCases) {
        SCOPED_TRACE(c.what);
        if (c.kind == badfile::Kind::Empty || c.kind == badfile::Kind::Unopenable)
            continue;   // regular files (or, for root, a link that loops)
        const std::string target = std::string("target ") + c.what;
        badfile::make(dir, target, c.kind, badfile::Use::Write);
        failure = {};
        EXPECT_FALSE(writeFileAtomic(dir / target, "new", &failure));
        EXPECT_NE(failure.why, "");
        EXPECT_FALSE(failure.readOnly);
        if (c.kind != badfile::Kind::ReadFails)   // a link to a file of the system's, which it is not written over
            EXPECT_EQ(failure.why, c.says);
        EXPECT_EQ(temporariesOf(dir / target), std::vector<std::string>{});

        // The names this process's save tries first are taken: the first
        // by the case, the next by a regular file a crash left.
        const std::string saved = std::string("saved ") + c.what;
        const std::string first = saved + "." + std::to_string(getpid()) + "-0.tmp";
        const std::string second = saved + "." + std::to_string(getpid()) + "-1.tmp";
        dir.write(saved, "old");
        badfile::make(dir, first, c.kind, badfile::Use::Write);
        dir.write(second, "half a file a crash left");
        const std::string firstBefore = fileState(dir / first);
        EXPECT_TRUE(writeFileAtomic(dir / saved, "new", &failure)) << failure.why;
        EXPECT_EQ(dir.read(saved), "new");
        EXPECT_EQ(fileState(dir / first), firstBefore);
        EXPECT_EQ(dir.read(second), "half a file a crash left");
        EXPECT_EQ(temporariesOf(dir / saved), (std::vector<std::string>{first, second}));
    }
    ASSERT_TRUE(std::filesystem::is_fifo(dir / "target a pipe"));

    dir.write("left.tmp", "half a file of an older save");
    EXPECT_TRUE(writeFileAtomic(dir / "left", "whole", &failure)) << failure.why;
    EXPECT_EQ(dir.read("left"), "whole");
    EXPECT_EQ(dir.read("left.tmp"), "half a file of an older save");
}

// A replaced file keeps its mode (and, for root, its owner and group); a new
// one has 0666 less the umask. A file whose owner's write permission was
// taken away is not written over, for root too, through a link too, and is
// saved again once it is writable.
TEST(FileSystem, AtomicWritesKeepTheModeAndLeaveReadOnlyFilesAlone)
{
    TempDir dir;
    WriteFailure failure;
    const mode_t umaskWas = ::umask(027);
    EXPECT_TRUE(writeFileAtomic(dir / "fresh", "x", &failure)) << failure.why;
    ::umask(umaskWas);
    const auto modeOf = [&](const std::string& rel) {
        struct stat st {};
        ::stat((dir / rel).c_str(), &st);
        return st.st_mode & 07777;
    };
    EXPECT_EQ(modeOf("fresh"), 0640u);

    for (const mode_t mode : {0600, 0640, 0644, 0200, 0666}) {
        SCOPED_TRACE(mode);
        dir.write("kept", "old");
        ASSERT_EQ(::chmod((dir / "kept").c_str(), mode), 0);
        EXPECT_TRUE(writeFileAtomic(dir / "kept", "new", &failure)) << failure.why;
        EXPECT_EQ(modeOf("kept"), mode);
        ::chmod((dir / "kept").c_str(), 0600);
        EXPECT_EQ(dir.read("kept"), "new");
    }

    namespace fs = std::filesystem;
    dir.write("real/locked.ini", "the player's");
    fs::create_symlink("real/locked.ini", dir / "locked.ini");
    for (const mode_t mode : {0444, 0400, 0000, 0044}) {
        SCOPED_TRACE(mode);
        ASSERT_EQ(::chmod((dir / "real/locked.ini").c_str(), mode), 0);
        const std::string before = fileState(dir / "real/locked.ini");
        for (const char* path : {"locked.ini", "real/locked.ini"}) {
            failure = {};
            EXPECT_FALSE(writeFileAtomic(dir / path, "new", &failure)) << path;
            EXPECT_TRUE(failure.readOnly) << path;
            EXPECT_EQ(failure.why, "is read-only") << path;
        }
        EXPECT_EQ(fileState(dir / "real/locked.ini"), before);
        EXPECT_TRUE(fs::is_symlink(dir / "locked.ini"));
        EXPECT_EQ(temporariesOf(dir / "real/locked.ini"), std::vector<std::string>{});
    }
    ASSERT_EQ(::chmod((dir / "real/locked.ini").c_str(), 0640), 0);
    EXPECT_TRUE(writeFileAtomic(dir / "locked.ini", "saved", &failure)) << failure.why;
    EXPECT_EQ(dir.read("real/locked.ini"), "saved");
    EXPECT_EQ(modeOf("real/locked.ini"), 0640u);
    EXPECT_TRUE(fs::is_symlink(dir / "locked.ini"));

    // The owner and group, where this process may give them.
    if (::geteuid() == 0) {
        dir.write("owned", "old");
        ASSERT_EQ(::chown((dir / "owned").c_str(), 4321, 8765), 0);
        ASSERT_EQ(::chmod((dir / "owned").c_str(), 02640), 0);
        EXPECT_TRUE(writeFileAtomic(dir / "owned", "new", &failure)) << failure.why;
        struct stat st {};
        ASSERT_EQ(::stat((dir / "owned").c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, 4321u);
        EXPECT_EQ(st.st_gid, 8765u);
        EXPECT_EQ(st.st_mode & 07777, 02640u);
    }
}

// Saves of one file at the same moment each write a temporary of their own:
// every save is whole, none takes another's temporary, and a reader sees
// one whole file or another, never a part.
TEST(FileSystem, AtomicWritesAtOnceNeverShareATemporary)
{
    TempDir dir;
    const std::string path = dir / "shared.ini";
    constexpr size_t kBytes = 1 << 16;
    dir.write("shared.ini", std::string(kBytes, '-'));
    constexpr int kWriters = 4, kSaves = 50;
    std::atomic<int> failed{0}, parts{0}, writing{kWriters};
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w)
        writers.emplace_back([&, w] {
            const std::string bytes(kBytes, char('a' + w));
            for (int i = 0; i < kSaves; ++i) {
                WriteFailure failure;
                if (!writeFileAtomic(path, bytes, &failure))
                    ++failed;
            }
            --writing;
        });
    while (writing > 0) {
        const std::optional<std::string> seen = readFile(path);
        if (!seen || seen->size() != kBytes || seen->find_first_not_of(seen->front()) != std::string::npos)
            ++parts;
    }
    for (std::thread& t : writers)
        t.join();
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(parts, 0);
    const std::string last = dir.read("shared.ini");
    ASSERT_EQ(last.size(), kBytes);
    EXPECT_EQ(last.find_first_not_of(last.front()), std::string::npos);
    EXPECT_EQ(temporariesOf(path), std::vector<std::string>{});
}

// A save through a link writes the file the link names, beside which its
// temporary goes, and the link stays; a link to a pipe is refused like the
// pipe, and a loop of links with a reason.
TEST(FileSystem, AtomicWritesThroughLinks)
{
    TempDir dir;
    namespace fs = std::filesystem;
    dir.write("real/settings.ini", "old");
    fs::create_directories(dir / "game");
    fs::create_symlink("../real/settings.ini", dir / "game/settings.ini");
    fs::create_symlink(dir / "game/settings.ini", dir / "twice.ini");
    fs::create_symlink("nowhere.ini", dir / "game/dangling.ini");
    fs::create_symlink("loop.ini", dir / "loop.ini");
    WriteFailure failure;
    EXPECT_TRUE(writeFileAtomic(dir / "game/settings.ini", "new", &failure)) << failure.why;
    EXPECT_TRUE(writeFileAtomic(dir / "twice.ini", "newer", &failure)) << failure.why;
    EXPECT_TRUE(fs::is_symlink(dir / "game/settings.ini"));
    EXPECT_TRUE(fs::is_symlink(dir / "twice.ini"));
    EXPECT_EQ(dir.read("real/settings.ini"), "newer");
    EXPECT_EQ(resolveLinks(dir / "twice.ini"), dir / "game/../real/settings.ini");
    EXPECT_TRUE(writeFileAtomic(dir / "game/dangling.ini", "made", &failure)) << failure.why;
    EXPECT_EQ(dir.read("game/nowhere.ini"), "made");
    EXPECT_TRUE(fs::is_symlink(dir / "game/dangling.ini"));

    badfile::make(dir, "pipe.ini", badfile::Kind::Pipe, badfile::Use::Write);
    fs::create_symlink("pipe.ini", dir / "to pipe.ini");
    EXPECT_FALSE(writeFileAtomic(dir / "to pipe.ini", "x", &failure));
    EXPECT_EQ(failure.why, "is a pipe");
    EXPECT_FALSE(writeFileAtomic(dir / "loop.ini", "x", &failure));
    EXPECT_EQ(failure.why, std::strerror(ELOOP));
    EXPECT_TRUE(fs::is_fifo(dir / "pipe.ini"));
    EXPECT_TRUE(fs::is_symlink(dir / "loop.ini"));
}

// A new file or folder is made only where nothing stands: whatever is there,
// a link to a file of the system's or a dangling one too, is never opened,
// written or removed, by the one-file call and by a batch alike.
TEST(FileSystem, NewFilesAreMadeOnlyWhereNothingStands)
{
    TempDir dir;
    namespace fs = std::filesystem;
    std::vector<std::string> taken;
    for (const badfile::Case& c : badfile::kCases) {
        badfile::make(dir, c.what, c.kind, badfile::Use::Write);
        taken.push_back(c.what);
    }
    fs::create_symlink("nowhere", dir / "a dangling link");
    taken.push_back("a dangling link");
    using Maker = bool (*)(const std::string&, WriteFailure*);
    const struct {
        const char* how;
        Maker make;
        const char* missing;  // why, in a folder that is not there
    } makers[] = {
        {"writeNewFile", [](const std::string& path, WriteFailure* f) { return writeNewFile(path, "new", f); },
         "missing"},
        {"NewFiles::write", [](const std::string& path, WriteFailure* f) { return NewFiles().write(path, "new", f); },
         "missing"},
        {"NewFiles::makeFolder",
         [](const std::string& path, WriteFailure* f) { return NewFiles().makeFolder(path, f); },
         "No such file or directory"},
    };
    for (const auto& m : makers) {
        for (const std::string& name : taken) {
            SCOPED_TRACE(std::string(m.how) + " over " + name);
            const std::string before = fileState(dir / name);
            WriteFailure failure;
            EXPECT_FALSE(m.make(dir / name, &failure));
            EXPECT_TRUE(failure.exists);
            EXPECT_EQ(failure.why, "is there already");
            EXPECT_EQ(fileState(dir / name), before);
        }
        WriteFailure failure;
        EXPECT_FALSE(m.make(dir / "missing/new", &failure)) << m.how;
        EXPECT_FALSE(failure.exists) << m.how;
        EXPECT_EQ(failure.why, m.missing) << m.how;
    }
    EXPECT_EQ(fileState(dir / "nowhere"), "nothing");
    EXPECT_EQ(fileState(dir / "missing"), "nothing");
}

// A batch's files are whole once it syncs, be they more than it flushes at
// once, in a folder it made or one that was there, and a batch goes on after
// a sync. A folder that gained an entry and cannot be flushed is named.
TEST(FileSystem, NewFilesSyncWhatTheyMade)
{
    TempDir dir;
    namespace fs = std::filesystem;
    fs::create_directories(dir / "game");
    const auto bytesOf = [](int i) { return std::string(size_t(i) * 37 % 3000, char('a' + i % 26)) + '\0'; };
    NewFiles batch;
    WriteFailure failure;
    ASSERT_TRUE(batch.makeFolder(dir / "game/new", &failure)) << failure.why;
    for (int i = 0; i < 157; ++i)
        ASSERT_TRUE(batch.write(dir / ("game/new/" + std::to_string(i)), bytesOf(i), &failure)) << failure.why;
    ASSERT_TRUE(batch.write(dir / "game/beside", "beside", &failure)) << failure.why;
    std::string where = "untouched";
    EXPECT_TRUE(batch.sync(&failure, &where)) << failure.why << " at " << where;
    EXPECT_EQ(where, "untouched");
    ASSERT_TRUE(batch.write(dir / "game/new/after", "after", &failure)) << failure.why;
    EXPECT_TRUE(batch.sync(&failure)) << failure.why;
    EXPECT_TRUE(batch.sync(&failure)) << "nothing new: " << failure.why;
    for (int i = 0; i < 157; ++i)
        ASSERT_EQ(dir.read("game/new/" + std::to_string(i)), bytesOf(i)) << i;
    EXPECT_EQ(dir.read("game/beside"), "beside");
    EXPECT_EQ(dir.read("game/new/after"), "after");
    EXPECT_TRUE(writeNewFile(dir / "game/one", std::string_view("\0\1\2", 3), &failure)) << failure.why;
    EXPECT_EQ(dir.read("game/one"), std::string("\0\1\2", 3));

    ASSERT_TRUE(batch.makeFolder(dir / "gone", &failure)) << failure.why;
    ASSERT_TRUE(batch.write(dir / "gone/file", "x", &failure)) << failure.why;
    fs::remove_all(dir / "gone");
    failure = {};
    EXPECT_FALSE(batch.sync(&failure, &where));
    EXPECT_EQ(where, dir / "gone");
    EXPECT_EQ(failure.why, std::strerror(ENOENT));
    EXPECT_TRUE(batch.sync(&failure)) << "what failed is not flushed twice: " << failure.why;
}

// The one open: a regular file opens blocking and close-on-exec, for reading
// or writing; anything else is refused by its kind and never waited on.
TEST(FileSystem, OpensOnlyARegularFile)
{
    TempDir dir;
    dir.write("file", "x");
    for (const int flags : {O_RDONLY, O_WRONLY | O_APPEND | O_CREAT}) {
        const FileHandle file = openRegularFile((dir / "file").c_str(), flags);
        ASSERT_TRUE(file) << flags;
        EXPECT_EQ(fcntl(file.get(), F_GETFL) & O_NONBLOCK, 0);
        EXPECT_EQ(fcntl(file.get(), F_GETFD) & FD_CLOEXEC, FD_CLOEXEC);
    }
    badfile::make(dir, "read pipe", badfile::Kind::Pipe, badfile::Use::Read);
    badfile::make(dir, "write pipe", badfile::Kind::Pipe, badfile::Use::Write);
    badfile::make(dir, "folder", badfile::Kind::Folder);
    std::filesystem::create_symlink("file", dir / "link");
    const struct { const char* name; int flags; const char* says; } cases[] = {
        {"read pipe", O_RDONLY, "is a pipe"},
        {"write pipe", O_WRONLY | O_APPEND | O_CREAT, "is a pipe"},
        {"folder", O_RDONLY, "is a folder"},
        {"folder", O_WRONLY | O_CREAT, "is a folder"},
        {"missing", O_RDONLY, "missing"},
        {"missing/below", O_WRONLY | O_CREAT, "missing"},
        {"file/below", O_RDONLY, "missing"},
        {"link", O_WRONLY | O_NOFOLLOW, "is a link"},
        {"file", O_WRONLY | O_CREAT | O_EXCL, "cannot be opened: File exists"},
    };
    for (const auto& c : cases) {
        OpenFailure failure;
        EXPECT_FALSE(openRegularFile((dir / c.name).c_str(), c.flags, &failure)) << c.name;
        EXPECT_EQ(describeOpenFailure(failure), c.says) << c.name;
    }
    EXPECT_TRUE(openRegularFile((dir / "link").c_str(), O_RDONLY)) << "a link is followed unless asked not to";
}

TEST(FileSystem, AtomicWrites)
{
    TempDir dir;
    WriteFailure failure;
    // New, then replaced whole.
    EXPECT_TRUE(writeFileAtomic(dir / "f.bin", std::string_view("\0\1\2", 3), &failure));
    EXPECT_EQ(dir.read("f.bin"), std::string("\0\1\2", 3));
    EXPECT_TRUE(writeFileAtomic(dir / "f.bin", "x", &failure));
    EXPECT_EQ(dir.read("f.bin"), "x");
    EXPECT_EQ(temporariesOf(dir / "f.bin"), std::vector<std::string>{});
    // A missing folder, and a folder as the target: false with a reason, the
    // target as it was, no temporary left.
    failure = {};
    EXPECT_FALSE(writeFileAtomic(dir / "missing/f.bin", "x", &failure));
    EXPECT_FALSE(failure.why.empty());
    dir.write("d/inside", "kept");
    failure = {};
    EXPECT_FALSE(writeFileAtomic(dir / "d", "x", &failure));
    EXPECT_FALSE(failure.why.empty());
    EXPECT_EQ(dir.read("d/inside"), "kept");
    EXPECT_EQ(temporariesOf(dir / "d"), std::vector<std::string>{});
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
