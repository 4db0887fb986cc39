#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <functional>
#include <mutex>
#include <span>
#include <string>
#include <vector>

/**
 * A network game's recording: the game packets that shaped it, each stamped
 * with the world's time. A `Replay` either records into a new file or plays
 * one back through the client dispatch on the main thread.
 *
 * File: 'K', 'R', then records to the end: time (u32), length (u32), the
 * packet's bytes, type byte first; little-endian.
 *
 * Recordings are shared files: one larger than `kMaxReplayBytes` is refused
 * before anything of it is read. Playback reads the whole file when it
 * opens, once, straight into the buffer it plays from (a file that grows or
 * shrinks meanwhile is taken as far as its end), and checks it: every
 * record's length (1 to `kMaxPacket`) and its packet by
 * the client's checks (`checkClientPacket`: no system call, and nothing
 * made for a packet of fixed length). A record cut off by the end of the
 * file (a recorder that crashed) ends the recording there, with one line;
 * anything else wrong refuses the file whole: "Bad replay file format!",
 * nothing is fed, and `simGame` is false. A recording that ends before its
 * world is whole is read but cannot be played (`worldIsWhole`). A check
 * its progress stops (the player left) ends with one line, as refused but
 * `stopped`. Playback keeps the file's bytes and a cursor into them, nothing
 * per record; what follows the world is fed a bounded share at a time
 * (`kMostFedAtOnce`), so no recording is fed whole in one call.
 *
 * A recorder claims its file exclusively (" 2", " 3", ... before ".replay"
 * while the name is taken), buffers records and writes them out at each
 * frame's end (`flush`), so a crash loses only the frame in progress. It
 * stops, with one line, at the record that would take the file past
 * `kMaxReplayBytes`. The file is deleted with the recorder unless it was
 * kept (`setTemp(false)`); one without a single record is deleted either
 * way.
 */
class Replay {
public:
    // The largest recording played back or written: 256 MiB.
    static constexpr uint64_t kMaxReplayBytes = uint64_t(256) << 20;

    // Records one feeding call feeds at most once the recording's world is
    // whole: the rest of the loading part, and each frame's records due.
    static constexpr size_t kMostFedAtOnce = 16384;

    // What feeding a record does with its packet: the client dispatch by
    // default.
    using Feeder = std::function<void(std::span<const uint8_t> packet)>;
    // Told now and then how far the check of a recording has come (0 to 1);
    // false stops the check. By default the loading screen's progress
    // ("CRP"), never stopping.
    using Progress = std::function<bool(float fraction)>;

    // Reading: opens and checks the whole file at `path`, telling
    // `progress`. Writing: creates the file (the folder too), adding a number
    // to the name while it is taken, and writes the magic; a recorder that
    // could not create one is not `good`.
    Replay(const std::string& path, bool read, Feeder feeder = {}, Progress progress = {});
    ~Replay();
    Replay(const Replay&) = delete;
    Replay& operator=(const Replay&) = delete;

    // A recorder with its file, or a playback whose file passed its checks.
    bool good() const { return ok; }
    // Playback whose check its progress stopped: not good, nothing to feed.
    bool stopped() const { return stoppedEarly; }
    bool isReadReplay() const { return read; }
    // The file's path (for a recorder, the name it claimed).
    const std::string& getName() const { return name; }
    // Whether the file goes with the recorder.
    void setTemp(bool t) { temp = t; }
    bool isTemp() const { return temp; }

    // Recorder: appends a record of the packet at that time (nothing while
    // playing, or for an empty packet or one above the cap).
    void writePacket(uint32_t time, std::span<const uint8_t> packet);
    // Recorder: writes the buffered records to the file.
    void flush();

    // Playback: the lobby part (every record before the first of type 5 or
    // 16), the loading part (up to the first of type 5, and once the world is
    // whole at most `kMostFedAtOnce` more), then, each frame, the records due
    // by the world time, at most `kMostFedAtOnce`, the rest at the next
    // calls: a record is due at the first call whose time is above the time
    // of the record before it (the first after loading at the first time
    // above 0). `simGame` is false once everything is fed (true for a
    // recorder).
    void simLobby();
    void simLoad();
    bool simGame(int time);

    // Playback: whether the recording holds a whole world (its size and,
    // after it, the last sector of that size), without which it cannot be
    // played.
    bool worldIsWhole() const { return worldWhole; }

    // Playback: the player whose copy made the recording, the receiver of
    // its last lobby state (1 on a host's): what its host told that player
    // alone (its resources) is that player's, not the viewer's.
    int recordedBy() const { return recorder; }

    // Playback: records in the file and records fed so far.
    size_t recordCount() const { return records; }
    size_t fedCount() const { return fed; }

    // Whether the file at `path` is worth offering for playback: no larger
    // than the cap, the magic, and a first record that is whole. Reads only
    // the first record.
    static bool opens(const std::string& path);

private:
    bool openRecorder(const std::string& path);
    bool load(const std::string& path, const Progress& progress);
    // The record starting at `at` in `bytes` (checked whole when loading).
    uint32_t timeAt(size_t at) const;
    std::span<const uint8_t> packetAt(size_t at) const;
    bool atEnd() const { return fed == records; }
    // Notes what a checked record tells of the recording's parts.
    void noteParts(std::span<const uint8_t> packet);
    void feed();
    // Feeds records until one of a stopping type (left unfed) or the end;
    // once the world is whole, at most `kMostFedAtOnce` of them.
    void feedUntil(bool (*stop)(uint8_t type));

    std::string name;
    bool read;
    bool ok = false;
    bool temp = false;
    Feeder feeder;

    // Recording.
    FILE* file = nullptr;
    std::vector<uint8_t> pending;   // records not yet written out
    uint64_t written = 0;           // bytes of the file, pending ones included
    bool recorded = false;          // a record was taken
    bool full = false;              // the cap was met: nothing more is taken
    std::mutex writeLock;           // one record at a time, whoever records

    // Playback.
    std::vector<uint8_t> bytes;     // the whole file
    size_t records = 0;             // whole records in `bytes`
    size_t fed = 0;                 // records fed so far
    size_t next = 0;                // where the first record not yet fed starts
    int32_t lastTime = 0;           // the time of that record, once loading is over
    std::array<int, 3> lastSector{-1, -1, -1};   // the grid index of the last sector of the size read
    bool worldWhole = false;
    size_t wholeAt = 0;             // records up to the one that made the world whole
    int recorder = 0;
    bool stoppedEarly = false;
};

// A calendar time in local time as recordings are named: "%m-%d-%y
// %H.%M.%S" (12-31-15 23.59.07).
std::string replayTimeText(std::time_t when);
