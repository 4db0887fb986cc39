// An equation file's text, read and every key evaluated over a few published
// numbers (ordinary, zero, negative, huge, infinite and NaN).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>

#include "ai/AnswerInt.h"
#include "ai/Equate.h"
#include "ai/TuningNames.h"
#include "engine/Random.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const float kNumbers[] = {3.5f, 0.0f, -7.0f, 2147483648.0f, -2147483648.0f,
                                     std::numeric_limits<float>::infinity(),
                                     std::numeric_limits<float>::quiet_NaN(), 1e-30f};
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
    for (const std::string& key : equate.keys()) {
        const float answer = equate.eval(key);
        (void)answerToInt(answer);
    }
    return 0;
}
