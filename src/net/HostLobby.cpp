#include "net/HostLobby.h"

void broadcastLobby() {}

void broadcastReadies() {}

bool testPreready()
{
    return false;
}

bool testPostready()
{
    return false;
}

void sendHostStatus() {}
