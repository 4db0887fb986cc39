#pragma once

#include <atomic>

#include <glm/glm.hpp>

#include "engine/ByteStream.h"
#include "engine/Recycle.h"

class Ability;
class AAttack;
class AMine;
class ARepair;
class Unit;

// Order ids: each new order takes the counter's value, which then grows by
// one; starts at 1, so no order has id 0. Orders are made on the network
// thread's side of a client too, hence atomic.
extern std::atomic<int> orderGen;

// The order kinds' type codes, as records carry them.
enum class OrderType : int { Wait = 1, Move = 2, Channel = 3, Follow = 4, AttackMove = 5, ProxMove = 6 };

/**
 * One entry of a unit's order queue, told apart by a one-byte type code
 * (`OrderType`).
 * Copies and clones keep the id; a destroyed order has id -1. Orders come
 * and go every tick: their memory is recycled (engine/Recycle.h).
 */
class Order : public Recycled {
public:
    Order() : uuid(orderGen.fetch_add(1)) {}
    Order(const Order& o) : uuid(o.uuid) {}
    Order& operator=(const Order&) = delete;
    virtual ~Order() { uuid = -1; }

    // One tick of the front order of the unit's queue; dt in 14 ms ticks,
    // may be 0. True when the order is done. The tick may change the queue.
    virtual bool tick(int dt, Unit* u) = 0;
    virtual int getType() const = 0;
    // A copy with every field and the same id, owned by the caller.
    virtual Order* clone() const = 0;
    virtual bool isMove() const { return false; }
    // Reads the record after its code byte; false when it is cut short.
    virtual bool read(ByteReader& in) = 0;
    // Writes the whole record, code byte first.
    virtual void write(ByteWriter& out) const = 0;

    int getUUID() const { return uuid; }

protected:
    int uuid;
};

/** Waits a number of ticks. */
class WaitOrder : public Order {
public:
    explicit WaitOrder(int time) : time(time) {}

    bool tick(int dt, Unit* u) override;
    int getType() const override { return int(OrderType::Wait); }
    Order* clone() const override { return new WaitOrder(*this); }
    bool read(ByteReader& in) override;
    void write(ByteWriter& out) const override;

    int getTime() const { return time; }

private:
    int time;   // ticks left
};

/**
 * Moves to a point; done within `prox` of it, or after more than 100 ticks
 * in all without getting closer.
 */
class MoveOrder : public Order {
public:
    MoveOrder(glm::vec3 dest, float prox) : dest(dest), prox(prox) {}

    bool tick(int dt, Unit* u) override;
    int getType() const override { return int(OrderType::Move); }
    Order* clone() const override { return new MoveOrder(*this); }
    bool isMove() const override { return true; }
    bool read(ByteReader& in) override;
    void write(ByteWriter& out) const override;

    glm::vec3 getDest() const { return dest; }
    float getProx() const { return prox; }

protected:
    // The move steps shared by the move kinds.
    bool moveTick(int dt, Unit* u);

    glm::vec3 dest;
    float dist = -1;   // squared distance seen at the previous tick; -1 before the first
    int fails = 0;     // ticks without progress, never reset
    float prox;
};

/** Moves to a point, attacking what comes within reach on the way. */
class AttackMoveOrder : public MoveOrder {
public:
    AttackMoveOrder(glm::vec3 dest, float prox) : MoveOrder(dest, prox) {}

    bool tick(int dt, Unit* u) override;
    int getType() const override { return int(OrderType::AttackMove); }
    Order* clone() const override { return new AttackMoveOrder(*this); }
};

/**
 * Moves within `prox` of another unit, following it. A negative `prox`
 * hovers above the target and ends only when the target is gone or reached.
 */
class ProxMoveOrder : public MoveOrder {
public:
    ProxMoveOrder(int uid, float prox) : MoveOrder(glm::vec3(0.0f), prox), uid(uid) {}

    bool tick(int dt, Unit* u) override;
    int getType() const override { return int(OrderType::ProxMove); }
    Order* clone() const override { return new ProxMoveOrder(*this); }
    bool read(ByteReader& in) override;
    void write(ByteWriter& out) const override;

    int getTarget() const { return uid; }

private:
    int uid;
};

/** Follows another unit and joins its repair or channel; lasts while the target lives. */
class FollowOrder : public Order {
public:
    explicit FollowOrder(int uid) : uid(uid) {}

    bool tick(int dt, Unit* u) override;
    int getType() const override { return int(OrderType::Follow); }
    Order* clone() const override { return new FollowOrder(*this); }
    bool isMove() const override { return true; }
    bool read(ByteReader& in) override;
    void write(ByteWriter& out) const override;

    int getTarget() const { return uid; }

private:
    int uid;
};

/**
 * Channels an ability on a target until the ability ends the channel (sets
 * the unit's channel to null). `uid` is the target unit's id, or for build
 * and upgrade abilities the ability's index in the design.
 */
class ChannelOrder : public Order {
public:
    ChannelOrder(Ability* able, int uid, glm::vec3 loc) : able(able), uid(uid), loc(loc) {}

    bool tick(int dt, Unit* u) override;
    int getType() const override { return int(OrderType::Channel); }
    Order* clone() const override { return new ChannelOrder(*this); }
    bool read(ByteReader& in) override;
    // Written only for an order with an ability (its type code is the record's).
    void write(ByteWriter& out) const override;

    Ability* getAble() const { return able; }
    int getTarget() const { return uid; }
    void setTarget(int id)
    {
        uid = id;
        approaches = 0;
    }
    glm::vec3 getLoc() const { return loc; }
    void setLoc(glm::vec3 v) { loc = v; }
    glm::vec3 getSubLoc() const { return subLoc; }
    void setSubLoc(glm::vec3 v) { subLoc = v; }
    // The walks toward the target begun since the unit was last within reach
    // of it: an approach ends only there, or where the unit gets no nearer.
    int getApproaches() const { return approaches; }
    void setApproaches(int n) { approaches = n; }

private:
    Ability* able;   // not owned; may be null
    int uid;
    glm::vec3 loc;
    glm::vec3 subLoc{0.0f};   // the ability's working point; never in a record
    int approaches = 0;       // never in a record
};

// A new order of the type code with placeholder fields for its `read`; an
// unknown code prints "invalid order type<code>" on standard output and
// gives null.
Order* genOrder(char code);

// Reads one whole order record (code byte and payload); null for an unknown
// code, a record cut short or a field out of range (see UnitRecords.h).
Order* readOrder(ByteReader& in);

// The channel abilities that orders read from a record point at; no order
// deletes its ability.
extern ARepair repairChannel;
extern AMine mineChannel;
extern AAttack attackChannel;
