// What a client takes from its game host and from the online lobby server:
// each packet decoded whole on the network thread into a message, applied
// on the main thread. One decoder and one message per type.
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include <SDL.h>

#include "engine/Analytic.h"
#include "engine/ByteStream.h"
#include "engine/FileSystem.h"
#include "engine/Local.h"
#include "net/Decoding.h"
#include "net/NetScreens.h"
#include "net/Network.h"
#include "net/Packet.h"
#include "net/Replay.h"
#include "net/Service.h"
#include "net/online/Lobby.h"
#include "units/BluePrint.h"
#include "units/Player.h"
#include "units/Unit.h"
#include "units/UnitRecords.h"
#include "world/Event.h"
#include "world/Pallet.h"
#include "world/Sector.h"
#include "world/World.h"

namespace {

using Message = std::unique_ptr<NetMessage>;
using decoding::closed;
using decoding::drop;
using decoding::whole;

// ---- 3: the lobby state --------------------------------------------------------

class LobbyState : public NetMessage {
public:
    int receiver = 0, worldType = 0, worldSize = 0, maxPlayers = 0, victory = 0;
    std::vector<Player> records;   // players 1 to n - 1, lobby fields only

    void apply(const PeerLink&) override
    {
        if (!netWorld)
            return;
        const int n = int(records.size()) + 1;
        thisPlayer = receiver;
        if (netScreens().setWST)
            netScreens().setWST(worldType, worldSize);
        netWorld->maxPlayers = maxPlayers;
        netWorld->setWinMode(victory);
        while (netWorld->playerCount() < n)
            netWorld->addPlayer(Player(netWorld->playerCount(), "", false));
        while (netWorld->playerCount() > n)
            netWorld->erasePlayer(netWorld->playerCount() - 1);
        for (int i = 1; i < n; ++i)
            takeLobby(*netWorld->getPlayer(i), records[size_t(i - 1)]);
        fireEvent(0);
    }
};

Message decodeLobby(ByteReader& in, const std::string& from)
{
    auto m = std::make_unique<LobbyState>();
    m->receiver = in.u8();
    m->worldType = in.u8();
    m->worldSize = in.u8();
    m->maxPlayers = in.u8();
    m->victory = in.u8();
    const int n = in.u8();
    if (!in.ok())
        return drop(from, "lobby state cut short");
    if (n < 2 || m->receiver < 1 || m->receiver >= n)
        return drop(from, "lobby state of " + std::to_string(n) + " players for player " + std::to_string(m->receiver));
    // Each record takes at least seven bytes: no more players than the bytes hold.
    if (size_t(n - 1) * 7 > in.remaining())
        return drop(from, "lobby state cut short");
    m->records.resize(size_t(n - 1));
    for (Player& p : m->records)
        if (!p.readLobby(in))
            return drop(from, "lobby record refused");
    if (!closed(in))
        return drop(from, "lobby state of the wrong length");
    return m;
}

// ---- 4, 5: ready flags and phases ------------------------------------------------

class ReadyFlag : public NetMessage {
public:
    ReadyFlag(int index, bool ready) : index(index), ready(ready) {}
    void apply(const PeerLink&) override
    {
        if (!netWorld)
            return;
        Player* p = netWorld->getPlayer(index);
        if (!p) {
            std::cout << "bad id " << index << std::endl;
            return;
        }
        p->ready = ready;
        fireEvent(0);
    }

private:
    int index;
    bool ready;
};

class Phase : public NetMessage {
public:
    Phase(int phase, int argument) : phase(phase), argument(argument) {}
    void apply(const PeerLink&) override
    {
        if (phase == 1) {
            if (!netWorld || !netWorld->getPlayer(argument)) {
                std::cerr << "phase 1 names player " << argument << ", who is not in the game; ignored" << std::endl;
                return;
            }
            thisPlayer = argument;
            fireEvent(1);
        } else if (phase == 2) {
            fireEvent(2);
        }
    }

private:
    int phase;
    int argument;
};

// ---- 6: a design asked for ---------------------------------------------------------

class PrintRequest : public NetMessage {
public:
    explicit PrintRequest(std::string name) : name(std::move(name)) {}
    void apply(const PeerLink&) override
    {
        if (!netWorld)
            return;
        BluePrint* print = netWorld->getPlayer(0)->getPrint(name);
        const std::vector<uint8_t> image = print->toBytes();
        if (clientPeer.load())
            sendPacket(clientPeer, makePrintPacket(7, name, image));
    }

private:
    std::string name;
};

Message decodePrintRequest(ByteReader& in, const std::string& from)
{
    std::string name = in.cstr();
    if (!whole(in))
        return drop(from, "design request of the wrong length");
    // The name becomes a file name: an unsafe one gets no answer.
    if (!isSafeName(name))
        return drop(from, "design request for an unsafe name");
    return std::make_unique<PrintRequest>(std::move(name));
}

// ---- 8, 9, 10: unit records ----------------------------------------------------------
//
// A record's modules, orders and design are recycled objects, and a recycled
// block joins the lists of the thread that frees it. Units free theirs on the
// main thread, so the network thread only checks a record whole (freeing what
// it made for that itself) and queues its bytes; the main thread decodes the
// record again when it applies it, and so makes what units keep.

// The record's bytes (after the type byte), checked whole when they arrived.
class RecordBytes : public NetMessage {
public:
    explicit RecordBytes(std::span<const uint8_t> record) : bytes(record.begin(), record.end()) {}

protected:
    // The unit id the record starts with.
    int id() const
    {
        ByteReader in(bytes);
        return in.i32();
    }
    // The record decoded on the calling thread; `skip` bytes (an id read
    // apart) passed over first.
    template <typename Decode>
    auto decode(Decode decodeRecord, size_t skip = 0) const
    {
        ByteReader in(bytes);
        in.skip(skip);
        std::string why;
        return decodeRecord(in, why);
    }

