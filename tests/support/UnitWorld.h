#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <enet/enet.h>
#include <glm/glm.hpp>

#include "engine/ByteStream.h"
#include "net/Packet.h"
#include "units/Ability.h"
#include "units/BluePrint.h"
#include "units/Module.h"
#include "units/Player.h"
#include "units/Unit.h"
#include "world/Sector.h"
#include "world/World.h"
#include "support/WorldBuild.h"

/**
 * A small headless running world for unit tests: the neutral player and two
 * hostile players 1 and 2 (each its own ally).
 */
class UnitWorld : public RunningWorld {
public:
    UnitWorld(int w, int h, int d) : RunningWorld(unsigned(w), unsigned(h), unsigned(d))
    {
        for (int i = 1; i <= 2; ++i) {
            Player p(i, "p" + std::to_string(i), false);
            p.addAlly(i);
            p.color = glm::vec3(float(i), 0.5f, 0.25f);
            world.addPlayer(p);
        }
    }

    // A floor of blocks at local y 0 over the whole bottom layer.
    void addFloor() { fillFloor(world); }
};

/**
 * A test module that adds chosen statistics when switched on (kind code 2,
 * so records carry it as a track): speed, air power, mining, repair and the
 * weapon figures, without drawing or abilities of its own.
 */
class StatModule : public Module {
public:
    StatModule(int x, int y, int z, const UnitStats& s) : Module(x, y, z, 1), add(s) {}

    int getType() const override { return 2; }
    Module* clone() const override { return new StatModule(int(pos.x), int(pos.y), int(pos.z), add); }
    float maxHP() const override { return 4.0f; }
    void apply(UnitStats* s) override { step(s, 1.0f); }
    void unapply(UnitStats* s) override { step(s, -1.0f); }

private:
    void step(UnitStats* s, float sign)
    {
        s->speed += sign * add.speed;
        s->airPower += int(sign) * add.airPower;
        s->repairRate += sign * add.repairRate;
        s->cmine += sign * add.cmine;
        s->hmine += sign * add.hmine;
        s->ldps += sign * add.ldps;
        s->hdps += sign * add.hdps;
        if (sign > 0 && add.maxRange > s->maxRange)
            s->maxRange = add.maxRange;
    }

    UnitStats add;
};

inline UnitStats statsOf(float speed, float maxRange = 0, float ldps = 0)
{
    UnitStats s;
    s.speed = speed;
    s.maxRange = maxRange;
    s.ldps = ldps;
    return s;
}

// A design of the modules with the abilities, its height and flat radius
// set by hand (as reading a stream would).
inline std::unique_ptr<BluePrint> makePrint(const std::string& name, std::vector<Module*> mods,
                                            std::vector<Ability*> ables = {}, float height = 1.0f,
                                            float flatRadius = 1.0f)
{
    auto p = std::make_unique<BluePrint>(name);
    p->add(mods);
    for (Ability* a : ables)
        p->addAbility(a);
    p->setHeight(height);
    p->setFRadius(flatRadius);
    return p;
}

// A design of one test module with the statistics, and the abilities given.
inline std::unique_ptr<BluePrint> statPrint(const std::string& name, const UnitStats& s,
                                            std::vector<Ability*> ables = {}, float height = 1,
                                            float flatRadius = 1)
{
    return makePrint(name, {new StatModule(0, 0, 0, s)}, std::move(ables), height, flatRadius);
}

// Four size-1 tracks side by side: speed 1, a step of 0.25 per tick.
inline std::vector<Module*> fourTracks()
{
    std::vector<Module*> mods;
    for (int x = 0; x < 4; ++x)
        mods.push_back(int2Mod(2, x, 0, 0));
    return mods;
}

/**
 * The process roles for a test: `Host` makes `server` a real ENet host
 * without peers and records every broadcast; `Client` makes `clientPeer` a
 * peer that never connects. Both undo themselves.
 */
class Roles {
public:
    enum Role { Single, Host, Client };

    explicit Roles(Role r) : role(r)
    {
        if (r == Single)
            return;
        enet_initialize();
        host = enet_host_create(nullptr, 1, 2, 0, 0);
        if (r == Host) {
            server = host;
            setBroadcastTap([this](const ENetPacket& p) {
                packets.emplace_back(p.data, p.data + p.dataLength);
            });
        } else {
            ENetAddress a{};
            enet_address_set_host(&a, "127.0.0.1");
            a.port = 9;
            clientPeer = enet_host_connect(host, &a, 2, 0);
        }
    }
    ~Roles()
    {
        setBroadcastTap({});
        server = nullptr;
        clientPeer = nullptr;
        if (host)
            enet_host_destroy(host);
    }
    Roles(const Roles&) = delete;
    Roles& operator=(const Roles&) = delete;

    // The recorded packets of a type (the first byte).
    int count(int type) const
    {
        int n = 0;
        for (const auto& p : packets)
            n += !p.empty() && p[0] == type;
        return n;
    }

    Role role;
    ENetHost* host = nullptr;
    std::vector<std::vector<uint8_t>> packets;
};
