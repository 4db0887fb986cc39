/*
 * Models a campaign's galaxy and its files. makeNewVMap builds random systems, links pairs whose
 * segments cross no earlier link, sets each system's strength by a walk from the home system and
 * derives its rewards; appReward folds a system's rewards into the limits with saturating sums.
 * writeGalaxy and readGalaxy turn the systems into the bytes of map.dat and back. save, and load
 * when it succeeds, move those bytes through the file and then have the map, when there is one,
 * rebuild from the systems. makeFiles creates a new campaign folder, fills it through primeFiles
 * and removes what it wrote if a step fails.
 */
#include "frontend/Campaign.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#include <sys/stat.h>
#include <unistd.h>

#include "engine/ByteStream.h"
#include "engine/FileSystem.h"
#include "engine/Random.h"
#include "frontend/VMap.h"
#include "ui/Container.h"
#include "units/BluePrint.h"
#include "units/FactionGen.h"
#include "units/Module.h"
#include "world/World.h"

Campaign* theCamp = nullptr;

namespace {

// The templates every campaign folder starts with, copied from "Campaigns".
const char* const kTemplates[] = {"Precursor", "worker", "fighter", "base"};

// a + b, held at the ends of int's range instead of wrapping.
int saturatedAdd(int a, int b)
{
    // Summed in long long, which cannot overflow for two ints: INT_MAX + 1 gives 2147483648, which
    // is clamped to INT_MAX.
    const long long sum = static_cast<long long>(a) + b;
    return static_cast<int>(std::clamp<long long>(sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// The bytes as a writer takes them; they must outlive the view.
std::string_view asText(const std::vector<uint8_t>& bytes)
{
    // No copy is made. Callers pass temporaries such as asText(writeGalaxy(nodes)), which live to
    // the end of the full expression and so through the write.
    return std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

} // namespace

Campaign::Campaign(std::string name) : filename(std::move(name))
{
    // Eight kinds start unlocked at these levels; the other twelve stay 0, which means locked.
    modUnlocks[int(ModKind::Structure)] = 2;
    modUnlocks[int(ModKind::Track)] = 2;
    modUnlocks[int(ModKind::Archive)] = 3;
    modUnlocks[int(ModKind::Construct)] = 2;
    modUnlocks[int(ModKind::CMiner)] = 2;
    modUnlocks[int(ModKind::HMiner)] = 2;
    modUnlocks[int(ModKind::BWep)] = 2;
    modUnlocks[int(ModKind::Armor)] = 1;
}

Campaign::Campaign(std::string name, bool isNew) : Campaign(std::move(name))
{
    if (isNew)
        makeNewVMap();
    else
        load();
    buildScreen();
}

Campaign::~Campaign()
{
    delete campView;
    deleteNodes();
}

void Campaign::deleteNodes()
{
    for (VNode* n : nodes)
        delete n;
    nodes.clear();
    // selected points into the nodes just deleted, so it is cleared with them.
    selected = nullptr;
}

int Campaign::getUnlocks(int kind) const
{
    // Codes outside the 20-entry array read as 0 (locked) rather than reading out of bounds.
    return kind >= 0 && kind < 20 ? modUnlocks[kind] : 0;
}

void Campaign::makeNewVMap()
{
    deleteNodes();
    for (int i = 0; i < kGalaxySize; ++i)
        nodes.push_back(new VNode());
    for (VNode* n : nodes) {
        // Each system takes five draws in this order, so the galaxy a given random sequence yields
        // depends on it. The home system's owner is overwritten at the end.
        const int b = randomInt() % 256;
        const int a = randomInt() % 256;
        const int y = randomInt() % 160 - 80;
        const int x = randomInt() % 160 - 80;
        const int owner = randomInt() % 4 + 1;
        n->name = "10.0." + std::to_string(a) + "." + std::to_string(b);
        n->pos = glm::vec2(float(x), float(y));
        n->owner = owner;
        n->cRating = 0;
        n->rSlots = 1;
    }
    // The home system sits at the centre, whatever its draws gave.
    nodes[0]->pos = glm::vec2(0.0f);

    // 250 tries at random pairs. A pair is dropped when both ends are one system or when its
    // segment would cross a link already made, as intersects judges crossing.
    for (int t = 0; t < 10 * kGalaxySize; ++t) {
        const int i = randomInt() % kGalaxySize;
        const int j = randomInt() % kGalaxySize;
        if (i == j)
            continue;
        if (intersects(nodes[size_t(i)]->pos, nodes[size_t(j)]->pos, nodes))
            continue;
        nodes[size_t(i)]->path.push_back(nodes[size_t(j)]);
        nodes[size_t(j)]->path.push_back(nodes[size_t(i)]);
    }

    // Strength: fixed the first time a depth-first walk from home meets it.
    nodes[0]->cRating = 1;
    // Systems are marked when pushed, so every neighbour of home gets 2, but a farther system gets
    // one more than whichever system first reached it, which is not always its fewest hops plus
    // one.
    std::vector<VNode*> stack{nodes[0]};
    while (!stack.empty()) {
        VNode* at = stack.back();
        stack.pop_back();
        for (VNode* next : at->path) {
            if (next->cRating == 0) {
                stack.push_back(next);
                next->cRating = at->cRating + 1;
            }
        }
    }
    for (size_t i = 1; i < nodes.size(); ++i) {
        VNode* n = nodes[i];
        // 25 * 3 / 4 is 18 by integer division, giving 1800 carbon and 1800 hydrogen.
        if (n->cRating == 0)
            n->cRating = kGalaxySize * 3 / 4;  // not connected to home
        n->rCarb = 100 * n->cRating;
        n->rHydro = 100 * n->cRating;
    }
    for (size_t i = 1; i < nodes.size(); ++i) {
        VNode* n = nodes[i];
        // Strength 1 to 3 gives four rewards, 4 gives two and 5 gives one; 6 and above gives none,
        // because the loop does not run.
        const int rewards = n->cRating <= 3 ? 4 : 6 - n->cRating;
        // r advances only when a reward is kept, so a depot draw costs a retry, not a reward.
        for (int r = 0; r < rewards;) {
            const int kind = randomInt() % 19 + 1;
            // The depots are never a reward.
            if (kind == int(ModKind::CDepot) || kind == int(ModKind::HDepot))
                continue;
            const int level = randomInt() % n->cRating + 1;
            n->rMods.emplace_back(kind, level);
            ++r;
        }
    }
    // Set last; the loops from index 1 skipped home, so it gets no module or resource rewards,
    // only the rSlots of 1 from the first loop.
    nodes[0]->owner = 0;
}

VNode* Campaign::getCloseNode(glm::vec2 p, float radius) const
{
    // List order decides among overlapping systems; the strict < misses a point exactly at the
    // radius.
    for (VNode* n : nodes) {
        const glm::vec2 d = n->pos - p;
        if (d.x * d.x + d.y * d.y < radius * radius)
            return n;
    }
    return nullptr;
}

void Campaign::appReward(const VNode* node)
{
    if (!node)
        return;
    preCarb = saturatedAdd(preCarb, node->rCarb);
    preHydro = saturatedAdd(preHydro, node->rHydro);
    printSlots = saturatedAdd(printSlots, node->rSlots);
    for (glm::ivec2 m : node->rMods)
        if (m.x >= 0 && m.x < 20)
            modUnlocks[m.x] = saturatedAdd(modUnlocks[m.x], m.y);
}

bool Campaign::primeFiles(const std::string& folder, NewFiles& batch, std::vector<std::string>& made,
                          MakeFailure& failure) const
{
    // Every written path goes into made so that makeFiles can remove it on failure; the failure
    // names the file by its name inside the folder.
    const auto put = [&](const std::string& file, std::string_view bytes, const std::string& what) {
        const std::string path = folder + "/" + file;
        WriteFailure written;
        if (batch.write(path, bytes, &written)) {
            made.push_back(path);
            return true;
        }
        std::fprintf(stderr, "campaign: %s could not be written to %s: %s; not made\n", what.c_str(), path.c_str(),
                     written.why.c_str());
        failure = {file, written.why};
        return false;
    };
    const auto flush = [&] {
        WriteFailure synced;
        std::string where;
        if (batch.sync(&synced, &where))
            return true;
        std::fprintf(stderr, "campaign: %s could not be put on the disk: %s; not made\n", where.c_str(),
                     synced.why.c_str());
        const std::string inFolder = folder + "/";
        // A path inside the folder is reported by its name there; any other path (such as the
        // parent "Campaigns") is reported whole.
        failure = {where.starts_with(inFolder) ? where.substr(inFolder.size()) : where, synced.why};
        return false;
    };
    for (const char* name : kTemplates) {
        const std::string file = std::string(name) + ".print";
        const std::string from = "Campaigns/" + file;
        ReadFailure readFailure;
        // A missing template and any other read error differ only in the printed line; both stop
        // before anything more is written.
        const std::optional<std::string> bytes = readFile(from, &readFailure);
        if (!bytes) {
            if (readFailure.missing)
                std::fprintf(stderr, "campaign: the template %s is missing\n", from.c_str());
            else
                std::fprintf(stderr, "campaign: the template %s: %s; not copied\n", from.c_str(),
                             readFailure.why.c_str());
            failure = {from, readFailure.why};
            return false;
        }
        if (!put(file, *bytes, "the template " + from))
            return false;
    }
    for (int t = 1; t <= 4; ++t) {
        const std::string prefix = "T" + std::to_string(t);
        updateProgress("Generating faction " + prefix, float(t - 1) / 4.0f);
        for (const std::unique_ptr<BluePrint>& print : makeFaction(prefix, 4, 5))
            if (!put(print->getName() + ".print", asText(print->toBytes()), "faction " + prefix + "'s design"))
                return false;
    }
    // The designs are on the disk before "map.dat" is made: a crash leaves
    // no progress file or one whose designs are all there, never a campaign
    // that loads and then misses a design.
    return flush() && put("map.dat", asText(writeGalaxy(nodes)), "the progress") && flush();
}

bool Campaign::save(WriteFailure* failure)
{
    WriteFailure ownFailure;
    WriteFailure& f = failure ? *failure : ownFailure;
    const bool ok = writeFileAtomic(mapPath(), asText(writeGalaxy(nodes)), &f);
    if (!ok)
        std::fprintf(stderr, "%s: could not save: %s\n", mapPath().c_str(), f.why.c_str());
    // Runs whether or not the write succeeded, so the map always shows the systems in memory.
    if (vmap)
        vmap->genGalaxy(getVRoot());
    return ok;
}

bool Campaign::makeFiles(MakeFailure* failure)
{
    MakeFailure ownFailure;
    MakeFailure& f = failure ? *failure : ownFailure;
    f = MakeFailure();
    const std::string folder = "Campaigns/" + filename;
    // The make's own answer says whether the folder is this campaign's: what
    // stands at the name, however lately it came, is someone else's.
    NewFiles batch;
    WriteFailure folderFailure;
    if (!batch.makeFolder(folder, &folderFailure)) {
        // makeFolder's own answer, not an earlier check such as campaignNameTaken, decides whether
        // the name was taken.
        f.taken = folderFailure.exists;
        f.why = f.taken ? "is there already" : "its folder could not be made: " + folderFailure.why;
        std::fprintf(stderr, "campaign: %s: %s; nothing written\n", folder.c_str(), f.why.c_str());
        return false;
    }
    std::vector<std::string> made;
    if (primeFiles(folder, batch, made, f)) {
        if (vmap)
            vmap->genGalaxy(getVRoot());
        return true;
    }
    // Only what this call wrote goes, then the folder if that emptied it.
    for (auto path = made.rbegin(); path != made.rend(); ++path)
        ::unlink(path->c_str());
    // rmdir removes only an empty folder, so anything another program put there stays, and the
    // line reports why.
    if (::rmdir(folder.c_str()) != 0)
        std::fprintf(stderr, "campaign: %s was left: %s\n", folder.c_str(), std::strerror(errno));
    return false;
}

bool Campaign::load()
{
    ReadFailure failure;
    const std::optional<std::string> bytes = readFile(mapPath(), &failure);
    std::vector<VNode*> read;
    std::string why = failure.why;
    if (!bytes || !readGalaxy(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size(), read, &why)) {
        std::fprintf(stderr, "%s: refused: %s\n", mapPath().c_str(), why.c_str());
        return false;
    }
    // The old systems go only after the new ones are read whole, so a refused file leaves
    // everything as it was.
    deleteNodes();
    nodes = std::move(read);
    // Rewards are added to the current totals, which load does not reset.
    for (VNode* n : nodes)
        if (n->owner == 0)
            appReward(n);
    if (vmap)
        vmap->genGalaxy(getVRoot());
    return true;
}

bool campaignNameTaken(const std::string& name)
{
    struct stat st {};
    // lstat does not follow links, so a dangling link counts as taken.
    return ::lstat(("Campaigns/" + name).c_str(), &st) == 0;
}

float cross2d(glm::vec2 a, glm::vec2 b)
{
    return a.x * b.y - a.y * b.x;
}

bool intersects(glm::vec2 p1a, glm::vec2 p1b, glm::vec2 p2a, glm::vec2 p2b)
{
    // The segments are p1a + t r and p2a + u s. Example: (0,0)-(2,0) against (1,-1)-(1,1) gives d
    // = 4 and t = u = 0.5, so they cross.
    const glm::vec2 r = p1b - p1a;
    const glm::vec2 s = p2b - p2a;
    const float d = cross2d(r, s);
    // Parallel or collinear: never a crossing.
    if (d == 0.0f)
        return false;
    const float t = cross2d(p2a - p1a, s) / d;
    const float u = cross2d(p2a - p1a, r) / d;
    // The strict bounds let links that share a system end there without counting as a crossing.
    return t > 0.0f && t < 1.0f && u > 0.0f && u < 1.0f;
}

bool intersects(glm::vec2 p1a, glm::vec2 p1b, const std::vector<VNode*>& nodes)
{
    for (const VNode* n : nodes)
        for (const VNode* to : n->path)
            if (intersects(p1a, p1b, n->pos, to->pos))
                return true;
    return false;
}

std::vector<uint8_t> writeGalaxy(const std::vector<VNode*>& nodes)
{
    ByteWriter out;
    out.i16(int16_t(nodes.size()));
    for (const VNode* n : nodes) {
        out.i8(int8_t(n->owner));
        out.i8(int8_t(n->cRating));
        out.f32(n->pos.x);
        out.f32(n->pos.y);
        out.i16(int16_t(n->name.size()));
        out.text(n->name);
        out.i16(int16_t(n->path.size()));
        for (const VNode* to : n->path)
            out.i16(int16_t(std::find(nodes.begin(), nodes.end(), to) - nodes.begin()));
        out.i16(n->rSlots);
        out.i32(n->rCarb);
        out.i32(n->rHydro);
        out.i16(int16_t(n->rMods.size()));
        for (glm::ivec2 m : n->rMods) {
            out.i32(m.x);
            out.i32(m.y);
        }
    }
    return std::move(out.data());
}

bool readGalaxy(const uint8_t* data, size_t size, std::vector<VNode*>& out, std::string* why)
{
    out.clear();
    ByteReader in(data, size);
    // The systems stay owned by made until every record passes, so any refusal frees them and out
    // stays empty.
    std::vector<std::unique_ptr<VNode>> made;
    const auto refuse = [&](const std::string& reason) {
        if (why)
            *why = reason;
        return false;
    };
    const int count = in.i16();
    if (!in.ok())
        return refuse("it ends before the system count");
    if (count < 1)
        return refuse("it holds " + std::to_string(count) + " systems");
    // Every system exists before the records, so a link may name a later one.
    for (int i = 0; i < count; ++i)
        made.push_back(std::make_unique<VNode>());
    for (int i = 0; i < count; ++i) {
        VNode& n = *made[size_t(i)];
        const std::string at = "system " + std::to_string(i) + ": ";
        n.owner = in.i8();
        n.cRating = in.i8();
        n.pos.x = in.f32();
        n.pos.y = in.f32();
        const int nameLength = in.i16();
        // Only lengths over the limit are refused; zero or a negative length gives an empty name.
        if (nameLength > kMaxSystemName)
            return refuse(at + "a name of " + std::to_string(nameLength) + " bytes");
        n.name = nameLength > 0 ? in.text(size_t(nameLength)) : std::string();
        const int links = in.i16();
        // The link and reward loops stop once the reader fails; the end check after the record
        // reports it.
        for (int k = 0; k < links && in.ok(); ++k) {
            const int to = in.i16();
            if (to >= 0 && to < count)
                n.path.push_back(made[size_t(to)].get());
        }
        n.rSlots = in.i16();
        n.rCarb = in.i32();
        n.rHydro = in.i32();
        const int rewards = in.i16();
        for (int r = 0; r < rewards && in.ok(); ++r) {
            const int kind = in.i32();
            const int level = in.i32();
            // Checked only after a good read, so a file cut short here is reported as ending
            // early, not as a bad kind.
            if (in.ok() && (kind < 0 || kind > 19))
                return refuse(at + "a reward of module kind " + std::to_string(kind));
            n.rMods.emplace_back(kind, level);
        }
        if (!in.ok())
            return refuse(at + "the file ends inside its record");
        if (n.owner < 0 || n.owner > 4)
            return refuse(at + "owner " + std::to_string(n.owner));
        if (n.cRating < 1 || n.cRating > kMaxStrength)
            return refuse(at + "strength " + std::to_string(n.cRating));
    }
    for (auto& n : made)
        out.push_back(n.release());
    return true;
}
