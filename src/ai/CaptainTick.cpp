// A group's state machine: mining, gathering, defending, assisting, attacking.
#include "ai/Captain.h"

#include "ai/AI.h"

Captain::Captain(AI* owner, int objective, int size, glm::vec3 /*home*/) : Captain(owner)
{
    this->objective = kGather;
    nextObj = objective;
    waveSize = size;
    sent = false;
    wasFull = false;
}

void Captain::tick(int /*dt*/)
{
    if (resTimer > 0)
        resTimer -= 1;
}

void Captain::forceHarvest(int /*kind*/) {}

void Captain::findPlayerTarget() {}

void Captain::orderDefence(glm::vec3 /*point*/) {}