    std::vector<uint8_t> bytes;
};

class StructureUpdate : public RecordBytes {
public:
    using RecordBytes::RecordBytes;
    void apply(const PeerLink&) override
    {
        if (!netWorld)
            return;
        Unit* u = netWorld->getUnit(id());
        if (!u)
            return;
        auto r = decode([](ByteReader& in, std::string& why) { return decodeStructure(in, why, false); });
        if (r && netWorld->getPlayer(r->faction))
            u->applyRecord(std::move(*r));
    }
};

class PositionUpdate : public RecordBytes {
public:
    using RecordBytes::RecordBytes;
    void apply(const PeerLink&) override
    {
        if (!netWorld)
            return;
        if (Unit* u = netWorld->getUnit(id()))
            if (auto r = decode(decodePosition, 4))
                u->applyRecord(std::move(*r));
    }
};

class SummaryUpdate : public RecordBytes {
public:
    using RecordBytes::RecordBytes;
    void apply(const PeerLink&) override
    {
        if (!netWorld)
            return;
        Unit* u = netWorld->getUnit(id());
        if (!u && !netWorld->isUnitReady())
            return;
        auto r = decode(decodeSummary);
        if (!r)
            return;
        if (u) {
            u->applyRecord(std::move(*r));
        } else {
            auto* fresh = new Unit(0);
            fresh->applyRecord(std::move(*r));
            netWorld->placeUnit(fresh);
        }
    }
};

Message refusedRecord(const std::string& from, const char* record, const std::string& why)
{
    return drop(from, std::string(record) + " record refused: " + why);
}

Message decodeStructurePacket(ByteReader& in, const std::string& from)
{
    const std::span<const uint8_t> record = in.rest();
    std::string why;
    if (!decodeStructure(in, why, false))
        return refusedRecord(from, "structure", why);
    if (!closed(in))
        return drop(from, "structure packet of the wrong length");
    return std::make_unique<StructureUpdate>(record);
}

Message decodePositionPacket(ByteReader& in, const std::string& from)
{
    const std::span<const uint8_t> record = in.rest();
    in.i32();
    std::string why;
    const bool good = decodePosition(in, why).has_value();
    if (!in.ok() || !good)
        return refusedRecord(from, "position", in.ok() ? why : "cut short");
    if (!closed(in))
        return drop(from, "position packet of the wrong length");
    return std::make_unique<PositionUpdate>(record);
}

Message decodeSummaryPacket(ByteReader& in, const std::string& from)
{
    const std::span<const uint8_t> record = in.rest();
    std::string why;
    if (!decodeSummary(in, why))
        return refusedRecord(from, "summary", why);
    if (!closed(in))
        return drop(from, "summary packet of the wrong length");
    return std::make_unique<SummaryUpdate>(record);
}

// ---- 13, 14, 15, 23: removals, resources, figures ---------------------------------------

class UnitRemoved : public NetMessage {
public:
    explicit UnitRemoved(int id) : id(id) {}
    void apply(const PeerLink&) override
    {
        if (theWorld)
            theWorld->addEvent(new UDEvent(id));
    }

private:
    int id;
};

class Resources : public NetMessage {
public:
    Resources(float carbon, float hydrogen) : carbon(carbon), hydrogen(hydrogen) {}
    void apply(const PeerLink&) override
    {
        if (!netWorld)
            return;
        // Played back, they are the recording player's; the viewer is 0.
        const Replay* r = netWorld->getReplay();
        if (Player* p = netWorld->getPlayer(r && r->isReadReplay() ? r->recordedBy() : thisPlayer))
            p->setResource(carbon, hydrogen);
    }

private:
    float carbon;
    float hydrogen;
};

// The host's figures of every player: the standings while the game goes on
// or when it was left, the game over when it ended by its rules. From the
// first on, a client and a replay show these, never figures of their own.
class Figures : public NetMessage {
public:
    struct Line {
        int32_t units;
        PlayerStats stats;
    };
    explicit Figures(bool over) : over(over) {}
    std::vector<Line> lines;   // players 1 to n - 1

