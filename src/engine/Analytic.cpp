#include "engine/Analytic.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <execinfo.h>
#include <fcntl.h>
#include <iostream>
#include <pthread.h>
#include <string_view>
#include <sys/mman.h>
#include <sys/uio.h>
#include <unistd.h>

#include <SDL.h>

#include "engine/FileSystem.h"
#include "engine/FontText.h"
#include "engine/Model.h"
#include "engine/Sound.h"
#include "engine/Startup.h"
#include "engine/Textures.h"

Breadcrumb t1Point;
Breadcrumb t2Point;

namespace {

constexpr int kStackDepth = 100;
constexpr int kNoHandler = -1;
constexpr int kMainThread = 0;
constexpr int kNetworkThread = 1;
constexpr int kFatalSignals[] = {SIGSEGV, SIGILL, SIGABRT, SIGFPE};
// "log.txt" is appended to, made when missing; anything but a regular file
// there (a pipe no one reads) is not written and never waited on.
constexpr int kLogFlags = O_WRONLY | O_APPEND | O_CREAT;
// The handler runs the report, SDL's shut-down and the exit handlers on this
// stack after an overflow; sanitizer builds need the room.
constexpr size_t kAltStackSize = size_t(1) << 20;
// Below the alternate stack lies one inaccessible page, so a handler that
// overruns it faults instead of writing over other memory.
constexpr size_t kGuardSize = 4096;

// Which handlers the calling thread installed.
thread_local int handlerThread = kNoHandler;
// Set while this thread writes its report or runs the exit handlers after it.
thread_local bool crashingHere = false;
std::atomic<bool> crashing{false};
// Whether the report came from the main thread; read by `emgCleanup`.
std::atomic<bool> crashedOnMain{false};

// One alternate signal stack per thread that installs handlers, released when
// the thread ends. It stays when the thread ends while running on it: that
// happens only while the process exits from the crash handler.
struct AltStack {
    void* memory = nullptr;

    ~AltStack()
    {
        if (!memory)
            return;
        stack_t current{};
        if (sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_ONSTACK))
            return;
        stack_t off{};
        off.ss_flags = SS_DISABLE;
        sigaltstack(&off, nullptr);
        munmap(memory, kGuardSize + kAltStackSize);
    }
};
thread_local AltStack altStack;

void giveAltStack()
{
    if (altStack.memory)
        return;
    const size_t total = kGuardSize + kAltStackSize;
    void* memory = mmap(nullptr, total, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory != MAP_FAILED) {
        stack_t stack{};
        stack.ss_sp = static_cast<char*>(memory) + kGuardSize;
        stack.ss_size = kAltStackSize;
        if (mprotect(memory, kGuardSize, PROT_NONE) == 0 && sigaltstack(&stack, nullptr) == 0) {
            altStack.memory = memory;
            return;
        }
        munmap(memory, total);
    }
    std::fprintf(stderr, "crash handler: no alternate signal stack; a stack overflow will not be reported\n");
}

void onFatalSignal(int signal)
{
    switch (handlerThread) {
    case kMainThread: crashHandlerOmni1(signal); break;
    case kNetworkThread: crashHandlerOmni2(signal); break;
    default:
        // A thread without handlers dies as if none were installed.
        std::signal(signal, SIG_DFL);
        std::raise(signal);
        break;
    }
}

bool messageBoxSkipped()
{
    const char* skip = std::getenv("KORV_NO_MESSAGEBOX");
    return skip && *skip && std::strcmp(skip, "0") != 0;
}

void enterReport()
{
    if (crashingHere)
        _exit(3);
    if (crashing.exchange(true)) {
        // Another thread is writing its report and will end the process.
        for (;;)
            pause();
    }
    crashingHere = true;
    crashedOnMain = handlerThread == kMainThread;
}

// The line and its line end in one call: a short line reaches a file or a
// pipe whole, never interleaved with another writer's.
void writeLine(int fd, const char* line)
{
    char end[] = "\n";
    iovec parts[2] = {{const_cast<char*>(line), std::strlen(line)}, {end, 1}};
    while (writev(fd, parts, 2) < 0 && errno == EINTR) {
    }
}

void writeAll(int fd, std::string_view text)
{
    while (!text.empty()) {
        const ssize_t n = write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        text.remove_prefix(size_t(n));
    }
}

/**
 * A text put together in a buffer the caller owns: the report is written
 * from a signal handler that may have interrupted the allocator, so nothing
 * here allocates or takes a lock. What would run past the buffer is dropped.
 */
