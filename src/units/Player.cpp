#include "units/Player.h"

#include <cmath>

#include "units/BluePrint.h"

Player::~Player()
{
    for (auto& [name, print] : library)
        delete print;
}

void Player::useResource(float c, float h)
{
    if (std::isnan(c) || std::isnan(h))
        return;
    carb -= c;
    hydro -= h;
}

void Player::addResource(float c, float h)
{
    if (std::isnan(c) || std::isnan(h))
        return;
    carb += c;
    hydro += h;
}

BluePrint* Player::getPrint(const std::string& name)
{
    BluePrint*& print = library[name];
    if (!print)
        print = new BluePrint(name);
    return print;
}