    void apply(const PeerLink&) override
    {
        if (!netWorld)
            return;
        for (size_t x = 0; x < lines.size(); ++x)
            if (Player* p = netWorld->getPlayer(int(x) + 1)) {
                p->units = lines[x].units;
                p->stats = lines[x].stats;
                p->figuresTold = true;
            }
        if (!over)
            return;
        netWorld->setDecided();
        netWorld->addEvent(new GOEvent());
    }

private:
    bool over;
};

Message decodeFigures(ByteReader& in, const std::string& from, bool over)
{
    const int n = in.u8();
    if (!in.ok() || n < 1 || in.remaining() != size_t(60) * size_t(n - 1))
        return drop(from, over ? "game over of the wrong length" : "standings of the wrong length");
    auto m = std::make_unique<Figures>(over);
    m->lines.resize(size_t(n - 1));
    for (Figures::Line& l : m->lines) {
        l.units = in.i32();
        PlayerStats& s = l.stats;
        s.built = in.i32();
        s.deaths = in.i32();
        for (float* f : {&s.cMined, &s.cUsed, &s.hMined, &s.hUsed, &s.ldps, &s.hdps, &s.hp, &s.lhp, &s.hhp,
                         &s.crate, &s.hrate, &s.brate})
            *f = in.f32();
    }
    return m;
}

// ---- 16, 17: the world's size and its sectors ---------------------------------------------

class WorldSize : public NetMessage {
public:
    WorldSize(int w, int h, int d) : w(w), h(h), d(d) {}
    void apply(const PeerLink&) override
    {
        if (!netWorld)
            return;
        // Once the grid exists (sectors received, the world generating or
        // running) it is never made again under the world's feet.
        if (netWorld->isUnitReady()) {
            std::cerr << "world size after the grid was made; ignored" << std::endl;
            return;
        }
        netWorld->setSize(unsigned(w), unsigned(h), unsigned(d));
        if (netWorld->getWidth() != w || netWorld->getHeight() != h || netWorld->getDepth() != d)
            return;
        netWorld->readySectors();
        fireEvent(3);
    }

private:
    int w, h, d;
};

class SectorBlocks : public NetMessage {
public:
    int x = 0, y = 0, z = 0;
    std::vector<Block> blocks;

