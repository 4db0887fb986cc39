#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "units/Module.h"

/**
 * A module holding a list of design names (Archive: what its unit can build;
 * Upgrader: what it can turn into). Its size is the number of names. The
 * record carries at most 127 names of at most 127 bytes; longer lists and
 * names are cut when written.
 */
class PrintList : public Module {
public:
    // The most names a record carries.
    static constexpr size_t kMaxNames = 127;

    PrintList(int x, int y, int z);

    bool hasPrint(const BluePrint* print) const;
    const std::vector<std::string>& getStore() const { return store ? *store : noNames(); }
    // Appends a name; the size follows the count.
    void addName(const std::string& name);
    // The size byte is cut with the list, so a cut list reads back to the
    // same record.
    void write(ByteWriter& out) const override;

protected:
    // Copies the names into a fresh module of the same kind.
    Module* copyInto(PrintList* fresh) const;
    void writePayload(ByteWriter& out) const override;
    bool readPayload(ByteReader& in) override;
    bool sizeAllowed(int) const override { return true; }

    static const std::vector<std::string>& noNames();
    // The names never change once shared: a clone (every unit built or
    // grown) shares its design's list instead of copying it, and a change
    // makes a list of its own.
    std::shared_ptr<const std::vector<std::string>> store;
};

/** The list of designs a unit can build: one build ability per name. */
class Archive : public PrintList {
public:
    Archive(int x, int y, int z) : PrintList(x, y, z) {}

    int getType() const override { return int(ModKind::Archive); }
    Module* clone() const override { return copyInto(new Archive(int(pos.x), int(pos.y), int(pos.z))); }
    void applyAble(BluePrint* print, Player* player) override;
    float maxCarb() const override { return 20.0f; }
    float maxHydro() const override { return 20.0f * float(getStore().size()); }
};

/** The list of designs a unit can turn into: one upgrade ability per name. */
class Upgrader : public PrintList {
public:
    Upgrader(int x, int y, int z) : PrintList(x, y, z) {}

    int getType() const override { return int(ModKind::Upgrader); }
    Module* clone() const override { return copyInto(new Upgrader(int(pos.x), int(pos.y), int(pos.z))); }
    void applyAble(BluePrint* print, Player* player) override;
    float maxCarb() const override { return 10.0f; }
    float maxHydro() const override { return 10.0f * float(getStore().size()); }
};
