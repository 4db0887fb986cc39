/*
 * Loads the language texts into localOptions, picks the default font face from them and from the
 * settings, and turns the texts' markers into line breaks and names for display.
 */
#include "engine/Local.h"

#include <cstdio>

#include "engine/FileSystem.h"
#include "engine/GameOptions.h"

std::string defaultFont;

void loadLocal(const std::string& language)
{
    if (isSafeName(language)) {
        localOptions.load("Locals/" + language + ".ini");
    } else {
        std::fprintf(stderr, "settings.ini: LANG is not a plain file name; no language loaded\n");
    }
    // This runs even when the load was refused or found nothing, so the font is whatever
    // localOptions holds, which may come from an earlier load.
    defaultFont = localOptions.getString("FONT", "");
}

std::string getLocalText(const std::string& key)
{
    static const std::string kBreak = "<br>";
    const std::string text = localOptions.getString(key, "");
    // Replacing left to right never forms a new "<br>", so one pass serves.
    std::string out;
    out.reserve(text.size());
    size_t from = 0;
    // For example, "a<br>b<br>" gives "a\nb\n"; from always points just past the last marker
    // copied.
    for (size_t at = text.find(kBreak); at != std::string::npos; at = text.find(kBreak, from)) {
        out.append(text, from, at - from);
        out += '\n';
        from = at + kBreak.size();
    }
    out.append(text, from);
    return out;
}

std::string getLocalText(const std::string& key, const std::string& name)
{
    static const std::string kName = "<name>";
    std::string text = getLocalText(key);
    const size_t at = text.find(kName);
    if (at != std::string::npos)
        text.replace(at, kName.size(), name);
    return text;
}

void setupLocal()
{
    loadLocal(gameOptions.getString("LANG", "en"));
    const std::string font = gameOptions.getString("FONT", "");
    if (!font.empty())
        defaultFont = font;
}
