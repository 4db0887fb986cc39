#include "net/Replay.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <new>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/ByteStream.h"
#include "engine/FileSystem.h"
#include "engine/Local.h"
#include "net/Network.h"
#include "net/Packet.h"
#include "world/World.h"

namespace {

constexpr uint8_t kMagic[2] = {'K', 'R'};
constexpr size_t kHeader = 8;   // time and length
// Records buffered beyond this are written out at once, frame or not.
constexpr size_t kFlushAt = 1u << 20;
// Records checked between two redraws of the loading screen.
constexpr size_t kProgressEvery = 256;
// Numbered names tried before a recorder gives up.
constexpr int kMaxNumber = 1000;

void put32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}

// "<stem> n.replay" for n from 2, the path itself for 1.
std::string numbered(const std::string& path, int n)
{
    if (n == 1)
        return path;
    const std::string suffix = ".replay";
    const bool ends = path.size() >= suffix.size() && path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0;
    const std::string stem = ends ? path.substr(0, path.size() - suffix.size()) : path;
    return stem + " " + std::to_string(n) + (ends ? suffix : "");
}

bool lobbyEnds(uint8_t type)
{
    return type == 5 || type == 16;
}

bool loadingEnds(uint8_t type)
{
    return type == 5;
}

/** Why `readRecording` read nothing. */
struct RecordingFailure {
    bool tooLarge = false;  // more than the cap
    std::string why;        // otherwise: "is a pipe", "a read failed after 4096 bytes: ...", ...
};

// The whole file at `path` into `bytes`, straight from the file: opened by
// `openRegularFile` (a pipe or a folder is refused unread, never waited
// on), sized by its descriptor and refused unread above `maxBytes`. A file
// that shrinks while it is read ends where its bytes do; one that grows is
// read on to its end, and refused once past `maxBytes`. On failure `bytes`
// is empty.
bool readRecording(const std::string& path, std::vector<uint8_t>& bytes, uint64_t maxBytes, RecordingFailure& f)
{
    bytes.clear();
    const auto fail = [&](std::string why) {
        bytes.clear();
        bytes.shrink_to_fit();
        f.why = std::move(why);
        return false;
    };
    OpenFailure refused;
    const FileHandle file = openRegularFile(path.c_str(), O_RDONLY, &refused);
    if (!file)
        return fail(describeOpenFailure(refused));
    struct stat st {};
    if (fstat(file.get(), &st) != 0)
        return fail(std::string("cannot be examined: ") + std::strerror(errno));
    if (st.st_size > 0 && uint64_t(st.st_size) > maxBytes) {
        f.tooLarge = true;
        return fail("");
    }
    try {
        bytes.resize(size_t(st.st_size));
        size_t filled = 0;
        for (;;) {
            // Into the buffer while it has room; once it is full, a further
            // read finds the end, or that the file grew since it was sized.
            uint8_t more[65536];
            const bool room = filled < bytes.size();
            uint8_t* const into = room ? bytes.data() + filled : more;
            const ssize_t got = ::read(file.get(), into, room ? bytes.size() - filled : sizeof more);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                return fail("a read failed after " + std::to_string(filled) + " bytes: " + std::strerror(errno));
            if (got == 0)
                break;
            if (!room) {
                if (uint64_t(filled) + uint64_t(got) > maxBytes) {
                    f.tooLarge = true;
                    return fail("");
                }
                bytes.insert(bytes.end(), more, more + got);
            }
            filled += size_t(got);
        }
        bytes.resize(filled);
    } catch (const std::bad_alloc&) {
        return fail("is too large to hold in memory");
    }
    return true;
}

} // namespace

std::string replayTimeText(std::time_t when)
{
    std::tm local{};
    localtime_r(&when, &local);
    char text[128];
    if (std::strftime(text, sizeof text, "%m-%d-%y %H.%M.%S", &local) == 0)
        text[0] = 0;
    return text;
}

Replay::Replay(const std::string& path, bool read, Feeder f, Progress progress)
    : name(path), read(read), feeder(std::move(f))
{
    if (!feeder)
        feeder = [](std::span<const uint8_t> p) { handleClientPacket(p); };
    if (!progress)
        progress = [checking = getLocalText("CRP")](float fraction) {
            updateProgress(checking, fraction);
            return true;
        };
    ok = read ? load(path, progress) : openRecorder(path);
}

