#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "support/TempDir.h"

/**
 * What a player's folder may hold in place of a file a reader expects,
 * short of a missing or damaged file: each reader answers these as it
 * answers those, with one console line naming the file and `says`.
 */
namespace badfile {

enum class Kind {
    Folder,      // a folder of the file's name, holding a file
    Unopenable,  // a file that will not open
    ReadFails,   // a file that opens and whose first read fails
    Empty,       // zero bytes: no failure to read, the reader's own answer
};

struct Case {
    const char* what;
    Kind kind;
    const char* says;   // in the reader's line; empty for Empty
};

inline constexpr Case kCases[] = {
    {"a folder", Kind::Folder, "is a folder"},
    {"a file that will not open", Kind::Unopenable, "cannot be opened: "},
    {"a file whose read fails", Kind::ReadFails, "a read failed after 0 bytes: Input/output error"},
    {"a zero-byte file", Kind::Empty, ""},
};

// Makes `rel` in `dir` into the case, its folders first. A file that will
// not open is one the test may not read (mode 000); for root, who reads it
// all the same, a symbolic link to itself (which no one opens). A read that
// fails: a link to this process's "/proc/self/mem", a regular file whose
// byte 0 lies in no mapped page.
inline void make(const TempDir& dir, const std::string& rel, Kind kind)
{
    namespace fs = std::filesystem;
    const fs::path path = dir / rel;
    fs::create_directories(path.parent_path());
    switch (kind) {
    case Kind::Folder:
        dir.write(rel + "/inside", "x");
        break;
    case Kind::Unopenable: {
        dir.write(rel, "bytes nobody reads");
        ::chmod(path.c_str(), 0);
        const int fd = ::open(path.c_str(), O_RDONLY);
        if (fd >= 0) {
            ::close(fd);
            fs::remove(path);
            fs::create_symlink(path.filename(), path);
        }
        break;
    }
    case Kind::ReadFails:
        fs::create_symlink("/proc/self/mem", path);
        break;
    case Kind::Empty:
        dir.write(rel, "");
        break;
    }
}

} // namespace badfile
