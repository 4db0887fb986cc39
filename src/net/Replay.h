#pragma once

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
 * Playback reads and checks the whole file when it opens: every record's
 * length (1 to `kMaxPacket`) and its packet by the client's decoders. A
 * record cut off by the end of the file (a recorder that crashed) ends the
 * recording there, with one line; anything else wrong refuses the file
 * whole: "Bad replay file format!", nothing is fed, and `simGame` is false.
 *
 * A recorder claims its file exclusively (" 2", " 3", ... before ".replay"
 * while the name is taken), buffers records and writes them out at each
 * frame's end (`flush`), so a crash loses only the frame in progress. The
 * file is deleted with the recorder unless it was kept (`setTemp(false)`).
 */
class Replay {
public:
    // What feeding a record does with its packet: the client dispatch by
    // default.
    using Feeder = std::function<void(std::span<const uint8_t> packet)>;

    // Reading: opens and checks the whole file at `path`, with progress on
    // the loading screen. Writing: creates the file (the folder too), adding
    // a number to the name while it is taken, and writes the magic; a
    // recorder that could not create one is not `good`.
    Replay(const std::string& path, bool read, Feeder feeder = {});
    ~Replay();
    Replay(const Replay&) = delete;
    Replay& operator=(const Replay&) = delete;

    // A recorder with its file, or a playback whose file passed its checks.
    bool good() const { return ok; }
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
    // 16), the loading part (up to the first of type 5), then, each frame,
    // every record due by the world time: a record is fed at the first call
    // whose time is above the time of the record before it (the first after
    // loading at the first time above 0). `simGame` is false once everything
    // is fed (true for a recorder).
    void simLobby();
    void simLoad();
    bool simGame(int time);

    // Playback: records in the file and records fed so far.
    size_t recordCount() const { return records.size(); }
    size_t fedCount() const { return next; }

private:
    struct Record {
        uint32_t time;
        size_t offset;   // of the packet in `bytes`
        uint32_t length;
    };

    bool openRecorder(const std::string& path);
    bool load(const std::string& path);
    std::span<const uint8_t> packet(const Record& r) const { return {bytes.data() + r.offset, r.length}; }
    uint8_t typeOf(const Record& r) const { return bytes[r.offset]; }
    void feed();
    // Feeds records until one of a stopping type (left unfed) or the end.
    void feedUntil(bool (*stop)(uint8_t type));

    std::string name;
    bool read;
    bool ok = false;
    bool temp = false;
    Feeder feeder;

    // Recording.
    FILE* file = nullptr;
    std::vector<uint8_t> pending;   // records not yet written out
    std::mutex writeLock;           // one record at a time, whoever records

    // Playback.
    std::vector<uint8_t> bytes;
    std::vector<Record> records;
    size_t next = 0;                // the first record not yet fed
    int32_t lastTime = 0;           // the time of record `next`, once loading is over
};

// A calendar time in local time as recordings are named: "%m-%d-%y
// %H.%M.%S" (12-31-15 23.59.07).
std::string replayTimeText(std::time_t when);
