#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "net/Inbox.h"
#include "net/PeerLink.h"

// What a host holds waiting for its main thread: of each connection (one
// player), of each address (every connection from it together) and of
// everybody. A packet past a connection's own budget cuts the connection off
// with data 4 (`kFlooded`). A packet past a shared one (its address's,
// everybody's) cuts off, to make room for it, the connection holding the
// most of it, when that one holds more than a fair share (the budget over
// those holding some of it; everybody's is shared out among addresses first,
// then among the connections of the address holding the most); else the
// packet is refused and nobody is cut off. Every budget is checked before
// anyone is cut off. An address holds at most two connections' worth, half
// of everybody's, so players behind one router each keep their own room and
// one address never fills the host.
inline constexpr size_t kMaxPendingPackets = 1024;
inline constexpr size_t kMaxPendingBytes = 16u << 20;
inline constexpr size_t kMaxAddressPackets = 2 * kMaxPendingPackets;
inline constexpr size_t kMaxAddressBytes = 2 * kMaxPendingBytes;
inline constexpr size_t kMaxWaitingBytes = 64u << 20;
// The longest join (0): the type, a name of at most 255 bytes, its zero.
inline constexpr size_t kMaxJoinBytes = 257;
// What ENet may hold of a connection that has not joined: a join and the
// little else a client sends before it is let in. ENet keeps a packet's
// whole length from its first fragment on, so a connection that starts a
// longer packet is cut off at once; strangers together hold at most this
// for each of a host's slots, and it counts as waiting.
inline constexpr size_t kMaxStrangerBytes = 16u << 10;
// How long a connection has to ask to join (send a join, 0) from its first
// datagram on.
inline constexpr uint32_t kJoinWaitMs = 5000;
// How long a connection may take over ENet's handshake, from its first
// datagram until it is made: a stranger that never answers the host's
// acknowledgement holds a slot no longer than this.
inline constexpr uint32_t kHandshakeWaitMs = 2000;
// Strangers: connections, those still in ENet's handshake among them, that
// have not asked to join. An address holds at most a few of them at once
// (players behind one router asking together), and strangers together at
// most half of a host's slots: the rest stay for players. Past that, the
// oldest stranger of the address holding the most of them is ended to make
// room for a newcomer, so a player's own connection, which is a stranger
// only until it asks to join, is ended only by more addresses than strangers
// are allowed.
inline constexpr size_t kStrangersPerAddress = 4;
inline constexpr size_t kMaxStrangers = 128;
// An admission's lines of an address (refusals of packets and of
// connections, connections made, cut off, refused as a second game host's)
// are told at most one of each kind a second for each address, and all of
// them together at most `kLinesAtOnce` at once, then one each
// `kLineEveryMs`, however many addresses send: past that an address's line
// is folded into one line of its kind for all the addresses past the pace,
// told at most once a second.
inline constexpr uint32_t kLinesAtOnce = 16;
inline constexpr uint32_t kLineEveryMs = 250;
// How many addresses a pass of `tellHeld` looks at, at most: those due
// beyond wait for the next pass, so no pass holds the admission long.
inline constexpr size_t kAddressesAPass = 1024;
// How many chat lines (18) a player gets at once, then how often one more.
inline constexpr uint32_t kChatBurst = 5;
inline constexpr uint32_t kChatLineMs = 500;
// The same for lobby changes: lobby records (2) and ready presses (4).
inline constexpr uint32_t kLobbyBurst = 8;
inline constexpr uint32_t kLobbyChangeMs = 250;
// A connection that sends nothing but refused packets (for any reason, its
// rates too) is cut off after this many in a row, or after at least
// `kRefusedRunMin` of them over this long. A player sending at a person's
// pace has some of them taken between, which starts the count again.
inline constexpr uint32_t kRefusedRunPackets = 500;
inline constexpr uint32_t kRefusedRunMin = 20;
inline constexpr uint32_t kRefusedRunMs = 10000;
// Nor is a connection refused faster than a person could be, whatever it has
// taken between: past `kRefusedRunPackets` refusals at once, then one each
// this long (50 a second), it is cut off, whether the admission refused them
// or the main thread as it applied them. A packet taken now and then does
// not keep a flooder on; a person pressing, typing or chatting faster than
// the rates (a held key repeats about 25 times a second) stays well within.
inline constexpr uint32_t kRefusedPaceMs = 20;

