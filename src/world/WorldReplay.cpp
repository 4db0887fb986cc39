// The world's replay: recording a network game and playing one back.
#include <iostream>

#include <enet/enet.h>

#include "engine/GameOptions.h"
#include "net/NetScreens.h"
#include "net/Replay.h"
#include "world/World.h"

// Returns the current calendar time from the C library clock.
std::time_t rtime()
{
    return std::time(nullptr);
}

void World::startRecording()
{
    // Replays are saved unless SAVE_REPLAY is turned off; it is on by default.
    if (!gameOptions.getBool("SAVE_REPLAY", true))
        return;
    std::cout << "Setting up to save replay" << std::endl;
    const std::string when = replayTimeText(rtime());
    std::cout << when << std::endl;
    setupReplay(false, "Replays/" + when + ".replay");
}

void World::setupReplay(bool read, const std::string& file, std::function<bool(float fraction)> progress)
{
    // Any earlier replay is dropped first, so an empty file name simply leaves the world with no
    // replay.
    delete replay;
    replay = nullptr;
    if (file.empty())
        return;
    replay = new Replay(file, read, {}, std::move(progress));
    // A recorder without its file records nothing and offers no keeping.
    if (!read && !replay->good()) {
        delete replay;
        replay = nullptr;
        return;
    }
    // A playback replay stages its lobby straight away, before loadReplay runs simLoad.
    if (read)
        replay->simLobby();
}

void World::loadReplay()
{
    if (!replay) {
        std::cout << "Error no replay to load?" << std::endl;
        return;
    }
    // Faction 0 is skipped. Player colours are set from each player's choice before the replay's
    // load is simulated.
    for (size_t x = 1; x < factions.size(); ++x)
        factions[x].colorFromChoice();
    replay->simLoad();
}

void World::endLoad()
{
    if (replay && replay->isReadReplay() && netScreens().triggerEvent)
        netScreens().triggerEvent(2);
}

void World::recordPacket(std::span<const uint8_t> packet)
{
    // Packets are written only while recording, never during playback. Each is stamped with the
    // world's current time.
    if (replay && !replay->isReadReplay())
        replay->writePacket(time, packet);
}

void World::recordPacket(const ENetPacket& packet)
{
    // The span is a view over the ENet packet's bytes, with nothing copied.
    recordPacket(std::span<const uint8_t>(packet.data, packet.dataLength));
}
