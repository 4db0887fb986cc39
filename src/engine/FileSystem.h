#pragma once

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
// they agree on what they take.
bool isFileOfKind(std::string_view name, FileKind kind);

// The whole file, or nothing when it cannot be read.
std::optional<std::string> readFile(const std::string& path);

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
