// Fuzzes the sound loader: any bytes either become a sound of whole stereo
// frames in the mixer's format, or are refused with a reason; nothing reads
// or writes outside.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/Sound.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string error;
    const auto values = decodeSound({data, size}, error);
    if (values) {
        if (values->empty() || values->size() % 2 != 0 || !error.empty())
            std::abort();
    } else if (error.empty()) {
        std::abort();
    }
    return 0;
}
