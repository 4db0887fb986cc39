// Fuzzes the campaign progress file "map.dat": any bytes are read or refused
// whole; what is read writes back to a file that reads the same systems.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "frontend/Campaign.h"

namespace {

void release(std::vector<VNode*>& nodes)
{
    for (VNode* n : nodes)
        delete n;
    nodes.clear();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<VNode*> nodes;
    if (!readGalaxy(data, size, nodes, nullptr)) {
        if (!nodes.empty())
            std::abort();
        return 0;
    }
    // The totals take every owned system's rewards without overflowing.
    Campaign totals("fuzz");
    for (const VNode* n : nodes)
        if (n->owner == 0)
            totals.appReward(n);
    const std::vector<uint8_t> bytes = writeGalaxy(nodes);
    std::vector<VNode*> again;
    if (!readGalaxy(bytes.data(), bytes.size(), again, nullptr) || writeGalaxy(again) != bytes)
        std::abort();
    release(again);
    release(nodes);
    return 0;
}
