#pragma once

#include <string>
#include <vector>

#include <glm/glm.hpp>

class Campaign;
struct VNode;

// The campaign screen's sizes, texts and colours, and the galaxy map's
// coordinates: plain functions, no OpenGL.
namespace camp {

struct ScreenSizes {
    int row = 50;        // m: the row height of the buttons and texts
    int boxHeight = 0;   // the information box
    glm::ivec2 map{0};   // the large area, map or tech view
    int techColumn = 0;  // each of the tech view's two columns
    int unlockRow = 0;   // a row of the unlocks column
};
ScreenSizes screenSizes(int xres, int yres);

// The map shows the galaxy square -100..100 across the whole widget, y down.
glm::vec2 galaxyToPixel(glm::vec2 galaxy, glm::vec2 widget);
glm::vec2 pixelToGalaxy(glm::vec2 pixel, glm::vec2 widget);

// A link's colour: green between two owned systems, red between two enemy
// ones, white on the frontier.
glm::vec4 linkColour(int ownerA, int ownerB);
// A system marker's colour by owner (0 green, 1 red, 2 yellow, 3 blue,
// 4 magenta; any other white).
glm::vec3 ownerColour(int owner);
// The link lines: two vertices per entry of every system's link list, in
// list order, each link thus twice.
void linkLines(const std::vector<VNode*>& nodes, std::vector<glm::vec3>& positions, std::vector<glm::vec4>& colours);

// The information box's lines for a system.
std::vector<std::string> systemLines(const VNode& node);

/** What the information box shows: its rows' height and their texts. */
struct InfoRows {
    int row = 0;
    std::vector<std::string> lines;
};
// The lines at the standard row height `row` where they fit the box; else
// at the height that fits them all, down to `kLeastInfoRow`; lines that
// still do not fit give their place to a last row "+ N more".
inline constexpr int kLeastInfoRow = 25;
InfoRows infoRows(const std::vector<std::string>& lines, int boxHeight, int row);
// The tech view: the totals column and the unlocks column (kinds 1 to 19).
std::vector<std::string> totalsLines(const Campaign& c);
std::vector<std::string> unlockLines(const Campaign& c);

} // namespace camp
