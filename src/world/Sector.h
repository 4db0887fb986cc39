#pragma once

/** A 16-block cube of the world; here, the resources spilled into it. */
class Sector {
public:
    // Adds to the spilled resources; either amount may be negative.
    void addRes(float c, float h)
    {
        carb += c;
        hydro += h;
    }
    float getCarb() const { return carb; }
    float getHydro() const { return hydro; }

private:
    float carb = 0;
    float hydro = 0;
};
