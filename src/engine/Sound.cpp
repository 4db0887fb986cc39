#include "engine/Sound.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iostream>

#include <dlfcn.h>

#include <glm/gtx/rotate_vector.hpp>

#include "engine/ByteStream.h"
#include "engine/FileSystem.h"
#include "engine/NumericSettings.h"
#include "engine/Textures.h"

SoundManager* soundPlayer = nullptr;

namespace {

// A converted sound longer than this (about six minutes) is refused: a tiny
// file at a very low rate would otherwise ask for gigabytes.
constexpr uint64_t kMaxSoundBytes = uint64_t(32) << 20;
// The delay between the ears, in values, is clamped here before it becomes
// an integer; anything this large is silence for a one-shot anyway.
constexpr float kMaxDelay = 16777216.0f;
// Volumes are clamped to this range before they scale a value.
constexpr float kMaxVolume = 1000.0f;

const char* const kTooLarge = "file is larger than 16 MiB";

// Holds the audio device's lock, which SDL also holds around each callback.
class DeviceLock {
public:
    explicit DeviceLock(SDL_AudioDeviceID device) : device(device)
    {
        if (device != 0)
            SDL_LockAudioDevice(device);
    }
    ~DeviceLock()
    {
        if (device != 0)
            SDL_UnlockAudioDevice(device);
    }
    DeviceLock(const DeviceLock&) = delete;
    DeviceLock& operator=(const DeviceLock&) = delete;

private:
    SDL_AudioDeviceID device;
};

// Written by owners of loops that were never queued.
std::atomic<int32_t> dummyFlag{0};

float boundedVolume(float v)
{
    return std::isfinite(v) ? std::clamp(v, -kMaxVolume, kMaxVolume) : 0.0f;
}

// Mixes `count` values of one channel of an entry into `out`, starting at
// value `ch` and stepping by two. `a` is the first source index; a loop reads
// its sample modulo its length, a one-shot reads nothing outside it.
void mixChannel(const int16_t* src, int64_t n, bool looping, int64_t a, int ch, int count, float gain,
                float master, float dist, int16_t* out)
{
    if (looping)
        a = ((a % n) + n) % n;
    for (int x = ch; x < count; x += 2, a += 2) {
        if (looping) {
            if (a >= n)
                a -= n;
        } else if (a < 0) {
            continue;
        } else if (a >= n) {
            break;
        }
        const float c = std::trunc(float(src[a] * 20) * gain * master / dist);
        out[x] = int16_t(std::clamp(float(out[x]) + c, -32767.0f, 32766.0f));
    }
}

// SDL allocates what a chunk's header claims before it reads the chunk, so a
// few bytes could ask for gigabytes: refuse a file with a chunk that claims
// more than the file holds. Everything else about the file SDL checks.
bool chunksFit(std::span<const uint8_t> bytes, std::string& error)
{
    ByteReader in(bytes);
    in.skip(12);  // "RIFF", its size, "WAVE"
    while (in.ok() && in.rest().size() >= 8) {
        in.skip(4);
        const uint32_t length = in.u32();
        if (length > in.rest().size()) {
            error = "a chunk runs past the end of the file";
            return false;
        }
        in.skip(std::min<size_t>(length + (length & 1), in.rest().size()));
    }
    return true;
}

} // namespace

void mixSounds(const Ears& listener, std::list<ActiveSample>& playing, std::list<ActiveSample>& finished,
               const std::vector<sample>& library, float master, int16_t* out, int values)
{
    std::fill(out, out + values, int16_t(0));
    const uint32_t len = uint32_t(values) * 2;
    const glm::vec3 r = glm::rotate(glm::vec3(0.5f, 0.0f, 0.0f), -listener.yaw, glm::vec3(0.0f, 1.0f, 0.0f));
    const glm::vec3 leftEar = listener.eye - r;
    const glm::vec3 rightEar = listener.eye + r;
    const float mv = boundedVolume(master);

    for (auto it = playing.begin(); it != playing.end();) {
        ActiveSample& e = *it;
        if (e.index < 0 || size_t(e.index) >= library.size()) {
            finished.splice(finished.end(), playing, it++);
            continue;
        }
        const sample& s = library[size_t(e.index)];
        const bool stopped = e.unit.load(std::memory_order_relaxed) == 0;
        const bool looping = !stopped && !e.gone;
        const uint32_t rem = s.dlen - std::min(e.dpos, s.dlen);
        const uint32_t amount = (looping || rem > len) ? len : rem;
        if (amount == 0) {
            // A one-shot or a stopped loop at its end leaves; a loop whose
            // unit vanished stays silent until its owner stops it.
            if (stopped)
                finished.splice(finished.end(), playing, it++);
            else
                ++it;
            continue;
        }

        float dL = glm::dot(e.pos - leftEar, e.pos - leftEar);
        float dR = glm::dot(e.pos - rightEar, e.pos - rightEar);
        if (!std::isfinite(dL) || !std::isfinite(dR))
            dL = dR = 5000.0f;
        const int delay = int(std::min(std::sqrt(std::fabs(dL - dR)) * 16.2f, kMaxDelay));
        // The farther ear hears the sound later: its channel reads behind.
        const int delayL = dL > dR ? delay : 0;
        const int delayR = dL > dR ? 0 : delay;

        const int64_t n = s.dlen / 2;
        const int64_t base = e.dpos / 2;
        const int count = int(amount / 2);
        const float gain = boundedVolume(e.vol);
        mixChannel(s.data.data(), n, looping, base - delayL, 0, count, gain, mv, std::max(dL, 1.0f), out);
        mixChannel(s.data.data(), n, looping, base + 1 - delayR, 1, count, gain, mv, std::max(dR, 1.0f), out);

        e.dpos += amount;
        if (e.dpos > s.dlen)
            e.dpos %= s.dlen;
        ++it;
    }
}

