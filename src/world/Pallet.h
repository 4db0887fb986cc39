#pragma once

#include <array>

#include <glm/glm.hpp>

class ByteReader;
class ByteWriter;

/**
 * A palette of up to 256 colours (red, green, blue, nominally 0..1) and the
 * number in use, the first `size`. Slots at and beyond `size` stay in memory
 * and are copied, but are not stored. Maps carry one; so does the palette
 * packet, in the same stored form.
 */
class Pallet {
public:
    // The stored count is one byte: at most this many colours are in use.
    static constexpr int kMaxColors = 255;

    // All 256 slots black, none in use.
    Pallet();
    // The default palette of 5 colours; the argument is not used (pass null).
    explicit Pallet(void*);

    // Stores the colour at index `size` and returns that index. On a palette
    // already holding kMaxColors it stores nothing and returns -1.
    int addColor(glm::vec3 c);
    // Any of the 256 slots, in use or not.
    glm::vec3 getColor(unsigned char i) const { return colors[i]; }
    int getSize() const { return size; }

    // Stored form: the count (u8), then red, green, blue (u8 each) of every
    // colour in use. A component is written as the integer part of
    // component x 255 cut to its low 8 bits, so values outside 0..1 wrap.
    void write(ByteWriter& out) const;
    // Reads the stored form; each component is byte / 255. A count that
    // cannot be read leaves the palette empty (its slots untouched) and gives
    // false; colours cut off by the end give false and change nothing.
    bool read(ByteReader& in);

    // Copies all 256 slots and the count (the implicit copy does exactly that).
    Pallet& operator=(const Pallet&) = default;
    Pallet(const Pallet&) = default;

private:
    std::array<glm::vec3, 256> colors;
    int size = 0;
};

// The palette of the world or map in use; made as the default palette at
// start-up. Only the main thread replaces it (world generation, `setMap`,
// the map maker, and a received palette packet applied at the start of a
// frame step).
extern Pallet defaultPallet;
