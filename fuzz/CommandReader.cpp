// Fuzzes the command packets a client sends the host (11: a right click, 12:
// an ability's target): the input is the whole packet. An accepted one is
// digested for player 1 in a small headless world of two players, reset per
// input, whose units carry ids 1 to 4, and the world steps a few frames.
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "units/Ability.h"
#include "units/BluePrint.h"
#include "units/Module.h"
#include "units/Player.h"
#include "units/SimpleAbilities.h"
#include "units/Unit.h"
#include "world/Commands.h"
#include "world/Sector.h"
#include "world/World.h"

namespace {

struct TwoPlayers {
    TwoPlayers() : world(false)
    {
        world.setSize(2, 1, 2);
        world.readySectors();
        theWorld = &world;
        for (int i = 1; i <= 2; ++i) {
            Player p(i, "p" + std::to_string(i), false);
            p.addAlly(i);
            world.addPlayer(p);
        }
        for (int x = 0; x < 4; ++x)
            print.add(int2Mod(2, x, 0, 0));
        print.addAbility(new AAttack());
        print.addAbility(new AStop());
        print.addAbility(new AHold());
        print.addAbility(new ARepair());
        print.setHeight(1.0f);
        print.setFRadius(1.0f);
        for (int id = 1; id <= 4; ++id) {
            Unit* u = print.buildUnit(id <= 2 ? 1 : 2, true);
            u->setUUID(id);
            u->setPos(glm::vec3(4.0f + 6.0f * float(id), 2.0f, 8.0f));
            world.placeUnit(u);
        }
    }
    ~TwoPlayers() { theWorld = nullptr; }

    BluePrint print{"Fuzz"};
    World world;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TwoPlayers w;
    if (auto e = readCommandPacket(std::span<const uint8_t>(data, size), 1, "fuzz")) {
        w.world.addEvent(e.release());
        w.world.digestEvents();
        for (int i = 0; i < 3; ++i)
            w.world.step(1);
    }
    return 0;
}
