#pragma once

#include <list>
#include <string>

#include <GL/glew.h>
#include <glm/glm.hpp>

class BluePrint;
class ChannelOrder;
class Unit;

/** Something a design offers its units; told apart by a type code 0 to 9. */
class Ability {
public:
    virtual ~Ability() = default;
    virtual int getType() = 0;
    virtual void activate(std::list<Unit*>&) {}
    virtual void channel(int, Unit*, ChannelOrder*) {}
    virtual void callback(glm::vec4, Unit*, std::list<Unit*>&) {}
    virtual std::string getTip() { return "None"; }
};
