#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ai/Equate.h"

/** One tuning file in the folder "ai": its name without the extension and its kind. */
struct InstalledAI {
    static constexpr int kEquationFile = 1;  // "<name>.txt"
    static constexpr int kScript = 2;        // "<name>.lua"

    std::string name;
    int kind = kEquationFile;
};

// The tuning files found by the last `findInstalledAIs`, in the folder's
// sorted listing order; an index into it is a computer player's script number.
extern std::vector<InstalledAI> installedAIs;

// Rebuilds `installedAIs` from the listing of the folder (the game's "ai").
// Regular files ending in ".txt" are equation files, those ending in ".lua"
// scripts; others (a folder named like one among them) are skipped. A
// missing folder leaves the list empty.
void findInstalledAIs(const std::string& folder = "ai");

// The evaluator for script number `scriptID`: an equation file or a script,
// loaded and initialised. An index outside `installedAIs` (-1 when none is
// installed) gives an empty evaluator that answers 0 to every query, and
// prints a line saying so.
std::unique_ptr<Equate> makeEquations(int scriptID);
