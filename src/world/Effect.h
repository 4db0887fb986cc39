#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "engine/RandomStream.h"
#include "engine/Recycle.h"

class Module;
class Unit;

/**
 * A visual effect in the world's list: ticked and drawn every frame, deleted
 * by the world once done. Effects never change the simulation, but their
 * particle data is drawn from the game's generator: each constructor passes
 * over the draws its particles take, keeping the point they start at, and
 * the vertex data is made from them when first read (the first `render`
 * uploads it), so a world without a window never makes it. The laser draws
 * in its tick. Per-axis draws run z, then y, then x.
 */
class Effect : public Recycled {
public:
    // Effects come and go every tick: their memory and their vertex
    // buffers are recycled (engine/Recycle.h).
    Effect() = default;
    // Frees the GL objects made by the first render (drawing side).
    virtual ~Effect();
    Effect(const Effect&) = delete;
    Effect& operator=(const Effect&) = delete;

    // One frame; dt in 14 ms ticks.
    virtual void tick(int dt) = 0;
    virtual void render(const glm::mat4& /*view*/) {}
    bool isDone() const { return done; }
    // The vertex data made for drawing, floats per vertex times vertices.
    const std::vector<float>& getVertices()
    {
        makeVertices();
        return verts;
    }

protected:
    // Passes over the game's next `draws` draws for the particles, which
    // `drawVertices` draws later.
    void drawLater(uint32_t draws)
    {
        drawn = skipRandom(draws);
        pending = true;
    }
    // Makes `verts` from the draws put aside (as many as were passed over).
    virtual void drawVertices(RandomStream& /*draws*/) {}
    void makeVertices()
    {
        if (!pending)
            return;
        pending = false;
        RandomStream draws(drawn);
        drawVertices(draws);
    }

    // Uploads `verts` once into a vertex array with the attributes (index,
    // component count) in that order; true when it is ready to draw.
    bool upload(std::initializer_list<std::pair<int, int>> attributes, bool stream = false);

    bool done = false;
    bool pending = false;  // `verts` still to be drawn from `drawn`
    uint32_t drawn = 0;
    std::vector<float> verts;
    unsigned vao = 0;
    unsigned vbo = 0;
};

/**
 * The burst of a destroyed module or an exploding shell: 200 shards drawn
 * with "part2"; lasts size x 100 frames and one more. Per shard the draws are
 * corner 0 (z, y, x), corner 1 and corner 2 offsets (z, y, x each), the two
 * colour offsets (z, y, x each), then the speed and the direction (z, y, x).
 */
class DeathEffect : public Effect {
public:
    DeathEffect(glm::vec3 pos, glm::vec3 color, float size);

    void tick(int dt) override;
    void render(const glm::mat4& view) override;
    glm::vec3 getPos() const { return pos; }
    glm::vec3 getColor() const { return color; }
    float getSize() const { return size; }

private:
    void drawVertices(RandomStream& draws) override;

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
    void render(const glm::mat4& view) override;
    const Module* getModule() const { return mod; }
    glm::vec3 getPos() const { return pos; }
    glm::vec3 getRot() const { return rot; }
    glm::vec3 getOff() const { return off; }
    // The scale the next render draws the module at.
    float getScale() const { return 1.0f - float(time) / 100.0f; }
    // The model matrix of the next render.
    glm::mat4 modelMatrix() const;

private:
    glm::vec3 pos;
    glm::vec3 rot;
    glm::vec3 off;
    int time = 0;
    Module* mod;   // owned
};

/** The jet of a flame thrower toward d: 200 flakes drawn with "flam"; 51 frames. */
class FlameEffect : public Effect {
public:
    FlameEffect(glm::vec3 pos, glm::vec3 color, glm::vec3 d);

    void tick(int dt) override;
    void render(const glm::mat4& view) override;

private:
    void drawVertices(RandomStream& draws) override;

    glm::vec3 pos;
    glm::vec3 color;
    glm::vec3 dir;
    int time = 0;
};

/** A flash where terrain stops a beam: the particle cloud; ends past 50 ticks. */
class ObstEffect : public Effect {
public:
    ObstEffect(glm::vec3 pos, glm::vec3 color) : pos(pos), color(color) {}

