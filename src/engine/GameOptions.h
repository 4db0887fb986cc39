#pragma once

#include <map>
#include <set>
#include <string>

#include <SDL.h>

struct WriteFailure;   // engine/FileSystem.h

/** A key and modifier pair as the key bindings store it. */
struct KeyCombo {
    SDL_Keycode key = SDLK_UNKNOWN;
    Uint16 mod = 0;
};

/**
 * Named settings: an ordered map from key text to value text, read from and
 * written to files of "key=value" lines. Getters return their default only when
 * the key is absent; a present key is always converted, even when empty.
 * Keys and values never hold LF, so a value can never add lines to a file it
 * is written to; setters strip CR and LF, while a loaded line keeps every CR
 * but that of a CRLF line end.
 */
class GameOptions {
public:
    GameOptions() = default;
    explicit GameOptions(const std::string& path);

    // Merges the file into the map; a file that cannot be read changes
    // nothing (a missing one silently; a folder, a pipe or a file that will
    // not open or read with one line on standard error, and the path is
    // remembered as unread until a later load of it reads it or finds
    // nothing there).
    void load(const std::string& path);
    // Whether the last load of `path` (as written there) found something it
    // could not read: `writeOptions` never writes over it, since what it
    // holds is not in the map and would be lost.
    bool wasUnread(const std::string& path) const { return unread.count(path) != 0; }
    // Stores the entry of one line (without its line end), if it has one.
    void processINILine(const std::string& line);

    int getInt(const std::string& key, int def) const;
    float getFloat(const std::string& key, float def) const;
    bool getBool(const std::string& key, bool def) const;
    std::string getString(const std::string& key, const std::string& def) const;
    SDL_Keycode getKey(const std::string& key, SDL_Keycode def) const;
    KeyCombo getKeyCombo(const std::string& key, SDL_Keycode def) const;

    void setString(const std::string& key, const std::string& value);
    void setInt(const std::string& key, int value);
    void setFloat(const std::string& key, float value);
    void setBool(const std::string& key, bool value);
    void setKey(const std::string& key, SDL_Keycode value);

    // Writes every entry with a non-empty value, in byte order of the keys.
    // The file is replaced whole at once (`writeFileAtomic`), so a failed
    // write leaves the old file whole; failure is reported on standard error
    // and, when `failure` is given, said there. A path `wasUnread` is refused
    // whole (false, nothing written), and so is a file the player made
    // read-only (`WriteFailure::readOnly`). A symbolic link is followed: the
    // file it names is replaced, keeping its mode, and the link stays.
    bool writeOptions(const std::string& path, WriteFailure* failure = nullptr) const;
    // What the player reads when `writeOptions(path)` failed as `failure`
    // says: the language text "SNR" for a file that could not be read, "SRO"
    // for one made read-only, else "SNW".
    std::string notWrittenText(const std::string& path, const WriteFailure& failure) const;

    bool has(const std::string& key) const { return properties.count(key) != 0; }
    void clear() { properties.clear(); }

    std::map<std::string, std::string> properties;

private:
    std::set<std::string> unread;  // paths `load` could not read
};

extern GameOptions gameOptions;   // "settings.ini", loaded during static initialisation
extern GameOptions localOptions;  // the language file
extern GameOptions packOptions;   // the art pack's "pack.ini"
