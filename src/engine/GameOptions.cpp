/*
 * Keeps the three settings stores and turns their "key=value" text into typed values and back.
 * load reads a whole file and passes each kept line to processINILine, which fills the ordered
 * properties map. Getters read that map, setters write it after stripping line breaks, and
 * writeOptions writes it out whole through writeFileAtomic. The unread set ties load to
 * writeOptions: while the last load of a path failed for any reason other than absence, that path
 * is refused for writing.
 */
#include "engine/GameOptions.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <sstream>

#include "engine/FileSystem.h"
#include "engine/Local.h"

GameOptions gameOptions("settings.ini");
GameOptions localOptions;
GameOptions packOptions;

namespace {

// The check on '\0' is needed because strchr also finds the terminator when asked for a NUL byte,
// so without it every NUL in the text would be dropped.
std::string without(const std::string& text, const char* dropped)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (!std::strchr(dropped, c) || c == '\0')
            out += c;
    return out;
}

// What the setters store: a value never breaks its line in the file.
std::string withoutLineBreaks(const std::string& text)
{
    return without(text, "\r\n");
}

} // namespace

GameOptions::GameOptions(const std::string& path)
{
    load(path);
}

void GameOptions::load(const std::string& path)
{
    ReadFailure failure;
    const std::optional<std::string> text = readFile(path, &failure);
    if (!text) {
        // A missing file is not a failure: the path leaves unread, so a later writeOptions may
        // create the file.
        if (failure.missing) {
            unread.erase(path);
            return;
        }
        std::fprintf(stderr, "%s: %s; not read\n", path.c_str(), failure.why.c_str());
        unread.insert(path);
        return;
    }
    unread.erase(path);
    std::istringstream in(*text);
    std::string line;
    // Entries are merged: a key in the file replaces the stored value, and keys the file lacks
    // keep theirs.
    while (std::getline(in, line)) {
        // The CR of a CRLF line end belongs to the line end; any other CR
        // is part of the line.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty() && line[0] == '#')
            continue;
        processINILine(line);
    }
}

void GameOptions::processINILine(const std::string& line)
{
    // Splits at the first '=', so "a=b=c" stores key "a" with value "b=c", and "=x" stores the
    // empty key.
    const size_t eq = line.find('=');
    if (eq == std::string::npos)
        return;
    // A line handed in directly may still hold LFs, which would break the
    // entry's line when written.
    properties[without(line.substr(0, eq), "\n")] = without(line.substr(eq + 1), "\n");
}

int GameOptions::getInt(const std::string& key, int def) const
{
    auto it = properties.find(key);
    if (it == properties.end())
        return def;
    // As atoi reads it, but a number beyond an int saturates.
    errno = 0;
    const long long value = std::strtoll(it->second.c_str(), nullptr, 10);
    // strtoll stops at the first non-digit and gives 0 when there is none, so "12ab" reads as 12,
    // "" as 0 and "3000000000" as INT_MAX.
    if (value > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (value < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

float GameOptions::getFloat(const std::string& key, float def) const
{
    auto it = properties.find(key);
    return it == properties.end() ? def : static_cast<float>(std::atof(it->second.c_str()));
}

bool GameOptions::getBool(const std::string& key, bool def) const
{
    auto it = properties.find(key);
    // Only the exact text "true" is true: "TRUE", "1" or an empty value give false, not the
    // default.
    return it == properties.end() ? def : it->second == "true";
}

std::string GameOptions::getString(const std::string& key, const std::string& def) const
{
    auto it = properties.find(key);
    return it == properties.end() ? def : it->second;
}

SDL_Keycode GameOptions::getKey(const std::string& key, SDL_Keycode def) const
{
    auto it = properties.find(key);
    // SDL_GetKeyFromName gives SDLK_UNKNOWN for a name it does not know, an empty value included.
    return it == properties.end() ? def : SDL_GetKeyFromName(it->second.c_str());
}

KeyCombo GameOptions::getKeyCombo(const std::string& key, SDL_Keycode def) const
{
    return KeyCombo{getKey(key, def), 0};
}

void GameOptions::setString(const std::string& key, const std::string& value)
{
    properties[withoutLineBreaks(key)] = withoutLineBreaks(value);
}

void GameOptions::setInt(const std::string& key, int value)
{
    setString(key, std::to_string(value));
}

void GameOptions::setFloat(const std::string& key, float value)
{
    std::ostringstream out;
    // The stream's default precision keeps six significant digits, so 0.1234567 is stored as
    // "0.123457".
    out << value;
    setString(key, out.str());
}

void GameOptions::setBool(const std::string& key, bool value)
{
    setString(key, value ? "true" : "false");
}

void GameOptions::setKey(const std::string& key, SDL_Keycode value)
{
    // SDL_GetKeyName gives an empty name for a key it cannot name, and writeOptions leaves such an
    // empty value out.
    setString(key, SDL_GetKeyName(value));
}

bool GameOptions::writeOptions(const std::string& path, WriteFailure* failure) const
{
    WriteFailure ownFailure;
    // f is reset so that a caller's failure never keeps a reason from an earlier call.
    WriteFailure& f = failure ? *failure : ownFailure;
    f = WriteFailure();
    if (wasUnread(path)) {
        f.why = "could not be read; not written over";
        std::fprintf(stderr, "%s: %s\n", path.c_str(), f.why.c_str());
        return false;
    }
    std::string text;
    for (const auto& [key, value] : properties)
        if (!value.empty())
            text += key + "=" + value + "\n";
    if (!writeFileAtomic(path, text, &f)) {
        std::fprintf(stderr, "%s: cannot write settings: %s\n", path.c_str(), f.why.c_str());
        return false;
    }
    return true;
}

std::string GameOptions::notWrittenText(const std::string& path, const WriteFailure& failure) const
{
    return getLocalText(wasUnread(path) ? "SNR" : failure.readOnly ? "SRO" : "SNW");
}
