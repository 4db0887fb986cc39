// Fuzzes the unit records a network client and a replay read: the first byte
// picks the summary (0), structure (1) or position (2) record, the rest is
// read into a unit of a small headless world of four players, whose events
// are digested after each input. A record the unit takes is written back,
// read into a second unit and written again: the bytes must not change.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/ByteStream.h"
#include "units/Player.h"
#include "units/Unit.h"
#include "world/World.h"

namespace {

std::vector<uint8_t> written(const Unit& u, int kind)
{
    ByteWriter out;
    if (kind == 0)
        u.writeBPacket(out);
    else if (kind == 1)
        u.writeSPacket(out, nullptr);
    else
        u.writePPacket(out);
    return out.data();
}

// The position record comes with its id, which the client's dispatch reads.
bool readInto(Unit& u, int kind, ByteReader& in)
{
    if (kind == 0)
        return u.readBPacket(in);
    if (kind == 1)
        return u.readSPacket(in);
    in.i32();
    return in.ok() && u.readPPacket(in);
}

struct SmallWorld {
    SmallWorld() : world(false)
    {
        world.setSize(1, 1, 1);
        world.readySectors();
        for (int i = 1; i <= 3; ++i) {
            Player p(i, "p" + std::to_string(i), false);
            p.color = glm::vec3(0.25f * float(i));
            world.addPlayer(p);
        }
        theWorld = &world;
    }
    ~SmallWorld() { theWorld = nullptr; }

    World world;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const int kind = data[0] % 3;
    // A world per input, so the effects of one input do not pile up.
    SmallWorld w;
    ByteReader in(data + 1, size - 1);
    auto u = std::make_unique<Unit>(0);
    if (readInto(*u, kind, in)) {
        const std::vector<uint8_t> first = written(*u, kind);
        ByteReader again(first);
        auto back = std::make_unique<Unit>(0);
        back->setUUID(u->getUUID());   // the position record does not carry it into the unit
        if (!readInto(*back, kind, again) || !again.atEnd() || written(*back, kind) != first)
            std::abort();
    }
    w.world.digestEvents();
    return 0;
}
