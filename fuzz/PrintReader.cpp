// Fuzzes the ".print" reader: any bytes read, written, read and written again
// give the same bytes the second time, and nothing reads outside the input.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "engine/ByteStream.h"
#include "units/BluePrint.h"
#include "units/Player.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A player that asks a peer for designs (and has none) reads no files.
    Player player(1, "fuzz", true);
    const std::span<const uint8_t> input(data, size);

    BluePrint first("Fuzz");
    first.read(input, &player, "fuzz input");
    const std::vector<uint8_t> written = first.toBytes();
    BluePrint second("Fuzz");
    second.read(written, &player, "fuzz output");
    if (second.toBytes() != written || second.getNumBlocks() != first.getNumBlocks())
        std::abort();

    BluePrint mini("");
    ByteReader in(input);
    mini.readMini(in);
    return 0;
}
