#pragma once

#include <string>
#include <vector>

class Ability;

/**
 * A unit design: modules on a 16-cube grid and the abilities they bring, in
 * an ordered list whose positions are the ability indices.
 */
class BluePrint {
public:
    explicit BluePrint(std::string name);
    ~BluePrint();
    BluePrint(const BluePrint&) = delete;
    BluePrint& operator=(const BluePrint&) = delete;

    const std::string& getName() const { return name; }

    // Ownership passes to the design.
    void addAbility(Ability* a) { ables.push_back(a); }
    // The ability at the index; null outside the list.
    Ability* getAbility(int index) const;
    // The n-th ability (from 1) of the type; null when there are fewer.
    // `clients` would also count network proxies, which no design here holds.
    Ability* findAbility(int type, int n, bool clients) const;
    std::vector<Ability*> getAbles() const { return ables; }

private:
    std::vector<Ability*> ables;
    std::string name;
};
