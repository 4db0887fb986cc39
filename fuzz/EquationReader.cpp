// A tuning file's text, read and every key evaluated over a few published
// numbers (ordinary, zero, negative, huge, infinite and NaN): as an equation
// file from memory, as the equation file "ai/fuzz.txt" through `load` (which
// asks "debug" and prints each answer when it is set), and as the tuning
// script "ai/fuzz.lua", whose "init" and every query the computer player
// asks are called.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <string_view>

#include <sys/stat.h>

#include "FuzzWorld.h"
#include "ai/AnswerInt.h"
#include "ai/Equate.h"
#include "ai/LuaEq.h"
#include "ai/TuningNames.h"
#include "engine/Random.h"

namespace {

void writeInput(const char* path, const uint8_t* data, size_t size)
{
    FILE* f = std::fopen(path, "wb");
    if (!f)
        std::abort();
    std::fwrite(data, 1, size, f);
    std::fclose(f);
}

void answerAll(Equate& equate, const std::vector<std::string>& keys)
{
    for (const std::string& key : keys)
        (void)answerToInt(equate.eval(key));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const float kNumbers[] = {3.5f, 0.0f, -7.0f, 2147483648.0f, -2147483648.0f,
                                     std::numeric_limits<float>::infinity(),
                                     std::numeric_limits<float>::quiet_NaN(), 1e-30f};
    static const std::vector<std::string> kQueries = [] {
        std::vector<std::string> names;
        for (const TuningQuery& q : kTuningQueries)
            names.emplace_back(q.name);
        return names;
    }();
    fuzz::enterScratch();
    static const bool folder = mkdir("ai", 0700) == 0;
    (void)folder;

    Equate::Published values;
    size_t index = 0;
    for (std::string_view name : kWorldValueNames)
        values.emplace(name, kNumbers[index++ % std::size(kNumbers)]);
    Equate::Published variables;
    for (std::string_view name : kEnemyUnitVariables)
        variables.emplace(name, kNumbers[index++ % std::size(kNumbers)]);

    seedRandom(1);
    Equate equate;
    equate.parse(std::string_view(reinterpret_cast<const char*>(data), size));
    equate.updateValues(values);
    equate.updateVars(variables);
    answerAll(equate, equate.keys());

    writeInput("ai/fuzz.txt", data, size);
    Equate fromFile;
    fromFile.load("fuzz");
    fromFile.updateValues(values);
    answerAll(fromFile, fromFile.keys());

    writeInput("ai/fuzz.lua", data, size);
    LuaEq script;
    script.load("fuzz");
    script.updateValues(values);
    script.updateVars(variables);
    script.init();
    answerAll(script, kQueries);
    return 0;
}
