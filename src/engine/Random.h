#pragma once

#include <cstdint>

// The game's one pseudo-random generator: a 15-bit linear congruential
// generator (state = state * 214013 + 2531011, draw = (state >> 16) & 0x7FFF).
// Every draw in the game comes from it, so a seeded run repeats exactly.
// Main thread only, like the simulation that draws from it.

constexpr int kRandomMax = 32767;

// Restarts the sequence; start-up seeds it with the calendar time, tests with
// a constant.
void seedRandom(uint32_t seed);

// The next draw, 0 to 32767.
int randomInt();

// A draw scaled to 0.0 to 1.0 inclusive.
float randomUnit();

// The interface's own generator, the same kind of sequence kept apart: picks
// that change no game state (acknowledgement sounds) draw here, so the game's
// sequence is the same on every seat (host, client, replay). Seeded at
// start-up; main thread only.
void seedUiRandom(uint32_t seed);
// The next interface draw, 0 to 32767.
int uiRandomInt();
