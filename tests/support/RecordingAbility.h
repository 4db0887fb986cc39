#pragma once

#include <list>
#include <vector>

#include <glm/glm.hpp>

#include "units/Ability.h"

/** An ability of a chosen type code that records every target it is handed. */
class RecordingAbility : public Ability {
public:
    explicit RecordingAbility(AbleType type) : type(type) {}
    int getType() override { return int(type); }
    void callback(glm::vec4 loc, Unit* target, std::list<Unit*>& selection) override
    {
        calls.push_back({loc, target, selection});
    }

    struct Call {
        glm::vec4 loc;
        Unit* target;
        std::list<Unit*> selection;
    };
    std::vector<Call> calls;

private:
    AbleType type;
};
