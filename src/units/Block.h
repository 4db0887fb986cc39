#pragma once

#include <cstdint>

/**
 * One cell of terrain: its type code and its cell inside the sector (0..15
 * each). A plain four-byte value; the sector packet carries exactly these
 * bytes, type first.
 */
class Block {
public:
    // An unset slot; a stored block is always assigned over it.
    Block() = default;
    // The type keeps its low 8 bits only: 200 reads back as -56.
    constexpr Block(char x, char y, char z, int t)
        : type(static_cast<int8_t>(static_cast<uint8_t>(t & 0xFF))),
          pos{static_cast<int8_t>(x), static_cast<int8_t>(y), static_cast<int8_t>(z)}
    {
    }

    int8_t type = 0;
    int8_t pos[3] = {0, 0, 0};
};

static_assert(sizeof(Block) == 4, "a block is its four bytes");
