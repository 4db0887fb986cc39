#include "units/Archive.h"

#include <algorithm>

#include "units/Ability.h"
#include "units/BluePrint.h"
#include "units/Player.h"

namespace {

constexpr size_t kMaxNames = 127;
constexpr size_t kMaxNameLength = 127;

}

PrintList::PrintList(int x, int y, int z) : Module(x, y, z, 1)
{
}

bool PrintList::hasPrint(const BluePrint* print) const
{
    return print && std::find(store.begin(), store.end(), print->getName()) != store.end();
}

Module* PrintList::copyInto(PrintList* fresh) const
{
    fresh->store = store;
    fresh->setSize(int(store.size()));
    return fresh;
}

void PrintList::write(ByteWriter& out) const
{
    out.u8(static_cast<uint8_t>(getType()));
    out.u8(static_cast<uint8_t>(std::min(size_t{size}, kMaxNames)));
    writePayload(out);
}

void PrintList::writePayload(ByteWriter& out) const
{
    const size_t n = std::min(store.size(), kMaxNames);
    out.u8(static_cast<uint8_t>(n));
    for (size_t i = 0; i < n; ++i)
        out.text8(store[i], kMaxNameLength);
}

bool PrintList::readPayload(ByteReader& in)
{
    // Counts and lengths are unsigned: a byte of 128 or more is a long list,
    // never a negative one, and every name is checked against the end.
    const uint8_t count = in.u8();
    for (int i = 0; i < count && in.ok(); ++i) {
        std::string name = in.text8();
        if (in.ok())
            store.push_back(std::move(name));
    }
    size = count;
    return in.ok();
}

void Archive::applyAble(BluePrint* print, Player* player)
{
    if (!print || !player)
        return;
    for (const std::string& name : store)
        print->addAbility(new ABuild(player->getPrint(name)));
}

void Upgrader::applyAble(BluePrint* print, Player* player)
{
    if (!print || !player)
        return;
    for (const std::string& name : store)
        print->addAbility(new AUpgrade(player->getPrint(name)));
}
