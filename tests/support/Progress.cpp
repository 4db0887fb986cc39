#include "support/Progress.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include <SDL.h>

namespace {

std::string taskPath(pid_t pid, pid_t task)
{
    return "/proc/" + std::to_string(pid) + "/task/" + std::to_string(task) + "/";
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

std::string ratio(double r)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", r);
    return text;
}

// One thread's counts from its folder under /proc ("/proc/<pid>/task/<tid>/").
ThreadTimes threadTimes(const std::string& folder)
{
    ThreadTimes t;
    std::ifstream in(folder + "schedstat");
    unsigned long long ran = 0, queued = 0;
    if (!(in >> ran >> queued))
        return t;
    const std::vector<std::string> fields = statFields(folder + "stat");
    if (fields.empty() || fields[0].empty())
        return t;
    t.ok = true;
    t.ranNs = ran;
    t.queuedNs = queued;
    t.state = fields[0][0];
    return t;
}

// A thread's time on a core and waiting for one over its time on a core, 1
// to 100.
double slownessOf(const ThreadTimes& t)
{
    if (!t.ok || t.ranNs == 0)
        return 1.0;
    return std::clamp(double(t.ranNs + t.queuedNs) / double(t.ranNs), 1.0, 100.0);
}

// A main thread that has run this long has met enough waits for a core to
// tell how slow the machine is to it.
const uint64_t kTellingRunNs = 1000000000;

} // namespace

ThreadTimes mainThreadTimes(pid_t pid)
{
    return threadTimes(taskPath(pid, pid));
}

ThreadTimes processTimes(pid_t pid)
{
    ThreadTimes sum;
    const ThreadTimes main = mainThreadTimes(pid);
    if (!main.ok)
        return sum;
    std::error_code ec;
    bool allStopped = true;
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
        const ThreadTimes t = threadTimes(task.path().string() + "/");
        if (!t.ok)
            continue;  // ended meanwhile
        sum.ranNs += t.ranNs;
        sum.queuedNs += t.queuedNs;
        allStopped = allStopped && (t.state == 'T' || t.state == 't');
    }
    sum.ok = true;
    sum.state = allStopped ? 'T' : main.state;
    return sum;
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
    began = SDL_GetTicks64();
    seen.push_back({std::move(waitedOn)});
    for (Worker& w : others)
        seen.push_back({std::move(w)});
    for (Seen& s : seen) {
        s.start = s.last = s.lastRaw = times(s.who).ranNs;
        s.lastChange = began;
    }
}

ThreadTimes StepWatch::times(const Worker& w)
{
    return w.held || w.own ? processTimes(w.pid) : mainThreadTimes(w.pid);
}

std::string StepWatch::verdict()
{
    const uint64_t now = SDL_GetTicks64();
    const Seen* busiest = nullptr;
    for (Seen& s : seen) {
        const uint64_t raw = times(s.who).ranNs;
        // A thread that ends takes its time out of a process's sum: a change
        // either way is work, and the work counted never goes down.
        if (raw != s.lastRaw)
            s.lastChange = now;
        s.lastRaw = raw;
        s.last = std::max(raw, s.last);
        if (!busiest || s.last - s.start > busiest->last - busiest->start)
            busiest = &s;
    }
    const double most = double(busiest->last - busiest->start) / 1e9;
    const double onClock = double(now - began) / 1000.0;
    const bool whole = busiest->who.held || busiest->who.own;
    if (most > limit.cpuSeconds)
        return "gave up once " + busiest->who.name + "'s " + (whole ? "threads" : "main thread") + " had spent " +
               seconds(most) + " of CPU time on it (" + seconds(onClock) + " on the clock)";
    for (const Seen& s : seen) {
        const std::string why = hung(s, now);
        if (!why.empty())
            return why;
    }
    return std::string();
}

std::string StepWatch::hung(const Seen& s, uint64_t now) const
{
    if (s.who.own)
        return std::string();
    const ThreadTimes t = times(s.who);
    // Ended (the wait on it tells), or stopped whole by the test.
    if (!t.ok || t.state == 'Z' || t.state == 'X' || (s.who.held && (t.state == 'T' || t.state == 't')))
        return std::string();
    const double idle = double(now - s.lastChange) / 1000.0;
    // How much longer than their time on a core runs take on this machine
    // now: a wait on another thread or the X server is that much longer too.
    // A program that has hardly run has met too few waits to tell.
    double slowness = slownessOf(mainThreadTimes(getpid()));
    const ThreadTimes own = mainThreadTimes(s.who.pid);
    if (own.ok && own.ranNs >= kTellingRunNs)
        slowness = std::max(slowness, slownessOf(own));
    if (idle <= limit.hangSeconds * slowness)
        return std::string();
    const std::string what = s.who.held ? "'s threads have" : "'s main thread has";
    return "gave up: " + s.who.name + what + " taken no CPU time for " + seconds(idle) + " (it is " +
           stateName(t.state) + "; the machine's slowness " + ratio(slowness) + "): hung";
}
