#include "frontend/StartUnits.h"

#include <cstdio>

#include "engine/FileSystem.h"

std::set<std::string> startUnitList;

void populateSUL()
{
    for (const std::string& entry : listDirectory("Blueprints").value_or(std::vector<std::string>{}))
        if (entry.find(".start") != std::string::npos)
            startUnitList.insert(entry.substr(0, entry.size() - 6));
}

void addStartUnit(const std::string& name)
{
    if (!isSafeName(name) || startUnitList.count(name))
        return;
    startUnitList.insert(name);
    const std::string path = "Blueprints/" + name + ".start";
    std::string error;
    if (!writeFileAtomic(path, std::string_view("\x0D\x20\x05", 3), &error))
        std::fprintf(stderr, "%s: cannot write start-unit marker: %s\n", path.c_str(), error.c_str());
}

void removeStartUnit(const std::string& name)
{
    if (startUnitList.erase(name) == 0)
        return;
    std::remove(("Blueprints/" + name + ".start").c_str());
}

bool testStartUnit(const std::string& name)
{
    return startUnitList.count(name) != 0;
}
