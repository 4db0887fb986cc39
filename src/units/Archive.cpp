/*
 * Keeps design names in a shared, never-changed vector: `addName` and `readPayload` copy the
 * current list into a new vector and swap it in, while `copyInto` lets a clone share the same one.
 * A record holds the type, a size byte and the names, the list and each name cut to 127. Reading
 * appends the record's names to those already held and sets the size to the record's count.
 * Archive and Upgrader turn each name into a build or upgrade ability using the player's design of
 * that name.
 */
#include "units/Archive.h"

#include <algorithm>

#include "units/Ability.h"
#include "units/BluePrint.h"
#include "units/Player.h"

namespace {

constexpr size_t kMaxNameLength = 127;

}

PrintList::PrintList(int x, int y, int z) : Module(x, y, z, 1)
{
}

const std::vector<std::string>& PrintList::noNames()
{
    static const std::vector<std::string> none;
    return none;
}

void PrintList::addName(const std::string& name)
{
    // Copy, then change: modules sharing the old list keep it unchanged.
    auto names = std::make_shared<std::vector<std::string>>(getStore());
    names->push_back(name);
    store = std::move(names);
    setSize(int(store->size()));
}

bool PrintList::hasPrint(const BluePrint* print) const
{
    const std::vector<std::string>& names = getStore();
    return print && std::find(names.begin(), names.end(), print->getName()) != names.end();
}

Module* PrintList::copyInto(PrintList* fresh) const
{
    fresh->store = store;
    fresh->setSize(int(getStore().size()));
    return fresh;
}

void PrintList::write(ByteWriter& out) const
{
    out.u8(static_cast<uint8_t>(getType()));
    // Clamped like the payload count, so 200 names write a size of 127.
    out.u8(static_cast<uint8_t>(std::min(size_t{size}, kMaxNames)));
    writePayload(out);
}

void PrintList::writePayload(ByteWriter& out) const
{
    const std::vector<std::string>& names = getStore();
    const size_t n = std::min(names.size(), kMaxNames);
    out.u8(static_cast<uint8_t>(n));
    for (size_t i = 0; i < n; ++i)
        out.text8(names[i], kMaxNameLength);
}

bool PrintList::readPayload(ByteReader& in)
{
    // Counts and lengths are unsigned: a byte of 128 or more is a long list,
    // never a negative one, and every name is checked against the end.
    const uint8_t count = in.u8();
    auto names = std::make_shared<std::vector<std::string>>(getStore());
    // Stops at the first failed read; a name whose read failed is not kept.
    for (int i = 0; i < count && in.ok(); ++i) {
        std::string name = in.text8();
        if (in.ok())
            names->push_back(std::move(name));
    }
    store = std::move(names);
    size = count;
    // False when the record ended before all names were read.
    return in.ok();
}

void Archive::applyAble(BluePrint* print, Player* player)
{
    if (!print || !player)
        return;
    // One ability per name, in list order.
    for (const std::string& name : getStore())
        print->addAbility(new ABuild(player->getPrint(name)));
}

void Upgrader::applyAble(BluePrint* print, Player* player)
{
    if (!print || !player)
        return;
    for (const std::string& name : getStore())
        print->addAbility(new AUpgrade(player->getPrint(name)));
}