    void tick(int dt) override;
    void render(const glm::mat4& view) override;
    glm::vec3 getPos() const { return pos; }
    glm::vec3 getColor() const { return color; }

private:
    glm::vec3 pos;
    glm::vec3 color;
    int time = 0;
};

/**
 * The beams that link a module of one unit with a module of another while
 * a channel runs. They look the units up by id every tick and end by
 * themselves once the channel that justified them is over.
 */
class LinkEffect : public Effect {
protected:
    LinkEffect(int su, glm::vec3 sr, int du, glm::vec3 st, glm::vec3 color)
        : start(sr), stop(st), color(color), dUnit(du), sUnit(su)
    {
    }
    // Whether the acting unit channels an ability of type `able`, and
    // whether its front order is a channel on the unit of id `other`.
    static bool channelIs(const Unit* acting, int able);
    static bool frontOn(const Unit* acting, int other);
    // The two units by id and their modules at `start` and `stop`; each
    // null when missing (all null without a running world).
    struct Ends {
        Unit* source = nullptr;
        Unit* dest = nullptr;
        Module* srcMod = nullptr;
        Module* dstMod = nullptr;
    };
    Ends lookUp() const;

    glm::vec3 start;
    glm::vec3 stop;
    glm::vec3 color;
    int dUnit;
    int sUnit;
};

/** A miner drawing resources from a unit: fades over a 100-tick cycle once done. */
class HarvestEffect : public LinkEffect {
public:
    HarvestEffect(int su, glm::vec3 sr, int du, glm::vec3 st, glm::vec3 color, bool car);

    void tick(int dt) override;
    void render(const glm::mat4& view) override;
    int getCoolTime() const { return cooltime; }
    bool isCooling() const { return cooldown; }

private:
    void drawVertices(RandomStream& draws) override;

    glm::vec3 slcolor{0.0f}, shcolor{0.0f}, dlcolor{0.0f}, dhcolor{0.0f};
    int time = 0;
    glm::vec3 src{0.0f}, dst{0.0f};
    bool cooldown = false;
    bool carbon;
    int cooltime = 0;
};

/** A builder pouring resources into a unit: 300 points drawn with "part4". */
class RepairEffect : public LinkEffect {
public:
    RepairEffect(int su, glm::vec3 sr, int du, glm::vec3 st, glm::vec3 color);

    void tick(int dt) override;
    void render(const glm::mat4& view) override;

private:
    void drawVertices(RandomStream& draws) override;

    glm::vec3 lcolor{0.0f}, hcolor{0.0f};
    int time = 0;
    bool cooldown = false;
    // What the tick set for the next render.
    glm::vec3 from{0.0f}, to{0.0f};
    bool hasFrom = false;
};

/** A laser beam, its end a fresh point in the target cell every tick; loops "laz2". */
class LaserEffect : public LinkEffect {
public:
    LaserEffect(int su, glm::vec3 sr, int du, glm::vec3 st, glm::vec3 color);
    ~LaserEffect() override;

    void tick(int dt) override;
    void render(const glm::mat4& view) override;
    glm::vec3 getPoint(int i) const { return points[i]; }

private:
    glm::vec3 points[2]{glm::vec3(0.0f), glm::vec3(0.0f)};
    std::atomic<int32_t>* snd = nullptr;
    bool fresh = false;   // the points changed since the last upload
};

/**
 * An ion beam: two crossed unit-high quads turned from a to b and stretched
 * to their distance; loops "ion1". A vertical beam turns not at all (b above
 * a) or half a turn about x (b below); ends that meet draw nothing.
 */
class IonEffect : public LinkEffect {
public:
    IonEffect(int su, glm::vec3 sr, int du, glm::vec3 st, glm::vec3 color);
    ~IonEffect() override;

    void tick(int dt) override;
    void render(const glm::mat4& view) override;
    const glm::mat4& getModMat() const { return modMat; }
    bool isVisible() const { return visible; }
    // The beam's matrix from a to b; false (and identity) when they meet.
    static bool beamMatrix(glm::vec3 a, glm::vec3 b, glm::mat4& out);

private:
    glm::mat4 modMat{1.0f};
    bool visible = false;
    std::atomic<int32_t>* snd = nullptr;
};