/**
 * A host's admission of what its clients send: for each packet it decides to
 * refuse it, queue it for the main thread, or cut its connection off. It
 * alone counts and logs refusals, its own and those the main thread makes
 * as it applies a packet: at most one line a second for each address,
 * naming how many packets it refused and why; the connections it refused
 * (connects not answered, connections refused as they were made or ended
 * before joining) are counted apart, in a line of their own at the same
 * pace. The lines telling a connection made, one cut off, and a second game
 * host's connection refused ("dup killed") keep an address's pace too, each
 * kind its own, naming how many the second held back. All of them keep one
 * pace in all as well (`kLinesAtOnce`, `kLineEveryMs`): past it, what an
 * address had to tell is folded into one line of its kind for all such
 * addresses, "M addresses: N connections refused: …", at most one a second
 * of each kind, and no count is lost. What is left is told once a second
 * has passed (`tellHeld`), or at once as the address is gone (its last
 * connection ended and nothing it sent waits: no line of it comes after),
 * if it was not gone already within the second. An address is remembered
 * while it holds a line back and for a second after its last, so
 * reconnecting restarts no pace.
 *
 * What a connect, a packet or an end costs does not grow with the addresses
 * remembered: each address is looked at again only when it has a line due or
 * is due to be forgotten, in the order they fall due (`tellHeld`), never in
 * a walk of them all.
 *
 * Its records last as long as the server role: `open` starts them empty,
 * `shut` stops admitting when the role ends and tells at once what was left
 * untold, and `clear` forgets them once the role's thread has stopped and
 * the inbox has dropped what they counted. While shut every packet is
 * refused, untold and unrecorded.
 *
 * A connection is recorded when it is first seen (`handshaking`,
 * `connected`) and forgotten once it has ended (`closed`) and nothing of it
 * waits; a packet of a connection the records do not hold (it has ended,
 * whatever ended it) or of one that has ended or been cut off is refused,
 * untold, and makes no record afresh. A connection that has not joined (its
 * player index is still 0) may send one join at a time and nothing else, and
 * must ask to join within `kJoinWaitMs` of its first datagram. Strangers are held to `kStrangersPerAddress` and `kMaxStrangers`.
 * Packets waiting are counted per connection, per address and in total
 * until the main thread applies or drops them (`released`), and so is what
 * ENet holds of the connections that have not joined; no count goes below
 * zero, and a release the records do not hold changes nothing.
 * Each player let in has its own chat lines and lobby changes; one who
 * leaves leaves what it owed of them with its address, and the next player
 * from the address to chat or change the lobby starts from there, so a
 * reconnect refills nothing. Its clock only goes forward. Safe on any thread.
 */
class Admission {
public:
    enum class Verdict { Refuse, Queue, CutOff };

    // The sending connection as the network thread sees it.
    struct Sender {
        PeerLink link;          // the connection (its id is the record's key)
        uint32_t address = 0;   // the peer's address (its host)
        bool joined = false;    // the host has given it a player
    };

    // Reads a packet into its message; null with `fault` set when refused.
    using Decoder = std::function<std::unique_ptr<NetMessage>(std::span<const uint8_t>, std::string& fault)>;

    // The server role begins: packets are admitted from now on, into empty records.
    void open();
    // The server role ends: no packet is admitted from now on, and what the
    // addresses held back is told at once, folded into a line of each kind.
    void shut();
    // Forgets every record and admits nothing until `open` (the server role
    // has ended and the inbox has dropped what the records counted); what
    // was left untold is told first, as by `shut`.
    void clear();

