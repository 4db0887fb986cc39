#pragma once

#include <string>

// The language texts live in `localOptions` (engine/GameOptions.h): the file
// "Locals/<language>.ini" in the settings format, keys of short upper-case
// mnemonics ("LDD", "TIP1"), plus "FONT", the default font face.

// The font face new texts use (a key of `faces`, engine/FontText.h).
extern std::string defaultFont;

// Merges "Locals/<language>.ini" into `localOptions` and sets `defaultFont`
// to its "FONT" (empty when the file has none). A missing file loads nothing
// and reports nothing. A language name that is not a plain file name is
// refused with one line on standard error and loads nothing.
void loadLocal(const std::string& language);

// The text of a key with every "<br>" turned into a line feed; the empty text
// for an absent key. Reads the store at every call.
std::string getLocalText(const std::string& key);
// The same with its first "<name>" replaced by `name` as it stands (a "<br>"
// in the name stays as typed), for texts that name a file or a design.
std::string getLocalText(const std::string& key, const std::string& name);

// The start-up steps of the language: `loadLocal` with the setting "LANG"
// (default "en"), then a non-empty setting "FONT" replaces the language
// file's font. So the font is the settings' "FONT", else the language file's,
// else empty.
void setupLocal();
