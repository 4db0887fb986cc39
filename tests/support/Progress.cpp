#include "support/Progress.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include <SDL.h>

namespace {

std::string taskPath(pid_t pid)
{
    return "/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/";
}

// The fields of a stat line after the command name, which may hold blanks
// and parentheses itself: the state first.
std::vector<std::string> statFields(const std::string& path)
{
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    const size_t close = line.rfind(')');
    std::vector<std::string> fields;
    if (close == std::string::npos)
        return fields;
    std::istringstream rest(line.substr(close + 1));
    for (std::string f; rest >> f;)
        fields.push_back(f);
    return fields;
}

std::string seconds(double s)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f s", s);
    return text;
}

} // namespace

ThreadTimes mainThreadTimes(pid_t pid)
{
    ThreadTimes t;
    std::ifstream in(taskPath(pid) + "schedstat");
    unsigned long long ran = 0, queued = 0;
    if (!(in >> ran >> queued))
        return t;
    const std::vector<std::string> fields = statFields(taskPath(pid) + "stat");
    if (fields.empty() || fields[0].empty())
        return t;
    t.ok = true;
    t.ranNs = ran;
    t.queuedNs = queued;
    t.state = fields[0][0];
    return t;
}

uint64_t processCpuNs(pid_t pid)
{
    // utime and stime: the 14th and 15th fields of the line, the 12th and
    // 13th after the state.
    const std::vector<std::string> fields = statFields("/proc/" + std::to_string(pid) + "/stat");
    if (fields.size() < 13)
        return 0;
    const uint64_t ticks = std::stoull(fields[11]) + std::stoull(fields[12]);
    return ticks * (1000000000ull / uint64_t(sysconf(_SC_CLK_TCK)));
}

std::string stateName(char state)
{
    switch (state) {
    case 'R':
        return "running or waiting for a core";
    case 'S':
        return "asleep";
    case 'D':
        return "in a device wait";
    case 'T':
    case 't':
        return "stopped";
    case 'Z':
    case 'X':
        return "ended";
    default:
        return std::string("state ") + state;
    }
}

StepWatch::StepWatch(Worker waitedOn, walk::Work limit, std::vector<Worker> others) : limit(limit)
{
    seen.push_back({std::move(waitedOn)});
    for (Worker& w : others)
        seen.push_back({std::move(w)});
    for (Seen& s : seen)
        s.start = s.last = measure(s.who);
    began = lastChange = SDL_GetTicks64();
}

uint64_t StepWatch::measure(const Worker& w) const
{
    return w.whole ? processCpuNs(w.pid) : mainThreadTimes(w.pid).ranNs;
}

std::string StepWatch::verdict()
{
    const uint64_t now = SDL_GetTicks64();
    const Seen* busiest = nullptr;
    for (Seen& s : seen) {
        const uint64_t m = std::max(measure(s.who), s.last);
        if (&s == &seen[0] && m != s.last)
            lastChange = now;
        s.last = m;
        if (!busiest || s.last - s.start > busiest->last - busiest->start)
            busiest = &s;
    }
    const double most = double(busiest->last - busiest->start) / 1e9;
    const double onClock = double(now - began) / 1000.0;
    if (most > limit.cpuSeconds)
        return "gave up once " + busiest->who.name + "'s main thread had spent " + seconds(most) +
               " of CPU time on it (" + seconds(onClock) + " on the clock)";

    const Worker& w = seen[0].who;
    if (w.whole)
        return std::string();
    const ThreadTimes t = mainThreadTimes(w.pid);
    // How much longer than their time on a core its runs have taken so far:
    // a wait on another thread or the X server is that much longer too.
    const double slowness =
        t.ok && t.ranNs > 0 ? std::clamp(double(t.ranNs + t.queuedNs) / double(t.ranNs), 1.0, 100.0) : 1.0;
    const double idle = double(now - lastChange) / 1000.0;
    if (idle > limit.hangSeconds * slowness)
        return "gave up: " + w.name + "'s main thread has taken no CPU time for " + seconds(idle) + " (it is " +
               (t.ok ? stateName(t.state) : std::string("gone")) + "): hung";
    return std::string();
}
