#include "engine/FontText.h"

#include <benchmark/benchmark.h>

namespace {

// One DejaVu face for the whole run, as the game loads it.
FT_Face sans()
{
    static FT_Library lib = nullptr;
    static FT_Face face = nullptr;
    if (!face) {
        FT_Init_FreeType(&lib);
        FT_New_Face(lib, KORV_DEJAVU_DIR "/DejaVuSans.ttf", 0, &face);
    }
    return face;
}

const std::string kLine = "Carbon 1500  Hydrogen 820  \xC3\x9Cnits: 12 / 40";

// A label rasterised at a typical widget size and at a title size.
void rasterizeLine(benchmark::State& state)
{
    const float size = float(state.range(0));
    FT_Face face = sans();
    for (auto _ : state) {
        auto image = rasterizeText(face, kLine, size, {{1, 1, 1}});
        benchmark::DoNotOptimize(image);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(toUTFstr(kLine).size()));
}
BENCHMARK(rasterizeLine)->Arg(12)->Arg(24)->Arg(48);

void decodeUtf8(benchmark::State& state)
{
    std::string text;
    while (text.size() < 4096)
        text += kLine;
    for (auto _ : state)
        benchmark::DoNotOptimize(toUTFstr(text));
    state.SetBytesProcessed(state.iterations() * int64_t(text.size()));
}
BENCHMARK(decodeUtf8);

} // namespace
