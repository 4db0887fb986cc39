#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

// The entries of a folder sorted by name (byte order), so every run and every
// machine lists the same order. "." and ".." are left out unless asked for.
// Empty when the folder cannot be opened.
std::optional<std::vector<std::string>> listDirectory(const std::string& path, bool withDots = false);

// The kinds of file the game keeps in its folders. A file's kind is told by
// the end of its name alone: ".print" or ".start" inside a name is part of
// the name ("my.printer" is a design's name, "st.started" no marker, and
// "zz.start" the marker of the design "zz").
enum class FileKind { Design, StartMarker, Map, Replay };

// The ending of a kind's file names: ".print", ".start", ".kmap", ".replay".
std::string_view kindEnding(FileKind kind);

// Whether a file name is of the kind: it ends in the kind's ending. Every
// list of a kind's files and every reader of a listed name asks this, so
// they agree on what they take. The name alone: a listing asks
// `listFilesOfKind`, which also leaves out what is no regular file.
bool isFileOfKind(std::string_view name, FileKind kind);

// Whether the path names a regular file (after symbolic links): false for a
// folder, a pipe, a device, a socket and for nothing at all.
bool isRegularFile(const std::string& path);

// The names of the folder's regular files of the kind (`isFileOfKind`),
// sorted as `listDirectory` sorts: a folder (or a pipe) named like such a
// file is no design, map, replay or marker and is left out. Nothing when the
// folder cannot be opened.
std::optional<std::vector<std::string>> listFilesOfKind(const std::string& folder, FileKind kind);

/** An open file descriptor, closed when its holder goes. */
class FileHandle {
public:
    FileHandle() = default;
    explicit FileHandle(int fd) : fd(fd) {}
    FileHandle(FileHandle&& other) noexcept : fd(other.fd) { other.fd = -1; }
    FileHandle& operator=(FileHandle&& other) noexcept;
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    ~FileHandle();

    int get() const { return fd; }
    explicit operator bool() const { return fd >= 0; }
    // Closes now; false (with errno) when the close reports an error, as a
    // write the file system had not yet made may.
    bool close();
    // Hands the descriptor to a new owner (`fdopen`); the holder keeps none.
    int release()
    {
        const int was = fd;
        fd = -1;
        return was;
    }

private:
    int fd = -1;
};

// Why `openRegularFile` gave no file.
struct OpenFailure {
    int error = 0;    // errno of the open that failed, or of the check after it
    mode_t kind = 0;  // the type bits (S_IFIFO, S_IFDIR, ...) of what stands there when it is no regular file
};

// The one way the game opens a file it reads or writes: only a regular file
// (after symbolic links, unless `flags` hold O_NOFOLLOW), and never waiting.
// The open itself does not block, so a pipe with no one at its other end, a
// device or a socket is refused, not waited on; the kind is checked on the
// open descriptor, so what is checked is what is read or written. `flags`
// are open(2)'s: O_RDONLY, or O_WRONLY with O_CREAT, O_EXCL, O_APPEND,
// O_NOFOLLOW as wanted (never O_TRUNC: truncate once the file is known
// regular); `mode` is a new file's. The descriptor comes back blocking and
// close-on-exec. Allocates nothing, so a signal handler may call it.
FileHandle openRegularFile(const char* path, int flags, OpenFailure* failure = nullptr, mode_t mode = 0666);

// A refused open in the reader's words: "missing" (nothing there, or a file
// where a folder should be), "is a folder", "is a pipe", "is a socket", "is a
// device", "is a link" (under O_NOFOLLOW), "is not a regular file",
// "cannot be opened: Permission denied", ...
std::string describeOpenFailure(const OpenFailure& failure);

// The file a path names once the symbolic links that end it are followed
// (each relative link from its own folder): the path itself when it is no
// link, and what a dangling link names, where nothing is yet. Nothing for a
// loop of links (`error`, when given, holds ELOOP) or a link that cannot be
// read.
std::optional<std::string> resolveLinks(const std::string& path, int* error = nullptr);

// Why `readFile` gave no bytes.
struct ReadFailure {
    bool missing = false;    // nothing at the path (or a folder on the way is missing)
    bool tooLarge = false;   // more bytes than the reader takes
    // For the reader's console line: "missing", "is a folder", "is not a
    // regular file", "cannot be opened: Permission denied", "a read failed
    // after 4096 bytes: Input/output error", ...
    std::string why;
};

