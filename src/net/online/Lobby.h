#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include <enet/enet.h>

/** One game the online lobby server lists. */
struct HostedGame {
    std::string name;
    uint16_t password = 0;      // the password's hash; 0: none, no lock shown
    ENetPeer* host = nullptr;   // reserved; never set or read by a client
    int maxPlayers = 0;
    int numPlayers = 0;         // the host included
    int gameID = 0;             // 1 to 255
};

// Every game the server has announced, by game id. Changed and read only on
// the main thread (where the inbox is applied).
extern std::map<int, HostedGame> onlineHosts;

// The game this process hosts online: its name and password hash, set by
// the front end as it opens the game; the host's status (19) carries them.
extern HostedGame ownGame;

// The port of the lobby server's answer to a join (20) whose host is 0 when
// it refuses the join as one asked too often (a join asked faster than a
// person asks); host 0 with port 0 is a wrong password.
inline constexpr uint16_t kJoinsTooOften = 1;

// The 14-bit hash of a game password; only the hash ever travels.
uint16_t pjwPassHash(std::string_view text);
