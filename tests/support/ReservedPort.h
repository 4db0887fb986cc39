#pragma once

/**
 * A UDP port for a program that the test starts later to bind: a game that
 * hosts, a lobby server started again on its port. It lies outside the
 * kernel's range of ephemeral ports (/proc/sys/net/ipv4/ip_local_port_range),
 * so no socket bound to port 0 meanwhile can be handed it; it is free when
 * chosen, and no other test of this machine that chooses its port this way
 * gets it while this lives.
 */
class ReservedPort {
public:
    ReservedPort();
    ~ReservedPort();
    ReservedPort(const ReservedPort&) = delete;
    ReservedPort& operator=(const ReservedPort&) = delete;

    // 0 when no port could be had.
    int number() const { return port; }

private:
    int port = 0;
    int claim = -1;  // the socket whose name claims the port among the tests
};
