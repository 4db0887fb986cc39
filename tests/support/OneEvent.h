#pragma once
// How the tests' own ENet peers take events: every servicing loop of the
// tests and of the programs they start on raw ENet goes through
// `serviceEvents`, so that one switch splits what they take. The stand-in
// lobby server (tools/lobbyserver) is a program of the game's, not a peer
// of the tests: it handles each event as ENet hands it out and looks at
// nothing between them, so one event a service would change nothing of it.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <enet/enet.h>

// With KORV_TEST_ONE_EVENT set (and not "0"), every servicing loop of the
// tests takes at most one ENet event a call, so the packets of one answer
// arrive in services of their own: a wait that ends at the first of them
// fails every time rather than once in a while.
inline bool oneEventAService()
{
    static const bool on = [] {
        const char* v = std::getenv("KORV_TEST_ONE_EVENT");
        return v && *v && std::strcmp(v, "0") != 0;
    }();
    return on;
}

// Services the host, waiting up to `ms` for its first event, and hands each
// event to `take` (which destroys a received packet) as long as ENet has
// more at once, or only the first with `oneEventAService`; how many it took.
template <typename Take>
int serviceEvents(ENetHost* host, uint32_t ms, Take&& take)
{
    int n = 0;
    ENetEvent e;
    while (enet_host_service(host, &e, ms) > 0) {
        ++n;
        take(e);
        if (oneEventAService())
            break;
        ms = 0;
    }
    return n;
}
