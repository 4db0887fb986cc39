/*
 * Two 15-bit linear congruential sequences kept in file-scope state. The game's sequence is shared
 * by seedRandom, randomInt, randomUnit and skipRandom. RandomStream advances its own copy, and the
 * interface sequence is touched only by its seed and draw.
 */
#include "engine/Random.h"
#include "engine/RandomStream.h"

namespace {

uint32_t state = 1;
uint32_t uiState = 1;

int next(uint32_t& s)
{
    // Unsigned arithmetic wraps modulo 2^32, which the sequence relies on; the draw keeps bits 16
    // to 30.
    s = s * 214013u + 2531011u;
    return static_cast<int>((s >> 16) & 0x7FFFu);
}

}

void seedRandom(uint32_t seed)
{
    state = seed;
}

int randomInt()
{
    return next(state);
}

float randomUnit()
{
    return static_cast<float>(randomInt()) / static_cast<float>(kRandomMax);
}

uint32_t skipRandom(uint32_t draws)
{
    // n steps of x -> a x + c are x -> A x + C, composed by squaring.
    const uint32_t start = state;
    uint32_t a = 214013u, c = 2531011u, A = 1u, C = 0u;
    for (; draws != 0; draws >>= 1) {
        if (draws & 1u) {
            A *= a;
            C = C * a + c;
        }
        // Doubles the step: applying a x + c twice gives a*a x + (a+1) c. For draws = 1, A and C
        // become the single step.
        c *= a + 1u;
        a *= a;
    }
    state = A * state + C;
    return start;
}

int RandomStream::next()
{
    return ::next(state);
}

void seedUiRandom(uint32_t seed)
{
    uiState = seed;
}

int uiRandomInt()
{
    return next(uiState);
}
