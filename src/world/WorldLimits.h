#pragma once

#include <cstdint>

class Feature;
class ProtoWorld;

// What a world may take of the machine: a game here holds its grid and its
// terrain within kWorldMemoryBudget. Each sector costs kSectorBytes (the
// sector with its block tree's root, its path map node, its grid and layout
// cells) and each feature its `featureBytes` (its blocks in the sector's
// block tree and its share of the terrain mesh). Measured in a Release
// build: a grid of 125 x 125 x 125 empty sectors took 2.4 GB (1.26 KB a
// sector), rounded up. So a grid of empty sectors holds at most 349,525
// sectors (about 70 on each side). Since then the sector and the path
// map's search storage have grown: the game's load of the largest empty
// grid now peaks at 570 MiB (about 1.7 KB a sector; BM_GameLoadsCustomMap).
// The figure stays, so that every stored map that loaded still loads.
inline constexpr uint64_t kWorldMemoryBudget = uint64_t(512) << 20;
inline constexpr uint64_t kSectorBytes = 1536;

// The bytes a world of that many sectors, and features that take
// `terrainBytes` between them, needs.
inline constexpr uint64_t worldBytes(uint64_t sectors, uint64_t terrainBytes)
{
    return sectors * kSectorBytes + terrainBytes;
}

// Whether a world of that many sectors, whose features take `terrainBytes`
// between them, fits the budget: the one test the layout reader, the
// world's `setSize` and the map maker (new maps and every feature placed)
// make, so that the map maker never makes a map the game refuses.
inline constexpr bool fitsWorldBudget(uint64_t sectors, uint64_t terrainBytes)
{
    return worldBytes(sectors, terrainBytes) <= kWorldMemoryBudget;
}

// The most sectors a grid of empty sectors may have: 349,525.
inline constexpr uint64_t kMaxBudgetSectors = kWorldMemoryBudget / kSectorBytes;

// The most memory the feature takes once built and meshed, above its
// sector's own: the largest map of that feature the layout reader accepts,
// loaded into the map maker (Release), peaks within the budget.
uint64_t featureBytes(const Feature& f);
// What every feature of the layout takes between them.
uint64_t layoutTerrainBytes(const ProtoWorld& layout);

// The highest level a sector can hold: its 16 blocks.
inline constexpr int kMaxLevelHeight = 16;

// Whether a layout cell may hold the feature and still be read back: a
// level's height lies in 1..kMaxLevelHeight (one of 0 or less builds no
// floor, yet its sector would report one). An empty cell (null) may.
bool cellStorable(const Feature* f);
