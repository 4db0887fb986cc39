/*
 * Holds the tutorial's localized pages with a cursor, filling placeholders on two of them each
 * time a page is read.
 */
#include "hud/Tutorial.h"

#include <algorithm>

#include <SDL.h>

#include "engine/Local.h"
#include "hud/KeyBinding.h"

void replace(std::string& s, const std::string& f, const std::string& r)
{
    const size_t at = s.find(f);
    if (at != std::string::npos)
        s.replace(at, f.size(), r);
}

Tutorial::Tutorial()
{
    messages.reserve(kMessages);
    for (int x = 1; x <= kMessages; ++x)
        messages.push_back(getLocalText("TUT" + std::to_string(x)));
}

std::string Tutorial::getMessage() const
{
    // Index 19 is the twentieth message, which names the saved cost and the first build key.
    if (pos == 19) {
        std::string s = messages[19];
        replace(s, "[C]", std::to_string(needC));
        replace(s, "[H]", std::to_string(needH));
        replace(s, "[B]", SDL_GetKeyName(keyBinds.build[0].key.key));
        return s;
    }
    if (pos == 17) {
        std::string s = messages[17];
        replace(s, "[T]", SDL_GetKeyName(keyBinds.togCam.key.key));
        return s;
    }
    if (pos >= 0 && pos < int(messages.size()))
        return messages[size_t(pos)];
    // move lets the cursor reach messages.size(), one past the last message, which shows the end
    // page.
    return getLocalText("TUT22");
}

void Tutorial::move(int d)
{
    pos = std::clamp(pos + d, 0, int(messages.size()));
}
