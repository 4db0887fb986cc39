#include "frontend/StartUnits.h"

#include <cstdio>
#include <iostream>

#include "engine/ByteStream.h"
#include "engine/FileSystem.h"
#include "units/BluePrint.h"

std::set<std::string> startUnitList;

namespace {

const char* const kPrintFolder = "Blueprints";

std::string markerPath(const std::string& name)
{
    return std::string(kPrintFolder) + "/" + name + std::string(kindEnding(FileKind::StartMarker));
}

bool refused(const std::string& name)
{
    if (isDesignName(name))
        return false;
    std::cerr << "Start units: \"" << name << "\" is not a usable design name; refused" << std::endl;
    return true;
}

} // namespace

void populateSUL()
{
    // A marker is a regular file whose name ends in ".start", nothing else:
    // a design named "st.started" has its file beside the markers, and a
    // folder named "zz.start" marks nothing.
    const auto names = listFilesOfKind(kPrintFolder, FileKind::StartMarker);
    if (!names) {
        std::cout << "Could not open " << kPrintFolder << " Folder!" << std::endl;
        return;
    }
    for (const std::string& file : *names) {
        // A marker the studio could not have written ("...start") offers
        // nothing a lobby could load.
        const std::string name = file.substr(0, file.size() - kindEnding(FileKind::StartMarker).size());
        if (!refused(name))
            startUnitList.insert(name);
    }
}

bool addStartUnit(const std::string& name)
{
    if (refused(name))
        return false;
    if (!startUnitList.insert(name).second)
        return true;
    ByteWriter marker;
    marker.u8(0x0D);
    marker.u8(0x20);
    marker.u8(0x05);
    const std::string path = markerPath(name);
    std::string error;
    if (!writeFileAtomic(path, std::string_view(reinterpret_cast<const char*>(marker.data().data()), marker.size()),
                         &error))
        std::cerr << path << ": start-unit marker could not be written: " << error << std::endl;
    return true;
}

bool removeStartUnit(const std::string& name)
{
    if (refused(name))
        return false;
    if (startUnitList.erase(name) == 0)
        return true;
    std::remove(markerPath(name).c_str());
    return true;
}

bool testStartUnit(const std::string& name)
{
    return startUnitList.count(name) != 0;
}
