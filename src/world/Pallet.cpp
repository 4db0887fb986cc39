#include "world/Pallet.h"

#include <cmath>
#include <cstdint>

#include "engine/ByteStream.h"

Pallet defaultPallet(nullptr);

namespace {

// The low 8 bits of the integer part of c x 255, worked out in single
// precision as the format has it; a value that is not finite writes 0 rather
// than becoming an undefined integer.
uint8_t componentByte(float c)
{
    const float scaled = c * 255.0f;
    if (!std::isfinite(scaled))
        return 0;
    // fmod is exact, so this is trunc(scaled) mod 256 for any magnitude.
    float low = std::fmod(std::trunc(scaled), 256.0f);
    if (low < 0.0f)
        low += 256.0f;
    return static_cast<uint8_t>(low);
}

}  // namespace

Pallet::Pallet()
{
    colors.fill(glm::vec3(0.0f));
}

Pallet::Pallet(void*) : Pallet()
{
    addColor(glm::vec3(0.1f, 0.1f, 0.1f));
    addColor(glm::vec3(0.3f, 0.5f, 0.7f));
    addColor(glm::vec3(0.0f, 0.1f, 0.2f));
    addColor(glm::vec3(192.0f / 255.0f, 0.6f, 0.0f));
    addColor(glm::vec3(0.05f, 0.05f, 0.05f));
}

int Pallet::addColor(glm::vec3 c)
{
    if (size >= kMaxColors)
        return -1;
    colors[size] = c;
    return size++;
}

void Pallet::write(ByteWriter& out) const
{
    out.u8(static_cast<uint8_t>(size));
    for (int i = 0; i < size; ++i)
        for (int k = 0; k < 3; ++k)
            out.u8(componentByte(colors[i][k]));
}

bool Pallet::read(ByteReader& in)
{
    const uint8_t count = in.u8();
    if (!in.ok()) {
        size = 0;
        return false;
    }
    std::array<uint8_t, 3 * kMaxColors> bytes;
    for (int i = 0; i < 3 * count; ++i)
        bytes[i] = in.u8();
    if (!in.ok())
        return false;
    for (int i = 0; i < count; ++i)
        for (int k = 0; k < 3; ++k)
            colors[i][k] = bytes[3 * i + k] / 255.0f;
    size = count;
    return true;
}