class FixedText {
public:
    FixedText(char* buffer, size_t capacity) : buffer(buffer), capacity(capacity) {}

    FixedText& operator<<(std::string_view text)
    {
        const size_t n = std::min(text.size(), capacity - 1 - size);
        std::memcpy(buffer + size, text.data(), n);
        size += n;
        buffer[size] = '\0';
        return *this;
    }
    FixedText& operator<<(const char* text) { return *this << std::string_view(text); }
    FixedText& operator<<(long long number)
    {
        char digits[24];
        char* at = digits + sizeof digits;
        const unsigned long long magnitude = static_cast<unsigned long long>(number);
        unsigned long long rest = number < 0 ? 0 - magnitude : magnitude;
        do {
            *--at = char('0' + rest % 10);
            rest /= 10;
        } while (rest);
        if (number < 0)
            *--at = '-';
        return *this << std::string_view(at, size_t(digits + sizeof digits - at));
    }
    // As an output stream writes a pointer: "0x" and lower-case hexadecimal.
    FixedText& operator<<(const void* address)
    {
        char digits[2 + 2 * sizeof(void*)];
        char* at = digits + sizeof digits;
        uintptr_t rest = reinterpret_cast<uintptr_t>(address);
        do {
            *--at = "0123456789abcdef"[rest % 16];
            rest /= 16;
        } while (rest);
        *--at = 'x';
        *--at = '0';
        return *this << std::string_view(at, size_t(digits + sizeof digits - at));
    }

    std::string_view view() const { return {buffer, size}; }
    const char* c_str() const { return buffer; }

private:
    char* buffer;
    size_t capacity;
    size_t size = 0;
};

void writeCrumbs(FixedText& out, const char* thread, const char* error, std::string_view crumb1,
                 std::string_view crumb2)
{
    out << "Crash in Thread " << thread << "\n"
        << "Error " << error << "\n"
        << "Log\n"
        << "Thread 1: " << crumb1 << "\n"
        << "Thread 2: " << crumb2;
}

// The stack lines of `printStack`, innermost first.
void writeStack(FixedText& out)
{
    void* addresses[kStackDepth];
    const int n = backtrace(addresses, kStackDepth);
    for (int i = 0; i < n; ++i)
        out << static_cast<long long>(n - i) << " " << static_cast<const void*>(addresses[i]) << "\n";
}

// Seconds in which each step after the written report (the message box,
// SDL's shut-down, each step of the emergency clean-up, the remaining exit
// handlers) must finish. A step waiting on a lock the crash left held (the
// allocator's, say) would otherwise keep the process alive for ever. The
// message box on X11 shows in a child process of SDL's, which stays up until
// the player dismisses it even when this ends the game.
constexpr unsigned kStepSeconds = 5;
std::atomic<bool> deadlineSet{false};

void onDeadline(int)
{
    static const char line[] = "Crash report: the shut-down did not finish in time; ending the process\n";
    writeAll(STDERR_FILENO, std::string_view(line, sizeof line - 1));
    _exit(3);
}

// Ends the process with status 3 when the next step has not finished within
// kStepSeconds. SDL's threads (the network threads among them) block SIGALRM,
// so the crashing thread takes it itself.
void setDeadline()
{
    struct sigaction action{};
    action.sa_handler = onDeadline;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_ONSTACK;
    sigaction(SIGALRM, &action, nullptr);
    sigset_t alarmOnly;
    sigemptyset(&alarmOnly);
    sigaddset(&alarmOnly, SIGALRM);
    pthread_sigmask(SIG_UNBLOCK, &alarmOnly, nullptr);
    deadlineSet = true;
    alarm(kStepSeconds);
}

// Gives the next step of the shut-down after a report its own kStepSeconds.
void restartDeadline()
{
    if (deadlineSet)
        alarm(kStepSeconds);
}

} // namespace

void logLastWords(const char* line)
{
    if (const FileHandle log = openRegularFile(kLogFile, kLogFlags, nullptr, 0644))
        writeLine(log.get(), line);
    writeLine(STDERR_FILENO, line);
}

