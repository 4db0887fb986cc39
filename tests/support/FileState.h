#pragma once

#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// The temporaries that saves of `target` left beside it: the names in its
// folder that begin with its name and a dot and end in ".tmp", sorted.
inline std::vector<std::string> temporariesOf(const std::filesystem::path& target)
{
    namespace fs = std::filesystem;
    std::vector<std::string> names;
    const std::string start = target.filename().string() + ".";
    std::error_code error;
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with(start) && name.ends_with(".tmp"))
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

/**
 * What is at a path, told without following a link or opening anything
 * that is no regular file: a test compares it before and after a write
 * that must leave the path as it was.
 */
inline std::string fileState(const std::filesystem::path& path)
{
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::file_status status = fs::symlink_status(path, error);
    if (fs::is_symlink(status))
        return "a link to " + fs::read_symlink(path, error).string();
    if (fs::is_directory(status)) {
        std::string text = "a folder holding";
        for (const auto& entry : fs::directory_iterator(path, error))
            text += " " + entry.path().filename().string() + " (" + fileState(entry.path()) + ")";
        return text;
    }
    if (fs::is_regular_file(status)) {
        struct stat st {};
        ::lstat(path.c_str(), &st);
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", unsigned(st.st_mode & 07777));
        std::string text = std::string("a file of mode ") + mode + ", " + std::to_string(st.st_size) + " bytes";
        std::ifstream in(path, std::ios::binary);
        if (in)
            text += ": " + std::string(std::istreambuf_iterator<char>(in), {});
        return text;
    }
    if (fs::exists(status))
        return "no file, no folder, no link";
    return "nothing";
}

/**
 * For the calling thread, the file modes hold for root too (the overrides
 * of read and write permission leave its effective capabilities) until the
 * end of the scope; `active` says whether they do now. A test that needs a
 * file its reader may not open makes one of mode 000 under this guard.
 */
class ModesHold {
public:
    ModesHold()
    {
        if (::geteuid() != 0) {
            active = true;
            return;
        }
        if (::syscall(SYS_capget, &head, saved) != 0)
            return;
        __user_cap_data_struct fewer[2] = {saved[0], saved[1]};
        fewer[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        active = ::syscall(SYS_capset, &head, fewer) == 0;
        restore = active;
    }
    ~ModesHold()
    {
        if (restore)
            ::syscall(SYS_capset, &head, saved);
    }
    ModesHold(const ModesHold&) = delete;
    ModesHold& operator=(const ModesHold&) = delete;

    bool active = false;

private:
    __user_cap_header_struct head{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved[2]{};
    bool restore = false;
};
