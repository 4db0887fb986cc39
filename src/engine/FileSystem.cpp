#include "engine/FileSystem.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <new>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <utility>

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

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept
{
    if (this != &other) {
        close();
        fd = other.fd;
        other.fd = -1;
    }
    return *this;
}

FileHandle::~FileHandle()
{
    close();
}

bool FileHandle::close()
{
    if (fd < 0)
        return true;
    const int was = fd;
    fd = -1;
    return ::close(was) == 0;
}

FileHandle openRegularFile(const char* path, int flags, OpenFailure* failure, mode_t mode)
{
    OpenFailure ownFailure;
    OpenFailure& f = failure ? *failure : ownFailure;
    f = OpenFailure();
    // Not blocking: opening a pipe would otherwise wait for its other end,
    // and some devices for a carrier.
    FileHandle file(open(path, flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, mode));
    if (!file) {
        f.error = errno;
        // A pipe no one reads refuses a write (ENXIO), a folder too (EISDIR),
        // a link under O_NOFOLLOW (ELOOP), a taken name under O_EXCL (EEXIST):
        // say what stands there when it is no regular file.
        struct stat st {};
        if (f.error != ENOENT && f.error != ENOTDIR &&
            ((flags & O_NOFOLLOW) ? lstat(path, &st) : stat(path, &st)) == 0 && !S_ISREG(st.st_mode))
            f.kind = st.st_mode & S_IFMT;
        return FileHandle();
    }
    struct stat st {};
    if (fstat(file.get(), &st) != 0) {
        f.error = errno;
        return FileHandle();
    }
    if (!S_ISREG(st.st_mode)) {
        f.kind = st.st_mode & S_IFMT;
        return FileHandle();
    }
    const int status = fcntl(file.get(), F_GETFL);
    if (status == -1 || fcntl(file.get(), F_SETFL, status & ~O_NONBLOCK) == -1) {
        f.error = errno;
        return FileHandle();
    }
    return file;
}

std::string describeOpenFailure(const OpenFailure& failure)
{
    switch (failure.kind) {
    case 0: break;
    case S_IFDIR: return "is a folder";
    case S_IFIFO: return "is a pipe";
    case S_IFSOCK: return "is a socket";
    case S_IFCHR:
    case S_IFBLK: return "is a device";
    case S_IFLNK: return "is a link";
    default: return "is not a regular file";
    }
    if (failure.error == ENOENT || failure.error == ENOTDIR)
        return "missing";
    return std::string("cannot be opened: ") + std::strerror(failure.error);
}

