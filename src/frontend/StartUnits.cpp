/*
 * Keeps the in-memory set of start-unit names in step with the marker files in the blueprint
 * folder. populateSUL fills the set from a folder listing. addStartUnit and removeStartUnit first
 * check the name, then write or delete the marker, and change the set only after the file step
 * succeeds, so a failed write or delete leaves the set as it was. testStartUnit only reads the
 * set.
 */
#include "frontend/StartUnits.h"

#include <cerrno>
#include <cstring>
#include <iostream>
#include <unistd.h>

#include "engine/ByteStream.h"
#include "engine/FileSystem.h"
#include "units/BluePrint.h"

std::set<std::string> startUnitList;

namespace {

const char* const kPrintFolder = "Blueprints";

// Returns true, after one line on standard error, for a name isDesignName rejects; every caller
// stops on true.
bool refused(const std::string& name)
{
    if (isDesignName(name))
        return false;
    std::cerr << "Start units: \"" << name << "\" is not a usable design name; refused" << std::endl;
    return true;
}

} // namespace

std::string startMarkerPath(const std::string& name)
{
    return std::string(kPrintFolder) + "/" + name + std::string(kindEnding(FileKind::StartMarker));
}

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
        // The ending's length is cut off, so "a.start" gives "a"; whatever name results is judged
        // by refused like any other.
        if (!refused(name))
            startUnitList.insert(name);
    }
}

bool addStartUnit(const std::string& name, std::string* why)
{
    if (refused(name))
        return false;
    if (startUnitList.count(name))
        return true;
    ByteWriter marker;
    marker.u8(0x0D);
    marker.u8(0x20);
    marker.u8(0x05);
    const std::string path = startMarkerPath(name);
    WriteFailure failure;
    // The three bytes go out in one writeFileAtomic call; only when it reports success does the
    // name enter the set below.
    if (!writeFileAtomic(path, std::string_view(reinterpret_cast<const char*>(marker.data().data()), marker.size()),
                         &failure)) {
        std::cerr << path << ": start-unit marker could not be written: " << failure.why << std::endl;
        if (why)
            *why = failure.why;
        return false;
    }
    startUnitList.insert(name);
    return true;
}

bool removeStartUnit(const std::string& name, std::string* why)
{
    if (refused(name))
        return false;
    if (!startUnitList.count(name))
        return true;
    const std::string path = startMarkerPath(name);
    // ENOENT counts as success, so a marker already gone still lets the name leave the set; errno
    // is turned into text before any other call can change it.
    if (unlink(path.c_str()) != 0 && errno != ENOENT) {
        const std::string reason = std::strerror(errno);
        std::cerr << path << ": start-unit marker could not be removed: " << reason << std::endl;
        if (why)
            *why = reason;
        return false;
    }
    startUnitList.erase(name);
    return true;
}

bool testStartUnit(const std::string& name)
{
    return startUnitList.count(name) != 0;
}