    void apply(const PeerLink&) override
    {
        if (!netWorld)
            return;
        if (Sector* s = netWorld->getSector(x, y, z))
            for (const Block& b : blocks)
                s->addBlock(b.pos[0], b.pos[1], b.pos[2], b);
        // The host sends the grid in order, x outermost: the loading bar
        // follows the sector's place in it.
        const int w = netWorld->getWidth(), h = netWorld->getHeight(), d = netWorld->getDepth();
        if (netScreens().sectorsReceived && netWorld->getSector(x, y, z))
            netScreens().sectorsReceived(float((x * h + y) * d + z + 1) / float(w * h * d));
        // The last sector in the host's order, with or without blocks.
        if (x == w - 1 && y == h - 1 && z == d - 1)
            fireEvent(4);
    }
};

Message decodeSector(ByteReader& in, const std::string& from)
{
    auto m = std::make_unique<SectorBlocks>();
    m->x = in.u8();
    m->y = in.u8();
    m->z = in.u8();
    if (!in.ok() || in.remaining() % 4 != 0)
        return drop(from, "sector packet cut inside a block");
    m->blocks.reserve(in.remaining() / 4);
    while (!in.atEnd()) {
        const int t = in.u8();
        const int a = in.u8(), b = in.u8(), c = in.u8();
        if (a >= 16 || b >= 16 || c >= 16)
            return drop(from, "sector block off its sector");
        m->blocks.emplace_back(char(a), char(b), char(c), t);
    }
    return m;
}

// ---- 18: chat -------------------------------------------------------------------------------

class ChatLine : public NetMessage {
public:
    ChatLine(int sender, int kind, std::string text, bool online)
        : sender(sender), kind(kind), text(std::move(text)), online(online) {}
    void apply(const PeerLink&) override
    {
        // The game host's lines go to the game, the lobby server's to the online screen.
        if (netWorld && !online)
            netWorld->getChat(sender, kind, text);
        else if (!netWorld && online && netScreens().addLobbyChat)
            netScreens().addLobbyChat(text);
    }

private:
    int sender;
    int kind;
    std::string text;
    bool online;
};

Message decodeChat(ByteReader& in, const std::string& from, bool online)
{
    const int sender = in.u8();
    const int kind = in.u8();
    std::string text = in.text8();
    if (!closed(in))
        return drop(from, "chat of the wrong length");
    return std::make_unique<ChatLine>(sender, kind, std::move(text), online);
}

// ---- 19, 20: the online lobby server ----------------------------------------------------------

// One entry of the online game list: stored under its id (never 0), removed
// when its max players is 0; the list is redrawn either way.
class GameStatus : public NetMessage {
public:
    explicit GameStatus(HostStatus s) : status(std::move(s)) {}
    void apply(const PeerLink&) override
    {
        if (status.gameId != 0) {
            HostedGame& game = onlineHosts[status.gameId];
            game.maxPlayers = status.maxPlayers;
            game.numPlayers = status.players;
            game.gameID = status.gameId;
            game.password = status.password;
            game.name = status.name;
        }
        if (status.maxPlayers == 0)
            onlineHosts.erase(status.gameId);
        if (netScreens().gameStatus)
            netScreens().gameStatus(status);
        fireEvent(5);
    }

private:
    HostStatus status;
};

Message decodeGameStatus(ByteReader& in, const std::string& from)
{
    HostStatus s;
    s.gameId = in.u8();
    s.maxPlayers = in.u8();
    s.players = in.u8();
    s.password = in.u16();
    s.name = in.text8();
    if (!closed(in))
        return drop(from, "game status of the wrong length");
    return std::make_unique<GameStatus>(std::move(s));
}

// A join the lobby server refused: a wrong password, or (in the text of
// the key given) asked too often.
class JoinRefused : public NetMessage {
public:
    explicit JoinRefused(const char* key = nullptr) : key(key) {}
    void apply(const PeerLink&) override
    {
        if (netScreens().setDCMessage)
            netScreens().setDCMessage(key ? getLocalText(key) : std::string("Bad Password"));
    }

private:
    const char* key;
};

// The lobby server's answer to a join (ours, or on a host a stranger's): the
// address to connect to, dialled at once from the network thread as
// connection bookkeeping; host 0 means the password was wrong, or with the
// port `kJoinsTooOften` that the join was asked too often. Taken only
// while it is awaited: a late one for a game left, or one for a join nobody
// asked for, dials nobody.
Message decodeJoinAnswer(ByteReader& in, const std::string& from)
{
    ENetAddress a{};
    const std::vector<uint8_t> host = in.bytes(4);
    a.port = in.u16();
    in.u16();
    if (!whole(in))
        return drop(from, "join answer of the wrong length");
    if (!takeIntroduction())
        return drop(from, "an introduction nobody waits for");
    std::memcpy(&a.host, host.data(), sizeof a.host);
    if (a.host == 0)
        return std::make_unique<JoinRefused>(a.port == kJoinsTooOften ? "JTO" : nullptr);
    punchConnect(a);
    return nullptr;
}

// ---- 21, 22: map name and palette -------------------------------------------------------------

class MapName : public NetMessage {
public:
    explicit MapName(std::string name) : name(std::move(name)) {}
    void apply(const PeerLink&) override
    {
        if (netScreens().setMapName)
            netScreens().setMapName(name);
    }

private:
    std::string name;
};

class PalletChange : public NetMessage {
public:
    Pallet pallet;
    void apply(const PeerLink&) override { defaultPallet = pallet; }
};

Message decodePallet(ByteReader& in, const std::string& from)
{
    auto m = std::make_unique<PalletChange>();
    if (!m->pallet.read(in) || !whole(in))
        return drop(from, "palette of the wrong length");
    return m;
}

// The bytes after the type of a packet of fixed length (4, 5, 13, 14, 16);
// 0 for the others.
size_t fixedLength(int type)
{
    switch (type) {
    case 4:
    case 5:
        return 2;
    case 13:
    case 16:
        return 4;
    case 14:
        return 8;
    default:
        return 0;
    }
}

// Fixed-length packets: exactly their length after the type, else a line.
bool sized(const ByteReader& in, int type, const std::string& from, const char* what)
{
    if (in.remaining() == fixedLength(type))
        return true;
    drop(from, std::string(what) + " of the wrong length");
    return false;
}

bool onlineType(int type)
{
    return type == 18 || type == 19 || type == 20;
}

// Game packets only from the game host (or a replay), the online ones from
// the lobby server; 18 from either.
bool mayTake(int type, PacketSource source)
{
    const bool fromHost = source == PacketSource::Host || source == PacketSource::Replay;
    if (type == 18)
        return fromHost || source == PacketSource::Lobby;
    return onlineType(type) ? source == PacketSource::Lobby : fromHost;
}

// The checkpoint of the thread taking a packet: its type and SDL's clock,
// written in place.
void noteTaken(std::span<const uint8_t> packet)
{
    t2Point.reset("");
    t2Point << "do c" << int(int8_t(packet[0])) << " " << SDL_GetTicks() << "\n";
}

} // namespace