Replay::~Replay()
{
    if (file) {
        flush();
        std::fclose(file);
        file = nullptr;
    }
    // A recording of nothing would only be listed to open an empty lobby.
    if (!read && ok && (temp || !recorded))
        std::remove(name.c_str());
}

bool Replay::openRecorder(const std::string& path)
{
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    std::error_code ec;
    if (!folder.empty())
        std::filesystem::create_directories(folder, ec);
    // Claimed exclusively: a second recording in the same second gets its
    // own file, and deleting one never deletes the other's.
    for (int n = 1; n <= kMaxNumber; ++n) {
        const std::string candidate = numbered(path, n);
        OpenFailure failure;
        FileHandle made = openRegularFile(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL, &failure, 0644);
        if (!made) {
            if (failure.error == EEXIST)
                continue;
            std::cerr << "Cannot create the replay file " << candidate << ": " << describeOpenFailure(failure)
                      << "; this game is not recorded" << std::endl;
            return false;
        }
        file = fdopen(made.get(), "wb");
        if (!file) {
            made.close();
            std::remove(candidate.c_str());
            break;
        }
        made.release();
        name = candidate;
        temp = true;
        written = sizeof kMagic;
        if (std::fwrite(kMagic, 1, sizeof kMagic, file) != sizeof kMagic || std::fflush(file) != 0) {
            std::fclose(file);
            file = nullptr;
            std::remove(candidate.c_str());
            break;
        }
        return true;
    }
    std::cerr << "Cannot create the replay file " << path << "; this game is not recorded" << std::endl;
    return false;
}

void Replay::writePacket(uint32_t time, std::span<const uint8_t> packet)
{
    if (read || packet.empty() || packet.size() > kMaxPacket)
        return;
    std::lock_guard hold(writeLock);
    if (!file || full)
        return;
    // Past the cap the file could not be played back: recording ends with
    // the last record that fits.
    if (written + kHeader + packet.size() > kMaxReplayBytes) {
        full = true;
        std::cerr << name << ": the recording has reached " << (kMaxReplayBytes >> 20)
                  << " MiB; the rest of the game is not recorded" << std::endl;
        return;
    }
    written += kHeader + packet.size();
    recorded = true;
    put32(pending, time);
    put32(pending, uint32_t(packet.size()));
    pending.insert(pending.end(), packet.begin(), packet.end());
    if (pending.size() >= kFlushAt) {
        if (std::fwrite(pending.data(), 1, pending.size(), file) != pending.size()) {
            std::cerr << "Cannot write the replay file " << name << "; recording stops" << std::endl;
            std::fclose(file);
            file = nullptr;
        }
        pending.clear();
    }
}

void Replay::flush()
{
    std::lock_guard hold(writeLock);
    if (!file)
        return;
    const bool written = pending.empty() || std::fwrite(pending.data(), 1, pending.size(), file) == pending.size();
    pending.clear();
    if (!written || std::fflush(file) != 0) {
        std::cerr << "Cannot write the replay file " << name << "; recording stops" << std::endl;
        std::fclose(file);
        file = nullptr;
    }
}