std::optional<std::vector<int16_t>> decodeSound(std::span<const uint8_t> bytes, std::string& error)
{
    if (bytes.size() > kMaxSoundFileBytes) {
        error = kTooLarge;
        return std::nullopt;
    }
    if (!chunksFit(bytes, error))
        return std::nullopt;
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
    if (!rw) {
        error = SDL_GetError();
        return std::nullopt;
    }
    SDL_AudioSpec spec;
    Uint8* wav = nullptr;
    Uint32 wavLen = 0;
    if (!SDL_LoadWAV_RW(rw, 1, &spec, &wav, &wavLen)) {
        error = SDL_GetError();
        return std::nullopt;
    }

    std::optional<std::vector<int16_t>> result;
    const uint32_t frameBytes = uint32_t(SDL_AUDIO_BITSIZE(spec.format) / 8) * spec.channels;
    SDL_AudioCVT cvt;
    const int built = frameBytes == 0 ? -1
                      : SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, AUDIO_S16LSB,
                                          kSoundChannels, kSoundRate);
    const uint32_t inLen = frameBytes == 0 ? 0 : wavLen - wavLen % frameBytes;
    if (built < 0) {
        error = frameBytes == 0 ? "unusable format" : SDL_GetError();
    } else if (uint64_t(inLen) * uint64_t(std::max(cvt.len_mult, 1)) > kMaxSoundBytes ||
               double(inLen) * cvt.len_ratio > double(kMaxSoundBytes)) {
        error = "sound is too long";
    } else {
        // The work buffer holds the file's values and the converted ones.
        std::vector<Uint8> work(size_t(inLen) * size_t(std::max(cvt.len_mult, 1)));
        std::copy(wav, wav + inLen, work.begin());
        cvt.len = int(inLen);
        cvt.buf = work.data();
        if (built == 0)
            cvt.len_cvt = cvt.len;  // already in the mixer's format
        if (built == 1 && SDL_ConvertAudio(&cvt) < 0) {
            error = SDL_GetError();
        } else if (cvt.len_cvt < 0 || size_t(cvt.len_cvt) > work.size()) {
            error = "conversion failed";
        } else {
            const size_t frameCount = size_t(cvt.len_cvt) / 4;  // whole frames only
            if (frameCount == 0) {
                error = "sound has no frames";
            } else {
                std::vector<int16_t> values(frameCount * 2);
                std::memcpy(values.data(), work.data(), frameCount * 4);
                result = std::move(values);
            }
        }
    }
    SDL_FreeWAV(wav);
    return result;
}

namespace {

void ignoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

// SDL's ALSA backend lets the library print its own lines on standard error
// when no card answers (nine for a missing device). When SDL has loaded it,
// its error handler is set to say nothing; the failed open is reported in
// one line of ours.
void quietAlsa()
{
    void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_NOLOAD);
    if (!alsa)
        return;
    using SetHandler = int (*)(void (*)(const char*, int, const char*, int, const char*, ...));
    if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler")))
        set(ignoreAlsaError);
    dlclose(alsa);
}

} // namespace

