#include "engine/Random.h"

namespace {

uint32_t state = 1;
uint32_t uiState = 1;

int next(uint32_t& s)
{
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

void seedUiRandom(uint32_t seed)
{
    uiState = seed;
}

int uiRandomInt()
{
    return next(uiState);
}