bool Replay::load(const std::string& path, const Progress& progress)
{
    const auto refuse = [&](size_t index, size_t at, const std::string& fault) {
        std::cout << "Bad replay file format!" << std::endl;
        std::cerr << path << ": record " << index << " at byte " << at << ": " << fault << "; the replay is refused"
                  << std::endl;
        bytes.clear();
        records = 0;
        return false;
    };
    RecordingFailure failure;
    if (!readRecording(path, bytes, kMaxReplayBytes, failure)) {
        std::cout << "Bad replay file format!" << std::endl;
        if (failure.tooLarge)
            std::cerr << path << ": more than the " << (kMaxReplayBytes >> 20)
                      << " MiB a recording may have; the replay is refused" << std::endl;
        else
            std::cerr << path << ": " << failure.why << "; the replay is refused" << std::endl;
        return false;
    }
    if (bytes.size() < 2 || bytes[0] != kMagic[0] || bytes[1] != kMagic[1]) {
        std::cout << "Bad replay file format!" << std::endl;
        std::cerr << path << ": not a replay (no \"KR\" at its start)" << std::endl;
        bytes.clear();
        return false;
    }
    size_t at = sizeof kMagic;
    while (at < bytes.size()) {
        const size_t index = records + 1;
        if (records % kProgressEvery == 0 && !progress(float(at) / float(bytes.size()))) {
            std::cerr << path << ": the check was stopped at record " << index << std::endl;
            bytes.clear();
            records = 0;
            stoppedEarly = true;
            return false;
        }
        ByteReader head{std::span(bytes).subspan(at)};
        head.u32();
        const uint32_t length = head.u32();
        if (!head.ok() || (length >= 1 && length <= kMaxPacket && head.remaining() < length)) {
            // What a recorder that died left half written is never fed.
            std::cerr << path << ": the recording ends inside record " << index << " at byte " << at << std::endl;
            bytes.resize(at);
            break;
        }
        if (length == 0 || length > kMaxPacket)
            return refuse(index, at, "length " + std::to_string(length));
        const std::span<const uint8_t> p = std::span(bytes).subspan(at + kHeader, length);
        if (!checkClientPacket(p, PacketSource::Replay, path))
            return refuse(index, at, "packet " + std::to_string(int(p[0])) + " refused");
        noteParts(p);
        ++records;
        at += kHeader + length;
    }
    next = sizeof kMagic;
    if (!worldWhole)
        std::cerr << path << ": the recording ends before its world was whole; it cannot be played" << std::endl;
    return true;
}

void Replay::noteParts(std::span<const uint8_t> packet)
{
    // Checked whole already: a lobby state is at least 8 bytes, a size 5, a
    // sector at least 4.
    switch (packet[0]) {
    case 3:
        recorder = packet[1];
        break;
    case 16:
        lastSector = {packet[2] - 1, packet[3] - 1, packet[4] - 1};
        break;
    case 17:
        if (!worldWhole && packet[1] == lastSector[0] && packet[2] == lastSector[1] && packet[3] == lastSector[2]) {
            worldWhole = true;
            wholeAt = records + 1;
        }
        break;
    default:
        break;
    }
}

bool Replay::opens(const std::string& path)
{
    const FileHandle file = openRegularFile(path.c_str(), O_RDONLY);
    struct stat st {};
    if (!file || fstat(file.get(), &st) != 0 || uint64_t(st.st_size) > kMaxReplayBytes)
        return false;
    const uint64_t size = uint64_t(st.st_size);
    uint8_t start[sizeof kMagic + kHeader];
    size_t got = 0;
    while (got < sizeof start) {
        const ssize_t n = ::read(file.get(), start + got, sizeof start - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        got += size_t(n);
    }
    if (start[0] != kMagic[0] || start[1] != kMagic[1])
        return false;
    ByteReader head{std::span(start).subspan(sizeof kMagic)};
    head.u32();
    const uint32_t length = head.u32();
    return length >= 1 && length <= kMaxPacket && size >= sizeof start + length;
}

uint32_t Replay::timeAt(size_t at) const
{
    return ByteReader(std::span<const uint8_t>(bytes).subspan(at)).u32();
}

std::span<const uint8_t> Replay::packetAt(size_t at) const
{
    const std::span<const uint8_t> all(bytes);
    ByteReader head(all.subspan(at + 4));
    return all.subspan(at + kHeader, head.u32());
}

void Replay::feed()
{
    const std::span<const uint8_t> p = packetAt(next);
    next += kHeader + p.size();
    ++fed;
    feeder(p);
}

void Replay::feedUntil(bool (*stop)(uint8_t type))
{
    // What comes after the world waits for the game beyond a frame's worth:
    // a recording without its start is not fed whole here.
    size_t afterWorld = 0;
    while (!atEnd() && !stop(packetAt(next)[0])) {
        if (worldWhole && fed >= wholeAt && afterWorld++ == kMostFedAtOnce)
            return;
        feed();
    }
}

void Replay::simLobby()
{
    if (read)
        feedUntil(lobbyEnds);
}

void Replay::simLoad()
{
    if (read)
        feedUntil(loadingEnds);
}

bool Replay::simGame(int time)
{
    if (!read)
        return true;
    // A frame feeds a bounded share: what is due beyond it comes in the next
    // frames, in order.
    for (size_t n = 0; n < kMostFedAtOnce && lastTime < time && !atEnd(); ++n) {
        feed();
        if (!atEnd())
            lastTime = int32_t(timeAt(next));
    }
    return !atEnd();
}