// The whole file, or nothing when it cannot be read: nothing there, a folder
// or anything else that is no regular file (opened by `openRegularFile`: a
// pipe is never waited on), a file that will not open, a read that fails on
// the way, or more than `maxBytes` bytes (a larger file is refused before it
// is read). Never throws; prints nothing: `failure`, when given, says what
// was wrong for the caller's own line.
std::optional<std::string> readFile(const std::string& path, ReadFailure* failure = nullptr,
                                    size_t maxBytes = SIZE_MAX);

// Why `writeFileAtomic` wrote nothing.
struct WriteFailure {
    // The file is there and may not be written: its owner's write permission
    // was taken away (the mode's bits tell, for root as for anyone), or this
    // process may not write it. It is left as it is.
    bool readOnly = false;
    // A new file's name was taken (`writeNewFile`): whatever stands there,
    // a file, a folder, a link (dangling too) or a pipe, is left as it is.
    bool exists = false;
    // For the writer's console line: "is read-only", "is a pipe", "No such
    // file or directory", "is there already", ...
    std::string why;
};

// Replaces the whole file at once: the bytes go to a temporary of this save's
// own beside it ("<target>.<process>-<n>.tmp", made with O_EXCL, so two saves
// of one file, in one program or two, never share or remove each other's),
// are flushed to the disk and then renamed over the target, so a reader (or
// a crash) sees the old file or the new one, never a part. The target is the
// file the path names (`resolveLinks`): a save through a link writes the
// file the link names and the link stays. A replaced file keeps its mode and,
// where this process may set it, its owner and group; a new one has the mode
// 0666 less the umask. Only a regular file is replaced, or nothing: a folder,
// a pipe or a device there is left as it is ("is a pipe"), and so is a file
// the player made read-only ("is read-only", `WriteFailure::readOnly`).
// Whatever stands at a temporary's name (a crash's leftover, a pipe, a link)
// is passed by for the next name, never opened or removed. On failure the
// target is unchanged, no temporary of this save is left, `failure` (when
// given) says why and the result is false. Nothing is printed.
bool writeFileAtomic(const std::string& path, std::string_view bytes, WriteFailure* failure = nullptr);

// Makes a new file of the bytes, only where nothing stands: a file, a
// folder, a link (dangling too) or a pipe there already is never opened,
// written or removed ("is there already", `WriteFailure::exists`). True once
// the file and its entry in its folder are on the disk (`NewFiles::sync`).
// A file this call made and could not write whole, or not put on the disk,
// goes again. Nothing is printed. Many files made together go quicker
// through one `NewFiles`.
bool writeNewFile(const std::string& path, std::string_view bytes, WriteFailure* failure = nullptr);

/**
 * New folders and files made together and put on the disk together: each is
 * made only where nothing stands, as `writeNewFile` makes it, and `sync`
 * flushes them all at once, far quicker than one after another.
 */
class NewFiles {
public:
    NewFiles() = default;
    NewFiles(const NewFiles&) = delete;
    NewFiles& operator=(const NewFiles&) = delete;

    // Makes the folder (0777 less the umask) only where nothing stands:
    // what is there, a link too, is left as it is ("is there already",
    // `WriteFailure::exists`). Its entry in its parent is flushed by `sync`.
    bool makeFolder(const std::string& path, WriteFailure* failure = nullptr);
    // Makes the file as `writeNewFile` does, all but the flush. Each file
    // stays open until `sync`, so sync before the batch holds some hundreds.
    bool write(const std::string& path, std::string_view bytes, WriteFailure* failure = nullptr);
    // Puts every file written since the last sync on the disk, several
    // flushes at once, then each folder that gained an entry since then,
    // the last gained first (a new folder before its parent). True when all
    // of it is there; otherwise `failure` says why and `where`, when given,
    // names the first file or folder that could not be flushed. The files
    // stay either way: what a failed batch made is its caller's to remove.
    bool sync(WriteFailure* failure = nullptr, std::string* where = nullptr);

private:
    struct Unsynced {
        std::string path;
        FileHandle file;
    };
    std::vector<Unsynced> files;
    // The folders that gained an entry since the last sync, each once, in
    // the order they first gained one.
    std::vector<std::string> folders;

    void gained(const std::string& folder);
};

// The longest name `isSafeName` takes, in bytes.
inline constexpr size_t kMaxSafeName = 127;

// True for a name that may become one path component: 1 to `kMaxSafeName`
// bytes, no path separators, no NUL or other control characters, not "." or
// "..". Every design or file name that arrives from outside passes this
// check before it meets the file system.
bool isSafeName(std::string_view name);
