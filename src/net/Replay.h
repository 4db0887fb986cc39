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

private:
    bool readReplay;
};
