#pragma once

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

// A line of /proc/self/status in kB ("VmRSS", "VmHWM"); 0 when absent.
inline long statusKb(const char* key)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    const size_t n = std::strlen(key);
    while (std::getline(in, line))
        if (line.compare(0, n, key) == 0 && line.size() > n && line[n] == ':')
            return std::stol(line.substr(n + 1));
    return 0;
}

// Starts the peak of the resident set ("VmHWM") again from what is resident now.
inline void resetPeak()
{
    if (std::FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }
}
