#pragma once

#include <string>

// The language texts live in `localOptions` (engine/GameOptions.h): the file
// "Locals/<language>.ini" in the settings format, keys of short upper-case
// mnemonics ("LDD", "TIP1"), plus "FONT", the default font face.

// The font face texts are drawn with when a caller names none: a file name in
// "Fonts" without its extension. Empty means the first face loaded.
extern std::string defaultFont;

// Merges "Locals/<language>.ini" into `localOptions` and sets `defaultFont`
// to its "FONT" (empty when the file has none). A missing file loads nothing
// and reports nothing. A language name that is not a plain file name is
// refused with one line on standard error and loads nothing.
void loadLocal(const std::string& language);

// The text of a key with every "<br>" turned into a line feed; the empty text
// for an absent key. Reads the store at every call.
std::string getLocalText(const std::string& key);

// The start-up steps of the language: `loadLocal` with the setting "LANG"
// (default "en"), then a non-empty setting "FONT" replaces the language
// file's font. So the font is the settings' "FONT", else the language file's,
// else empty.
void setupLocal();
