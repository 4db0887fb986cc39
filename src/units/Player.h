#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "net/PeerLink.h"

class AI;
class BluePrint;
class ByteReader;
class ByteWriter;
class Unit;

/**
 * A player's score-screen statistics: six running totals, then a snapshot the
 * world sums again every frame. Sent as one 56-byte image.
 */
struct PlayerStats {
    int32_t built = 0;   // units built
    int32_t deaths = 0;  // units lost
    float cMined = 0, cUsed = 0, hMined = 0, hUsed = 0;
    float ldps = 0, hdps = 0, hp = 0, lhp = 0, hhp = 0;
    float crate = 0, hrate = 0, brate = 0;
};
static_assert(sizeof(PlayerStats) == 56, "PlayerStats travels as a 56-byte image");

// One of the 18 player colours by index; any other index gives white.
glm::vec3 int2PColor(int index);

/**
 * One faction of a game: what the lobby chose, its resources and statistics,
 * its allies and its library of designs, loaded by name on first use.
 *
 * Copies share the library's designs, the precursor and the computer
 * player: each is held by shared ownership and deleted with the last player
 * that holds it, so copying, growing and shrinking a faction list is safe at
 * any time.
 */
class Player {
public:
    // The neutral player (faction 0) and the studio's player.
    Player();
    // A lobby or game player; `netLoad` asks `peer` for designs instead of
    // reading files. Its colour choices are its index's defaults
    // (`defaultColours`).
    Player(int index, const std::string& name, bool netLoad);

    // The colour choices a player of that index starts with: index * 21 mod
    // 17 and (200 - 4 * index) mod 17. Indices 1 to 17 give 17 different
    // pairs; the pairs repeat every 17 indices.
    static std::pair<int, int> defaultColours(int index);
    // For a player about to enter a lobby of `present` (the faction list,
    // the neutral faction first and not counted): when another player there
    // has this player's colour pair, the first default pair of indices 1, 2,
    // ... that nobody there has. A newcomer's index is the count of players,
    // which a player still there holds after another left. Any other pair
    // stays, and so does this one when every default pair is taken.
    void takeFreeColours(const std::vector<Player>& present);
    // The same for the start position: when another player of `present`
    // holds this player's position, the first of 1 to `positions` (the
    // lobby's maximum of players) that nobody there holds. An observer (0)
    // holds no position, and one stays an observer; a position above
    // `positions` still counts as held. Any other position stays, and so
    // does this one when every position up to `positions` is held.
    void takeFreeStartPos(const std::vector<Player>& present, int positions);

    // Two names are the same name to a reader when they are equal once their
    // control characters are dropped, the spaces around them trimmed and
    // their letters A to Z put in one case ("kate", " KATE", "kate\t").
    static bool sameName(std::string_view a, std::string_view b);
    // The name a lobby holds for one a remote player sent: control
    // characters dropped, the spaces around it trimmed, cut to
    // `kMaxPlayerName` bytes where a character begins; "Player" when nothing
    // is left.
    static std::string plainName(std::string_view sent);
    // Whether a player of `present` other than the one of index `except`
    // has the same name as `name`.
    static bool nameHeld(const std::vector<Player>& present, std::string_view name, int except);
    // For a player about to enter a lobby of `present` (a remote player
    // joining, a computer player added), or standing in it at its index
    // `pid` (a computer player given another script): its name made plain
    // and, when another player there has the same name (the host, the
    // humans and the computer players all count; its own entry does not),
    // that name followed by " 2", " 3", ..., the first nobody there has, cut
    // to fit. Returns whether the name changed for a reason other than its
    // form: a remote player is to be told.
    bool takeFreeName(const std::vector<Player>& present);

    // Resources. Either amount not a number: nothing changes. Stocks may go
    // below zero; callers check first. The statistics count them unless a
    // host tells them (`figuresTold`).
    void useResource(float carbon, float hydrogen);
    void addResource(float carbon, float hydrogen);
    // Sets the stocks without touching the statistics.
    void setResource(float carbon, float hydrogen) { carb = carbon; hydro = hydrogen; }
    float getCarb() const { return carb; }
    float getHydro() const { return hydro; }

