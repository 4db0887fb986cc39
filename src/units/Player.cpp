/*
 * Keeps one faction's lobby choices, resources and design library. The lobby helpers clean names
 * and pick free names, colour pairs and start positions against the faction list, skipping the
 * neutral entry at index 0. useResource and addResource move the stocks and, unless a host tells
 * the figures, the statistics too. Designs are entered by getPrint and read by loadPrint, which
 * queues nested loads on thread-local state so that one outermost loop reads them one at a time.
 * The precursor and replaced designs are held by shared pointers, and the lobby record is written
 * and read field by field.
 */
#include "units/Player.h"

#include <algorithm>
#include <cmath>
#include <deque>

#include "ai/AI.h"
#include "engine/ByteStream.h"
#include "engine/FileSystem.h"
#include "net/Packet.h"
#include "units/BluePrint.h"

namespace {

// Keeps each lobby text's length within its one length byte; readLobby refuses anything longer.
constexpr size_t kMaxLobbyText = 127;

// Control characters (bytes below 32, and 127) are not part of a name.
bool nameControl(char c)
{
    return uint8_t(c) < 0x20 || uint8_t(c) == 0x7F;
}

// The name without its control characters and the spaces around it.
std::string trimmedName(std::string_view name)
{
    // Control characters go before trimming, so " \tkate " trims to "kate".
    std::string kept;
    for (char c : name)
        if (!nameControl(c))
            kept += c;
    const size_t first = kept.find_first_not_of(' ');
    // An empty name or one of spaces only becomes empty.
    if (first == std::string::npos)
        return {};
    return kept.substr(first, kept.find_last_not_of(' ') - first + 1);
}

char nameFold(char c)
{
    // Only ASCII letters fold; bytes of multi-byte UTF-8 characters compare as they are.
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// The name cut to at most `most` bytes where a UTF-8 character begins, with
// no spaces left at its end.
std::string cutName(std::string name, size_t most)
{
    if (name.size() > most) {
        size_t end = most;
        // Backs up over continuation bytes (10xxxxxx), so a character split by the cut is dropped
        // whole: "abcé" cut to 4 bytes becomes "abc".
        while (end > 0 && (uint8_t(name[end]) & 0xC0) == 0x80)
            --end;
        name.resize(end);
    }
    // A cut may leave a space at the end: "ab cd" cut to 3 is "ab " and becomes "ab".
    while (!name.empty() && name.back() == ' ')
        name.pop_back();
    return name;
}

glm::vec3 rgb(int r, int g, int b)
{
    return glm::vec3(r, g, b) / 255.0f;
}

} // namespace

glm::vec3 int2PColor(int index)
{
    switch (index) {
    case 0: return rgb(204, 3, 11);
    case 1: return rgb(0, 138, 8);
    case 2: return rgb(0, 190, 173);
    case 3: return rgb(0, 111, 175);
    case 4: return rgb(43, 20, 194);
    case 5: return rgb(155, 53, 255);
    case 6: return rgb(220, 51, 238);
    case 7: return rgb(238, 51, 151);
    case 8: return rgb(252, 40, 42);
    case 9: return rgb(255, 122, 0);
    case 10: return rgb(255, 221, 5);
    case 11: return rgb(123, 255, 163);
    case 12: return rgb(88, 159, 177);
    case 13: return glm::vec3(0.5f, 0.25f, 0.0f);
    case 14: return glm::vec3(1.0f, 0.5f, 1.0f);
    case 15: return glm::vec3(0.2f);
    case 16: return glm::vec3(0.8f);
    case 17: return rgb(69, 255, 13);
    default: return glm::vec3(1.0f);
    }
}

// Start position 0 makes this player an observer (isObs).
Player::Player()
    : pid(0), colorChoice(0), colorChoice2(0), startPos(0), color(1.0f), color2(0.0f)
{
}

// The colours stay black until colorFromChoice turns the choices into them.
Player::Player(int index, const std::string& playerName, bool loadFromPeer)
    : pid(index), name(playerName), startPrint("HR Base"), colorChoice(defaultColours(index).first),
      colorChoice2(defaultColours(index).second), startPos(index), color(0.0f), color2(0.0f),
      netLoad(loadFromPeer)
{
}

std::pair<int, int> Player::defaultColours(int index)
{
    // Example: index 1 gives (4, 9) and index 2 gives (8, 5).
    return {(21 * index) % 17, (200 - 4 * index) % 17};
}

void Player::takeFreeColours(const std::vector<Player>& present)
{
    const auto held = [&](std::pair<int, int> pair) {
        // This player's own entry is not skipped: a newcomer is not in the list yet.
        for (size_t i = 1; i < present.size(); ++i)
            if (present[i].colorChoice == pair.first && present[i].colorChoice2 == pair.second)
                return true;
        return false;
    };
    if (!held({colorChoice, colorChoice2}))
        return;
    for (int index = 1; index <= 17; ++index) {
        const std::pair<int, int> pair = defaultColours(index);
        if (!held(pair)) {
            colorChoice = pair.first;
            colorChoice2 = pair.second;
            return;
        }
    }
}

bool Player::sameName(std::string_view a, std::string_view b)
{
    const std::string x = trimmedName(a), y = trimmedName(b);
    // Sizes compare first, as the fold changes no byte count.
    return x.size() == y.size() &&
           std::equal(x.begin(), x.end(), y.begin(), [](char l, char r) { return nameFold(l) == nameFold(r); });
}

std::string Player::plainName(std::string_view sent)
{
    std::string name = cutName(trimmedName(sent), kMaxPlayerName);
    return name.empty() ? "Player" : name;
}

bool Player::nameHeld(const std::vector<Player>& present, std::string_view name, int except)
{
    // Starts at 1: the neutral faction's name never blocks one.
    for (size_t i = 1; i < present.size(); ++i)
        if (int(i) != except && sameName(present[i].name, name))
            return true;
    return false;
}

bool Player::takeFreeName(const std::vector<Player>& present)
{
    const std::string plain = plainName(name);
    // Made plain first, so the return reports only a numbering, not a cleanup of the name's form.
    name = plain;
    // Of n players, one of the first n + 1 numbers is free. A newcomer's
    // index is the count of players, which names no entry.
    for (size_t n = 2; nameHeld(present, name, pid) && n <= present.size() + 1; ++n) {
        const std::string suffix = " " + std::to_string(n);
        // The base is cut by the suffix length, so "Bob 10" still fits within kMaxPlayerName.
        name = cutName(plain, kMaxPlayerName - suffix.size()) + suffix;
    }
    return name != plain;
}

void Player::takeFreeStartPos(const std::vector<Player>& present, int positions)
{
    const auto held = [&](int position) {
        for (size_t i = 1; i < present.size(); ++i)
            if (present[i].startPos == position)
                return true;
        return false;
    };
    // A free position stays as it is, even above positions.
    if (isObs() || !held(startPos))
        return;
    for (int position = 1; position <= positions; ++position)
        if (!held(position)) {
            startPos = position;
            return;
        }
}

void Player::useResource(float carbon, float hydrogen)
{
    // A NaN amount would poison the stocks for good, so the whole call is dropped.
    if (std::isnan(carbon) || std::isnan(hydrogen))
        return;
    carb -= carbon;
    hydro -= hydrogen;
    // With figures told, the stocks still change but the statistics stay as the host reported
    // them.
    if (figuresTold)
        return;
    stats.cUsed += carbon;
    stats.hUsed += hydrogen;
}

void Player::addResource(float carbon, float hydrogen)
{
    if (std::isnan(carbon) || std::isnan(hydrogen))
        return;
    carb += carbon;
    hydro += hydrogen;
    if (figuresTold)
        return;
    stats.cMined += carbon;
    stats.hMined += hydrogen;
}

void Player::unitBuilt(Unit* u)
{
    units += 1;
    stats.built += 1;
    // The computer player hears of a unit only when both it and the unit are non-null.
    if (ai && u)
        ai->addUnit(u);
}

void Player::unitDied()
{
    units -= 1;
    stats.deaths += 1;
}

BluePrint* Player::getPrint(const std::string& printName)
{
    if (auto it = bluePrints.find(printName); it != bluePrints.end())
        return it->second.get();
    // Entered before loading, so a design that names itself during the read finds this entry
    // instead of loading again. Called during another load, it returns the design still empty; the
    // outer loop fills it later.
    auto print = std::make_shared<BluePrint>(printName);
    bluePrints[printName] = print;
    loadPrint(printName);
    return print.get();
}

namespace {

// The designs that loads in progress on this thread have still to read.
// Designs whose archives name further designs are read one after another
// by the outermost load, not by recursion: a chain of shared files may be
// as long as its author likes.
struct PendingLoad {
    Player* player;
    std::string name;
};
thread_local std::deque<PendingLoad> pendingLoads;
thread_local bool loadingPrints = false;
// Set just before the outermost load lets a queued design read.
thread_local bool readNow = false;

} // namespace

void Player::loadPrint(const std::string& printName)
{
    // Outside the drain loop, a call only queues the name; only the outermost call goes on to
    // drain the queue.
    if (!readNow) {
        pendingLoads.push_back({this, printName});
        if (loadingPrints)
            return;
        loadingPrints = true;
        struct Done {
            ~Done()
            {
                loadingPrints = false;
                pendingLoads.clear();   // after an exception: nothing stale for the next load
            }
        } done;
        // First in, first out: a design read here may queue more, and the loop runs until none are
        // left.
        while (!pendingLoads.empty()) {
            const PendingLoad next = std::move(pendingLoads.front());
            pendingLoads.pop_front();
            // Makes the next call read instead of queueing.
            readNow = true;
            next.player->loadPrint(next.name);
        }
        return;
    }
    // Cleared before reading, so getPrint calls made by this read queue their designs.
    readNow = false;
    auto it = bluePrints.find(printName);
    // The entry may have been dropped (forgetPrint) after it was queued.
    if (it == bluePrints.end())
        return;
    // Keep the design alive while it reads: its archive may name designs
    // that replace entries of this library.
    std::shared_ptr<BluePrint> print = it->second;
    if (!netLoad) {
        // A name that is no design name, or a missing file, reads as an
        // empty design.
        const std::string path = printDir + "/" + printName + ".print";
        if (!isDesignName(printName) || !print->readFrom(path, this))
            print->read(std::string_view(), this, path);
    } else if (peer && isDesignName(printName)) {
        askedPrints.insert(printName);
        sendPacket(peer, makeStringPacket(6, printName));
    }
}

BluePrint* Player::getSinglePrint(const std::string& printName, const std::string& path)
{
    auto* print = new BluePrint(printName);
    if (!print->readFrom(path, this))
        print->read(std::string_view(), this, path);
    return print;
}

void Player::addTempPrint(const std::string& printName, BluePrint* print)
{
    // operator[] enters an empty entry when the name is new.
    auto& entry = bluePrints[printName];
    if (entry && entry.get() != print)
        replaced.push_back(entry);
    // Resetting to the pointer already held would give that design a second owner.
    if (!entry || entry.get() != print)
        entry.reset(print);
}

void Player::clientPrecursor(BluePrint* print)
{
    addTempPrint(kPrecursorName, print);
}

void Player::setPrecursor(BluePrint* print)
{
    // The same guard: a reset to the held pointer would make a second owner.
    if (print != precursor.get())
        precursor.reset(print);
}

void Player::lendPrecursor(BluePrint* print)
{
    // The no-op deleter means letting go never deletes the lent design.
    precursor = std::shared_ptr<BluePrint>(print, [](BluePrint*) {});
}

void Player::writeLobby(ByteWriter& out) const
{
    out.text8(name, kMaxLobbyText);
    out.text8(startPrint, kMaxLobbyText);
    out.text8(team, kMaxLobbyText);
    out.u8(static_cast<uint8_t>(startPos));
    out.u8(static_cast<uint8_t>(colorChoice));
    out.u8(static_cast<uint8_t>(colorChoice2));
    // Read back as a signed byte, so a choice of -1 comes back as -1.
    out.u8(static_cast<uint8_t>(precursorChoice));
}

bool Player::readLobby(ByteReader& in)
{
    // Texts go into locals first, so a failing record leaves the player unchanged.
    std::string texts[3];
    for (auto& text : texts) {
        const uint8_t length = in.u8();
        if (!in.ok() || length > kMaxLobbyText) {
            // Marks the reader failed, so the caller's later reads see the failure too.
            in.fail();
            return false;
        }
        text = in.text(length);
    }
    const uint8_t pos = in.u8();
    const uint8_t choice = in.u8();
    const uint8_t choice2 = in.u8();
    const int8_t choiceP = in.i8();
    if (!in.ok())
        return false;
    name = texts[0];
    startPrint = texts[1];
    team = texts[2];
    startPos = pos;
    colorChoice = choice;
    colorChoice2 = choice2;
    precursorChoice = choiceP;
    return true;
}

void Player::colorFromChoice()
{
    color = int2PColor(colorChoice);
    color2 = int2PColor(colorChoice2);
}
