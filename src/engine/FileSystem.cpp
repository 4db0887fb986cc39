#include "engine/FileSystem.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <iterator>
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

std::optional<std::string> readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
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
