// The map maker's files: naming, saving, loading and new maps. The bytes are
// the map's own reader and writer's.
#include "editors/MapMaker.h"

#include <cctype>
#include <cstdio>
#include <memory>
#include <string>

#include "engine/ByteStream.h"
#include "engine/FileSystem.h"
#include "engine/FontText.h"
#include "engine/Local.h"
#include "engine/NumericSettings.h"
#include "frontend/Menus.h"
#include "ui/TextRules.h"
#include "world/Map.h"
#include "world/ProtoWorld.h"
#include "world/Sector.h"
#include "world/World.h"
#include "world/WorldLimits.h"

namespace {

constexpr int kMaxNewSide = 125;
// Loads of more cells than this report their progress, a step per x slice.
constexpr size_t kProgressCells = 20000;

} // namespace

int parseMapSize(const std::string& text)
{
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    long value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > kMaxNewSide)
            value = kMaxNewSide + 1;   // saturated: only the clamp reads it
    }
    if (negative)
        value = -value;
    return value < 1 ? 1 : (value > kMaxNewSide ? kMaxNewSide : int(value));
}

std::string mapFilePath(const std::string& folder, const std::string& name)
{
    const std::string file = isFileOfKind(name, FileKind::Map) ? name : name + std::string(kindEnding(FileKind::Map));
    return isSafeName(name) && isSafeName(file) ? folder + "/" + file : "";
}

std::string fileNotice(const std::string& text, const std::string& path, int width)
{
    static const std::string kName = "<name>";
    const size_t at = text.find(kName);
    const std::string prefix = at == std::string::npos ? text + " " : text.substr(0, at);
    const std::string suffix = at == std::string::npos ? "" : text.substr(at + kName.size());
    std::string name = path.substr(path.find_last_of('/') + 1);
    const float ratio = floatSetting(Setting::FontRatio);
    const float full = float(kNoticeRow) * ratio;
    FT_Face face = pickFace(defaultFont);
    // The row's label keeps its full size for the text (its rule by the
    // count of characters), and the glyphs drawn at that size fit its width
    // less half an em at either end, off the window's edge.
    const int room = width - int(full);
    const auto fits = [&](const std::string& line) {
        if (ui::labelFontSize(float(width), float(kNoticeRow), line, 0.0f, ratio) < full)
            return false;
        const auto image = rasterizeText(face, line, full, {});
        return !image || image->width <= room;
    };
    if (fits(prefix + name + suffix))
        return prefix + name + suffix;
    name.resize(shownSpan(face, name, full, room, false).second);
    while (!name.empty() && !fits(prefix + name + "..." + suffix))
        name = ui::dropLastPoint(name);
    return prefix + name + "..." + suffix;
}

std::string savedNotice(const std::string& path, int width)
{
    return fileNotice(getLocalText("MSV"), path, width);
}

void MapMaker::setFile(const std::string& path)
{
    saveFile = isFileOfKind(path, FileKind::Map) ? path : path + std::string(kindEnding(FileKind::Map));
}

bool MapMaker::save()
{
    if (saveFile.empty()) {
        tell("No map file named yet: use Save As; nothing saved", getLocalText("MNN"));
        return false;
    }
    ByteWriter out;
    if (!curMap->write(out))
        std::fprintf(stderr, "Map %s: not everything fitted in the file\n", saveFile.c_str());
    const std::vector<uint8_t>& bytes = out.data();
    WriteFailure failure;
    if (!writeFileAtomic(saveFile, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                         &failure)) {
        tell("Map " + saveFile + " not saved: " + failure.why,
             failure.readOnly ? fileNotice(getLocalText("NRO"), saveFile, intSetting(Setting::StudioWidth))
                              : getLocalText("MNW"));
        return false;
    }
    // The game's own reader judges what was written (it says why on
    // standard error); the work is kept on disk either way.
    if (!Map(bytes, false, saveFile).isGood()) {
        tell("Map " + saveFile + " saved, but the game cannot open it", "Saved, but the game cannot open it");
        return true;
    }
    setNotice(savedNotice(saveFile, intSetting(Setting::StudioWidth)));
    return true;
}

bool MapMaker::load()
{
    auto loaded = std::make_unique<Map>(saveFile, true);
    if (!loaded->isGood()) {   // the reader said why
        tell("Map " + saveFile + " not loaded: the edited map is kept", "Not loaded: the game cannot open it");
        return false;
    }
    setMap(loaded.release());
    setNotice("");
    const ProtoWorld* proto = curMap->getProto();
    deleteSectors();
    initSectors(int(proto->width), int(proto->height), int(proto->depth));
    // A long load shows the loading screen and its progress; the map maker's
    // own frames cover it again afterwards, and the front end puts its menu
    // back when the map maker ends.
    const bool report = size_t(width) * height * depth > kProgressCells;
    if (report)
        showLoadingScreen();
    for (int x = 0; x < width; ++x) {
        for (int y = 0; y < height; ++y)
            for (int z = 0; z < depth; ++z)
                if (proto->get(x, y, z))
                    setSector(x, y, z, buildSector(x, y, z));
        if (report)
            updateProgress("Loading Map", float(x + 1) / float(width));
    }
    return true;
}

bool MapMaker::newMap(int x, int y, int z)
{
    const uint64_t sectors = uint64_t(x) * y * z;
    if (!fitsWorldBudget(sectors, 0)) {
        tell("A map of " + std::to_string(x) + " x " + std::to_string(y) + " x " + std::to_string(z) + " sectors (" +
                 std::to_string(sectors) + ") is too large to play: at most " + std::to_string(kMaxBudgetSectors) +
                 " sectors; the edited map is kept",
             "Too large: " + std::to_string(kMaxBudgetSectors) + " sectors at most");
        return false;
    }
    setMap(new Map(x, y, z));
    // The file named before holds another map: Save must not write over it.
    saveFile.clear();
    setNotice("");
    deleteSectors();
    initSectors(x, y, z);
    return true;
}

bool MapMaker::saveAs(const std::string& folder, const std::string& name)
{
    const std::string path = mapFilePath(folder, name);
    if (path.empty()) {
        tell("Not a map file name: \"" + name + "\"; nothing saved", getLocalText("MNS"));
        return false;
    }
    setFile(path);
    return save();
}

bool MapMaker::loadAs(const std::string& folder, const std::string& name)
{
    const std::string path = mapFilePath(folder, name);
    if (path.empty()) {
        tell("Not a map file name: \"" + name + "\"; nothing loaded", getLocalText("MNL"));
        return false;
    }
    // The file is named only once it proved to be a map, so that the next
    // save cannot overwrite what could not be read.
    const std::string previous = saveFile;
    setFile(path);
    if (load())
        return true;
    saveFile = previous;
    return false;
}

void MapMaker::makeNewMap(const std::string& w, const std::string& h, const std::string& l)
{
    if (newMap(parseMapSize(w), parseMapSize(h), parseMapSize(l)))
        setDialog(0);
}
