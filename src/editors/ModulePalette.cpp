/*
 * Maps the studio palette's rows to module kind codes through one fixed table, and turns those
 * codes, headings included, into local display text.
 */
#include "editors/ModulePalette.h"

#include "engine/Local.h"
#include "units/Module.h"

namespace {

// Each group starts with its heading's negative code; the order of codes within a group is the
// palette's row order.
constexpr int kRowCodes[kPaletteRows] = {
    -1, 1,  14,                              // structure
    -2, 7,  8,                               // harvesting
    -3, 4,  3,  19,                          // building
    -4, 2,  10,                              // movement
    -5, 9,  15, 11, 16, 17, 12, 13, 18,      // weapons
    -6, 5,  6,                               // storage
};

constexpr const char* kHeadingKeys[6] = {"ADIV", "HDIV", "BDIV", "MDIV", "WDIV", "RDIV"};

} // namespace

int int2Mod(int row)
{
    return row >= 0 && row < kPaletteRows ? kRowCodes[row] : 1;
}

std::string getModName(int code)
{
    if (code >= 1 && code <= kModuleKinds)
        return getLocalText(moduleNameKey(code));
    // A heading picks its key by position: -1 gives index 0, -6 gives index 5.
    if (code >= -6 && code <= -1)
        return getLocalText(kHeadingKeys[-code - 1]);
    return "?";
}
