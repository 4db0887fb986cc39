#pragma once

#include <string>

/**
 * One open campaign: its name (also its folder "Campaigns/<name>/") and the
 * limits its progress grants: the allowed level of each module kind, the
 * precursor's resource budget and the blueprint slots. Only the limits the
 * unit studio reads are here so far.
 */
class Campaign {
public:
    // The starting limits, before any system is won.
    explicit Campaign(std::string name);
    virtual ~Campaign() = default;

    std::string getName() const { return filename; }
    // The highest level of the module kind (1..19) the campaign allows; 0 or
    // less: locked. Any other code is locked.
    int getUnlocks(int kind) const;
    int getPreCarb() const { return preCarb; }
    int getPreHydro() const { return preHydro; }

protected:
    std::string filename;
    int modUnlocks[20] = {};
    int printSlots = 2;
    int preCarb = 500;
    int preHydro = 500;
};

// The open campaign, or null.
extern Campaign* theCamp;