void setHandler(int thread)
{
    handlerThread = thread == 0 ? kMainThread : kNetworkThread;
    giveAltStack();
    // The first backtrace loads the unwinder; do it now, not inside a handler.
    void* warm[1];
    backtrace(warm, 1);

    struct sigaction action{};
    action.sa_handler = onFatalSignal;
    sigemptyset(&action.sa_mask);
    // SA_NODEFER lets a fault inside the report reach the handler again (and
    // end the process with status 3) instead of killing it without a word.
    action.sa_flags = SA_ONSTACK | SA_NODEFER;
    for (int signal : kFatalSignals)
        sigaction(signal, &action, nullptr);
}

void crashHandlerOmni1(int signal)
{
    intCrash(signal, "Main");
}

void crashHandlerOmni2(int signal)
{
    intCrash(signal, "Network");
}

void intCrash(int signal, const char* thread)
{
    switch (signal) {
    case SIGSEGV: crashReport(signal, "SEGFAULT", thread);
    case SIGILL: crashReport(signal, "SEGILL", thread);
    case SIGABRT: crashReport(signal, "abortion!", thread);
    case SIGFPE: crashReport(signal, "FPE", thread);
    default: break;
    }
}

void crashReport(int, const char* error, const char* thread)
{
    enterReport();
    setDeadline();

    // The report first, with calls safe in a signal handler only: the fault
    // may have come from inside the allocator, which then holds its lock.
    // Copies of the breadcrumbs taken once, so the file and the message agree
    // even while the other thread goes on writing.
    static char crumb1[Breadcrumb::kCapacity];
    static char crumb2[Breadcrumb::kCapacity];
    const std::string_view text1(crumb1, t1Point.snapshot(crumb1, sizeof crumb1));
    const std::string_view text2(crumb2, t2Point.snapshot(crumb2, sizeof crumb2));

    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const long long when = now.tv_sec;
    // The labels, both breadcrumbs and 100 stack lines fit; one write appends
    // the report whole.
    static char reportText[2 * Breadcrumb::kCapacity + 8192];
    FixedText report(reportText, sizeof reportText);
    report << "\n\ncrash at " << when << "\n"
           << "Version " << kGameVersion << "\n";
    writeCrumbs(report, thread, error, text1, text2);
    report << "\nStack:\n";
    writeStack(report);
    if (const FileHandle log = openRegularFile(kLogFile, kLogFlags, nullptr, 0644))
        writeAll(log.get(), report.view());

    static char messageText[2 * Breadcrumb::kCapacity + 512];
    FixedText message(messageText, sizeof messageText);
    message << "crash at " << when << "\n";
    writeCrumbs(message, thread, error, text1, text2);

    // What follows allocates and takes SDL's and X's locks: each step runs
    // under the deadline.
    if (messageBoxSkipped()) {
        writeAll(STDERR_FILENO, message.view());
        writeAll(STDERR_FILENO, "\n");
    } else {
        restartDeadline();
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Oops...", message.c_str(), nullptr);
    }
    restartDeadline();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);

    // Registered last, so it runs before SDL's and ENet's exit handlers.
    restartDeadline();
    std::atexit(emgCleanup);
    std::exit(3);
}

void printStack(std::ostream& out)
{
    char text[kStackDepth * 32];
    FixedText lines(text, sizeof text);
    writeStack(lines);
    out << lines.view();
}

namespace {
void (*netCleanup)() = nullptr;
void (*menuCleanup)() = nullptr;
}

void setNetCleanup(void (*cleanup)())
{
    netCleanup = cleanup;
}

void setMenuCleanup(void (*cleanup)())
{
    menuCleanup = cleanup;
}

void emgCleanup()
{
    const bool onMain = crashedOnMain;
    restartDeadline();
    std::cerr << "Shutting down net" << std::endl;
    if (onMain && netCleanup)
        netCleanup();
    if (onMain) {
        restartDeadline();
        std::cerr << "Shutting down menus" << std::endl;
        if (menuCleanup)
            menuCleanup();
        cleanRenText();
        restartDeadline();
        std::cerr << "Shutting down models" << std::endl;
        cleanupModels();
    }
    // The sound device belongs to the main thread, which may be using it
    // while another thread's crash ends the process: only the main thread's
    // own crash deletes it.
    if (onMain) {
        restartDeadline();
        std::cerr << "Shutting down sound" << std::endl;
        delete soundPlayer;
        soundPlayer = nullptr;
        restartDeadline();
        std::cerr << "Shutting down Shaders" << std::endl;
        shutdownGL();
        restartDeadline();
        std::cerr << "Shutting down textures" << std::endl;
        unloadTextures();
    }
    // The exit handlers registered at start-up run next.
    restartDeadline();
}
