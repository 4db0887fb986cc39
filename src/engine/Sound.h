#pragma once

#include <SDL.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <glm/glm.hpp>

// The mixer's one format, for every sound of the library and for the device:
// signed 16-bit little-endian values, left and right interleaved, 22050
// frames a second (4 bytes a frame).
constexpr int kSoundRate = 22050;
constexpr int kSoundChannels = 2;
constexpr int kSoundBufferFrames = 512;
// Files above this size are refused before they are read.
constexpr size_t kMaxSoundFileBytes = size_t(16) << 20;

/** One sound of the library: the converted values, stored twice back to back. */
struct sample {
    std::vector<int16_t> data;  // 2 x dlen bytes
    uint32_t dlen = 0;          // bytes of one copy, a whole number of frames, never 0
};

/** One playing sound. Lives in a list node, so `unit` keeps its address. */
struct ActiveSample {
    ActiveSample(int32_t index, float vol, glm::vec3 pos, int32_t unit)
        : index(index), vol(vol), pos(pos), unit(unit) {}

    uint32_t dpos = 0;  // byte position of the next read in the first copy
    int32_t index;      // library index
    float vol;          // the caller's volume
    glm::vec3 pos;      // where the source is
    // 0: a one-shot. Otherwise the unit the loop follows; its owner writes 0
    // once to stop it, so this is the stop flag `loop` hands out.
    std::atomic<int32_t> unit;
    // Set when the followed unit has vanished: the loop plays to the end of
    // its pass, then stays silent until its owner has written 0.
    bool gone = false;
};

/** Where the listener's ears are: the eye and the camera's yaw in radians. */
struct Ears {
    glm::vec3 eye{0.0f};
    float yaw = 0.0f;
};

// Mixes the playing sounds into `out` (`values` 16-bit values, left and right
// alternating), which it first fills with zeros. Entries that have finished
// (a one-shot past its end, a stopped loop past its pass) move from `playing`
// to `finished` without touching the allocator; the caller frees them.
// Allocates nothing, prints nothing: it runs on the audio thread.
void mixSounds(const Ears& listener, std::list<ActiveSample>& playing, std::list<ActiveSample>& finished,
               const std::vector<sample>& library, float master, int16_t* out, int values);

// Decodes a WAV file held in memory and converts it to the mixer's format.
// Nothing (and the reason in `error`) for a file SDL cannot read, a
// conversion SDL cannot make, or a sound of no frames.
std::optional<std::vector<int16_t>> decodeSound(std::span<const uint8_t> bytes, std::string& error);

// Answers a unit's position by id, or nothing when the unit is gone.
using UnitLocator = std::function<std::optional<glm::vec3>(int32_t)>;

/**
 * The sound mixer `soundPlayer`: the library of the folder "Sounds" and the
 * audio device, whose callback mixes the queued sounds on SDL's audio
 * thread. Every other member runs on the main thread. The callback never
 * reads the world or the camera: the game loop hands it the listener and the
 * positions of the looping sounds' units once a frame.
 */
class SoundManager {
public:
    // Reads "VOL", loads every ".wav" of "Sounds" and opens the device
    // (22050 Hz, S16LE, stereo, 512 frames); when there is none it prints
    // the one line "Unable to open audio: %s. Sound is off." and plays nothing.
    SoundManager();
    // Closes the device first, so the callback has stopped before anything is freed.
    ~SoundManager();
    SoundManager(const SoundManager&) = delete;
    SoundManager& operator=(const SoundManager&) = delete;

    // Loads one file into the library when its path contains ".wav"; prints
    // "<key>.wav Loaded", or "Couldn't load <path>: <reason>" and uses no index.
    void LoadFile(const std::string& path);
    // Queues a one-shot at a position; "VOL" becomes the master volume first.
    void play(const std::string& name, glm::vec3 pos, float volume);
    // Queues a loop that follows the unit and returns its stop flag. Without
    // the name or a device nothing is queued and the flag is a dummy one,
    // so writing 0 through it is harmless.
    std::atomic<int32_t>* loop(const std::string& name, int32_t unit, float volume);
    void setVolume(float volume) { vol = volume; }

    // Once a frame, after the sector ticks: the eye (-`pos` of the camera) and its yaw.
    void setListener(glm::vec3 eye, float yaw);
    // Once a frame while a game runs: moves every loop to its unit, or lets it
    // run out when the unit is gone. Frees the entries the mixer has finished.
    void updateLoops(const UnitLocator& where);

    // The audio callback; `manager` is the SoundManager.
    static void mixaudio(void* manager, Uint8* stream, int len);

    bool hasDevice() const { return device != 0; }
    // How many sounds are queued or playing (finished ones not yet freed excluded).
    size_t playingCount();
    float masterVolume() const { return vol; }
    // The library index of a name, or -1.
    int indexOf(const std::string& name) const;
    const std::vector<sample>& library() const { return soundLib; }

private:
    // Looks the name up, printing "Sound <name> was not found" when absent; -1 then.
    int find(const std::string& name) const;
    // Appends under the device lock; the entry's stop flag.
    std::atomic<int32_t>* enqueue(int32_t index, float volume, glm::vec3 pos, int32_t unit);
    void freeFinished();

    std::atomic<float> vol{0.5f};
    std::vector<sample> soundLib;
    std::list<ActiveSample> curSounds;
    std::list<ActiveSample> doneSounds;  // finished by the mixer, freed on the main thread
    std::map<std::string, int32_t> soundMap;
    Ears listener;
    SDL_AudioDeviceID device = 0;
};

extern SoundManager* soundPlayer;

// Queues a one-shot on `soundPlayer` when there is one (see `play`); the play
// tap, when set, sees it first, with or without a mixer.
void playSound(const std::string& name, glm::vec3 pos, float volume);
// Sees each sound `playSound` is asked for (the tests record them); empty removes it.
using PlayTap = std::function<void(const std::string& name, glm::vec3 pos, float volume)>;
void setPlayTap(PlayTap tap);
