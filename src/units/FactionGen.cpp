/*
 * Generates a faction's designs from fixed recipes, links them through their archives and writes
 * each one to the generation folder. The recipe helpers turn a tier or level into `PrintOpts` for
 * `generatePrint`. `makeFaction` builds every design first, then adds the names each base and
 * builder may build, and hands them back in writing order. `genFaction` saves them one by one
 * through `saveGPrint`, whose path comes from the folder held by `genDir`.
 */
#include "units/FactionGen.h"

#include <iostream>
#include <memory>
#include <vector>

#include "engine/FileSystem.h"
#include "engine/Random.h"
#include "units/Archive.h"
#include "units/BluePrint.h"
#include "units/PrintGen.h"

namespace {

std::string& genDir()
{
    // A function-local static is created at its first call, so the folder is ready even for calls
    // made while other statics are still being set up.
    static std::string dir = "Blueprints";
    return dir;
}

// A recipe, its fields in the order of the recipe table; the compactness is
// worked out in double precision and stored as a float.
PrintOpts recipe(int speed, int size, int weps, int miners, int repair, int archive, int armour,
                 bool flying, double compactness, int power, int Apower)
{
    PrintOpts o;
    o.speed = speed;
    o.size = size;
    o.weps = weps;
    o.miners = miners;
    o.repair = repair;
    o.archive = archive;
    o.armour = armour;
    o.flying = flying;
    o.compactness = static_cast<float>(compactness);
    o.power = power;
    o.Apower = Apower;
    return o;
}

// The draws go into locals because C++ leaves the evaluation order of function arguments
// unspecified. Tier 1, for example, gives size 10, 3 weapons, compactness 2.3 and power 3. Speed
// falls in 35..84, armour in 0..2, and flying holds for three draws in four.
PrintOpts combatRecipe(int t)
{
    // Drawn in this order, before the generator's own draws.
    const int speed = randomInt() % 50 + 35;
    const int armour = randomInt() % 3;
    const bool flying = randomInt() % 4 != 0;
    return recipe(speed, 4 * t + 6, t + 2, 0, 0, 0, armour, flying, 2.5 - 0.2 * t, 2 * t + 1, 2 * t + 1);
}

PrintOpts baseRecipe(int b)
{
    return recipe(0, 2 * b + 6, 0, 0, b + 2, 1, 1, false, 2.0, b + 2, b + 1);
}

PrintOpts builderRecipe(int b)
{
    return recipe(50, 2 * b + 4, 0, 0, b + 2, 1, 0, true, 2.5, b + 2, b + 1);
}

PrintOpts minerRecipe(int b)
{
    return recipe(35, 3 * b + 4, 0, b + 1, 0, 0, 0, true, 3.0 - 0.15 * b, b + 2, b + 1);
}

std::unique_ptr<BluePrint> generated(const std::string& name, const PrintOpts& opts)
{
    auto print = std::make_unique<BluePrint>(name);
    generatePrint(opts, print.get());
    return print;
}

void link(const BluePrint& print, const std::string& name)
{
    // A design whose archive is not a `PrintList` gets no name added.
    if (auto* list = dynamic_cast<PrintList*>(print.getArchive()))
        list->addName(name);
}

} // namespace

void setGenDir(const std::string& folder)
{
    genDir() = folder;
}

const std::string& getGenDir()
{
    return genDir();
}

std::string genPath(const std::string& name)
{
    return genDir() + "/" + name + ".print";
}

bool saveGPrint(const BluePrint* print, bool replace)
{
    if (!print)
        return false;
    const std::string path = genPath(print->getName());
    const std::vector<uint8_t> bytes = print->toBytes();
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // Without `replace` the file is made only where nothing is: what is
    // there, a file, a link or a pipe, is never opened.
    WriteFailure failure;
    if (replace ? writeFileAtomic(path, text, &failure) : writeNewFile(path, text, &failure))
        return true;
    // A file already in place prints nothing, so without `replace` an existing design simply gives
    // false.
    if (!failure.exists)
        std::cout << "Could not write " << path << ": " << failure.why << std::endl;
    return false;
}

// For 3 units per tier and 2 tiers there are 6 combat designs, "<p> 0a" to "<p> 1c", plus a base,
// a builder and a miner for each of levels 0 to 2, which makes 15 designs in all. Base 0 is linked
// to "<p> 0a" by name whether or not such a design was made.
std::vector<std::unique_ptr<BluePrint>> makeFaction(const std::string& p, int upt, int tiers)
{
    const auto num = [](int n) { return std::to_string(n); };
    std::vector<std::unique_ptr<BluePrint>> combat;
    for (int t = 0; t < tiers; ++t)
        for (int i = 0; i < upt; ++i)
            combat.push_back(generated(p + " " + num(t) + char('a' + i), combatRecipe(t)));

    std::vector<std::unique_ptr<BluePrint>> bases, builders, miners;
    for (int b = 0; b <= tiers; ++b) {
        bases.push_back(generated(p + " Base " + num(b), baseRecipe(b)));
        builders.push_back(generated(p + " Builder " + num(b), builderRecipe(b)));
        miners.push_back(generated(p + " Miner " + num(b), minerRecipe(b)));
    }

    const auto at = [](auto& list, int i) -> BluePrint& { return *list[static_cast<size_t>(i)]; };
    for (int b = 0; b <= tiers; ++b) {
        link(at(bases, b), p + " Miner " + num(b));
        link(at(bases, b), p + " Builder " + num(b));
    }
    // Combat tier t is linked to base t + 1, and every builder is linked to every base level.
    for (int t = 0; t < tiers; ++t)
        for (int i = 0; i < upt; ++i)
            link(at(bases, t + 1), at(combat, t * upt + i).getName());
    for (int b = 0; b <= tiers; ++b)
        for (int c = 0; c <= tiers; ++c)
            link(at(builders, b), p + " Base " + num(c));
    if (!bases.empty())
        link(at(bases, 0), p + " 0a");

    std::vector<std::unique_ptr<BluePrint>> out;
    for (size_t b = 0; b < bases.size(); ++b) {
        out.push_back(std::move(bases[b]));
        out.push_back(std::move(miners[b]));
        out.push_back(std::move(builders[b]));
    }
    for (auto& print : combat)
        out.push_back(std::move(print));
    return out;
}

int genFaction(const std::string& p, int upt, int tiers)
{
    int written = 0;
    for (auto& print : makeFaction(p, upt, tiers)) {
        // Each design is freed as soon as it is written, and only saves that succeeded are
        // counted.
        written += saveGPrint(print.get()) ? 1 : 0;
        print.reset();
    }
    return written;
}
