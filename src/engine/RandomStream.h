#pragma once

#include <cstdint>

// The game's sequence (engine/Random.h) drawn in two places: a particle
// effect passes over its draws when it is made and draws them when its
// vertex data is first needed, which a world without a window never does.

// Passes over the next `draws` draws of the game's sequence at once, as if
// each were drawn, and returns the point they start at: a `RandomStream`
// from it draws them later, in the same order.
uint32_t skipRandom(uint32_t draws);

// The game's sequence from a saved point, drawn apart from the game.
class RandomStream {
public:
    explicit RandomStream(uint32_t start) : state(start) {}
    // The next draw, 0 to 32767.
    int next();

private:
    uint32_t state;
};