    // A peer was seen in ENet's handshake at `now` (its first datagram, on
    // the host's clock): it counts against its address from now on, has
    // `kHandshakeWaitMs` to be made and `kJoinWaitMs` to ask to join.
    void handshaking(const Sender& from, uint32_t now);
    // A connection was made at `now`: it has `kJoinWaitMs` to ask to join,
    // from its first datagram when its handshake was seen.
    void connected(const Sender& from, uint32_t now);
    // Whether the host answers a connect from the address at `now`, given
    // the strangers the host holds of it and of everybody: not when the
    // address holds `kStrangersPerAddress` already, nor when strangers hold
    // `kMaxStrangers` and the address one of them. A newcomer from an address
    // holding none is taken past `kMaxStrangers` only by a host that `makesRoom`
    // (the server role's, whose `lateJoiners` ends the oldest stranger of the
    // address holding the most); a host that does not (the program's own,
    // outside the server role) holds no more than `kMaxStrangers`. A connect
    // not answered is counted and told as a refusal.
    bool takesConnect(uint32_t address, size_t ofAddress, size_t ofAll, uint32_t now, bool makesRoom);
    // A connection from the address that the host ended at once as it was
    // made, before it had a player (foreign connect data, one no introduction
    // of the lobby server's expects or came for in time), or still in ENet's
    // handshake too long: counted and told as a refusal of the address.
    // Without a server role, told at once.
    void refusedMade(uint32_t address, const std::string& reason, uint32_t now);
    // A connection from the address that the program refused as a second
    // game host's (data 5): told on standard output, "dup killed", at an
    // address's pace ("dup killed x3" for three held back).
    void duplicate(uint32_t address, uint32_t now);
    // Tells (on standard output) that a connection from the address and port
    // was made at `now`, or holds the line back for the next one.
    void tellConnected(uint32_t address, uint16_t port, uint32_t now);
    // Decides for one packet arriving at `now` (SDL milliseconds). Queue: the
    // message is in `message` and counts as waiting until `released`.
    // CutOff: the sender is cut off. Every connection cut off by this packet
    // (the sender, or the one holding the most of a shared budget the packet
    // would overflow) is appended to `cut`: the caller disconnects it (data 4)
    // and drops what it has waiting, which counts for nothing from now on;
    // whatever it sends afterwards is refused unlogged.
    Verdict admit(const Sender& from, std::span<const uint8_t> packet, uint32_t now, const Decoder& decode,
                  std::unique_ptr<NetMessage>& message, std::vector<PeerLink>& cut);
    // What ENet holds at `now` of the connections that have not joined: each
    // listed with its bytes (those not listed hold nothing). It counts as
    // waiting; a connection holding more than `kMaxStrangerBytes` is cut off
    // and appended to `cut`, as `admit` does.
    void strangersHold(std::span<const std::pair<Sender, size_t>> held, uint32_t now, std::vector<PeerLink>& cut);
    // Appends to `late` each connection seen `kJoinWaitMs` or more before
    // `now` that has not asked to join, each seen in ENet's handshake
    // `kHandshakeWaitMs` or more before `now` that is not made yet, and,
    // while strangers are more than `kMaxStrangers`, the oldest stranger of
    // the address holding the most of them (of those holding as many, the
    // one whose oldest is older): the caller ends each at once (data 2), and
    // nothing more of it is taken. Each is counted and told as a refusal.
    void lateJoiners(uint32_t now, std::vector<PeerLink>& late);
    // Tells at `now` what each address held back that is due (at most one
    // line of a kind a second), forgets the addresses that have gone quiet,
    // and tells the folded lines. It looks only at the addresses due, oldest
    // due first, at most `kAddressesAPass` of them. The server role's thread
    // calls it at each pass.
    void tellHeld(uint32_t now);
    // A queued packet of the connection has been applied or dropped.
    void released(uint32_t id, size_t bytes);
    // A queued packet of the connection that the main thread refused as it
    // applied it (out of its sender's phase, a design not asked for, a
    // command with no game running): counted and told with its address's
    // other refusals, and counted against the connection's pace of
    // refusals with those the admission made. A connection refused faster
    // than a person could be is cut off and appended to `cut`, as `admit`
    // does: the caller disconnects it (data 4) and drops what it has
    // waiting. A connection the records do not hold has the reason told at
    // once; one cut off already has it neither counted nor told.
    void refusedWhenApplied(uint32_t id, const std::string& reason, uint32_t now, std::vector<PeerLink>& cut);
    // The connection ended: it is forgotten once nothing of it waits; its
    // address keeps what it owed of its chat and lobby allowance while that
    // is not refilled, and is told what it had left untold.
    void closed(uint32_t id, uint32_t now);