std::unique_ptr<NetMessage> decodeClientPacket(std::span<const uint8_t> packet, PacketSource source,
                                               const std::string& from)
{
    if (packet.empty())
        return drop(from, "empty packet");
    const int type = int8_t(packet[0]);
    if (!mayTake(type, source))
        return drop(from, "packet " + std::to_string(type) + " from a peer that may not send it");
    ByteReader in(packet.subspan(1));
    switch (type) {
    case 3:
        return decodeLobby(in, from);
    case 4: {
        if (!sized(in, type, from, "ready flag"))
            return nullptr;
        const int index = in.u8();
        return std::make_unique<ReadyFlag>(index, in.u8() != 0);
    }
    case 5: {
        if (!sized(in, type, from, "phase"))
            return nullptr;
        const int phase = in.u8();
        return std::make_unique<Phase>(phase, in.u8());
    }
    case 6:
        return decodePrintRequest(in, from);
    case 8:
        return decodeStructurePacket(in, from);
    case 9:
        return decodePositionPacket(in, from);
    case 10:
        return decodeSummaryPacket(in, from);
    case 13:
        if (!sized(in, type, from, "unit removal"))
            return nullptr;
        return std::make_unique<UnitRemoved>(in.i32());
    case 14: {
        if (!sized(in, type, from, "resources"))
            return nullptr;
        const float carbon = in.f32();
        return std::make_unique<Resources>(carbon, in.f32());
    }
    case 15:
    case 23:
        return decodeFigures(in, from, type == 15);
    case 16: {
        if (!sized(in, type, from, "world size"))
            return nullptr;
        in.u8();
        const int w = in.u8();
        const int h = in.u8();
        return std::make_unique<WorldSize>(w, h, in.u8());
    }
    case 17:
        return decodeSector(in, from);
    case 18:
        return decodeChat(in, from, source == PacketSource::Lobby);
    case 19:
        return decodeGameStatus(in, from);
    case 20:
        return decodeJoinAnswer(in, from);
    case 21: {
        std::string name = in.text8();
        if (!whole(in))
            return drop(from, "map name of the wrong length");
        return std::make_unique<MapName>(std::move(name));
    }
    case 22:
        return decodePallet(in, from);
    default:
        std::cout << "unrecognised packet " << type << std::endl;
        return nullptr;
    }
}

