// Fuzzes the stored palette, as map files and the palette packet carry it:
// a palette read from any bytes writes what it read, and a failed read
// leaves the palette as it was.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/ByteStream.h"
#include "world/Pallet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Pallet p(nullptr);
    ByteReader in(data, size);
    const bool ok = p.read(in);
    ByteWriter out;
    p.write(out);
    if (ok) {
        if (out.size() != in.pos() || std::memcmp(out.data().data(), data, out.size()) != 0)
            std::abort();
    } else if (size > 0) {
        ByteWriter before;
        Pallet(nullptr).write(before);
        if (out.data() != before.data())
            std::abort();
    }
    return 0;
}
