// Fuzzes the order records of the position record: records are read one
// after another until one cannot be; each order read writes a record that
// reads back to an order writing the very same bytes, and nothing reads
// outside the input.
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "engine/ByteStream.h"
#include "units/Order.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ByteReader in(data, size);
    for (int n = 0; n < 256; ++n) {
        std::unique_ptr<Order> o(readOrder(in));
        if (!o)
            return 0;
        ByteWriter first;
        o->write(first);
        ByteReader again(first.data());
        std::unique_ptr<Order> back(readOrder(again));
        if (!back || !again.atEnd())
            std::abort();
        ByteWriter second;
        back->write(second);
        if (second.data() != first.data())
            std::abort();
    }
    return 0;
}
