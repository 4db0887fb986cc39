#pragma once

#include <list>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "world/Event.h"

class ByteReader;
class ByteWriter;
class Unit;

// The place-data record that carries a command: the location (x, y, z and
// the face code w, f32 each), the target's id (0: none), the flags (bit 0
// Shift held, bit 1 the local player's path finding), the number of selected
// units (u32) and their ids, in selection order.
void writePlaceData(ByteWriter& out, glm::vec4 loc, int target, const std::list<Unit*>& selection);
// Packet 11: the right-click command, to the host.
void sendAAPacket(glm::vec4 loc, int target, const std::list<Unit*>& selection);
// Packet 12: an ability's use, the record and then the ability's index in
// the first selected unit's design, to the host.
void sendCBPacket(glm::vec4 loc, int target, const std::list<Unit*>& selection, int ability);

/**
 * A right-click command of faction `pid`, digested on the main thread: each
 * listed unit that is registered and `pid`'s takes the command. Other ids
 * are skipped (a Shift selection may hold other players' units). A `pid`
 * that is no player, or the neutral one, commands nothing.
 */
class AAEvent : public Event {
public:
    AAEvent(glm::vec4 loc, int uid, int pid, bool que, bool absPath, std::vector<int> sel)
        : loc(loc), uid(uid), pid(pid), que(que), absPath(absPath), sel(std::move(sel)) {}
    void digest() override;

    glm::vec4 loc;
    int uid;               // the target unit, 0 none
    int pid;               // the faction that gave the command
    bool que;              // Shift: queued behind the existing orders
    bool absPath;          // the sender's path finding
    std::vector<int> sel;  // unit ids, in selection order

protected:
    // Whether `pid` is a player who may command (1 .. players - 1).
    bool senderIsPlayer() const;
};

/**
 * An ability's target click of faction `pid`: the ability at index `ability`
 * of the first listed unit's design, that unit being registered and `pid`'s,
 * gets the point, the target and `pid`'s listed units. Anything else does
 * nothing. The sender's path finding is left alone.
 */
class CBEvent : public AAEvent {
public:
    CBEvent(glm::vec4 loc, int uid, int pid, bool que, bool absPath, std::vector<int> sel, int ability)
        : AAEvent(loc, uid, pid, que, absPath, std::move(sel)), ability(ability) {}
    void digest() override;

    int ability;
};

// Readers of a command packet's body (the bytes after the type byte) for the
// faction `pid` the sender is bound to. Packet 11's body is the record and a
// zero byte, 12's the record, the ability's index and a zero byte. A body
// that is short or long by any byte, whose count does not match the ids that
// fill it (checked before anything is allocated), or whose location is not
// finite is refused whole: null, with `fault` saying why.
std::unique_ptr<AAEvent> readAAEvent(ByteReader& in, int pid, std::string& fault);
std::unique_ptr<CBEvent> readCBEvent(ByteReader& in, int pid, std::string& fault);
// A whole command packet (type byte 11 or 12 first): its event, or null when
// refused (another type is refused too), with `fault` saying why.
std::unique_ptr<AAEvent> readCommandPacket(std::span<const uint8_t> packet, int pid, std::string& fault);
// The same, a refusal told in one line naming `from` on standard error.
std::unique_ptr<AAEvent> readCommandPacket(std::span<const uint8_t> packet, int pid, const char* from);
