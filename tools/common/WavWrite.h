#pragma once

#include <cstdint>
#include <span>
#include <vector>

/** The "fmt " chunk of a WAV file. */
struct WavFormat {
    uint16_t tag = 1;       // 1 integer PCM, 3 IEEE float
    uint16_t channels = 1;
    uint32_t rate = 22050;  // frames a second
    uint16_t bits = 16;     // bits of one value
};

// A whole RIFF WAV file: the format chunk, then the given bytes as the data
// chunk (values already in the format's little-endian layout).
std::vector<uint8_t> wavBytes(const WavFormat& format, std::span<const uint8_t> data);

// A 16-bit PCM WAV of interleaved values.
std::vector<uint8_t> wavBytes16(std::span<const int16_t> values, uint16_t channels = 1, uint32_t rate = 22050);
