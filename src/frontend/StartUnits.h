#pragma once

#include <set>
#include <string>

// Start units: the designs a player may take into a game as the design their
// precursor carries. A design is one when its marker "Blueprints/<name>.start"
// exists beside "Blueprints/<name>.print"; only the marker's presence counts.
// Main thread only.

// The marked names without extension, in byte order. Filled from the folder
// on first need (`populateSUL`); after that the set is the authority, changed
// only by `addStartUnit` and `removeStartUnit`.
extern std::set<std::string> startUnitList;

// Adds, for every entry of "Blueprints" whose name ends in ".start", the
// name less that ending, when that is a design name (`isDesignName`; others
// are told on standard error and skipped). Does not empty the set first. A
// missing folder prints "Could not open Blueprints Folder!".
void populateSUL();

// The marker of the design of that name: "Blueprints/<name>.start".
std::string startMarkerPath(const std::string& name);

// Marks a design: a name the set already holds changes nothing; otherwise
// "Blueprints/<name>.start" receives the three marker bytes 0D 20 05
// (`writeFileAtomic`) and the name enters the set. A marker that cannot be
// written (a folder or a pipe in its place, which stays as it is, or a
// folder that may not be written) prints one line naming the file and why,
// says why in `why` (when given) and leaves the set as it was: false. A name
// that is no design name (`isDesignName`, the studio's rule) is refused:
// nothing written, the set unchanged; false.
bool addStartUnit(const std::string& name, std::string* why = nullptr);

// Unmarks a design: a name the set does not hold touches no file; otherwise
// its marker is deleted and the name leaves the set. A marker that is there
// and cannot be deleted (a folder that may not be written) prints one line,
// says why in `why` (when given) and keeps the name in the set: false. A
// name `isDesignName` refuses changes nothing; false.
bool removeStartUnit(const std::string& name, std::string* why = nullptr);

// Whether the set holds the name.
bool testStartUnit(const std::string& name);
