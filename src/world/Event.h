#pragma once

#include <span>
#include <vector>

#include <glm/glm.hpp>

#include "units/UnitStats.h"

class Module;

/**
 * A change to the world applied later, on the main thread, when the game
 * loop digests the world's event queue (`World::addEvent`, which any thread
 * may call). The queue owns an event from `addEvent` until it is digested
 * and deleted; a world deleted first deletes its events undigested.
 * Every digest acts on `theWorld`.
 */
class Event {
public:
    Event() = default;
    virtual ~Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    virtual void digest() = 0;
};

/** The host removed a unit: takes it out of a client's world. */
class UDEvent : public Event {
public:
    explicit UDEvent(int uid) : uid(uid) {}
    void digest() override;
    int getUID() const { return uid; }

private:
    int uid;
};

/**
 * Modules a structure record replaced, deleted on the main thread. Owns
 * them: the digest deletes them, and the destructor deletes those an
 * undigested event still holds.
 */
class MDEvent : public Event {
public:
    explicit MDEvent(std::span<Module* const> m) : doomed(m.begin(), m.end()) {}
    ~MDEvent() override;
    void digest() override;

private:
    std::vector<Module*> doomed;
};

/** The sight of a lost module: a burst for one destroyed, the module leaving for one mined out. */
class MDEEvent : public Event {
public:
    MDEEvent(CauseData d, int f) : data(d), fact(f) {}
    void digest() override;

private:
    CauseData data;
    int fact;
};

/** The host ended the game. */
class GOEvent : public Event {
public:
    void digest() override;
};

/** A warhead's blast: area damage sparing no faction. */
class AOEEvent : public Event {
public:
    AOEEvent(glm::vec3 p, Damage d, float s) : pos(p), dmg(d), size(s) {}
    void digest() override;

private:
    glm::vec3 pos;
    Damage dmg;
    float size;
};
