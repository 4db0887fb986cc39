#include "engine/Analytic.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <execinfo.h>
#include <fcntl.h>
#include <fstream>
#include <iostream>
#include <sstream>
#include <sys/mman.h>
#include <sys/uio.h>
#include <unistd.h>

#include <SDL.h>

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

void writeCrumbs(std::ostream& out, const char* thread, const char* error, std::string_view crumb1,
                 std::string_view crumb2)
{
    out << "Crash in Thread " << thread << "\n"
        << "Error " << error << "\n"
        << "Log\n"
        << "Thread 1: " << crumb1 << "\n"
        << "Thread 2: " << crumb2;
}

} // namespace

void logLastWords(const char* line)
{
    const int log = open(kLogFile, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (log >= 0) {
        writeLine(log, line);
        close(log);
    }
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

    // Copies taken once, so the file and the message agree even while the
    // other thread goes on writing.
    static char crumb1[Breadcrumb::kCapacity];
    static char crumb2[Breadcrumb::kCapacity];
    const std::string_view text1(crumb1, t1Point.snapshot(crumb1, sizeof crumb1));
    const std::string_view text2(crumb2, t2Point.snapshot(crumb2, sizeof crumb2));

    const long long when = static_cast<long long>(std::time(nullptr));
    std::ofstream log(kLogFile, std::ios::app);
    std::ostringstream message;
    log << "\n\ncrash at " << when << "\n"
        << "Version " << kGameVersion << "\n";
    message << "crash at " << when << "\n";
    writeCrumbs(log, thread, error, text1, text2);
    writeCrumbs(message, thread, error, text1, text2);
    log << "\nStack:\n";
    printStack(log);
    log.close();

    if (messageBoxSkipped())
        std::fprintf(stderr, "%s\n", message.str().c_str());
    else
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Oops...", message.str().c_str(), nullptr);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);

    // Registered last, so it runs before SDL's and ENet's exit handlers.
    std::atexit(emgCleanup);
    std::exit(3);
}

void printStack(std::ostream& out)
{
    void* addresses[kStackDepth];
    const int n = backtrace(addresses, kStackDepth);
    for (int i = 0; i < n; ++i)
        out << (n - i) << ' ' << addresses[i] << '\n';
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
    std::cerr << "Shutting down net" << std::endl;
    if (onMain && netCleanup)
        netCleanup();
    if (onMain) {
        std::cerr << "Shutting down menus" << std::endl;
        if (menuCleanup)
            menuCleanup();
        cleanRenText();
        std::cerr << "Shutting down models" << std::endl;
        cleanupModels();
    }
    // The sound device belongs to the main thread, which may be using it
    // while another thread's crash ends the process: only the main thread's
    // own crash deletes it.
    if (onMain) {
        std::cerr << "Shutting down sound" << std::endl;
        delete soundPlayer;
        soundPlayer = nullptr;
        std::cerr << "Shutting down Shaders" << std::endl;
        shutdownGL();
        std::cerr << "Shutting down textures" << std::endl;
        unloadTextures();
    }
}
