#pragma once

#include <glm/glm.hpp>

#include "units/UnitStats.h"

class Model;

/**
 * A shot in flight, kept by value in the sector it is in. Type 0 is a bolt
 * that damages the one module it hits; type 1 a flame, area damage sparing
 * the owner's faction; type 2 a ballistic shell (gravity 0.01 per tick)
 * whose blast spares nobody. Units of the owner's faction are never hit.
 *
 * A shot whose velocity is not finite (a shell without a launch solution,
 * a shot aimed at its own start) is dropped at its first tick, without a
 * hit or an effect.
 */
class Projectile {
public:
    static constexpr float kGravity = 0.01f;
    static constexpr float kAreaRadius = 3.0f;
    static constexpr float kHitReach = 1.75f;

    Projectile(glm::vec3 p, glm::vec3 d, Damage dmg, float s, int f, int t);

    // Moves by dt ticks and resolves terrain and hits. The life counts
    // calls, whatever dt: a bolt is gone after its 142nd call, the others
    // after their 302nd.
    void tick(int dt);
    // Drawing side (context current).
    void render(const glm::mat4& view) const;
    // The eight sectors a projectile at p searches for units, in order: its
    // own, then its nearer neighbours on x, y, x and y, z, x and z, y and z,
    // and all three (the half nearer on each axis, 8 itself counting low).
    static void searchSectors(glm::vec3 p, glm::ivec3 out[8]);

    glm::vec3 getPos() const { return pos; }
    glm::vec3 getVel() const { return vel; }
    bool isAlive() const { return alive; }
    int getType() const { return type; }
    int getFaction() const { return faction; }
    Damage getDamage() const { return dmg; }
    float getSpeed() const { return speed; }

private:
    glm::vec3 pos;
    glm::vec3 dest;
    glm::vec3 vel;
    glm::vec2 angle;
    Damage dmg;
    float speed;
    bool alive = true;
    int model;
    int faction;
    int time;
    int type;
};

// The three meshes shared by projectiles, effects and module glows: 0 the
// beam square, 1 the shell, 2 the particle cloud. Null until set up.
extern Model* statMods[3];
// Builds them (in memory; each uploads at its first draw); their clean-up
// joins the models' at shut-down and in the crash clean-up.
void setupStaticModel();
// One of the three (null for another index), built at the first asking.
Model* getStaticModel(int i);
// Deletes those that are set; a second call deletes nothing.
void cleanupStaticModel();

// The upper 3 x 3 of m transposed, as a 4 x 4: multiplied on the right of a
// model matrix it turns a flat mesh to face the eye of m.
inline glm::mat4 faceViewer(const glm::mat4& m)
{
    return glm::mat4(glm::transpose(glm::mat3(m)));
}