    // What waits now of the address, and of everybody (bytes).
    std::pair<size_t, size_t> waitingOf(uint32_t address);
    size_t waitingBytes();
    // How many connections and addresses the records hold now.
    std::pair<size_t, size_t> recordsHeld();

private:
    // Credit in milliseconds: a burst, refilled with time.
    struct Bucket {
        uint32_t credit = 0;
        uint32_t last = 0;
        bool fresh = true;
        bool take(uint32_t burst, uint32_t each, uint32_t now);
        bool full(uint32_t burst, uint32_t each, uint32_t now) const;
    };
    // A player's chat lines and lobby changes.
    struct Allowance {
        Bucket chat, lobby;
        bool full(uint32_t now) const;
        // How long after `now` it is full again (0: full now).
        uint32_t untilFull(uint32_t now) const;
    };
    // The kinds of line told of an address, each at its own pace: packets
    // refused (by why), connections refused (by why, connects not answered
    // among them), connections cut off (by why), connections made (by port)
    // and connections refused as a second game host's.
    enum Kind { Packets, Refused, Cut, Made, Dups, kKinds };
    using Reasons = std::vector<std::pair<std::string, uint32_t>>;   // in order first met, with counts
    // Lines of one kind for an address not yet told, and when it last told
    // one (on `ticks`).
    struct Lines {
        Reasons untold;
        uint64_t toldAt = 0;
        bool told = false;
        bool due(uint64_t now) const;
    };
    // Never, on `ticks`.
    static constexpr uint64_t kNever = ~uint64_t(0);
    struct Address {
        int connections = 0;
        size_t packets = 0;
        size_t bytes = 0;
        std::vector<Allowance> owed;   // what players who left still owed, oldest first
        Lines lines[kKinds];
        uint64_t goneAt = 0;   // when it last told what was left as it went
        bool wentBefore = false;
        uint64_t wakeAt = kNever;   // when `tellHeld` looks at it next
    };
    struct Connection {
        PeerLink link;
        uint32_t address = 0;
        size_t packets = 0;   // its packets queued and not yet released
        size_t bytes = 0;
        size_t held = 0;      // what ENet holds of it (not joined), as last told
        Allowance allowance;   // once `allowed`: taken at its first chat line or lobby change
        bool allowed = false;
        bool open = true;
        bool cutOff = false;
        bool joinWaiting = false;
        bool asked = false;   // it has sent a join that was taken, or joined
        bool handshake = false;   // seen in ENet's handshake and not made yet
        uint32_t seen = 0;        // when first seen
        uint32_t refusedRun = 0;
        uint32_t runStart = 0;
        uint32_t refused = 0;   // every refusal of it
        Bucket refusals;        // what it may yet be refused at `kRefusedPaceMs`
    };
    // A connection to cut off to make room, and the budget it is cut off for.
    struct Victim {
        Connection* connection;
        std::string why;
    };
    void restart(bool admit);
    uint32_t advance(uint32_t now);
    // The connection's record, null once it has ended (or was never made).
    Connection* find(const Sender& from);
    // The connection's record, made when it is first seen.
    Connection& arrived(const Sender& from, uint32_t now);
    static bool stranger(const Connection& c);
    // While strangers are more than `kMaxStrangers`, ends the oldest of the
    // address holding the most of them (of those holding as many, the one
    // whose oldest is older), appending each to `late`.
    void crowdOut(uint32_t now, std::vector<PeerLink>& late);
    Allowance& allowanceOf(Connection& c, Address& a);
    Verdict makeRoom(Connection& c, Address& a, size_t bytes, std::vector<Victim>& victims, std::string& why);
    Connection* victimOf(Connection& c, bool packets, bool sameAddress, const std::vector<Victim>& chosen);
    Verdict refuse(Connection& c, Address& a, const std::string& reason, uint32_t now, std::vector<PeerLink>& cut);
    // One more refusal of the connection at `now`: whether it is now refused
    // faster than a person could be.
    static bool outran(Connection& c, uint32_t now);
    static std::string fasterThanAPerson(const Connection& c);
    void setHeld(Connection& c, size_t bytes);
    Verdict cutOff(Connection& c, const std::string& why, std::vector<PeerLink>& cut);
    // Ends a connection for the reason, counted and told as a refusal.
    void dismiss(Connection& c, const std::string& reason, std::vector<PeerLink>& out);
    void forget(Connection& c);
    // One more of the kind for the reason: told now if the address's pace
    // allows, else held back.
    void count(uint32_t address, Address& a, Kind kind, const std::string& reason);
    // One more connection of the address refused for the reason.
    void refuseConnection(uint32_t address, const std::string& reason);
    // Whether a line may be told now within the pace in all.
    bool lineInAll();
    // Lines past the pace in all, of one kind: the reasons (or counts) of
    // every address folded in, and how many addresses' lines. `tellHeld`
    // tells them, at most once a second, once its pass has folded what was due.
    struct Folded {
        Reasons untold;
        uint32_t lines = 0;
        uint64_t toldAt = 0;
        bool told = false;
    };
    // Folds the address's untold lines of the kind into the line of all the
    // addresses past the pace.
    void foldIn(uint32_t address, Lines& l, Kind kind);
    // Tells the address's line of the kind now, or folds it in past the pace
    // in all: what it held back, or the one reason given (nothing held back).
    void tellKind(uint32_t address, Address& a, Kind kind, const std::string* one = nullptr);
    void tellFolded(Kind kind, bool whenever);
    // Tells the address's lines left untold: those due (all of them with
    // `all`), packets refused only while none of its packets waits if
    // `gone`; whether it told any.
    bool tellLines(uint32_t address, Address& a, bool all, bool gone = false);
    // The address is gone, or no longer waits for anything: what it held back is told.
    void tellGone(uint32_t address, Address& a);
    // Tells at once everything left untold, folded, whatever the pace.
    void tellLeft();
    // When the address may be forgotten: nobody is connected from it,
    // nothing of it waits or is left untold, what its players owed has
    // refilled and a second has passed since its last line; `kNever` while
    // any of that does not hold.
    uint64_t quietAt(Address& a) const;
    // Has `tellHeld` look at the address when it next has a line due or may
    // be forgotten (each address is on the wheel at most once while its time
    // stands or comes sooner).
    void schedule(uint32_t address, Address& a);
    // `tellHeld`'s look at the address woken for `at`: its lines due told,
    // and it is forgotten, or woken again when next it has to be.
    void wake(uint32_t address, uint64_t at);

