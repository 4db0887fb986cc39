#pragma once

#include <string>

/*
 * The studio's module palette: 25 rows, the 19 module kinds in six groups,
 * each group under a heading row (negative codes -1 to -6).
 */

inline constexpr int kPaletteRows = 25;

// The kind code of a palette row; a heading gives its negative code, a row
// outside 0..24 gives 1.
int int2Mod(int row);
// The display name of a module kind 1 to 19 or of a heading -1 to -6; "?"
// for any other code.
std::string getModName(int code);
