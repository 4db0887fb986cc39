#pragma once

#include <cstdint>

// The flags the world keeps for each of its sectors, side by side in one
// list (see `Sector::setWorldFlags`).
namespace sector_flags {
inline constexpr uint8_t kStirred = 1;   // may not be idle: the frame ticks it
inline constexpr uint8_t kListing = 2;   // lists units
}
