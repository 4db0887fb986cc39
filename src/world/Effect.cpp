#include "world/Effect.h"

#include "units/Module.h"

void DeathEffect::tick(int)
{
    ++time;
    done = float(time) > size * 100.0f;
}

MineEffect::~MineEffect()
{
    delete mod;
}

void MineEffect::tick(int)
{
    ++time;
    done = time > 100;
}
