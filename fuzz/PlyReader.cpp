// Fuzzes the PLY reader: a model it accepts has only indices below its vertex
// count; anything else is refused without reading outside the text.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/Model.h"
#include "engine/PlyReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto model = readPly(text, "fuzz.ply");
    if (model) {
        const size_t vertices = model->vertices().size() / 3;
        for (const auto index : model->indices())
            if (index >= vertices)
                std::abort();
    }
    return 0;
}
