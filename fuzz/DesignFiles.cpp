// Fuzzes designs as a player loads them from files: the input, cut at each
// "KDSN", gives the files "Blueprints/<name>.print" of up to eight names the
// shipped designs' archives use (a plain ".print" is the first of them). A
// player reads the first, following the archives from file to file as far
// as they name each other, and a unit is built from every design it holds
// that has modules, placed in a small headless world and stepped.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzWorld.h"

namespace {

constexpr const char* kNames[] = {"HR Base", "HR Scout", "HR Tank", "HR Miner",
                                  "HR Builder", "HR Mender", "HR Hawk", "HR Turret"};
constexpr std::string_view kCut = "KDSN";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::enterScratch();
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    size_t at = 0;
    for (const char* name : kNames) {
        const std::string path = "Blueprints/" + std::string(name) + ".print";
        if (at > input.size()) {
            std::remove(path.c_str());
            continue;
        }
        const size_t cut = std::min(input.find(kCut, at), input.size());
        FILE* f = std::fopen(path.c_str(), "wb");
        if (!f)
            std::abort();
        std::fwrite(input.data() + at, 1, cut - at, f);
        std::fclose(f);
        at = cut + kCut.size();
    }

    fuzz::SmallWorld w;
    Player& player = *w.world.getPlayer(1);
    player.getPrint(kNames[0]);
    int id = 100;
    for (const char* name : kNames) {
        if (!player.hasPrint(name))
            continue;
        BluePrint* print = player.getPrint(name);
        if (!print->isLoaded() || print->getNumBlocks() == 0)
            continue;
        Unit* u = print->buildUnit(1, true);
        u->setUUID(id++);
        u->setPos(glm::vec3(8 + 4 * (id % 4), 4, 8 + 4 * (id / 4 % 4)));
        w.world.placeUnit(u);
    }
    w.steps(20);
    return 0;
}
