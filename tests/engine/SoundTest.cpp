// The sound mixer: loading the library, the pure mixing function, and the
// device with SDL's dummy driver.
#include "engine/Sound.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <atomic>
#include <limits>
#include <optional>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/ByteStream.h"
#include "engine/GameOptions.h"
#include "support/TempDir.h"
#include "WavWrite.h"

namespace {

constexpr int kValues = 1024;  // one 2048-byte device buffer
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

std::string asText(const std::vector<uint8_t>& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

// A library entry of `frames` frames, both channels value(frame index).
sample makeSample(int frames, int16_t (*value)(int))
{
    sample s;
    s.dlen = uint32_t(frames) * 4;
    for (int copy = 0; copy < 2; ++copy)
        for (int f = 0; f < frames; ++f)
            s.data.insert(s.data.end(), {value(f), value(f)});
    return s;
}

int16_t plus10000(int) { return 10000; }
int16_t minus10000(int) { return -10000; }
int16_t ramp(int f) { return int16_t(f * 100); }

// Mixes `buffers` device buffers of the playing entries, listener at the
// origin with yaw 0 and master volume 0.5; the buffers one after another.
std::vector<int16_t> mix(std::list<ActiveSample>& playing, const std::vector<sample>& library, int buffers = 1,
                         std::list<ActiveSample>* finished = nullptr)
{
    std::list<ActiveSample> done;
    std::vector<int16_t> out(size_t(kValues) * size_t(buffers));
    for (int b = 0; b < buffers; ++b)
        mixSounds(Ears{}, playing, finished ? *finished : done, library, 0.5f, out.data() + b * kValues, kValues);
    return out;
}

class SoundDevice : public testing::Test {
protected:
    void SetUp() override
    {
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
        savedVol = gameOptions.getString("VOL", "");
    }
    void TearDown() override
    {
        if (savedVol.empty())
            gameOptions.setFloat("VOL", 0.5f);
        else
            gameOptions.setString("VOL", savedVol);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    // Waits for the condition; the callback runs every 23 ms, on a starved
    // machine far less often. A minute is the limit of a failure only.
    template <typename Condition>
    static bool waitFor(Condition done)
    {
        for (int i = 0; i < 6000 && !done(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return done();
    }

    std::string savedVol;
};

} // namespace

TEST_F(SoundDevice, LoadsWavFilesByTheirNameAndRefusesBadOnes)
{
    TempDir dir;
    std::vector<int16_t> tone(2205);
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = int16_t(8000 * std::sin(float(i) * 0.1f));
    dir.write("Sounds/laz2.wav", asText(wavBytes16(tone)));
    dir.write("Sounds/LAZ2.WAV", asText(wavBytes16(tone)));
    dir.write("Sounds/notes.txt", "laz2.wav");
    // One second each of 8-bit mono at 11025 Hz and float stereo at 44100 Hz.
    dir.write("Sounds/byte.wav", asText(wavBytes(WavFormat{1, 1, 11025, 8}, std::vector<uint8_t>(11025, 0x90))));
    ByteWriter floats;
    for (int i = 0; i < 2 * 44100; ++i)
        floats.f32(0.25f);
    dir.write("Sounds/float.wav", asText(wavBytes(WavFormat{3, 2, 44100, 32}, floats.data())));
    // Refused: cut inside its data, random bytes, no frames, too large.
    dir.write("Sounds/trunc.wav", asText(wavBytes16(tone)).substr(0, 1000));
    std::string noise(4000, '\0');
    uint32_t x = 12345;
    for (char& c : noise)
        c = char((x = x * 1103515245u + 12345u) >> 24);
    dir.write("Sounds/random.wav", noise);
    dir.write("Sounds/empty.wav", asText(wavBytes16({})));
    std::string big = asText(wavBytes16(tone));
    big.resize(kMaxSoundFileBytes + 1);
    dir.write("Sounds/big.wav", big);
    dir.write("Sounds/folder.wav/inside", "");

    ScopedCwd cwd(dir.path());
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    SoundManager manager;
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string out = testing::internal::GetCapturedStdout();

    EXPECT_EQ(out, "byte.wav Loaded\nfloat.wav Loaded\nlaz2.wav Loaded\n");
    for (const char* bad : {"big", "empty", "folder", "random", "trunc"})
        EXPECT_NE(err.find(std::string("Couldn't load Sounds/") + bad + ".wav: "), std::string::npos) << err;
    EXPECT_EQ(err.find("Unable to open audio"), std::string::npos) << err;
    ASSERT_EQ(manager.library().size(), 3u) << "refused files use no index";
    EXPECT_EQ(manager.indexOf("laz2"), 2);
    EXPECT_EQ(manager.indexOf("LAZ2"), -1);
    for (const char* name : {"byte", "float"}) {
        const sample& s = manager.library()[size_t(manager.indexOf(name))];
        EXPECT_NEAR(double(s.dlen), 88200.0, 4.0 * 64) << name << ": one second at 22050 Hz";
        EXPECT_EQ(s.dlen % 4, 0u);
        ASSERT_EQ(s.data.size(), size_t(s.dlen)) << name << ": two copies";
        EXPECT_TRUE(std::equal(s.data.begin(), s.data.begin() + s.dlen / 2, s.data.begin() + s.dlen / 2));
        EXPECT_NEAR(s.data[s.dlen / 4], name == std::string("byte") ? 0x10 * 256 : 8192, 200) << name;
    }

    testing::internal::CaptureStdout();
    manager.play("random", glm::vec3(0.0f), 1.0f);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Sound random was not found\n");
    EXPECT_EQ(manager.playingCount(), 0u);
}

TEST(SoundMixer, MixesByTheGainLawWithClampsAndDelays)
{
    const std::vector<sample> library{makeSample(2000, plus10000), makeSample(2000, minus10000)};
    struct Case {
        const char* what;
        int index;
        glm::vec3 pos;
        int16_t left, right;     // the values once both ears hear the source
        int leftLag, rightLag;   // first non-zero value of each channel
    };
    const Case cases[] = {
        {"ahead, squared distance 100.25 per ear", 0, {0, 0, 10}, 997, 997, 0, 1},
        {"to the right: the left ear lags 229 values", 0, {100, 0, 0}, 9, 10, 230, 1},
        {"at the ears: clipped", 0, {0, 0, 0.5f}, 32766, 32766, 0, 1},
        {"at the ears, negative", 1, {0, 0, 0.5f}, -32767, -32767, 0, 1},
        {"on the right ear: bounded", 0, {0.5f, 0, 0}, 32766, 32766, 16, 1},
        {"NaN position: squared distance 5000", 0, {kNaN, 0, 0}, 20, 20, 0, 1},
        {"infinite position: squared distance 5000", 0, {kInf, 0, 0}, 20, 20, 0, 1},
    };
    for (const Case& c : cases) {
        std::list<ActiveSample> playing;
        playing.emplace_back(c.index, 1.0f, c.pos, 0);
        const std::vector<int16_t> out = mix(playing, library);
        int firstL = -1, firstR = -1;
        for (int x = 0; x < kValues; ++x) {
            int& first = x % 2 ? firstR : firstL;
            if (first < 0 && out[size_t(x)] != 0)
                first = x;
        }
        EXPECT_EQ(firstL, c.leftLag) << c.what;
        EXPECT_EQ(firstR, c.rightLag) << c.what;
        EXPECT_EQ(out[kValues - 2], c.left) << c.what;
        EXPECT_EQ(out[kValues - 1], c.right) << c.what;
    }
}

TEST(SoundMixer, OneShotsPlayOnceAndLeave)
{
    const std::vector<sample> library{makeSample(100, plus10000)};
    std::list<ActiveSample> playing, finished;
    playing.emplace_back(0, 1.0f, glm::vec3(0, 0, 10), 0);
    playing.emplace_back(0, 1.0f, glm::vec3(0, 0, 20), 0);  // a second play of the same name

    const std::vector<int16_t> first = mix(playing, library, 1, &finished);
    for (int x = 0; x < kValues; ++x)
        EXPECT_EQ(first[size_t(x)], x < 200 ? 997 + 249 : 0) << x;
    EXPECT_EQ(playing.size(), 2u);
    EXPECT_TRUE(finished.empty());

    const std::vector<int16_t> second = mix(playing, library, 1, &finished);
    EXPECT_TRUE(std::all_of(second.begin(), second.end(), [](int16_t v) { return v == 0; }));
    EXPECT_TRUE(playing.empty());
    EXPECT_EQ(finished.size(), 2u);
}

TEST(SoundMixer, LoopsRunUntilStoppedOrTheirUnitIsGone)
{
    const std::vector<sample> library{makeSample(1000, plus10000), makeSample(100, ramp)};
    {
        // Stopped by its owner: it plays the rest of its pass, then leaves.
        std::list<ActiveSample> playing, finished;
        ActiveSample& e = playing.emplace_back(0, 1.0f, glm::vec3(0, 0, 10), 42);
        mix(playing, library, 3, &finished);
        EXPECT_EQ(e.dpos, 3u * 2048 % 4000);
        e.unit = 0;
        const int rest = int(4000 - e.dpos) / 2;  // values left in the pass
        const std::vector<int16_t> out = mix(playing, library, 1, &finished);
        EXPECT_EQ(out[size_t(rest - 1)], 997);
        EXPECT_EQ(out[size_t(rest)], 0);
        mix(playing, library, 1, &finished);
        EXPECT_TRUE(playing.empty());
        EXPECT_EQ(finished.size(), 1u);
    }
    {
        // Its unit gone: it runs out its pass and falls silent, but the entry,
        // and so the flag, lives until the owner has written 0.
        std::list<ActiveSample> playing, finished;
        ActiveSample& e = playing.emplace_back(0, 1.0f, glm::vec3(0, 0, 10), 42);
        mix(playing, library, 1, &finished);
        e.gone = true;
        const std::vector<int16_t> out = mix(playing, library, 4, &finished);
        EXPECT_EQ(out[(4000 - 2048) / 2 - 1], 997);
        EXPECT_TRUE(std::all_of(out.begin() + (4000 - 2048) / 2, out.end(), [](int16_t v) { return v == 0; }));
        EXPECT_EQ(playing.size(), 1u);
        e.unit = 0;
        mix(playing, library, 1, &finished);
        EXPECT_TRUE(playing.empty());
    }
    {
        // A loop shorter than a buffer, heard from the side: every read stays
        // inside its 100 frames, and the output repeats every 200 values.
        std::list<ActiveSample> playing;
        playing.emplace_back(1, 1.0f, glm::vec3(-100, 0, 0), 7);
        const std::vector<int16_t> out = mix(playing, library, 3);
        EXPECT_NE(out[1], 0);
        for (size_t x = 200; x < out.size(); ++x)
            ASSERT_EQ(out[x], out[x % 200]) << x;
    }
}

TEST_F(SoundDevice, TheCallbackMixesAndRetiresQueuedSounds)
{
    TempDir dir;
    dir.write("Sounds/blip.wav", asText(wavBytes16(std::vector<int16_t>(100, 10000))));
    ScopedCwd cwd(dir.path());
    testing::internal::CaptureStdout();
    SoundManager manager;
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(manager.hasDevice());

    gameOptions.setFloat("VOL", 0.25f);
    manager.play("blip", glm::vec3(0, 0, 5), 1.0f);
    EXPECT_FLOAT_EQ(manager.masterVolume(), 0.25f) << "\"VOL\" is read at every play";
    EXPECT_TRUE(waitFor([&] { return manager.playingCount() == 0; })) << "the one-shot was mixed and left";

    // A loop whose unit is gone keeps its entry until the owner stops it:
    // still there once the callback has mixed and retired three one-shots
    // queued after it, one after another (each far shorter than a buffer).
    std::atomic<int32_t>* flag = manager.loop("blip", 9, 1.0f);
    manager.setListener(glm::vec3(0.0f), 0.0f);
    manager.updateLoops([](int32_t) { return std::optional<glm::vec3>(); });
    for (int i = 0; i < 3; ++i) {
        manager.play("blip", glm::vec3(0, 0, 5), 1.0f);
        EXPECT_TRUE(waitFor([&] { return manager.playingCount() <= 1; }));
    }
    EXPECT_EQ(manager.playingCount(), 1u);
    *flag = 0;
    EXPECT_TRUE(waitFor([&] { return manager.playingCount() == 0; }));
}

// The main thread's calls while the audio thread mixes, as a frame makes
// them: one-shots, loops and their stop flags (as an effect's end writes
// them), the listener, the loops' positions and the freeing of what the
// mixer finished. For the ThreadSanitizer pass, which runs it too.
TEST_F(SoundDevice, MainThreadCallsWhileTheCallbackMixes)
{
    TempDir dir;
    dir.write("Sounds/blip.wav", asText(wavBytes16(std::vector<int16_t>(200, 8000))));
    ScopedCwd cwd(dir.path());
    testing::internal::CaptureStdout();
    SoundManager manager;
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(manager.hasDevice());

    std::vector<std::atomic<int32_t>*> flags;
    const auto start = std::chrono::steady_clock::now();
    for (int frame = 0; std::chrono::steady_clock::now() - start < std::chrono::milliseconds(300); ++frame) {
        manager.play("blip", glm::vec3(float(frame % 7), 0, 3), 0.5f);
        flags.push_back(manager.loop("blip", frame, 0.5f));
        if (flags.size() > 4) {
            *flags.front() = 0;
            flags.erase(flags.begin());
        }
        manager.setListener(glm::vec3(0.0f, 0.0f, float(frame % 5)), 0.1f * float(frame));
        manager.updateLoops([frame](int32_t unit) {
            return unit % 3 == 0 ? std::optional<glm::vec3>() : std::optional<glm::vec3>(glm::vec3(float(frame - unit)));
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    for (auto* flag : flags)
        *flag = 0;
    EXPECT_TRUE(waitFor([&] {
        manager.updateLoops([](int32_t) { return std::optional<glm::vec3>(); });
        return manager.playingCount() == 0;
    }));
}

TEST_F(SoundDevice, WithoutADeviceNothingIsQueued)
{
    TempDir dir;
    dir.write("Sounds/blip.wav", asText(wavBytes16(std::vector<int16_t>(100, 10000))));
    ScopedCwd cwd(dir.path());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    SoundManager manager;
    const std::string err = testing::internal::GetCapturedStderr();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(err.rfind("Unable to open audio: ", 0), 0u) << err;
    EXPECT_FALSE(manager.hasDevice());
    EXPECT_EQ(manager.library().size(), 1u);

    for (int i = 0; i < 10; ++i)
        manager.play("blip", glm::vec3(0.0f), 1.0f);
    std::atomic<int32_t>* flag = manager.loop("blip", 3, 1.0f);
    ASSERT_NE(flag, nullptr);
    *flag = 0;  // what a beam does when it ends: harmless
    testing::internal::CaptureStdout();
    EXPECT_NE(manager.loop("nothing", 3, 1.0f), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Sound nothing was not found\n");
    EXPECT_EQ(manager.playingCount(), 0u);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0);
}
