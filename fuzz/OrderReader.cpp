// Fuzzes the order records of the position record: records are read one
// after another until one cannot be; each order read writes a record that
// reads back to an order writing the very same bytes, and nothing reads
// outside the input. What is read is then queued on a placed unit of a small
// headless world, beside a unit of another player under id 7 that orders may
// name, and the world steps 300 ticks.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "FuzzWorld.h"
#include "engine/ByteStream.h"
#include "units/Order.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ByteReader in(data, size);
    std::vector<std::unique_ptr<Order>> orders;
    for (int n = 0; n < 256; ++n) {
        std::unique_ptr<Order> o(readOrder(in));
        if (!o)
            break;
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
        orders.push_back(std::move(o));
    }
    if (orders.empty())
        return 0;

    fuzz::SmallWorld w;
    Unit* u = w.place(5, 1, glm::vec3(8, 3, 8));
    w.place(7, 2, glm::vec3(24, 3, 24));
    for (auto& o : orders)
        u->addOrder(o.release());
    w.steps(300);
    return 0;
}
