/*
 * Lists the tuning files of a folder into the global installedAIs, and turns an index into that
 * list into a loaded evaluator of the matching kind. findInstalledAIs must run before
 * makeEquations for an index to name a file.
 */
#include "ai/InstalledAIs.h"

#include <iostream>

#include "ai/LuaEq.h"
#include "engine/FileSystem.h"

std::vector<InstalledAI> installedAIs;

void findInstalledAIs(const std::string& folder)
{
    installedAIs.clear();
    const auto names = listDirectory(folder);
    if (!names)
        return;
    for (const std::string& file : *names) {
        // A folder named like a script is none.
        if (!isRegularFile(folder + "/" + file))
            continue;
        // Only names ending in a four-character extension are kept, so this strips ".txt" or
        // ".lua".
        const std::string name = file.substr(0, file.size() >= 4 ? file.size() - 4 : 0);
        if (file.ends_with(".txt"))
            installedAIs.push_back({name, InstalledAI::kEquationFile});
        else if (file.ends_with(".lua"))
            installedAIs.push_back({name, InstalledAI::kScript});
    }
}

std::unique_ptr<Equate> makeEquations(int scriptID)
{
    // A bad index still yields a usable evaluator, so callers never get null.
    if (scriptID < 0 || static_cast<size_t>(scriptID) >= installedAIs.size()) {
        std::cout << "no tuning file number " << scriptID << " installed: the computer player answers 0 to every question\n";
        return std::make_unique<Equate>();
    }
    const InstalledAI& entry = installedAIs[static_cast<size_t>(scriptID)];
    std::unique_ptr<Equate> equations;
    if (entry.kind == InstalledAI::kScript)
        equations = std::make_unique<LuaEq>();
    else
        equations = std::make_unique<Equate>();
    // init runs after load, so a script's "init" sees the loaded file.
    equations->load(entry.name);
    equations->init();
    return equations;
}
