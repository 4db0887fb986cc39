/*
 * Keeps a per-connection credit in milliseconds, under one mutex. take adds the time since the
 * last line, capped at the burst, and spends one line's worth or drops the line. tell prints the
 * dropped lines at most once a second, and forget prints what is left before erasing the account.
 */
#include "net/ChatLimit.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr uint32_t kTellEveryMs = 1000;

} // namespace

void ChatLimit::tell(Account& a, uint32_t now)
{
    std::fprintf(stderr, "%s: %u chat lines dropped (more than %u a second)\n", a.who.c_str(), a.dropped,
                 1000 / kChatLineMs);
    a.dropped = 0;
    a.toldAt = now;
    a.told = true;
}

bool ChatLimit::take(uint32_t id, uint32_t now, const std::string& who)
{
    std::lock_guard hold(lock);
    auto [it, fresh] = accounts.try_emplace(id);
    Account& a = it->second;
    if (fresh) {
        a.last = now;
        a.who = who;
    }
    // The clock only goes forward; credit grows with the time since.
    const uint32_t since = now - a.last;
    a.credit = uint32_t(std::min<uint64_t>(uint64_t(a.credit) + since, kChatBurst * kChatLineMs));
    a.last = now;
    const bool quiet = !a.told || now - a.toldAt >= kTellEveryMs;
    if (a.credit < kChatLineMs) {
        ++a.dropped;
        if (quiet)
            tell(a, now);
        return false;
    }
    a.credit -= kChatLineMs;
    // A taken line after a quiet second reports drops still untold.
    if (a.dropped > 0 && quiet)
        tell(a, now);
    return true;
}

void ChatLimit::forget(uint32_t id)
{
    std::lock_guard hold(lock);
    auto it = accounts.find(id);
    if (it == accounts.end())
        return;
    if (it->second.dropped > 0)
        tell(it->second, it->second.last);
    accounts.erase(it);
}

ChatLimit& chatLimit()
{
    static ChatLimit* limit = new ChatLimit;   // the network threads may use it during exit
    return *limit;
}
