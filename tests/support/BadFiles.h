#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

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
    Pipe,        // a named pipe, never to be waited on
    Empty,       // zero bytes: no failure to read, the reader's own answer
};

// What the code under test would do with the file, so a pipe's other end
// is the one that lets a faulty open through.
enum class Use { Read, Write };

struct Case {
    const char* what;
    Kind kind;
    const char* says;   // in the reader's line; empty for Empty
};

inline constexpr Case kCases[] = {
    {"a folder", Kind::Folder, "is a folder"},
    {"a file that will not open", Kind::Unopenable, "cannot be opened: "},
    {"a file whose read fails", Kind::ReadFails, "a read failed after 0 bytes: Input/output error"},
    {"a pipe", Kind::Pipe, "is a pipe"},
    // Last: a reader that keeps what it read (the studio's designs) has
    // read each case above afresh.
    {"a zero-byte file", Kind::Empty, ""},
};

/**
 * The other end of a named pipe, so code that opens the pipe (as it should
 * not) never waits for good and the test fails instead of hanging: a thread
 * waits in the open the code would wait for. For code that reads it opens
 * the pipe for writing and closes it at once (the code reads an empty file);
 * for code that writes it opens it for reading and reads to the end. Each
 * open the code makes is let through. Dropped, it ends its thread, the pipe
 * in its folder or not (it holds the pipe itself, not its name).
 */
class PipeEnd {
public:
    PipeEnd(const std::string& path, Use use) : codeWrites(use == Use::Write)
    {
        pipe = ::open(path.c_str(), O_PATH | O_CLOEXEC);
        if (pipe < 0)
            throw std::runtime_error("no pipe at " + path);
        // Opened again through the descriptor: the same pipe, also once its
        // name is gone.
        self = "/proc/self/fd/" + std::to_string(pipe);
        server = std::thread([this] { serve(); });
    }
    ~PipeEnd()
    {
        stop = true;
        // Releases the thread from its open, whenever it gets there: an open
        // of the other side lets it through and, closed, ends what it reads.
        while (!done) {
            const int other = ::open(self.c_str(), (codeWrites ? O_WRONLY : O_RDONLY) | O_NONBLOCK | O_CLOEXEC);
            if (other >= 0)
                ::close(other);
            std::this_thread::yield();
        }
        server.join();
        ::close(pipe);
    }
    PipeEnd(const PipeEnd&) = delete;
    PipeEnd& operator=(const PipeEnd&) = delete;

private:
    void serve()
    {
        while (!stop) {
            const int end = ::open(self.c_str(), (codeWrites ? O_RDONLY : O_WRONLY) | O_CLOEXEC);
            if (end < 0) {
                if (errno == EINTR)
                    continue;
                break;
            }
            char sink[4096];
            while (codeWrites && ::read(end, sink, sizeof sink) > 0) {
            }
            ::close(end);
        }
        done = true;
    }

    bool codeWrites;
    int pipe = -1;
    std::string self;
    std::atomic<bool> stop{false};
    std::atomic<bool> done{false};
    std::thread server;
};

// Makes `rel` in `dir` into the case, its folders first. A file that will
// not open is one the test may not read (mode 000); for root, who reads it
// all the same, a symbolic link to itself (which no one opens). A read that
// fails: a link to this process's "/proc/self/mem", a regular file whose
// byte 0 lies in no mapped page. A pipe comes with its other end for code
// that would `use` it (a `PipeEnd`), held by `dir` until it goes.
inline void make(const TempDir& dir, const std::string& rel, Kind kind, Use use = Use::Read)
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
    case Kind::Pipe:
        if (::mkfifo(path.c_str(), 0600) != 0)
            throw std::runtime_error("mkfifo " + path.string() + " failed");
        dir.hold(std::make_shared<PipeEnd>(path, use));
        break;
    }
}

} // namespace badfile
