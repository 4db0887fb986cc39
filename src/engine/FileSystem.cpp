#include "engine/FileSystem.h"

#include <algorithm>
#include <dirent.h>
#include <fstream>
#include <iterator>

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

std::optional<std::string> readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool isSafeName(std::string_view name)
{
    if (name.empty() || name.size() > 127 || name == "." || name == "..")
        return false;
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7F || c == '/' || c == '\\')
            return false;
    return true;
}
