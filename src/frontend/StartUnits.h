#pragma once

#include <set>
#include <string>

// The blueprint names marked as start units, byte-wise sorted. Each mark is
// the marker file "Blueprints/<name>.start" (the bytes 0D 20 05).
extern std::set<std::string> startUnitList;

// Adds the names of the markers in "Blueprints" to the list.
void populateSUL();
// Marks a design: the name enters the list and its marker is written, unless
// the list holds it already. A name that may not become a file name is
// refused (nothing written, the list unchanged).
void addStartUnit(const std::string& name);
// Unmarks a design: the name leaves the list and its marker is deleted; a
// name the list does not hold touches no file.
void removeStartUnit(const std::string& name);
bool testStartUnit(const std::string& name);
