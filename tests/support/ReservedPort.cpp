#include "support/ReservedPort.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// The game's own default ports ("HOST_PORT", "LOBBY_PORT"), which a game of
// another test may bind at any time.
const int kGamePorts[] = {21405, 21406};

// Whether a UDP socket can be bound to the port on every address now.
bool udpFree(int port)
{
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_ANY);
    a.sin_port = htons(uint16_t(port));
    const bool ok = bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    close(fd);
    return ok;
}

// A socket named after the port in the abstract namespace: only one process
// can hold the name, and it goes with the socket, however the test ends.
int claimPort(int port)
{
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    const std::string name = "korvanthel-test-udp-port-" + std::to_string(port);
    std::memcpy(a.sun_path + 1, name.data(), name.size());  // sun_path[0] stays 0: abstract
    const socklen_t len = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + name.size());
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), len) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

} // namespace

ReservedPort::ReservedPort()
{
    int low = 32768, high = 60999;
    std::ifstream("/proc/sys/net/ipv4/ip_local_port_range") >> low >> high;
    std::vector<int> outside;
    for (int p = 1024; p <= 65535; ++p)
        if ((p < low || p > high) && p != kGamePorts[0] && p != kGamePorts[1])
            outside.push_back(p);
    if (outside.empty())
        return;
    // Tests that start together look from different places.
    const size_t first = size_t(getpid()) * 7919 % outside.size();
    for (size_t i = 0; i < outside.size(); ++i) {
        const int p = outside[(first + i) % outside.size()];
        const int fd = claimPort(p);
        if (fd < 0)
            continue;
        if (udpFree(p)) {
            port = p;
            claim = fd;
            return;
        }
        close(fd);
    }
}

ReservedPort::~ReservedPort()
{
    if (claim >= 0)
        close(claim);
}
