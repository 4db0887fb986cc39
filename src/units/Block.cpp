/*
 * Builds a four-byte block, keeping only the low eight bits of the type.
 */
#include "units/Block.h"

Block::Block(char x, char y, char z, int t)
    : type(static_cast<int8_t>(static_cast<uint8_t>(t & 0xFF))),
      pos{static_cast<int8_t>(x), static_cast<int8_t>(y), static_cast<int8_t>(z)}
{
}
