#pragma once

#include <cstdint>

class Feature;

// What a world may take of the machine: a game here holds its grid and its
// terrain within kWorldMemoryBudget. Each sector costs kSectorBytes (the
// sector with its block tree's root, its path map node, its grid and layout
// cells) and each terrain block kTerrainBlockBytes (its share of the
// sector's block tree). Measured in a Release build: a grid of 125 x 125 x
// 125 empty sectors took 2.4 GB (1.26 KB a sector), 40 x 40 x 40 towers of
// about 1,200 blocks each 1.5 GB (23 KB a sector); both rounded up. So a grid
// of empty sectors holds at most 349,525 sectors (about 70 on each side).
inline constexpr uint64_t kWorldMemoryBudget = uint64_t(512) << 20;
inline constexpr uint64_t kSectorBytes = 1536;
inline constexpr uint64_t kTerrainBlockBytes = 24;

// The bytes a world of that many sectors and terrain blocks needs.
inline constexpr uint64_t worldBytes(uint64_t sectors, uint64_t blocks)
{
    return sectors * kSectorBytes + blocks * kTerrainBlockBytes;
}

// The most terrain blocks the feature's `build` adds to its sector.
int maxBlocks(const Feature& f);

// The highest level a sector can hold: its 16 blocks.
inline constexpr int kMaxLevelHeight = 16;
