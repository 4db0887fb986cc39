#pragma once

#include <glm/glm.hpp>

class Module;

/**
 * A visual effect in the world's list: ticked and drawn every frame, deleted
 * by the world once done. Effects never change the simulation.
 */
class Effect {
public:
    Effect() = default;
    virtual ~Effect() = default;
    Effect(const Effect&) = delete;
    Effect& operator=(const Effect&) = delete;

    // One frame; dt in 14 ms ticks.
    virtual void tick(int dt) = 0;
    virtual void render(const glm::mat4& /*view*/) {}
    bool isDone() const { return done; }

protected:
    bool done = false;
};

/** The burst of a destroyed module; lasts size x 100 frames and one more. */
class DeathEffect : public Effect {
public:
    DeathEffect(glm::vec3 pos, glm::vec3 color, float size) : pos(pos), color(color), size(size) {}

    void tick(int dt) override;
    glm::vec3 getPos() const { return pos; }
    glm::vec3 getColor() const { return color; }
    float getSize() const { return size; }

private:
    glm::vec3 pos;
    glm::vec3 color;
    int time = 0;
    float size;
};

/**
 * A mined-out module shrinking away where it sat in its unit; owns the
 * module and deletes it with itself. Lasts 101 frames.
 */
class MineEffect : public Effect {
public:
    // pos and rot: the unit's position and angles; off: the cell minus the
    // design's centre.
    MineEffect(Module* m, glm::vec3 pos, glm::vec3 rot, glm::vec3 off) : pos(pos), rot(rot), off(off), mod(m) {}
    ~MineEffect() override;

    void tick(int dt) override;
    const Module* getModule() const { return mod; }
    glm::vec3 getPos() const { return pos; }
    glm::vec3 getRot() const { return rot; }
    glm::vec3 getOff() const { return off; }

private:
    glm::vec3 pos;
    glm::vec3 rot;
    glm::vec3 off;
    int time = 0;
    Module* mod;   // owned
};
