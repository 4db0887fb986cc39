#include "engine/GameOptions.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

GameOptions gameOptions("settings.ini");
GameOptions localOptions;
GameOptions packOptions;

namespace {

std::string withoutLineBreaks(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (c != '\r' && c != '\n')
            out += c;
    return out;
}

} // namespace

GameOptions::GameOptions(const std::string& path)
{
    load(path);
}

void GameOptions::load(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return;
    std::string line;
    // processINILine drops every CR, so a CRLF line end needs nothing here.
    while (std::getline(in, line)) {
        if (!line.empty() && line[0] == '#')
            continue;
        processINILine(line);
    }
}

void GameOptions::processINILine(const std::string& line)
{
    const size_t eq = line.find('=');
    if (eq == std::string::npos)
        return;
    properties[withoutLineBreaks(line.substr(0, eq))] = withoutLineBreaks(line.substr(eq + 1));
}

int GameOptions::getInt(const std::string& key, int def) const
{
    auto it = properties.find(key);
    return it == properties.end() ? def : std::atoi(it->second.c_str());
}

float GameOptions::getFloat(const std::string& key, float def) const
{
    auto it = properties.find(key);
    return it == properties.end() ? def : static_cast<float>(std::atof(it->second.c_str()));
}

bool GameOptions::getBool(const std::string& key, bool def) const
{
    auto it = properties.find(key);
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
    out << value;
    setString(key, out.str());
}

void GameOptions::setBool(const std::string& key, bool value)
{
    setString(key, value ? "true" : "false");
}

void GameOptions::setKey(const std::string& key, SDL_Keycode value)
{
    setString(key, SDL_GetKeyName(value));
}

bool GameOptions::writeOptions(const std::string& path) const
{
    const std::string temp = path + ".tmp";
    FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) {
        std::fprintf(stderr, "%s: cannot write settings: %s\n", path.c_str(), std::strerror(errno));
        return false;
    }
    bool ok = true;
    for (const auto& [key, value] : properties) {
        if (value.empty())
            continue;
        const std::string line = key + "=" + value + "\n";
        ok = ok && std::fwrite(line.data(), 1, line.size(), f) == line.size();
    }
    ok = (std::fflush(f) == 0) && ok;
    ok = (std::fclose(f) == 0) && ok;
    if (!ok || std::rename(temp.c_str(), path.c_str()) != 0) {
        std::fprintf(stderr, "%s: cannot write settings: %s\n", path.c_str(), std::strerror(errno));
        std::remove(temp.c_str());
        return false;
    }
    return true;
}
