#pragma once

/**
 * A replay being recorded or played back. So far only its direction: a world
 * that plays one back takes module lists and orders from the records, like a
 * network client.
 */
class Replay {
public:
    explicit Replay(bool read) : readReplay(read) {}
    bool isReadReplay() const { return readReplay; }
    // Feeds the recorded packets stamped before `time` to the client's
    // dispatch; false at the end of the recording. Recordings come with the
    // replay files; until then every playback has ended.
    bool simGame(int /*time*/) { return false; }

private:
    bool readReplay;
};
