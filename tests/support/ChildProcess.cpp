/*
 * Starts a program with fork and execve, its standard output and error on pipes that are read with
 * poll into a ChildResult. Waits are bounded either by an SDL-clock deadline (pump) or by a
 * StepWatch over work, and the two kinds share collect, drain and reap. A registry lists every
 * child started and not yet reaped, so that each watch also counts the work of the other children
 * running. A child is constructed, then waited on for output, then finished or stopped; reap
 * records the exit status and reads the pipes to their end, and the destructor kills a child that
 * was never reaped.
 */
#include "support/ChildProcess.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <SDL.h>

namespace {

// Reads at most 4096 bytes per call. End of file, or any error other than EINTR or EAGAIN, marks
// the pipe closed so that later polls leave it out.
void drain(int fd, std::string& into, bool& open)
{
    char buf[4096];
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n > 0)
        into.append(buf, size_t(n));
    else if (n == 0 || (errno != EINTR && errno != EAGAIN))
        open = false;
}

// SDL milliseconds: at tick 5000, a wait of 3 seconds gives 8000.
Uint64 deadlineIn(int seconds)
{
    return SDL_GetTicks64() + Uint64(seconds) * 1000;
}

// Built on first use. It holds pointers it does not own, in start order.
std::vector<RunningChild*>& registry()
{
    static std::vector<RunningChild*> children;
    return children;
}

// Removing an absent child does nothing, so both reap and the destructor can call this.
void unregister(RunningChild* c)
{
    auto& all = registry();
    all.erase(std::remove(all.begin(), all.end(), c), all.end());
}

// How often a wait by work looks at the child (milliseconds).
const int kLookMs = 200;

} // namespace

// If either pipe cannot be made, the object is left with no child, no descriptors and no registry
// entry.
RunningChild::RunningChild(const std::string& program, const std::vector<std::string>& args,
                           const std::string& cwd, const std::map<std::string, std::string>& env,
                           const std::string& name)
    : label(name.empty() ? std::filesystem::path(program).filename().string() : name)
{
    int outPipe[2], errPipe[2];
    if (pipe2(outPipe, O_CLOEXEC) != 0)
        return;
    if (pipe2(errPipe, O_CLOEXEC) != 0) {
        close(outPipe[0]);
        close(outPipe[1]);
        return;
    }

    // Everything the child needs is built before fork: between fork and exec
    // a process with threads may only make async-signal-safe calls.
    std::map<std::string, std::string> vars;
    // Copies the parent's environment into a map so that the overrides replace keys instead of
    // repeating them. Entries without '=' are dropped.
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const size_t eq = entry.find('=');
        if (eq != std::string::npos)
            vars[entry.substr(0, eq)] = entry.substr(eq + 1);
    }
    vars["ASAN_OPTIONS"] = "detect_leaks=0";
    vars["SDL_VIDEODRIVER"] = "x11";  // no display must fail, not fall back
    vars["SDL_AUDIODRIVER"] = "dummy";
    vars["KORV_NO_MESSAGEBOX"] = "1";
    for (const auto& [key, value] : env)
        vars[key] = value;
    // envp points into the buffers of entries, so entries must live until execve.
    std::vector<std::string> entries;
    for (const auto& [key, value] : vars)
        entries.push_back(key + "=" + value);
    std::vector<char*> envp;
    for (std::string& entry : entries)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    // A child whose chdir or execve fails exits with status 127. The parent closes the write ends
    // so that its reads see end of file once the child closes its own copies.
    child = fork();
    if (child == 0) {
        // dup2 clears close-on-exec on the copies.
        dup2(outPipe[1], 1);
        dup2(errPipe[1], 2);
        if (chdir(cwd.c_str()) != 0)
            _exit(127);
        execve(program.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    close(outPipe[1]);
    close(errPipe[1]);
    outFd = outPipe[0];
    errFd = errPipe[0];
    outOpen = errOpen = child > 0;
    if (child < 0)
        reaped = true;
    else
        registry().push_back(this);
}

// An unreaped child is killed and waited for here, so that no zombie outlives the object.
RunningChild::~RunningChild()
{
    unregister(this);
    if (!reaped && child > 0) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
    }
    if (outFd >= 0)
        close(outFd);
    if (errFd >= 0)
        close(errFd);
}

