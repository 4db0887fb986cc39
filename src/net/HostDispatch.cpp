// What a game host takes from its clients: decoded on the network thread,
// applied on the main thread for the player whose peer sent it. A peer
// without a player may only ask to join; a command acts only for its
// sender's faction.
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

#include <SDL.h>

#include "engine/Analytic.h"
#include "engine/ByteStream.h"
#include "net/Admission.h"
#include "net/Decoding.h"
#include "net/Inbox.h"
#include "net/Network.h"
#include "net/Service.h"
#include "units/Player.h"
#include "world/Commands.h"
#include "world/World.h"

namespace {

using Message = std::unique_ptr<NetMessage>;
using decoding::closed;
using decoding::whole;

// Refuses a packet: the fault is for the host's admission to count and tell.
Message refuse(std::string& fault, std::string why)
{
    fault = std::move(why);
    return nullptr;
}

// Whether the connection of a packet that makes or changes a player still
// lasts; once it has ended the packet is refused: its player is on its way
// out (or would stand on a dead link), whatever order the main thread hears
// of the end and the packet in.
bool stillConnected(const PeerLink& from, int type)
{
    if (isCurrent(from))
        return true;
    refuseApplied(from, "packet " + std::to_string(type) + " of a connection that has ended");
    return false;
}

/**
 * A packet of a player: applied only when its peer belongs to a player of
 * the network world, with that player's index. One that changes the player
 * (its lobby record, ready flag, loading, a design) is refused once its
 * connection has ended.
 */
class PlayerMessage : public NetMessage {
public:
    explicit PlayerMessage(int type, bool changesPlayer = true) : type(type), changesPlayer(changesPlayer) {}
    void apply(const PeerLink& from) override
    {
        if (changesPlayer && !stillConnected(from, type))
            return;
        const int pid = playerOfPeer(from);
        if (pid < 1) {
            refuseApplied(from, "packet " + std::to_string(type) + " from a peer without a player");
            return;
        }
        applyFor(pid);
    }

protected:
    virtual void applyFor(int pid) = 0;
    int type;
    bool changesPlayer;
};

// A connection that has ended by the time its join applies (cut off, left,
// refused) is let in by nobody.
class Join : public NetMessage {
public:
    explicit Join(std::string name) : name(std::move(name)) {}
    void apply(const PeerLink& from) override
    {
        if (!stillConnected(from, 0))
            return;
        if (playerOfPeer(from) >= 0) {
            refuseApplied(from, "a second join");
            return;
        }
        if (hostLobbyHooks().join)
            hostLobbyHooks().join(from, name);
    }

private:
    std::string name;
};

class LobbyRecord : public PlayerMessage {
public:
    LobbyRecord() : PlayerMessage(2) {}
    Player record;

protected:
    void applyFor(int pid) override
    {
        if (hostLobbyHooks().lobbyRecord)
            hostLobbyHooks().lobbyRecord(pid, record);
    }
};

// The index a client sends is not read: only the sender's own flag changes.
class Ready : public PlayerMessage {
public:
    explicit Ready(bool ready) : PlayerMessage(4), ready(ready) {}

protected:
    void applyFor(int pid) override
    {
        if (hostLobbyHooks().ready)
            hostLobbyHooks().ready(pid, ready);
    }

private:
    bool ready;
};

class PhaseOf : public PlayerMessage {
public:
    PhaseOf(int phase, int argument) : PlayerMessage(5), phase(phase), argument(argument) {}

protected:
    void applyFor(int pid) override
    {
        if (hostLobbyHooks().phase)
            hostLobbyHooks().phase(pid, phase, argument);
    }

private:
    int phase;
    int argument;
};

class PrintImage : public PlayerMessage {
public:
    PrintImage(std::string name, std::vector<uint8_t> image)
        : PlayerMessage(7), name(std::move(name)), image(std::move(image)) {}

protected:
    void applyFor(int pid) override
    {
        if (hostLobbyHooks().print)
            hostLobbyHooks().print(pid, name, image);
    }

private:
    std::string name;
    std::vector<uint8_t> image;
};

// 11 and 12: the command's event, queued on the running world for the sender.
class Command : public PlayerMessage {
public:
    Command(int type, std::unique_ptr<AAEvent> e) : PlayerMessage(type, false), event(std::move(e)) {}
    void apply(const PeerLink& from) override
    {
        if (!netWorld || !netWorld->isRunning()) {
            refuseApplied(from, "command packet " + std::to_string(type) + " while no game runs");
            return;
        }
        PlayerMessage::apply(from);
    }

protected:
    void applyFor(int pid) override
    {
        event->pid = pid;
        netWorld->addEvent(event.release());
    }

private:
    std::unique_ptr<AAEvent> event;
};

// 18: a client's chat line, shown and passed on as its sender's, whatever
// faction the packet names.
class Chat : public PlayerMessage {
public:
    Chat(int kind, std::string text) : PlayerMessage(18, false), kind(kind), text(std::move(text)) {}

protected:
    void applyFor(int pid) override
    {
        if (!netWorld)
            return;
        netWorld->getChat(pid, kind, text);
        netWorld->relayChat(pid, kind, text);
    }

private:
    int kind;
    std::string text;
};

// Connections whose refused lobby record has its notice queued and not yet
// applied, under their own lock (the network thread adds, the main thread
// removes).
std::mutex owedLock;
std::unordered_set<uint32_t> owed;

// A lobby record of the player's refused: it is told the lobby again. Taken
// off the owed set as it applies (a record refused from then on is not
// covered by what it sends) or, dropped unapplied, as it goes.
class RecordRefused : public PlayerMessage {
public:
    explicit RecordRefused(uint32_t connection) : PlayerMessage(2), connection(connection) {}
    ~RecordRefused() override { settle(); }

protected:
    void applyFor(int pid) override
    {
        settle();
        if (hostLobbyHooks().recordRefused)
            hostLobbyHooks().recordRefused(pid);
    }

private:
    void settle()
    {
        if (settled)
            return;
        settled = true;
        std::lock_guard hold(owedLock);
        owed.erase(connection);
    }

