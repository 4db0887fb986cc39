/*
 * Defines the tables of listed and own games, and hashes a password into 14 bits by folding the
 * top two bits back in after each character.
 */
#include "net/online/Lobby.h"

std::map<int, HostedGame> onlineHosts;
HostedGame ownGame;

uint16_t pjwPassHash(std::string_view text)
{
    uint32_t h = 0;
    for (char c : text) {
        const int b = static_cast<signed char>(c);
        h = (h * 4 + static_cast<uint32_t>(b)) & 0xFFFF;
        const uint32_t g = h & 0xC000;
        if (g != 0)
            h ^= g >> 12;
        h &= ~g;
    }
    return static_cast<uint16_t>(h);
}
