#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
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
// or anything else that is no regular file (a pipe is never waited on), a
// file that will not open, a read that fails on the way, or more than
// `maxBytes` bytes. Never throws; prints nothing: `failure`, when given, says
// what was wrong for the caller's own line.
std::optional<std::string> readFile(const std::string& path, ReadFailure* failure = nullptr,
                                    size_t maxBytes = SIZE_MAX);

// Replaces the whole file at once: the bytes go to "<path>.tmp" beside it,
// are flushed to the disk and then renamed over the target, so a reader (or
// a crash) sees the old file or the new one, never a part. On failure the
// target is unchanged, no temporary is left, `error` (when given) holds the
// reason and the result is false. Nothing is printed.
bool writeFileAtomic(const std::string& path, std::string_view bytes, std::string* error = nullptr);

// The longest name `isSafeName` takes, in bytes.
inline constexpr size_t kMaxSafeName = 127;

// True for a name that may become one path component: 1 to `kMaxSafeName`
// bytes, no path separators, no NUL or other control characters, not "." or
// "..". Every design or file name that arrives from outside passes this
// check before it meets the file system.
bool isSafeName(std::string_view name);
