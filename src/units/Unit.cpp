#include "units/Unit.h"

#include "units/BluePrint.h"
#include "units/Module.h"

namespace {
int idGen = 1;
}

Unit::Unit(int f) : faction(f), uuid(idGen++)
{
}

void Unit::damage(float amount)
{
    stats.hp -= amount;
    underAttack = 140;
}

void Unit::repair(float amount)
{
    stats.hp += amount;
}

Unit::~Unit()
{
    for (Module* m : blocks)
        delete m;
}

void Unit::setRadius(float r)
{
    radius = r;
    buildOffset = glm::vec3(0.0f, print ? -print->getHeight() : 0.0f, r + 2.0f);
}

void Unit::processMod(Module* m)
{
    // Colouring by the owner waits for the world that holds the players.
    if (m->altRender())
        altBlocks.push_back(m);
}

void Unit::activateMod(Module* m)
{
    m->apply(&stats);
}
