// The generated sounds: what the game plays, in the format it expects, and a
// short battle mixed from them for a person to listen to.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/Sound.h"
#include "support/TempDir.h"
#include "WavWrite.h"

namespace {

// The sounds the test expects under Sounds; the load test sorts a copy to match the order the
// manager prints them.
const char* const kSoundNames[] = {"Death", "Death2", "Rocket1", "ack1", "ack2", "ack4", "attk", "error",
                                   "flam",  "harv",   "ion1",    "laz2", "pew",  "repr", "yes1", "yes2"};

// The file's own values, as SDL reads them.
std::vector<int16_t> readMono16(const std::string& name, SDL_AudioSpec& spec)
{
    Uint8* buf = nullptr;
    Uint32 len = 0;
    const std::string path = std::string(KORV_RUNDIR) + "/Sounds/" + name + ".wav";
    if (!SDL_LoadWAV(path.c_str(), &spec, &buf, &len))
        return {};
    // An odd trailing byte is dropped by the integer division.
    std::vector<int16_t> values(len / 2);
    std::memcpy(values.data(), buf, values.size() * 2);
    SDL_FreeWAV(buf);
    return values;
}

} // namespace

TEST(SoundData, EverySoundIsLoudMono16BitAt22050Hz)
{
    for (const char* name : kSoundNames) {
        SDL_AudioSpec spec;
        const std::vector<int16_t> values = readMono16(name, spec);
        ASSERT_FALSE(values.empty()) << name << ": " << SDL_GetError();
        EXPECT_EQ(spec.freq, 22050) << name;
        EXPECT_EQ(spec.channels, 1) << name;
        EXPECT_EQ(spec.format, AUDIO_S16LSB) << name;
        int peak = 0;
        for (const int16_t v : values)
            peak = std::max(peak, std::abs(int(v)));
        // 29000 is about 88% of the 16-bit maximum of 32767.
        EXPECT_GT(peak, 29000) << name << ": peaks near full scale";
    }
}

// When a beam loops, its last sample is followed by its first. The jump across that wrap must be
// no larger than the largest step inside the file.
TEST(SoundData, BeamLoopsJoinWithoutAJump)
{
    for (const char* name : {"laz2", "ion1"}) {
        SDL_AudioSpec spec;
        const std::vector<int16_t> v = readMono16(name, spec);
        // 11025 samples is half a second at 22050 Hz.
        ASSERT_GE(v.size(), 11025u) << name << ": at least half a second";
        int largestStep = 0;
        for (size_t i = 1; i < v.size(); ++i)
            largestStep = std::max(largestStep, std::abs(v[i] - v[i - 1]));
        EXPECT_LE(std::abs(v.front() - v.back()), largestStep) << name << ": the wrap is like any other step";
    }
}

TEST(SoundData, TheGameLoadsEverySoundAndMixesABattle)
{
    // Overwrite is 0, so a driver already set by the caller wins; the dummy driver needs no audio
    // device.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    TempDir dir;
    dir.copyData({"Sounds"});
    // The copied Sounds folder becomes reachable by relative path for the manager.
    ScopedCwd cwd(dir.path());
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    // The constructor's console output is compared exactly: one "<name>.wav Loaded" line per sound
    // in sorted name order, and nothing on stderr.
    auto manager = std::make_unique<SoundManager>();
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string out = testing::internal::GetCapturedStdout();
    std::string expected;
    std::vector<std::string> sorted(std::begin(kSoundNames), std::end(kSoundNames));
    std::sort(sorted.begin(), sorted.end());
    for (const std::string& name : sorted)
        expected += name + ".wav Loaded\n";
    EXPECT_EQ(out, expected);
    EXPECT_EQ(err, "");

    // Five seconds: a beam sweeps from left to right and stops, shots and a
    // rocket on either side, acknowledgements up close, two deaths.
    struct Event {
        int buffer;
        const char* name;
        glm::vec3 pos;
        float volume;
    };
    const Event events[] = {
        {0, "yes1", {0, 0, -6}, 1}, {8, "ack2", {2, 0, -6}, 2},   {20, "attk", {0, 0, -8}, 1.5f},
        {30, "pew", {-10, 0, -8}, 2}, {38, "pew", {-10, 0, -8}, 2}, {46, "pew", {10, 0, -10}, 2},
        {54, "Rocket1", {12, 0, -6}, 2}, {70, "flam", {-6, 0, -10}, 2}, {90, "pew", {8, 0, -8}, 2},
        {96, "ack4", {0, 0, -6}, 2}, {110, "Death", {8, 0, -12}, 3}, {125, "harv", {-4, 0, -6}, 2},
        {135, "Death2", {-10, 0, -10}, 3}, {150, "repr", {4, 0, -6}, 3}, {160, "error", {0, 0, -8}, 1},
    };
    // Each buffer holds 1024 values, which is 512 stereo frames. 110250 / 512 rounds down to 215
    // buffers, just under five seconds.
    const int buffers = 5 * 22050 / 512;
    const int kValues = 1024;
    std::list<ActiveSample> playing, finished;
    // The beam stays in the list until buffer 100, when its unit is set to 0; the final check that
    // everything played out relies on that.
    ActiveSample& beam = playing.emplace_back(manager->indexOf("laz2"), 1.0f, glm::vec3(-12, 0, -8), 77);
    std::vector<int16_t> battle(size_t(buffers) * kValues);
    for (int b = 0; b < buffers; ++b) {
        for (const Event& e : events)
            if (e.buffer == b)
                playing.emplace_back(manager->indexOf(e.name), e.volume, e.pos, 0);
        // x runs from -12 at buffer 0 to +12 at buffer 100, a left-to-right sweep.
        beam.pos.x = -12.0f + 24.0f * float(b) / 100.0f;  // what the game loop hands over each frame
        if (b == 100)
            beam.unit = 0;
        // Each buffer is mixed into its own slice of the recording, starting at b × 1024.
        mixSounds(Ears{}, playing, finished, manager->library(), 0.5f, battle.data() + size_t(b) * kValues,
                  kValues);
    }
    EXPECT_TRUE(playing.empty()) << "everything played out";

    int peak = 0;
    for (const int16_t v : battle)
        peak = std::max(peak, std::abs(int(v)));
    EXPECT_GT(peak, 8000);
    // abs of -32768 is 32768, so this fails if any sample reaches the negative limit.
    EXPECT_LE(peak, 32767);

    // The mix is kept as a WAV file in the test output folder so a person can listen to it.
    std::filesystem::create_directories(KORV_TEST_OUTPUT);
    const std::vector<uint8_t> wav = wavBytes16(battle, 2, 22050);
    std::ofstream(KORV_TEST_OUTPUT "/battle.wav", std::ios::binary)
        .write(reinterpret_cast<const char*>(wav.data()), std::streamsize(wav.size()));
    // The manager is destroyed before the audio subsystem shuts down.
    manager.reset();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}
