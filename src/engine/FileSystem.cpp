#include "engine/FileSystem.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

std::optional<std::vector<std::string>> listDirectory(const std::string& path, bool withDots)
{
    DIR* dir = opendir(path.c_str());
    if (!dir)
        return std::nullopt;
    std::vector<std::string> names;
    while (dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (!withDots && (name == "." || name == ".."))
            continue;
        names.push_back(name);
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

std::string_view kindEnding(FileKind kind)
{
    switch (kind) {
    case FileKind::Design: return ".print";
    case FileKind::StartMarker: return ".start";
    case FileKind::Map: return ".kmap";
    case FileKind::Replay: return ".replay";
    }
    return "";
}

bool isFileOfKind(std::string_view name, FileKind kind)
{
    return name.ends_with(kindEnding(kind));
}

bool isRegularFile(const std::string& path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::optional<std::vector<std::string>> listFilesOfKind(const std::string& folder, FileKind kind)
{
    std::optional<std::vector<std::string>> names = listDirectory(folder);
    if (names)
        std::erase_if(*names, [&](const std::string& name) {
            return !isFileOfKind(name, kind) || !isRegularFile(folder + "/" + name);
        });
    return names;
}

std::optional<std::string> readFile(const std::string& path, ReadFailure* failure, size_t maxBytes)
{
    ReadFailure ownFailure;
    ReadFailure& f = failure ? *failure : ownFailure;
    f = ReadFailure();
    const auto fail = [&](std::string why) {
        f.why = std::move(why);
        return std::optional<std::string>();
    };
    // Not blocking: opening a pipe would otherwise wait for a writer. A
    // regular file reads as ever.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        const int code = errno;
        f.missing = code == ENOENT || code == ENOTDIR;
        return fail(f.missing ? "missing" : std::string("cannot be opened: ") + std::strerror(code));
    }
    struct Closer {
        int fd;
        ~Closer() { close(fd); }
    } closer{fd};
    struct stat st {};
    if (fstat(fd, &st) != 0)
        return fail(std::string("cannot be examined: ") + std::strerror(errno));
    if (S_ISDIR(st.st_mode))
        return fail("is a folder");
    if (!S_ISREG(st.st_mode))
        return fail("is not a regular file");
    const auto tooLarge = [&] {
        f.tooLarge = true;
        return fail("holds more than " + std::to_string(maxBytes) + " bytes");
    };
    try {
        std::string bytes;
        if (st.st_size > 0 && uint64_t(st.st_size) <= maxBytes)
            bytes.reserve(size_t(st.st_size));
        char chunk[65536];
        for (;;) {
            const ssize_t got = read(fd, chunk, sizeof chunk);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                return fail("a read failed after " + std::to_string(bytes.size()) + " bytes: " + std::strerror(errno));
            if (got == 0)
                return bytes;
            if (size_t(got) > maxBytes - bytes.size())
                return tooLarge();
            bytes.append(chunk, size_t(got));
        }
    } catch (const std::bad_alloc&) {
        f.tooLarge = true;
        return fail("is too large to hold in memory");
    }
}

bool writeFileAtomic(const std::string& path, std::string_view bytes, std::string* error)
{
    const std::string temp = path + ".tmp";
    auto fail = [&](bool tempMade) {
        const int code = errno;
        if (tempMade)
            std::remove(temp.c_str());
        if (error)
            *error = code ? std::strerror(code) : "write failed";
        return false;
    };
    errno = 0;
    FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f)
        return fail(false);
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    ok = ok && std::fflush(f) == 0;
    // On disk before it replaces the old file, so a crash leaves one of the two.
    ok = ok && fsync(fileno(f)) == 0;
    const int writeErrno = errno;
    ok = (std::fclose(f) == 0) && ok;
    if (!ok) {
        if (writeErrno)
            errno = writeErrno;
        return fail(true);
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0)
        return fail(true);
    return true;
}

bool isSafeName(std::string_view name)
{
    if (name.empty() || name.size() > kMaxSafeName || name == "." || name == "..")
        return false;
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7F || c == '/' || c == '\\')
            return false;
    return true;
}