    uint32_t connection;
    bool settled = false;
};

Message decodeJoin(ByteReader& in, std::string& fault)
{
    std::string name = in.cstr();
    if (!whole(in))
        return refuse(fault, "join of the wrong length");
    return std::make_unique<Join>(std::move(name));
}

Message decodeLobbyRecord(ByteReader& in, std::string& fault)
{
    auto m = std::make_unique<LobbyRecord>();
    if (!m->record.readLobby(in) || !closed(in))
        return refuse(fault, "lobby record refused");
    return m;
}

Message decodePrintImage(ByteReader& in, std::string& fault)
{
    std::string name = in.text8();
    if (!in.ok())
        return refuse(fault, "design image cut short");
    std::vector<uint8_t> image(in.rest().begin(), in.rest().end());
    return std::make_unique<PrintImage>(std::move(name), std::move(image));
}

Message decodeChat(ByteReader& in, std::string& fault)
{
    in.u8();   // the sender the client names: the host knows better
    const int kind = in.u8();
    std::string text = in.text8();
    if (!closed(in))
        return refuse(fault, "chat of the wrong length");
    // 0 to everyone, 1 to the sender's team: nothing else is passed on.
    if (kind != 0 && kind != 1)
        return refuse(fault, "chat of kind " + std::to_string(kind));
    return std::make_unique<Chat>(kind, std::move(text));
}

} // namespace

void refuseApplied(const PeerLink& from, const std::string& reason)
{
    std::vector<PeerLink> cut;
    admission().refusedWhenApplied(from.id, reason, hostNow(), cut);
    // A sender refused faster than a person could be goes as the admission's
    // own cut-offs do: told with data 4 (one without a player at once), and
    // nothing more of it applied.
    for (const PeerLink& link : cut) {
        endConnection(link, kFlooded);
        inbox::dropFrom(link);
    }
}

std::unique_ptr<NetMessage> lobbyRecordRefused(uint32_t connection)
{
    std::lock_guard hold(owedLock);
    if (!owed.insert(connection).second)
        return nullptr;
    return std::make_unique<RecordRefused>(connection);
}

std::unique_ptr<NetMessage> decodeServerPacket(std::span<const uint8_t> packet, std::string& fault)
{
    if (packet.empty())
        return refuse(fault, "empty packet");
    const int type = int8_t(packet[0]);
    t2Point.str("do s" + std::to_string(type) + "\n");
    ByteReader in(packet.subspan(1));
    switch (type) {
    case 0:
        return decodeJoin(in, fault);
    case 2:
        return decodeLobbyRecord(in, fault);
    case 4:
    case 5: {
        const int a = in.u8();
        const int b = in.u8();
        if (!whole(in))
            return refuse(fault, "packet " + std::to_string(type) + " of the wrong length");
        if (type == 4)
            return std::make_unique<Ready>(b != 0);
        return std::make_unique<PhaseOf>(a, b);
    }
    case 7:
        return decodePrintImage(in, fault);
    case 11:
    case 12: {
        // The sender's index is set when applied.
        auto e = readCommandPacket(packet, 0, fault);
        if (!e)
            return nullptr;
        return std::make_unique<Command>(type, std::move(e));
    }
    case 18:
        return decodeChat(in, fault);
    default:
        return refuse(fault, "packet " + std::to_string(type) + " is not for a host");
    }
}
