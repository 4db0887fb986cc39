#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The entries of a folder sorted by name (byte order), so every run and every
// machine lists the same order. "." and ".." are left out unless asked for.
// Empty when the folder cannot be opened.
std::optional<std::vector<std::string>> listDirectory(const std::string& path, bool withDots = false);

// The whole file, or nothing when it cannot be read.
std::optional<std::string> readFile(const std::string& path);

// True for a name that may become one path component: 1 to 127 bytes, no
// path separators, no NUL or other control characters, not "." or "..".
// Every design or file name that arrives from outside passes this check
// before it meets the file system.
bool isSafeName(std::string_view name);
