// Fuzzes the ".kmap" reader as the lobby and world generation use it (`load`
// false): any bytes give a map or the bad-file map without reading outside
// the input, and a map that was read writes bytes that read back and write
// the same again.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "engine/ByteStream.h"
#include "world/Map.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const Map first(std::span<const uint8_t>(data, size), false, "fuzz input");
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
    return 0;
}
