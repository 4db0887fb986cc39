#pragma once

class Unit;

/**
 * A computer player, stored in its faction (`Player::ai`). The game loop
 * ticks it once a frame while its faction has units, on a host or in
 * single player. So far it only counts its ticks; its decisions come later.
 */
class AI {
public:
    AI() = default;
    virtual ~AI() = default;
    AI(const AI&) = delete;
    AI& operator=(const AI&) = delete;

    // dt in 14 ms ticks (0 while the clock stands still).
    virtual void tick(int /*dt*/) { ++ticks; }
    // One of the player's units has just changed its design.
    virtual void upgradeUnit(Unit* /*unit*/) {}
    int getTicks() const { return ticks; }

private:
    int ticks = 0;
};
