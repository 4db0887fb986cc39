#pragma once

#include <memory>
#include <string>
#include <vector>

class BluePrint;

// The designs `genFaction` writes, generated and linked, in the order it
// writes them: base, miner and builder of each level, then the combat units
// tier by tier.
std::vector<std::unique_ptr<BluePrint>> makeFaction(const std::string& prefix, int upt, int tiers);

// Generates a faction's designs with the prefix: `upt` combat units in each
// of `tiers` tiers, and a base, a builder and a miner for each level 0 to
// `tiers`, their archives naming what each builds. Writes them as ".print"
// files into the generation folder and returns how many were written.
int genFaction(const std::string& prefix, int upt, int tiers);

// Writes the design to "<generation folder>/<name>.print", replacing a file
// there unless `replace` is false: a file of that name is then kept and
// false given. Only a regular file is replaced, or nothing (`writeFileAtomic`);
// without `replace` the file is made only where nothing is, so what is there
// (a pipe too) is never opened. The bytes are on the disk before true is
// given, and without `replace` the file's entry in its folder too. A file
// that cannot be written prints "Could not write <path>: <why>" and gives
// false; the folder is never created here.
bool saveGPrint(const BluePrint* print, bool replace = true);
// Where `saveGPrint` writes the design of that name.
std::string genPath(const std::string& name);

// The generation folder, "Blueprints" until set; it keeps its value for
// every later call.
void setGenDir(const std::string& folder);
const std::string& getGenDir();