// With both pipes closed this still sleeps for `ms`, which keeps the callers' loops paced.
void RunningChild::collect(int ms)
{
    if (!outOpen && !errOpen) {
        SDL_Delay(Uint32(ms));
        return;
    }
    // A closed pipe is left out of the poll (a negative descriptor), or poll
    // would report its hang-up again at once, forever.
    pollfd fds[2] = {{outOpen ? outFd : -1, POLLIN, 0}, {errOpen ? errFd : -1, POLLIN, 0}};
    // An interrupted or failed poll simply returns, and the calling loop tries again.
    if (poll(fds, 2, ms) < 0)
        return;
    if (outOpen && (fds[0].revents & (POLLIN | POLLHUP | POLLERR)))
        drain(outFd, result.out, outOpen);
    if (errOpen && (fds[1].revents & (POLLIN | POLLHUP | POLLERR)))
        drain(errFd, result.err, errOpen);
}

// Polls in slices of at most 200 ms so that `done` is checked often: a deadline 1000 ms away gives
// five polls. It also returns true when both pipes close before `done` holds.
template <typename Done>
bool RunningChild::pump(unsigned long long deadline, Done done)
{
    while ((outOpen || errOpen) && !done()) {
        const Sint64 left = Sint64(deadline) - Sint64(SDL_GetTicks64());
        if (left <= 0)
            return false;
        collect(int(left > 200 ? 200 : left));
    }
    return true;
}

// The text is checked again after pump, because pump also returns true when the pipes close
// without the text.
bool RunningChild::waitForOutput(const std::string& text, int timeoutSeconds, size_t from)
{
    const auto found = [&] { return result.out.find(text, from) != std::string::npos; };
    pump(deadlineIn(timeoutSeconds), found);
    return found();
}

// Polls with no timeout until nothing is pending. Each drain takes at most 4096 bytes, so a full
// pipe takes several rounds.
size_t RunningChild::outputSoFar()
{
    for (;;) {
        pollfd fds[2] = {{outOpen ? outFd : -1, POLLIN, 0}, {errOpen ? errFd : -1, POLLIN, 0}};
        if (poll(fds, 2, 0) <= 0)
            break;
        if (outOpen && (fds[0].revents & (POLLIN | POLLHUP | POLLERR)))
            drain(outFd, result.out, outOpen);
        if (errOpen && (fds[1].revents & (POLLIN | POLLHUP | POLLERR)))
            drain(errFd, result.err, errOpen);
    }
    return result.out.size();
}

// giveUp may reap the child, and reaping reads the pipes to their end, so the text is looked for
// once more before giving up.
bool RunningChild::waitForOutput(const std::string& text, walk::Work limit, size_t from, std::string* why)
{
    StepWatch w = watch(limit);
    for (;;) {
        collect(kLookMs);
        if (result.out.find(text, from) != std::string::npos)
            return true;
        const std::string stop = giveUp(w);
        // A child that ended had what it printed last read as it was reaped.
        if (!stop.empty() && result.out.find(text, from) != std::string::npos)
            return true;
        if (!stop.empty()) {
            if (why)
                *why = stop;
            return false;
        }
    }
}

// The never-true predicate makes pump read until both pipes close or 10 seconds pass.
void RunningChild::reap(int wstatus)
{
    reaped = true;
    unregister(this);
    if (WIFEXITED(wstatus))
        result.status = WEXITSTATUS(wstatus);
    else if (WIFSIGNALED(wstatus))
        result.signal = WTERMSIG(wstatus);
    // What it printed last. A pipe that a program it started keeps open is
    // given up after a while: the child itself has ended.
    pump(deadlineIn(10), [] { return false; });
}

// With WNOHANG, waitpid returns the pid only when the child has ended.
bool RunningChild::ended()
{
    if (reaped)
        return true;
    int wstatus = 0;
    if (waitpid(child, &wstatus, WNOHANG) != child)
        return false;
    reap(wstatus);
    return true;
}

// pump returns false only at the deadline; then the child is killed before the blocking waitpid.
ChildResult RunningChild::finish(int timeoutSeconds)
{
    if (reaped)
        return result;
    if (!pump(deadlineIn(timeoutSeconds), [] { return false; })) {
        kill(child, SIGKILL);
        result.timedOut = true;
    }
    int wstatus = 0;
    waitpid(child, &wstatus, 0);
    reap(wstatus);
    return result;
}