std::optional<std::string> resolveLinks(const std::string& path, int* error)
{
    // As many links as the kernel follows in one path.
    constexpr int kMostLinks = 40;
    std::string at = path;
    for (int followed = 0; followed <= kMostLinks; ++followed) {
        struct stat st {};
        if (lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return at;
        std::string target(size_t(PATH_MAX), '\0');
        const ssize_t length = readlink(at.c_str(), target.data(), target.size());
        if (length < 0 || size_t(length) >= target.size()) {
            if (error)
                *error = length < 0 ? errno : ENAMETOOLONG;
            return std::nullopt;
        }
        target.resize(size_t(length));
        const size_t slash = at.rfind('/');
        at = target.starts_with('/') || slash == std::string::npos ? target : at.substr(0, slash + 1) + target;
    }
    if (error)
        *error = ELOOP;
    return std::nullopt;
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
    OpenFailure refused;
    const FileHandle file = openRegularFile(path.c_str(), O_RDONLY, &refused);
    if (!file) {
        f.missing = refused.kind == 0 && (refused.error == ENOENT || refused.error == ENOTDIR);
        return fail(describeOpenFailure(refused));
    }
    const auto tooLarge = [&] {
        f.tooLarge = true;
        return fail("holds more than " + std::to_string(maxBytes) + " bytes");
    };
    struct stat st {};
    if (fstat(file.get(), &st) != 0)
        return fail(std::string("cannot be examined: ") + std::strerror(errno));
    if (st.st_size > 0 && uint64_t(st.st_size) > maxBytes)
        return tooLarge();
    try {
        std::string bytes;
        if (st.st_size > 0)
            bytes.reserve(size_t(st.st_size));
        char chunk[65536];
        for (;;) {
            const ssize_t got = read(file.get(), chunk, sizeof chunk);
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

namespace {

// Writes all the bytes; false with errno on the first failure.
bool putAllBytes(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t put = write(fd, bytes.data(), bytes.size());
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0) {
            if (put == 0)
                errno = EIO;
            return false;
        }
        bytes.remove_prefix(size_t(put));
    }
    return true;
}

// How many names a save tries for its temporary before it gives up: each
// taken one is a leftover or another save's, and there are never this many.
constexpr int kMostTemporaryNames = 100;

// Whether the player took away the file's write permission: the owner's
// write bit, which holds for root too, or this process may not write it.
bool isReadOnly(const std::string& path, const struct stat& st)
{
    if (!(st.st_mode & S_IWUSR))
        return true;
    return faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0 && (errno == EACCES || errno == EROFS);
}

// A write that did not happen: `failure`, when given, says why; false.
bool failedWrite(WriteFailure* failure, WriteFailure what)
{
    if (failure)
        *failure = std::move(what);
    return false;
}

// The temporary's name for the attempt: this process's own, beside the target.
std::string temporaryName(const std::string& target, int attempt)
{
    return target + "." + std::to_string(getpid()) + "-" + std::to_string(attempt) + ".tmp";
}

} // namespace

bool writeFileAtomic(const std::string& path, std::string_view bytes, WriteFailure* failure)
{
    const auto fail = [&](std::string why) { return failedWrite(failure, {.why = std::move(why)}); };
    int linkError = 0;
    const std::optional<std::string> target = resolveLinks(path, &linkError);
    if (!target)
        return fail(std::strerror(linkError));
    struct stat st {};
    const bool replacing = lstat(target->c_str(), &st) == 0;
    if (replacing && !S_ISREG(st.st_mode))
        return fail(describeOpenFailure({0, st.st_mode & S_IFMT}));
    if (replacing && isReadOnly(*target, st))
        return failedWrite(failure, {.readOnly = true, .why = "is read-only"});

    // Made afresh under a name no one holds: O_EXCL opens nothing that is
    // there, a link neither, and what is there is another save's or a
    // crash's, not ours to take or remove. A replacement is the owner's
    // alone until it has the old file's mode; a new file gets the umask's.
    const int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW;
    std::string temp;
    FileHandle out;
    OpenFailure refused;
    for (int attempt = 0; attempt < kMostTemporaryNames && !out; ++attempt) {
        temp = temporaryName(*target, attempt);
        out = openRegularFile(temp.c_str(), flags, &refused, replacing ? 0600 : 0666);
        if (!out && refused.error != EEXIST)
            return fail(refused.error ? std::strerror(refused.error) : temp + " " + describeOpenFailure(refused));
    }
    if (!out)
        return fail(std::strerror(EEXIST));
    int code = 0;
    // The owner where this process may give it (root, or a group of its
    // own); the mode after the owner, which may clear its set-id bits.
    if (replacing && fchown(out.get(), st.st_uid, st.st_gid) != 0 && errno != EPERM)
        code = errno;
    if (code == 0 && replacing && fchmod(out.get(), st.st_mode & 07777) != 0)
        code = errno;
    // On disk before it replaces the old file, so a crash leaves one of the two.
    if (code == 0 && (!putAllBytes(out.get(), bytes) || fsync(out.get()) != 0))
        code = errno;
    if (!out.close() && code == 0)
        code = errno;
    if (code == 0 && std::rename(temp.c_str(), target->c_str()) != 0)
        code = errno;
    if (code == 0)
        return true;
    unlink(temp.c_str());
    return fail(std::strerror(code));
}

namespace {

// The folder that holds the path's last entry: "Campaigns/New" for
// "Campaigns/New/map.dat", "." for a bare name.
std::string folderOf(const std::string& path)
{
    std::string_view rest = path;
    while (rest.size() > 1 && rest.back() == '/')
        rest.remove_suffix(1);
    const size_t slash = rest.rfind('/');
    if (slash == std::string_view::npos)
        return ".";
    return slash == 0 ? "/" : std::string(rest.substr(0, slash));
}

// How many flushes a sync has waiting at once. They wait on the disk, not
// the processor, and the file system puts waiting ones on the disk together
// (one journal commit, one flush of the disk's cache) where one after
// another each pays for its own: a new campaign's 157 small files took
// about 0.6 s one by one on an ext4 disk, 20 to 100 ms sixteen at a time.
constexpr size_t kFlushesAtOnce = 16;

// The first flush that failed: its error and the index of its file.
struct FlushError {
    int code = 0;
    size_t at = 0;
};

// fsync of every descriptor, up to `kFlushesAtOnce` at once. Where no
// thread can be started, the caller's own does them all.
FlushError flushAll(const std::vector<int>& files)
{
    std::atomic<size_t> next{0};
    std::mutex firstLock;
    FlushError first;
    const auto work = [&] {
        for (size_t i; (i = next.fetch_add(1)) < files.size();) {
            if (fsync(files[i]) == 0)
                continue;
            const int code = errno;
            const std::lock_guard<std::mutex> hold(firstLock);
            if (first.code == 0 || i < first.at)
                first = {code, i};
        }
    };
    std::vector<std::thread> helpers;
    try {
        while (helpers.size() + 1 < std::min(files.size(), kFlushesAtOnce))
            helpers.emplace_back(work);
    } catch (const std::system_error&) {
    }
    work();
    for (std::thread& helper : helpers)
        helper.join();
    return first;
}

// Flushes the folder's entries: 0 or the error. A file system that cannot
// flush a folder (EINVAL) keeps its entries as it keeps them, and nothing
// more can be done.
int flushFolder(const std::string& folder)
{
    FileHandle entries(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!entries)
        return errno;
    if (fsync(entries.get()) != 0 && errno != EINVAL)
        return errno;
    return entries.close() ? 0 : errno;
}

} // namespace

bool writeNewFile(const std::string& path, std::string_view bytes, WriteFailure* failure)
{
    NewFiles file;
    if (!file.write(path, bytes, failure))
        return false;
    if (file.sync(failure))
        return true;
    // Made by this call and not on the disk: it goes again.
    unlink(path.c_str());
    return false;
}

void NewFiles::gained(const std::string& folder)
{
    if (std::find(folders.begin(), folders.end(), folder) == folders.end())
        folders.push_back(folder);
}

bool NewFiles::makeFolder(const std::string& path, WriteFailure* failure)
{
    if (::mkdir(path.c_str(), 0777) == 0) {
        gained(folderOf(path));
        return true;
    }
    const int code = errno;
    if (code == EEXIST)
        return failedWrite(failure, {.exists = true, .why = "is there already"});
    return failedWrite(failure, {.why = std::strerror(code)});
}

bool NewFiles::write(const std::string& path, std::string_view bytes, WriteFailure* failure)
{
    const auto fail = [&](std::string why) { return failedWrite(failure, {.why = std::move(why)}); };
    // O_EXCL makes the file only where nothing is, and follows no link.
    OpenFailure refused;
    FileHandle out = openRegularFile(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, &refused);
    if (!out && refused.error == EEXIST)
        return failedWrite(failure, {.exists = true, .why = "is there already"});
    if (!out)
        return fail(describeOpenFailure(refused));
    if (putAllBytes(out.get(), bytes)) {
        files.push_back({path, std::move(out)});
        gained(folderOf(path));
        return true;
    }
    const int code = errno;
    out.close();
    // Made by this call and not whole: it goes again.
    unlink(path.c_str());
    return fail(std::strerror(code));
}

bool NewFiles::sync(WriteFailure* failure, std::string* where)
{
    const std::vector<Unsynced> flushing = std::exchange(files, {});
    const std::vector<std::string> entries = std::exchange(folders, {});
    const auto fail = [&](const std::string& path, int code) {
        if (where)
            *where = path;
        return failedWrite(failure, {.why = std::strerror(code)});
    };
    // The files before the folders that name them, so that a name on the
    // disk never leads to a file that is not.
    std::vector<int> descriptors;
    for (const Unsynced& file : flushing)
        descriptors.push_back(file.file.get());
    if (const FlushError error = flushAll(descriptors); error.code != 0)
        return fail(flushing[error.at].path, error.code);
    for (auto folder = entries.rbegin(); folder != entries.rend(); ++folder)
        if (const int code = flushFolder(*folder); code != 0)
            return fail(*folder, code);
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