bool checkClientPacket(std::span<const uint8_t> packet, PacketSource source, const std::string& from)
{
    // A packet of fixed length is whole when its length is right: nothing
    // is made to check it.
    if (!packet.empty()) {
        const int type = int8_t(packet[0]);
        if (fixedLength(type) != 0 && mayTake(type, source) && packet.size() - 1 == fixedLength(type))
            return true;
    }
    return decodeClientPacket(packet, source, from) != nullptr;
}

void handleClientPacket(std::span<const uint8_t> packet)
{
    if (packet.empty())
        return;
    noteTaken(packet);
    // A recorded design request is never answered: nobody asks.
    if (packet[0] == 6)
        return;
    if (auto m = decodeClientPacket(packet, PacketSource::Replay, "replay"))
        m->apply(PeerLink());
}

namespace {

// A packet from the game host, recorded into the network world's replay
// when it is applied.
class Recorded : public NetMessage {
public:
    Recorded(std::span<const uint8_t> bytes, std::unique_ptr<NetMessage> inner)
        : bytes(bytes.begin(), bytes.end()), inner(std::move(inner)) {}
    void apply(const PeerLink& from) override
    {
        if (netWorld)
            netWorld->recordPacket(bytes);
        inner->apply(from);
    }

private:
    std::vector<uint8_t> bytes;
    std::unique_ptr<NetMessage> inner;
};

} // namespace

std::unique_ptr<NetMessage> decodeReceivedPacket(std::span<const uint8_t> packet, PacketSource source,
                                                 const std::string& from)
{
    if (!packet.empty())
        noteTaken(packet);
    auto m = decodeClientPacket(packet, source, from);
    if (!m || source != PacketSource::Host)
        return m;
    return std::make_unique<Recorded>(packet, std::move(m));
}
