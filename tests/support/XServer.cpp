#include "support/XServer.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/ChildProcess.h"
#include "support/TempDir.h"

namespace {

const char* const kXvfb = "/usr/bin/Xvfb";
const char* const kXdotool = "/usr/bin/xdotool";
// Limits for a failure only, far above what a slow, busy machine takes: Xvfb
// compiles its keymap as it starts, beside other X servers and games; an
// xdotool request waits on the server, which may be busy drawing for a game.
const int kStartMillis = 360000;
const int kXdotoolSeconds = 180;

} // namespace

XServer::XServer(int width, int height)
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return;
    const std::string fdText = std::to_string(fds[1]);
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    const char* argv[] = {kXvfb, "-displayfd", fdText.c_str(), "-screen", "0", screen.c_str(),
                          "-nolisten", "tcp", "-noreset", nullptr};

    server = fork();
    if (server == 0) {
        // The write end stays open across exec for Xvfb to name its display.
        fcntl(fds[1], F_SETFD, 0);
        const int devNull = open("/dev/null", O_RDWR);
        if (devNull >= 0) {
            dup2(devNull, 0);
            dup2(devNull, 1);
            dup2(devNull, 2);
        }
        execv(kXvfb, const_cast<char* const*>(argv));
        _exit(127);
    }
    close(fds[1]);
    if (server < 0) {
        close(fds[0]);
        return;
    }

    // Xvfb writes the display number and a line end once it accepts clients.
    std::string number;
    int waited = 0;
    while (waited < kStartMillis) {
        pollfd p{fds[0], POLLIN, 0};
        const int r = poll(&p, 1, 100);
        if (r < 0 && errno != EINTR)
            break;
        waited += 100;
        if (r <= 0)
            continue;
        char c = 0;
        const ssize_t n = read(fds[0], &c, 1);
        if (n <= 0)
            break;
        if (c == '\n')
            break;
        number += c;
    }
    close(fds[0]);
    if (!number.empty() && number.find_first_not_of("0123456789") == std::string::npos)
        display = ":" + number;
}

XServer::~XServer()
{
    end();
}

void XServer::end()
{
    if (server > 0) {
        kill(server, SIGCONT);   // a stopped server would not take the end
        kill(server, SIGTERM);
        waitpid(server, nullptr, 0);
    }
    server = -1;
    display.clear();
}

bool XServer::freeze()
{
    return server > 0 && kill(server, SIGSTOP) == 0;
}

bool XServer::thaw()
{
    return server > 0 && kill(server, SIGCONT) == 0;
}

bool XServer::xdotool(const std::vector<std::string>& args, std::string* out) const
{
    if (!ok())
        return false;
    TempDir dir;
    const ChildResult r = runChild(kXdotool, args, dir.path(), env(), kXdotoolSeconds);
    if (out)
        *out = r.out;
    return r.status == 0;
}