// ended is asked again after each look, so a child that ended during it is not judged by the
// watch.
ChildResult RunningChild::finish(walk::Work limit)
{
    StepWatch w = watch(limit);
    while (!ended()) {
        collect(kLookMs);
        if (ended())
            break;
        const std::string why = w.verdict();
        if (!why.empty()) {
            result.stopped = why;
            result.timedOut = true;
            return stop();
        }
    }
    return result;
}

ChildResult RunningChild::stop()
{
    if (!reaped) {
        kill(child, SIGKILL);
        int wstatus = 0;
        waitpid(child, &wstatus, 0);
        reap(wstatus);
    }
    return result;
}

namespace {

// A snapshot of the pid, name and held flag of each registered child other than `one`.
std::vector<Worker> runningBut(const RunningChild* one)
{
    std::vector<Worker> others;
    for (const RunningChild* c : registry())
        if (c != one)
            others.push_back({c->pid(), c->name(), c->isHeld()});
    return others;
}

} // namespace

StepWatch RunningChild::watch(walk::Work limit) const
{
    return StepWatch({child, label, held}, limit, runningBut(this));
}

std::string RunningChild::giveUp(StepWatch& watch)
{
    return ended() ? endedWhy(label, result) : watch.verdict();
}

// Watches the test's own pid, and passes null so that no child is left out of the others.
StepWatch ownWatch(walk::Work limit)
{
    return StepWatch({getpid(), "the test", false, true}, limit, runningBut(nullptr));
}

const std::vector<RunningChild*>& RunningChild::running()
{
    return registry();
}

// Walks back from the end, skipping trailing newlines. For "a\nb\n\n" with count 1, end is 3,
// rfind finds 1, and the result is "    b\n". Lines longer than 300 characters are cut.
std::string lastLines(const std::string& output, size_t count)
{
    std::vector<std::string> lines;
    size_t end = output.size();
    while (end > 0 && output[end - 1] == '\n')
        --end;
    while (end > 0 && lines.size() < count) {
        const size_t start = output.rfind('\n', end - 1);
        const size_t from = start == std::string::npos ? 0 : start + 1;
        std::string line = output.substr(from, end - from);
        if (line.size() > 300)
            line = line.substr(0, 300) + "...";
        lines.push_back(line);
        end = start == std::string::npos ? 0 : start;
    }
    std::string text;
    for (auto it = lines.rbegin(); it != lines.rend(); ++it)
        text += "    " + *it + "\n";
    return text.empty() ? "    (nothing)\n" : text;
}

// The deadline is fixed before the start so that the signal wait counts against the whole time.
// The time left is rounded up to whole seconds: 1500 ms left gives 2.
ChildResult runChild(const std::string& program, const std::vector<std::string>& args,
                     const std::string& cwd, const std::map<std::string, std::string>& env,
                     int timeoutSeconds, const ChildSignal& signal)
{
    const Uint64 deadline = deadlineIn(timeoutSeconds);
    RunningChild c(program, args, cwd, env);
    if (signal.number && c.waitForOutput(signal.afterOutput, timeoutSeconds))
        kill(c.pid(), signal.number);
    const Sint64 left = Sint64(deadline) - Sint64(SDL_GetTicks64());
    return c.finish(left > 0 ? int((left + 999) / 1000) : 0);
}

// If the signal's text never comes and the child still runs, it is killed and the reason is kept.
// If it ended, finish gives its own result.
ChildResult runChild(const std::string& program, const std::vector<std::string>& args,
                     const std::string& cwd, const std::map<std::string, std::string>& env, walk::Work limit,
                     const ChildSignal& signal)
{
    RunningChild c(program, args, cwd, env);
    if (signal.number) {
        std::string why;
        if (c.waitForOutput(signal.afterOutput, limit, 0, &why)) {
            kill(c.pid(), signal.number);
        } else if (!c.ended()) {
            ChildResult r = c.stop();
            r.stopped = why;
            r.timedOut = true;
            return r;
        }
    }
    return c.finish(limit);
}

// The tests directory beside the game executable.
std::string testProgram(const std::string& name)
{
    return (std::filesystem::path(KORV_BINARY).parent_path() / "tests" / name).string();
}

std::string endedWhy(const std::string& name, const ChildResult& r)
{
    return "gave up: " + name + " ended (" +
           (r.signal ? "by signal " + std::to_string(r.signal) : "exit status " + std::to_string(r.status)) + ")";
}
