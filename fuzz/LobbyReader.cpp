// Fuzzes the lobby record reader: a record that reads writes back to the
// bytes it came from, and nothing reads outside the input.
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "engine/ByteStream.h"
#include "units/Player.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Player player(1, "", false);
    ByteReader in(data, size);
    if (!player.readLobby(in))
        return 0;
    ByteWriter out;
    player.writeLobby(out);
    if (out.size() != in.pos() || !std::equal(out.data().begin(), out.data().end(), data))
        std::abort();
    return 0;
}
