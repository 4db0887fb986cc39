// The game's sound effects, "Sounds/<name>.wav": mono 16-bit PCM at 22050 Hz,
// synthesised from sine sweeps, square and saw waves and filtered noise.
// Each sound is scaled so its peak sits just below full scale: the mixer's
// gain falls off with the squared distance, so quiet files would vanish.
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "DataGen.h"
#include "WavWrite.h"

namespace {

constexpr float kRate = 22050.0f;
constexpr float kTwoPi = 6.28318531f;
constexpr float kPeak = 0.95f;

using Wave = std::vector<float>;

int frames(float seconds)
{
    return int(seconds * kRate);
}

// A tone whose frequency moves from f0 to f1 along the sound (exponential
// glide), shaped by the envelope; the phase is carried so the glide is smooth.
void addGlide(Wave& w, int start, int count, float f0, float f1, float amp,
              const std::function<float(float)>& envelope, const std::function<float(float)>& shape)
{
    float phase = 0.0f;
    for (int i = 0; i < count && start + i < int(w.size()); ++i) {
        const float t = float(i) / float(count);
        const float f = f0 * std::pow(f1 / f0, t);
        phase += f / kRate;
        phase -= std::floor(phase);
        w[size_t(start + i)] += amp * envelope(t) * shape(phase);
    }
}

float sine(float phase) { return std::sin(kTwoPi * phase); }
float square(float phase) { return phase < 0.5f ? 0.8f : -0.8f; }
float saw(float phase) { return 2.0f * phase - 1.0f; }

// Fast attack, exponential fall.
std::function<float(float)> decay(float rate)
{
    return [rate](float t) { return std::min(t * 40.0f, 1.0f) * std::exp(-rate * t); };
}

// Short ramps at both ends, flat between.
float plateau(float t)
{
    return std::min({t * 25.0f, (1.0f - t) * 25.0f, 1.0f});
}

// Noise through a one-pole low-pass whose cutoff (0..1 of the rate) and
// level follow the given curves.
void addNoise(Wave& w, Noise& noise, int start, int count, const std::function<float(float)>& cutoff,
              const std::function<float(float)>& level)
{
    float low = 0.0f;
    for (int i = 0; i < count && start + i < int(w.size()); ++i) {
        const float t = float(i) / float(count);
        const float white = noise.unit() * 2.0f - 1.0f;
        low += std::clamp(cutoff(t), 0.0f, 1.0f) * (white - low);
        w[size_t(start + i)] += level(t) * low;
    }
}

std::vector<int16_t> toPcm(const Wave& w)
{
    float peak = 0.0f;
    for (const float v : w)
        peak = std::max(peak, std::fabs(v));
    const float scale = peak > 0.0f ? kPeak * 32767.0f / peak : 0.0f;
    std::vector<int16_t> pcm(w.size());
    for (size_t i = 0; i < w.size(); ++i)
        pcm[i] = int16_t(std::lround(w[i] * scale));
    return pcm;
}

// A beam hum that loops without a click: every partial makes a whole number
// of periods over the sound, and nothing fades.
Wave hum(int length, const std::vector<std::pair<int, float>>& partials, int wobbleCycles, float wobbleDepth)
{
    Wave w(size_t(length), 0.0f);
    for (int i = 0; i < length; ++i) {
        const float t = float(i) / float(length);
        float v = 0.0f;
        for (const auto& [cycles, amp] : partials)
            v += amp * std::sin(kTwoPi * float(cycles) * t);
        w[size_t(i)] = v * (1.0f - wobbleDepth + wobbleDepth * std::cos(kTwoPi * float(wobbleCycles) * t));
    }
    return w;
}

// Short chirps in a row: count chirps of the given length and gap, gliding
// from f0 to f1.
Wave chirps(int count, float length, float gap, float f0, float f1)
{
    Wave w(size_t(frames(count * (length + gap))), 0.0f);
    for (int c = 0; c < count; ++c)
        addGlide(w, frames(c * (length + gap)), frames(length), f0, f1, 1.0f, plateau, sine);
    return w;
}

Wave explosion(Noise& noise, float seconds, float thumpHz, float secondBlast)
{
    Wave w(size_t(frames(seconds)), 0.0f);
    const int n = int(w.size());
    addNoise(w, noise, 0, n, [](float t) { return 0.5f * std::exp(-4.0f * t) + 0.02f; }, decay(5.0f));
    addGlide(w, 0, n, thumpHz, thumpHz * 0.35f, 0.9f, decay(6.0f), sine);
    if (secondBlast > 0.0f) {
        const int at = frames(secondBlast);
        addNoise(w, noise, at, n - at, [](float t) { return 0.3f * std::exp(-3.0f * t) + 0.02f; }, decay(6.0f));
    }
    return w;
}

bool generateSounds(const Output& out)
{
    Noise noise(0x50D5u);
    std::vector<std::pair<std::string, Wave>> sounds;

    {   // a short falling blip
        Wave w(size_t(frames(0.18f)), 0.0f);
        addGlide(w, 0, int(w.size()), 1800.0f, 260.0f, 1.0f, decay(5.0f), square);
        sounds.emplace_back("pew", std::move(w));
    }
    {   // a roaring noise burst with a flicker
        Wave w(size_t(frames(0.7f)), 0.0f);
        addNoise(w, noise, 0, int(w.size()), [](float t) { return 0.15f + 0.1f * std::sin(40.0f * t); },
                 [](float t) { return std::min(t * 10.0f, 1.0f) * (1.0f - t) * (0.75f + 0.25f * std::sin(90.0f * t)); });
        addGlide(w, 0, int(w.size()), 70.0f, 55.0f, 0.15f, plateau, saw);
        sounds.emplace_back("flam", std::move(w));
    }
    {   // a launch whoosh: the noise brightens, then fades away
        Wave w(size_t(frames(0.9f)), 0.0f);
        addNoise(w, noise, 0, int(w.size()), [](float t) { return 0.03f + 0.4f * t * (1.0f - t) * 4.0f * 0.5f; },
                 [](float t) { return std::sin(3.14159265f * std::sqrt(t)); });
        addGlide(w, 0, frames(0.25f), 120.0f, 60.0f, 0.6f, decay(8.0f), sine);
        sounds.emplace_back("Rocket1", std::move(w));
    }
    // Acknowledgements: told apart by pitch and rhythm.
    sounds.emplace_back("ack1", chirps(2, 0.06f, 0.04f, 700.0f, 1000.0f));
    sounds.emplace_back("ack2", chirps(1, 0.14f, 0.0f, 1100.0f, 1500.0f));
    sounds.emplace_back("ack4", chirps(3, 0.04f, 0.03f, 1500.0f, 1700.0f));
    {   // a ratcheting whirr: a buzzing saw chopped by clicks
        Wave w(size_t(frames(0.5f)), 0.0f);
        addGlide(w, 0, int(w.size()), 140.0f, 180.0f, 0.6f, plateau, saw);
        for (size_t i = 0; i < w.size(); ++i) {
            const float tooth = std::fmod(float(i) / kRate * 24.0f, 1.0f);
            w[i] *= 0.35f + 0.65f * (1.0f - tooth);
        }
        addNoise(w, noise, 0, int(w.size()), [](float) { return 0.6f; }, [](float t) {
            return std::fmod(t * 12.0f, 1.0f) < 0.15f ? 0.5f : 0.0f;
        });
        sounds.emplace_back("repr", std::move(w));
    }
    {   // a soft draining gurgle: bubbles of falling sine
        Wave w(size_t(frames(0.7f)), 0.0f);
        const int bubble = frames(0.07f);
        for (int b = 0; b * bubble < int(w.size()); ++b) {
            const float f = 260.0f + 160.0f * noise.unit() - float(b) * 8.0f;
            addGlide(w, b * bubble, bubble, f, f * 0.6f, 0.8f - 0.05f * float(b), decay(4.0f), sine);
        }
        sounds.emplace_back("harv", std::move(w));
    }
    {   // a sharp two-note call
        Wave w(size_t(frames(0.24f)), 0.0f);
        addGlide(w, 0, frames(0.09f), 880.0f, 880.0f, 1.0f, plateau, square);
        addGlide(w, frames(0.1f), frames(0.14f), 1320.0f, 1320.0f, 1.0f, plateau, square);
        sounds.emplace_back("attk", std::move(w));
    }
    // Beam hums, 0.6 s: 13230 frames, so a partial of k cycles is k x 5/3 Hz.
    sounds.emplace_back("laz2", hum(frames(0.6f), {{132, 1.0f}, {264, 0.45f}, {397, 0.25f}, {530, 0.12f}}, 6, 0.3f));
    sounds.emplace_back("ion1", hum(frames(0.6f), {{54, 1.0f}, {108, 0.6f}, {163, 0.4f}, {270, 0.2f}}, 3, 0.4f));
    sounds.emplace_back("Death", explosion(noise, 1.0f, 90.0f, 0.0f));
    sounds.emplace_back("Death2", explosion(noise, 1.3f, 70.0f, 0.35f));
    sounds.emplace_back("yes1", chirps(1, 0.08f, 0.0f, 1000.0f, 1000.0f));
    sounds.emplace_back("yes2", chirps(2, 0.05f, 0.02f, 700.0f, 1050.0f));
    {   // a low buzz
        Wave w(size_t(frames(0.35f)), 0.0f);
        addGlide(w, 0, int(w.size()), 110.0f, 110.0f, 0.6f, plateau, square);
        addGlide(w, 0, int(w.size()), 113.0f, 113.0f, 0.4f, plateau, saw);
        sounds.emplace_back("error", std::move(w));
    }

    bool ok = true;
    for (const auto& [name, wave] : sounds)
        ok = out.file("Sounds/" + name + ".wav", wavBytes16(toPcm(wave))) && ok;
    return ok;
}

Generator g("sounds", generateSounds);

} // namespace
