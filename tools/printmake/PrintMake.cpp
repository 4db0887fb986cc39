// printmake: turns a design source (a readable text, one module per line)
// into a ".print" file with the game's own design code, and writes the fuzz
// seed inputs (designs, lobby records, the unit records of units built from
// the built-in designs, and generated campaign galaxies).
//
//   printmake <source.design> <out.print>
//   printmake --seeds <folder> [<source.design>...]
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/ByteStream.h"
#include "engine/Random.h"
#include "frontend/Campaign.h"
#include "units/Ability.h"
#include "units/BluePrint.h"
#include "units/Module.h"
#include "units/Player.h"
#include "units/Order.h"
#include "units/Structure.h"
#include "units/Unit.h"

#include "WriteBytes.h"

namespace {

// Kind names mapped to the code written as a record's fourth byte; parseLine reads extra fields
// for 1, 5, 6 and 14 (shape, side, turns) and for 3 and 19 (quoted design names).
const std::map<std::string, int> kKinds = {
    {"Structure", 1}, {"Track", 2}, {"Archive", 3}, {"Construct", 4}, {"CDepot", 5},
    {"HDepot", 6}, {"CMiner", 7}, {"HMiner", 8}, {"BWep", 9}, {"Thruster", 10},
    {"LaserG", 11}, {"IonCharger", 12}, {"IonFocus", 13}, {"Armor", 14}, {"GatWep", 15},
    {"Flamer", 16}, {"Mortar", 17}, {"Warhead", 18}, {"Upgrader", 19},
};
// Shape codes for Structure::detailByte, which takes them with the side's face code and the number
// of turns.
const std::map<std::string, int> kShapes = {{"whole", 0}, {"half", 1}, {"tetra", 2}, {"corner", 3}};
// Face codes of the sides.
const std::map<std::string, int> kSides = {{"+x", 1}, {"+y", 2}, {"+z", 4}, {"-x", -1}, {"-y", -2}, {"-z", -4}};

// One source file's parse: the records are concatenated in line order, and count, the module lines
// taken, is checked against the design the game builds from them.
struct Source {
    std::string description;
    std::vector<uint8_t> records;  // headerless records
    int count = 0;
};

// Prints "where: what" to stderr and returns false, so a parser can return fail(...) directly.
bool fail(const std::string& where, const std::string& what)
{
    std::cerr << where << ": " << what << std::endl;
    return false;
}

// Quoted texts of the rest of a line.
bool readQuoted(std::istringstream& in, std::vector<std::string>& out)
{
    std::string word;
    // Stops once only whitespace is left, and any word that does not open with a quote fails the
    // line. An unclosed quote takes the rest of the line, and an empty pair of quotes gives an
    // empty text.
    while (in >> std::ws && !in.eof()) {
        if (in.peek() != '"')
            return false;
        in.get();
        std::getline(in, word, '"');
        out.push_back(word);
    }
    return true;
}

bool parseLine(const std::string& line, const std::string& where, Source& src)
{
    std::istringstream in(line);
    std::string first;
    // Blank lines and lines whose first word starts with # are skipped as successes.
    if (!(in >> first) || first[0] == '#')
        return true;
    if (first == "description") {
        std::vector<std::string> texts;
        if (!readQuoted(in, texts) || texts.size() != 1)
            return fail(where, "description needs one quoted text");
        src.description = texts[0];
        return true;
    }
    int x, y, z, size;
    std::string kindName;
    // A second stream rereads the line from its start, so the coordinates are the line's first
    // three words.
    std::istringstream cell(line);
    if (!(cell >> x >> y >> z >> kindName >> size))
        return fail(where, "expected x y z kind size");
    auto kind = kKinds.find(kindName);
    if (kind == kKinds.end())
        return fail(where, "unknown kind " + kindName);
    // Cells must lie in 0 to 15 on each axis and size in 1 to 20.
    if (x < 0 || y < 0 || z < 0 || x > 15 || y > 15 || z > 15 || size < 1 || size > 20)
        return fail(where, "cell or size out of range");
    ByteWriter out;
    for (int v : {x, y, z, kind->second})
        out.u8(static_cast<uint8_t>(v));
    const int code = kind->second;
    // Structure, CDepot, HDepot and Armor: size, then one detail byte; "3 0 5 Structure 4 half +y
    // 2" gives the bytes 3, 0, 5, 1, 4 and detailByte(1, 2, 2).
    if (code == 1 || code == 5 || code == 6 || code == 14) {
        std::string shape, side;
        int rot;
        if (!(cell >> shape >> side >> rot) || !kShapes.count(shape) || !kSides.count(side) ||
            rot < 0 || rot > 3)
            return fail(where, "expected shape, side and turns");
        out.u8(static_cast<uint8_t>(size));
        out.u8(Structure::detailByte(kShapes.at(shape), kSides.at(side), rot));
    } else if (code == 3 || code == 19) {
        std::vector<std::string> names;
        if (!readQuoted(cell, names) || names.size() > 127)
            return fail(where, "expected quoted design names");
        out.u8(static_cast<uint8_t>(names.size()));
        out.u8(static_cast<uint8_t>(names.size()));
        for (const auto& n : names) {
            if (n.empty() || n.size() > 127)
                return fail(where, "a design name takes 1 to 127 bytes");
            out.text8(n, 127);
        }
    } else {
        out.u8(static_cast<uint8_t>(size));
    }
    // A line's bytes are appended only once the whole line has parsed.
    src.records.insert(src.records.end(), out.data().begin(), out.data().end());
    src.count += 1;
    return true;
}

bool parseSource(const std::string& path, Source& src)
{
    std::ifstream file(path);
    if (!file)
        return fail(path, "cannot be read");
    std::string line;
    // Lines are numbered from 1 for messages such as path:12, and the first bad line ends the
    // parse.
    for (int number = 1; std::getline(file, line); ++number)
        if (!parseLine(line, path + ":" + std::to_string(number), src))
            return false;
    return true;
}

// Reads the source's records into a design and writes it back: the file is
// exactly what the game itself writes.
bool makePrint(const std::string& sourcePath, std::vector<uint8_t>& bytes)
{
    Source src;
    if (!parseSource(sourcePath, src))
        return false;
    ByteWriter stream;
    // The stream BluePrint::read takes: the % marker, the description, then the records with no
    // header of their own.
    stream.u8('%');
    stream.text8(src.description);
    stream.bytes(src.records);
    // The design is named after the file stem, so ships/scout.design gives scout.
    BluePrint print(std::filesystem::path(sourcePath).stem().string());
    print.read(stream.data(), nullptr, sourcePath);
    // Success rests on the count rather than on read: a module the game dropped makes getNumBlocks
    // fall short and fails the build.
    if (print.getNumBlocks() != src.count)
        return fail(sourcePath, "the game took " + std::to_string(print.getNumBlocks()) + " of " +
                                    std::to_string(src.count) + " modules");
    bytes = print.toBytes();
    return true;
}

// The unit record reader's seeds: the summary, structure and position
// records (first byte 0, 1, 2) of a unit of each built-in design, its queue
// holding every order kind.
bool writeUnitRecordSeeds(const std::filesystem::path& dir)
{
    const char* names[] = {"proto", "spy", "rover", "pre4", "pre5", "pre6"};
    // precursorChoice picks the design makePre1 builds, 0 to 5 in the order of names; the position
    // and angle move with the choice so each seed carries different values.
    for (int choice = 0; choice < 6; ++choice) {
        Player player(1, "Player 1", false);
        player.precursorChoice = choice;
        std::unique_ptr<BluePrint> print(BluePrint::makePre1(&player));
        std::unique_ptr<Unit> unit(print->buildUnit(1 + choice % 3, true));
        unit->setPos(glm::vec3(8.5f, 2.0f + float(choice), 7.25f));
        unit->setAngle(glm::vec3(0.0f, 0.5f * float(choice), 0.0f));
        unit->addOrder(new WaitOrder(20));
        unit->addOrder(new MoveOrder(glm::vec3(3, 1, 4), 0.1f));
        unit->addOrder(new ChannelOrder(&attackChannel, 12, glm::vec3(1, 2, 3)));
        unit->addOrder(new ChannelOrder(&mineChannel, 13, glm::vec3(0.0f)));
        unit->addOrder(new FollowOrder(14));
        unit->addOrder(new AttackMoveOrder(glm::vec3(5, 1, 9), 0.5f));
        unit->addOrder(new ProxMoveOrder(15, -3.0f));
        const Module* first = unit->getBlocks().front();
        // A cause is given only for choices 0 and 1, so both forms of the structure record appear
        // among the seeds.
        CauseData cause{uint8_t(1 + choice % 2), uint8_t(first->getType()), first->getPos()};
        for (int kind = 0; kind < 3; ++kind) {
            ByteWriter out;
            out.u8(static_cast<uint8_t>(kind));
            if (kind == 0)
                unit->writeBPacket(out);
            else if (kind == 1)
                unit->writeSPacket(out, choice < 2 ? &cause : nullptr);
            else
                unit->writePPacket(out);
            // Files such as spy-s.rec, one for each record kind.
            const char* suffix[] = {"-b.rec", "-s.rec", "-p.rec"};
            if (!writeBytes(dir / (std::string(names[choice]) + suffix[kind]), out.data()))
                return false;
        }
    }
    return true;
}

bool writeSeeds(const std::filesystem::path& dir, int argc, char** argv)
{
    const char* names[] = {"proto", "spy", "rover", "pre4", "pre5", "pre6"};
    for (int choice = 0; choice < 6; ++choice) {
        const auto stream = builtinPrint(choice);
        if (!writeBytes(dir / "PrintReader" / (std::string(names[choice]) + ".print"),
                        std::vector<uint8_t>(stream.begin(), stream.end())))
            return false;
    }
    // argv[1] is --seeds and argv[2] the folder, so sources start at index 3 and keep their file
    // name with .print.
    for (int i = 3; i < argc; ++i) {
        std::vector<uint8_t> bytes;
        if (!makePrint(argv[i], bytes) ||
            !writeBytes(dir / "PrintReader" / std::filesystem::path(argv[i]).filename().replace_extension(".print"), bytes))
            return false;
    }
    if (!writeUnitRecordSeeds(dir / "UnitRecordReader"))
        return false;
    for (int i = 0; i < 4; ++i) {
        // Player 0 has an empty name and team and odd players are on red: player 1 is "Player 1"
        // on red, player 2 is "Player 2" with no team.
        Player p(i, i ? "Player " + std::to_string(i) : "", false);
        p.team = i % 2 ? "red" : "";
        p.precursorChoice = i;
        ByteWriter out;
        p.writeLobby(out);
        if (!writeBytes(dir / "LobbyReader" / ("player" + std::to_string(i) + ".lobby"), out.data()))
            return false;
    }
    // The campaign reader's: generated galaxies, one a seed.
    for (uint32_t seed = 1; seed <= 4; ++seed) {
        // Reseeded with 1 to 4 before each galaxy, written as galaxy1.dat to galaxy4.dat.
        seedRandom(seed);
        Campaign galaxy("seed");
        galaxy.makeNewVMap();
        if (!writeBytes(dir / "CampaignReader" / ("galaxy" + std::to_string(seed) + ".dat"),
                        writeGalaxy(galaxy.getNodes())))
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    // --seeds needs a folder; otherwise exactly a source and an output are expected. Status 2 is a
    // usage error and 1 a failed parse or write.
    if (argc >= 3 && std::string(argv[1]) == "--seeds")
        return writeSeeds(argv[2], argc, argv) ? 0 : 1;
    if (argc != 3) {
        std::cerr << "usage: printmake <source.design> <out.print> | --seeds <folder> [sources]"
                  << std::endl;
        return 2;
    }
    std::vector<uint8_t> bytes;
    return makePrint(argv[1], bytes) && writeBytes(argv[2], bytes) ? 0 : 1;
}
