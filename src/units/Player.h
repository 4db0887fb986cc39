#pragma once

#include <map>
#include <string>

#include <glm/glm.hpp>

class BluePrint;

/**
 * One faction of a game: its carbon and hydrogen, its colours and its
 * library of designs by name.
 */
class Player {
public:
    Player() = default;
    ~Player();
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    // Spends resources; amounts that are not numbers are ignored and the
    // stocks are not checked (callers check first), so a stock may go below 0.
    void useResource(float c, float h);
    // Gains resources; amounts that are not numbers are ignored.
    void addResource(float c, float h);
    void setResource(float c, float h)
    {
        carb = c;
        hydro = h;
    }
    float getCarb() const { return carb; }
    float getHydro() const { return hydro; }

    // The design of that name from the library, never null: a name not held
    // yet is registered as a new empty design.
    BluePrint* getPrint(const std::string& name);

    glm::vec3 color{1.0f, 1.0f, 1.0f};
    glm::vec3 color2{0.0f, 0.0f, 0.0f};

private:
    float carb = 50;
    float hydro = 50;
    std::map<std::string, BluePrint*> library;   // owned
};
