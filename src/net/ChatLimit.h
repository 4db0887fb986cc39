#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

// A client's chat lines a host takes at once, then how often it takes one
// more: a burst of 5 lines, then one each 500 ms (two a second).
inline constexpr uint32_t kChatBurst = 5;
inline constexpr uint32_t kChatLineMs = 500;

/**
 * How fast a host takes each client's chat lines (packet 18). A line past
 * the rate is dropped before it is decoded and counted; the count goes to
 * standard error at most once a second per connection ("<who>: <n> chat
 * lines dropped (more than 2 a second)"), and what is left of it when the
 * connection ends or a line is taken again after a quiet second. Any thread.
 */
class ChatLimit {
public:
    // Whether the line of connection `id` (named `who` in console lines)
    // arriving at `now` (SDL milliseconds) is taken.
    bool take(uint32_t id, uint32_t now, const std::string& who);
    // The connection ended: the lines it had dropped untold are told, and
    // its account goes.
    void forget(uint32_t id);

private:
    struct Account {
        uint32_t credit = kChatBurst * kChatLineMs;   // ms of lines in hand
        uint32_t last = 0;                            // when credit was last counted
        uint32_t dropped = 0;                         // dropped and not yet told
        uint32_t toldAt = 0;
        bool told = false;
        std::string who;
    };
    void tell(Account& a, uint32_t now);

    std::mutex lock;
    std::unordered_map<uint32_t, Account> accounts;   // by connection id; never walked
};

// The limit the host's receiving side keeps for every client.
ChatLimit& chatLimit();
