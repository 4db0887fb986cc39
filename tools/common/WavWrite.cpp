/*
 * Builds a RIFF WAVE file in memory: a 16-byte fmt chunk and one data chunk padded to even length.
 * wavBytes16 packs 16-bit values as bytes and passes them on as integer PCM.
 */
#include "WavWrite.h"

#include "engine/ByteStream.h"

std::vector<uint8_t> wavBytes(const WavFormat& format, std::span<const uint8_t> data)
{
    // Bytes a frame: for example, 2 channels at 16 bits give 4, so 22050 frames a second give a
    // byte rate of 88200.
    const uint16_t blockAlign = uint16_t(format.channels * (format.bits / 8));
    ByteWriter out;
    out.text("RIFF");
    // The RIFF size counts "WAVE", the fmt chunk's 8-byte header and 16-byte body, the data
    // header, and the data with its pad; 3 data bytes give 40.
    out.u32(uint32_t(4 + 8 + 16 + 8 + data.size() + data.size() % 2));
    out.text("WAVE");
    out.text("fmt ");
    out.u32(16);
    out.u16(format.tag);
    out.u16(format.channels);
    out.u32(format.rate);
    out.u32(format.rate * blockAlign);
    out.u16(blockAlign);
    out.u16(format.bits);
    out.text("data");
    // The data chunk's own size leaves out the pad byte.
    out.u32(uint32_t(data.size()));
    out.bytes(data);
    if (data.size() % 2)
        out.u8(0);  // chunks are padded to an even length
    return out.data();
}

std::vector<uint8_t> wavBytes16(std::span<const int16_t> values, uint16_t channels, uint32_t rate)
{
    ByteWriter data;
    for (const int16_t v : values)
        data.i16(v);
    return wavBytes(WavFormat{1, channels, rate, 16}, data.data());
}
