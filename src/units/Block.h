#pragma once

#include <cstdint>

/** One cell of terrain: its type code and its cell inside the sector (0..15 each). */
class Block {
public:
    // An unset slot; a stored block is always assigned over it.
    Block() = default;
    // The type keeps its low 8 bits only: 200 reads back as -56.
    Block(char x, char y, char z, int type);
    Block(const Block&) = default;
    Block& operator=(const Block&) = default;
    virtual ~Block() = default;

    int8_t type = 0;
    int8_t pos[3] = {0, 0, 0};
};
