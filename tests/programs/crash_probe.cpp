// Installs the crash handlers and then fails in the way its argument names,
// so a test can read the report the process leaves in "log.txt".
//   main      a null write on the main thread, with both breadcrumbs set
//   network   a null write on a second thread that installed handlers as 1
//   empty     a null write with both breadcrumbs empty
//   deep      a null write 300 calls deep
//   overflow  a stack overflow
//   ill       an illegal instruction
//   abort     std::abort
//   fpe       a floating-point error signal
//   reentry   a null write, then another one in an exit handler
//   unhandled a null write on a thread that installed no handlers
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "engine/Analytic.h"

namespace {

volatile int* volatile nowhere = nullptr;

// A real fault, not the sanitizers' report of one.
__attribute__((no_sanitize_address, no_sanitize_undefined)) void writeNowhere()
{
    *nowhere = 1;
}

__attribute__((noinline)) int descend(int depth)
{
    volatile int here = depth;
    if (depth == 0) {
        writeNowhere();
        return 0;
    }
    return descend(depth - 1) + here;
}

// Endless unless the stack ends first; the argument keeps the compiler from
// seeing that.
__attribute__((noinline)) int overflow(int depth, int limit)
{
    volatile char pad[1024];
    pad[0] = char(depth);
    if (depth == limit)
        return 0;
    return overflow(depth + 1, limit) + pad[0];
}

void setCrumbs()
{
    t1Point.str("init");
    t1Point << "init" << " step " << 3;
    t2Point.str("");
    t2Point << "do c" << 9 << " " << 1234 << "\n";
}

} // namespace

int main(int argc, char* argv[])
{
    const char* mode = argc > 1 ? argv[1] : "";
    setHandler(0);

    if (!std::strcmp(mode, "main")) {
        setCrumbs();
        writeNowhere();
    } else if (!std::strcmp(mode, "network")) {
        setCrumbs();
        std::thread net([] {
            setHandler(1);
            t2Point.str("");
            t2Point << "do c" << 3 << " " << 77 << "\n";
            writeNowhere();
        });
        net.join();
    } else if (!std::strcmp(mode, "empty")) {
        writeNowhere();
    } else if (!std::strcmp(mode, "deep")) {
        descend(300);
    } else if (!std::strcmp(mode, "overflow")) {
        overflow(0, -argc);  // depth only grows, so this limit is never met
    } else if (!std::strcmp(mode, "ill")) {
        __builtin_trap();
    } else if (!std::strcmp(mode, "abort")) {
        std::abort();
    } else if (!std::strcmp(mode, "fpe")) {
        std::raise(SIGFPE);
    } else if (!std::strcmp(mode, "reentry")) {
        std::atexit(writeNowhere);
        writeNowhere();
    } else if (!std::strcmp(mode, "unhandled")) {
        std::thread other(writeNowhere);
        other.join();
    }
    return 0;
}
