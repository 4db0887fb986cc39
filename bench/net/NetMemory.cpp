// netmemory: the memory of a network client or host under sustained
// traffic on loopback, through the game's own network threads and inbox; a
// measuring tool, not a benchmark. It prints the process's resident set
// and its peak so far (VmRSS and VmHWM, MiB) as it goes.
//   netmemory records <packets> <modules>
//     a client whose game host (a raw ENet host in this process) sends one
//     unit's structure record (8) of that many modules again and again;
//     a line every 10,000 packets applied.
//   netmemory host <seconds>
//     a host in its lobby on a port of its own ("port <n>"), drained as the
//     menu loop does; a line each second: its players, its chat log's
//     lines and its memory. Point tests/programs/hostile_client at it.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include <SDL.h>
#include <enet/enet.h>

#include "engine/ByteStream.h"
#include "net/HostLobby.h"
#include "net/Inbox.h"
#include "net/Network.h"
#include "net/Packet.h"
#include "net/Service.h"
#include "units/BluePrint.h"
#include "units/Module.h"
#include "units/Player.h"
#include "units/Unit.h"
#include "world/World.h"

namespace {

// "VmRSS:" or "VmHWM:" of the process's status, in MiB.
double residentMiB(const char* field = "VmRSS:")
{
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == field) {
            double kb = 0;
            status >> kb;
            return kb / 1024.0;
        }
        std::getline(status, key);
    }
    return 0;
}

std::vector<uint8_t> bytesOf(ENetPacket* p)
{
    std::vector<uint8_t> b(p->data, p->data + p->dataLength);
    enet_packet_destroy(p);
    return b;
}

/** The raw game host: a listening ENet host serviced by the main thread. */
struct RawHost {
    RawHost()
    {
        ENetAddress any{};
        enet_address_set_host_ip(&any, "127.0.0.1");
        host = enet_host_create(&any, 4, 2, 0, 0);
    }
    ~RawHost() { enet_host_destroy(host); }
    void service()
    {
        ENetEvent e;
        while (enet_host_service(host, &e, 1) > 0) {
            if (e.type == ENET_EVENT_TYPE_CONNECT)
                peer = e.peer;
            else if (e.type == ENET_EVENT_TYPE_RECEIVE)
                enet_packet_destroy(e.packet);
        }
    }
    void send(const std::vector<uint8_t>& bytes)
    {
        enet_peer_send(peer, 0, enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE));
    }
    ENetHost* host = nullptr;
    ENetPeer* peer = nullptr;
};

template <typename Done>
bool serveUntil(RawHost& h, Done done, uint32_t ms)
{
    const uint32_t start = SDL_GetTicks();
    while (SDL_GetTicks() - start < ms) {
        h.service();
        drainInbox();
        if (done())
            return true;
    }
    return false;
}

int records(long packets, int modules)
{
    RawHost game;
    ENetAddress to{};
    enet_address_set_host_ip(&to, "127.0.0.1");
    to.port = game.host->address.port;
    punchConnect(to);
    if (!serveUntil(game, [&] { return game.peer && clientPeer.load(); }, 5000))
        return 1;
    auto world = std::make_unique<World>(false);
    world->setSize(2, 1, 2);
    world->readySectors();
    world->addPlayer(Player(1, "p1", false));
    netWorld = theWorld = world.get();
    BluePrint print("Big");
    for (int i = 0; i < modules; ++i)
        print.add(int2Mod(2, i % 16, i / 16 % 16, i / 256 % 16));
    std::unique_ptr<Unit> big(print.buildUnit(1, true));
    big->setUUID(5);
    big->setPos(glm::vec3(8, 4, 8));
    ByteWriter summary, structure;
    big->writeBPacket(summary);
    big->writeSPacket(structure, nullptr);
    game.send(bytesOf(makeStringPacket(10, summary.data())));
    const std::vector<uint8_t> record = bytesOf(makeStringPacket(8, structure.data()));
    std::printf("packets  RSS MiB  peak MiB\n%7d  %7.1f  %8.1f\n", 0, residentMiB(), residentMiB("VmHWM:"));
    size_t lines = 0;
    for (long sent = 0; sent < packets;) {
        // A thousand records, then a chat line: once it shows, all are applied.
        for (int i = 0; i < 1000 && sent < packets; ++i, ++sent)
            game.send(record);
        game.send(bytesOf(makeChatPacket(1, 0, "mark")));
        ++lines;
        if (!serveUntil(game, [&] {
                world->digestEvents();
                return world->getChatLog().size() == lines;
            }, 60000))
            return 1;
        if (sent % 10000 == 0)
            std::printf("%7ld  %7.1f  %8.1f\n", sent, residentMiB(), residentMiB("VmHWM:"));
        std::fflush(stdout);
    }
    netWorld = theWorld = nullptr;
    return 0;
}

int host(int seconds)
{
    setupServer(0);
    if (!server.load())
        return 1;
    auto world = std::make_unique<World>(false);
    world->addPlayer(Player(1, "Host", false));
    world->maxPlayers = 8;
    netWorld = theWorld = world.get();
    installHostLobby();
    std::printf("port %u\nseconds players chat RSS MiB  peak MiB\n", unsigned(server.load()->address.port));
    std::fflush(stdout);
    const uint32_t start = SDL_GetTicks();
    uint32_t told = 0;
    while (SDL_GetTicks() - start < uint32_t(seconds) * 1000) {
        drainInbox();
        if (SDL_GetTicks() - start >= told * 1000) {
            std::printf("%7u %7d %4zu %7.1f  %8.1f\n", told, world->playerCount() - 1, world->getChatLog().size(),
                        residentMiB(), residentMiB("VmHWM:"));
            std::fflush(stdout);
            ++told;
        }
        SDL_Delay(10);
    }
    resetHosts();
    netWorld = theWorld = nullptr;
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc < 3)
        return 2;
    const std::string mode = argv[1];
    SDL_Init(SDL_INIT_TIMER);
    setupENet();
    int result = 2;
    if (mode == "records")
        result = records(std::atol(argv[2]), argc > 3 ? std::atoi(argv[3]) : 400);
    else if (mode == "host")
        result = host(std::atoi(argv[2]));
    cleanupENet();
    return result;
}