SoundManager::SoundManager()
{
    vol = floatSetting(Setting::Volume);
    std::vector<std::string> entries;
    scanDirectory(entries, "Sounds");
    for (const std::string& entry : entries)
        LoadFile("Sounds/" + entry);

    SDL_AudioSpec want{};
    want.freq = kSoundRate;
    want.format = AUDIO_S16LSB;
    want.channels = kSoundChannels;
    want.samples = kSoundBufferFrames;
    want.callback = &SoundManager::mixaudio;
    want.userdata = this;
    quietAlsa();
    // No obtained format and no changes allowed: SDL converts for the device.
    device = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (device == 0) {
        std::fprintf(stderr, "Unable to open audio: %s. Sound is off.\n", SDL_GetError());
        return;
    }
    SDL_PauseAudioDevice(device, 0);
}

SoundManager::~SoundManager()
{
    if (device != 0)
        SDL_CloseAudioDevice(device);
}

void SoundManager::LoadFile(const std::string& path)
{
    if (path.find(".wav") == std::string::npos)
        return;
    std::optional<std::vector<int16_t>> values;
    std::string error;
    ReadFailure failure;
    if (const auto bytes = readFile(path, &failure, kMaxSoundFileBytes))
        values = decodeSound({reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size()}, error);
    else
        error = failure.tooLarge ? kTooLarge : failure.why;
    if (!values) {
        std::fprintf(stderr, "Couldn't load %s: %s\n", path.c_str(), error.c_str());
        return;
    }

    sample s;
    s.dlen = uint32_t(values->size() * 2);
    s.data.reserve(values->size() * 2);
    s.data.insert(s.data.end(), values->begin(), values->end());
    s.data.insert(s.data.end(), values->begin(), values->end());
    const int32_t index = int32_t(soundLib.size());
    soundLib.push_back(std::move(s));
    const std::string key = path.size() >= 11 ? path.substr(7, path.size() - 11) : std::string();
    soundMap[key] = index;
    std::cout << key << ".wav Loaded" << std::endl;
}

int SoundManager::indexOf(const std::string& name) const
{
    const auto it = soundMap.find(name);
    return it != soundMap.end() && size_t(it->second) < soundLib.size() ? it->second : -1;
}

int SoundManager::find(const std::string& name) const
{
    const int index = indexOf(name);
    if (index < 0)
        std::cout << "Sound " << name << " was not found" << std::endl;
    return index;
}

std::atomic<int32_t>* SoundManager::enqueue(int32_t index, float volume, glm::vec3 pos, int32_t unit)
{
    if (index < 0 || device == 0)
        return &dummyFlag;
    std::atomic<int32_t>* flag = nullptr;
    {
        DeviceLock lock(device);
        flag = &curSounds.emplace_back(index, volume, pos, unit).unit;
    }
    freeFinished();
    return flag;
}

void SoundManager::play(const std::string& name, glm::vec3 pos, float volume)
{
    vol = floatSetting(Setting::Volume);
    enqueue(find(name), volume, pos, 0);
}

std::atomic<int32_t>* SoundManager::loop(const std::string& name, int32_t unit, float volume)
{
    vol = floatSetting(Setting::Volume);
    const int index = find(name);
    // Unit 0 would queue a one-shot, freed at its end while its owner still
    // holds the flag.
    return enqueue(unit != 0 ? index : -1, volume, glm::vec3(0.0f), unit);
}

void SoundManager::setListener(glm::vec3 eye, float yaw)
{
    DeviceLock lock(device);
    listener = Ears{eye, yaw};
}

void SoundManager::updateLoops(const UnitLocator& where)
{
    {
        DeviceLock lock(device);
        for (ActiveSample& e : curSounds) {
            const int32_t unit = e.unit.load(std::memory_order_relaxed);
            if (unit == 0 || e.gone)
                continue;
            if (const auto pos = where(unit))
                e.pos = *pos;
            else
                e.gone = true;
        }
    }
    freeFinished();
}

void SoundManager::freeFinished()
{
    // Freed after the lock is released, so the callback never waits on the allocator.
    std::list<ActiveSample> done;
    DeviceLock lock(device);
    done.splice(done.end(), doneSounds);
}

size_t SoundManager::playingCount()
{
    DeviceLock lock(device);
    return curSounds.size();
}

void SoundManager::mixaudio(void* manager, Uint8* stream, int len)
{
    auto* self = static_cast<SoundManager*>(manager);
    mixSounds(self->listener, self->curSounds, self->doneSounds, self->soundLib, self->vol.load(),
              reinterpret_cast<int16_t*>(stream), len / 2);
}

namespace {

PlayTap& playTap()
{
    static PlayTap t;
    return t;
}

}

void playSound(const std::string& name, glm::vec3 pos, float volume)
{
    if (playTap())
        playTap()(name, pos, volume);
    if (soundPlayer)
        soundPlayer->play(name, pos, volume);
}

void setPlayTap(PlayTap tap)
{
    playTap() = std::move(tap);
}