    std::mutex lock;
    bool admitting = false;
    uint32_t clock = 0;
    bool clockSet = false;
    uint64_t ticks = 0;   // the clock without its wrap: milliseconds since the records began
    std::unordered_map<uint32_t, Connection> connections;   // by connection id; walked at each pass and when a budget is full
    std::unordered_map<uint32_t, Address> addresses;         // by address host
    std::deque<std::pair<uint32_t, uint32_t>> joinsDue;       // connection ids and when seen, oldest first
    std::deque<std::pair<uint32_t, uint32_t>> handshakesDue;  // the same of those seen in the handshake
    std::vector<uint32_t> holding;                            // connections ENet holds something of
    std::vector<Connection*> crowd;                           // `crowdOut`'s strangers, by address
    std::vector<std::pair<size_t, size_t>> crowdOf;           // each address's of them, not yet ended
    size_t total = 0;
    // When each address is looked at next (on `ticks`), in a slot for each
    // millisecond of a wheel that turns once in `kWheelMs`, further than any
    // address waits (a second after its last line, or until what its players
    // owed has refilled); an entry whose address's `wakeAt` has moved since
    // is passed over.
    using Wake = std::pair<uint64_t, uint32_t>;
    static constexpr uint64_t kWheelMs = 4096;
    std::vector<std::vector<Wake>> wheel = std::vector<std::vector<Wake>>(kWheelMs);
    uint64_t wheelNext = 0;        // the first millisecond's slot not yet looked at through
    std::vector<Wake> turning;     // the slot being looked at
    Bucket linesInAll;         // every line's pace in all
    Folded folded[kKinds];     // what was past it
};

// The admission of the host this process runs.
Admission& admission();

// The text naming an address in console lines.
std::string addressName(uint32_t address);
