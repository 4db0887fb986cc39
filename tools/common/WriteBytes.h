#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <system_error>
#include <vector>

// Writes the bytes as the whole file, making its folders first. A failure
// is said in one line on standard error ("<path>: cannot be written").
inline bool writeBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes)
{
    std::error_code ec;
    if (path.has_parent_path())
        std::filesystem::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!ec && out)
        return true;
    std::cerr << path.string() << ": cannot be written" << std::endl;
    return false;
}
