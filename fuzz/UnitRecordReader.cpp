// Fuzzes the unit records a network client and a replay read: the first byte
// picks the summary (0), structure (1) or position (2) record, the rest is
// read into a unit of a small headless world of four players. A record the
// unit takes is written back, read into a second unit and written again: the
// bytes must not change. The record is then applied in both roles: to a host
// unit the world holds under id 5 (a record for another id is refused), and
// to a client's new unit that is then placed; the world steps and digests
// its events (the module deletions among them).
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "FuzzWorld.h"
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const int kind = data[0] % 3;
    // A world per input, so the effects of one input do not pile up.
    fuzz::SmallWorld w;
    ByteReader in(data + 1, size - 1);
    auto u = std::make_unique<Unit>(0);
    if (!readInto(*u, kind, in)) {
        w.world.digestEvents();
        return 0;
    }
    const std::vector<uint8_t> first = written(*u, kind);
    ByteReader again(first);
    auto back = std::make_unique<Unit>(0);
    back->setUUID(u->getUUID());   // the position record does not carry it into the unit
    if (!readInto(*back, kind, again) || !again.atEnd() || written(*back, kind) != first)
        std::abort();

    // Host role: the world's unit 5 takes the record as a client's copy would.
    Unit* host = w.place(5, 1, glm::vec3(8, 3, 8));
    ByteReader asHost(data + 1, size - 1);
    readInto(*host, kind, asHost);
    if (w.world.getUnit(5) != host || host->getUUID() != 5)
        std::abort();   // a record never moves a unit the world holds to another id

    // Client role: a unit known to the client from its summary takes the
    // record (a summary makes one itself), and is placed unless its id is
    // taken.
    std::unique_ptr<Unit> client;
    if (kind == 0) {
        client = std::move(u);
    } else {
        std::unique_ptr<Unit> model(fuzz::workingDesign().buildUnit(2, true));
        model->setUUID(9);
        ByteWriter summary;
        model->writeBPacket(summary);
        ByteReader fromHost(summary.data());
        client = std::make_unique<Unit>(0);
        ByteReader record(data + 1, size - 1);
        if (!client->readBPacket(fromHost) || !readInto(*client, kind, record))
            std::abort();   // the record was taken once already
    }
    if (client->getUUID() != 5 && !w.world.getUnit(client->getUUID())) {
        if (client->getPos() == glm::vec3(0.0f))
            client->setPos(glm::vec3(20, 3, 20));
        w.world.placeUnit(client.release());
    }
    w.world.digestEvents();
    w.steps(100);
    return 0;
}