    // Counts a unit a build placed and tells the computer player, if any.
    void unitBuilt(Unit* u);
    void unitDied();

    // The library's design of that name, never null. A miss enters an empty
    // design first and then reads "<printDir>/<name>.print" into it, so
    // designs whose archives name each other load once each. A name that is
    // no design name (see `isDesignName`) reads nothing.
    BluePrint* getPrint(const std::string& name);
    // Reads (or asks the peer for) the library's design of that name.
    void loadPrint(const std::string& name);
    // A new design read from the file at `path`, owned by the caller; not
    // entered in the library.
    BluePrint* getSinglePrint(const std::string& name, const std::string& path);
    // The library takes the design under the name. The design it held before
    // under that name stays alive (units may point at it) until the player goes.
    void addTempPrint(const std::string& name, BluePrint* print);
    // The library takes the design under "Precursor".
    void clientPrecursor(BluePrint* print);
    // Whether the library holds a design of that name (reads nothing).
    bool hasPrint(const std::string& name) const { return bluePrints.count(name) != 0; }
    // Drops a design nothing refers to yet (one whose file was refused), so
    // that the next `getPrint` of the name reads the file again.
    void forgetPrint(const std::string& name) { bluePrints.erase(name); }
    // The peer's answer to a design asked for: true once for each name
    // `loadPrint` asked the peer for (the name is then no longer waited for).
    bool takeAnswer(const std::string& name) { return askedPrints.erase(name) != 0; }

    BluePrint* getPrecursor() const { return precursor.get(); }
    // The player takes the design. Null lets go of the precursor.
    void setPrecursor(BluePrint* print);
    // Uses a design the caller keeps owning as precursor (the studio's test
    // battle lends the design being edited, then sets null).
    void lendPrecursor(BluePrint* print);

    void setPrintDir(const std::string& folder) { printDir = folder; }
    const std::string& getPrintDir() const { return printDir; }

    // The lobby record: name, start design and team (each a length byte and
    // at most 127 bytes; longer texts are cut), then start position, the two
    // colour choices and the precursor choice, one byte each.
    void writeLobby(ByteWriter& out) const;
    // Reads a whole lobby record into the player. A record that ends early or
    // carries a text longer than 127 bytes changes nothing and gives false.
    bool readLobby(ByteReader& in);

    void colorFromChoice();
    static void colorFromChoice(glm::vec3* target, int index) { *target = int2PColor(index); }

    void addAlly(int faction) { teamSet.insert(faction); }
    bool isAlly(int faction) const { return teamSet.count(faction) != 0; }
    int allyCount() const { return static_cast<int>(teamSet.size()); }
    bool isObs() const { return startPos == 0; }

    int pid;
    bool ready = false;
    bool doPathing = true;
    std::string name;
    std::string startPrint;
    std::string team;
    int colorChoice;
    int colorChoice2;
    int precursorChoice = 0;
    int startPos;
    glm::vec3 color;
    glm::vec3 color2;
    PeerLink peer;   // a remote player's connection, on a host
    // The faction's computer player, or null. Copies of a player share it
    // (the lobby's player and the world's faction are one computer player);
    // it goes with the last of them.
    std::shared_ptr<AI> ai;
    int units = 1;     // the precursor unit, placed without `unitBuilt`
    // A unit of the faction has been placed in the world; until then the
    // victory test leaves the player alone (its precursor is yet to come).
    bool hadUnits = false;
    PlayerStats stats;
    // A host tells this player's figures (on a client, or in a replay, once
    // its first standings came): they are what the host counted, and
    // nothing spent or mined here by this world's own reckoning adds to
    // them.
    bool figuresTold = false;

private:
    float carb = 50;
    float hydro = 50;
    std::map<std::string, std::shared_ptr<BluePrint>> bluePrints;
    // Designs an `addTempPrint` replaced: kept alive for units built from them.
    std::vector<std::shared_ptr<BluePrint>> replaced;
    std::set<int> teamSet;
    std::shared_ptr<BluePrint> precursor;
    std::string printDir = "Blueprints";
    bool netLoad = false;
    // Designs asked of `peer` and not answered yet.
    std::set<std::string> askedPrints;
};
