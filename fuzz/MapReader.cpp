// Fuzzes the ".kmap" reader as the lobby and world generation use it (`load`
// false): any bytes give a map or the bad-file map without reading outside
// the input, and a map that was read writes bytes that read back and write
// the same again. A map that was read is then read again as the map maker
// does (its palette's designs loaded from a small fixed folder) and, when
// small enough, built into a world with two players as a game would
// (generateCustom: the layout's features, the resources and the
// precursors), which steps a few ticks.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "FuzzWorld.h"
#include "engine/ByteStream.h"
#include "world/Feature.h"
#include "world/Map.h"
#include "world/ProtoWorld.h"
#include "world/WorldLimits.h"

namespace {

// Worlds are built up to this many bytes of the world's budget, so each
// input stays quick; the reader itself refuses what exceeds the budget.
constexpr uint64_t kFuzzWorldBytes = uint64_t(16) << 20;

uint64_t estimate(const ProtoWorld& layout)
{
    return worldBytes(uint64_t(layout.width) * layout.height * layout.depth, layoutTerrainBytes(layout));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::enterScratch();
    const std::span<const uint8_t> input(data, size);
    const Map first(input, false, "fuzz input");
    if (!first.isGood())
        return 0;
    ByteWriter out;
    if (!first.write(out))
        std::abort();   // what was read always fits its own counts
    const Map second(out.data(), false, "fuzz output");
    ByteWriter again;
    second.write(again);
    if (!second.isGood() || again.data() != out.data() || second.getMaxPlayers() != first.getMaxPlayers())
        std::abort();

    auto* loaded = new Map(input, true, "fuzz input");
    const ProtoWorld* layout = loaded->getProto();
    if (!loaded->isGood() || estimate(*layout) > kFuzzWorldBytes) {
        delete loaded;
        return 0;
    }
    fuzz::SmallWorld w(layout->width, layout->height, layout->depth, 0, false);
    for (int i = 1; i <= 2; ++i) {
        Player p(i, "p" + std::to_string(i), false);
        p.startPos = i;
        w.world.addPlayer(p);
    }
    w.world.setMap(loaded);
    w.world.generateCustom(loaded);
    w.world.digestEvents();
    w.steps(20);
    return 0;
}
