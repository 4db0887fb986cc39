#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

/**
 * One sector cell of the path map: one-way links for ground and for flying
 * units, and the scratch fields of the running search (weight -1 and from
 * null between searches).
 */
struct PathNode {
    std::vector<PathNode*> ground;
    std::vector<PathNode*> air;
    int weight = -1;        // links from the search's start; -1 not reached
    glm::ivec3 pos{0};      // the node's sector cell
    PathNode* from = nullptr;
};

/**
 * The graph of the world's sectors for ground and air paths. Searches run
 * on the main thread, one at a time: they write the nodes' scratch fields
 * and keep their open and visited sets in storage the map reuses, so a
 * search allocates nothing once the storage has grown: its result lives in
 * the map until the next search.
 */
class PathMap {
public:
    PathMap(int width, int height, int depth);
    PathMap(const PathMap&) = delete;
    PathMap& operator=(const PathMap&) = delete;

    // The node of a cell; null outside the grid.
    PathNode* get(int x, int y, int z);
    PathNode* get(glm::ivec3 v) { return get(v.x, v.y, v.z); }

    // The cell route along ground (air) links, destination first and start
    // last; the first route found, not always the shortest. Empty when there
    // is none or the start is outside the grid. Valid until the next search.
    const std::vector<glm::ivec3>& getGroundPath(glm::ivec3 start, glm::ivec3 dest);
    const std::vector<glm::ivec3>& getAirPath(glm::ivec3 start, glm::ivec3 dest);

    // Where a unit of that height stands in the sector holding p: p moved
    // to the sector's floor plus the height (floor 8 where the world has no
    // sector); x and z stay.
    static glm::vec3 standPoint(glm::vec3 p, float height);
    // Where a search from p starts: p moved 0.01 along each axis, but on an
    // axis where that would leave p's sector, p's own coordinate. A unit
    // pressed against a wall on its sector's far border is searched for
    // from its own sector, not from the one behind the wall.
    static glm::vec3 startInCell(glm::vec3 p);
    // Way points from start to dest in travel order: the sector centres (at
    // their `standPoint`) where the straight line from the last kept point
    // fails; the route and the straight lines start at `startInCell(start)`.
    // Where a walker changes level on a stair and leaves the cell sideways,
    // the way point is the middle of the side it leaves by, at the height
    // it stands at beyond. Neither the start nor the destination is
    // included. `can`, when given, tells whether a sector route exists; a
    // point that is not a number or lies far off is in no sector and has
    // none. Valid until the next search.
    const std::vector<glm::vec3>& getRealPath(glm::vec3 start, glm::vec3 dest, bool canFly, float height,
                                       bool* can = nullptr);
    // Whether the straight line between the points crosses sectors only
    // along links; true after 200 sector steps without a check failing.
    bool canPathStraight(glm::vec3 start, glm::vec3 dest, bool air);
    // Whether cell a links to cell b (false when a is outside the grid).
    bool canPath(glm::ivec3 a, glm::ivec3 b, bool air);
    // Marks every cell that can be reached from `start` along ground (air)
    // links; `reached` then tells a cell's mark, until the next flood. A
    // start outside the grid reaches nothing. Allocates nothing.
    void flood(glm::ivec3 start, bool air);
    bool reached(glm::ivec3 cell) const;
    // A neighbour to build in, drawn with the game's generator: a random air
    // neighbour when there is no ground link, else the first of up to four
    // random ground neighbours on the cell's level; the cell itself otherwise.
    glm::ivec3 findNearBuildSector(glm::ivec3 cell);

    int getWidth() const { return width; }
    int getHeight() const { return height; }
    int getDepth() const { return depth; }

private:
    struct Open {
        float key;
        uint32_t seq;   // insertion number: equal keys leave in insertion order
        PathNode* node;
    };

    const std::vector<glm::ivec3>& search(glm::ivec3 start, glm::ivec3 dest, bool air);
    void push(float key, PathNode* n);
    PathNode* pop();

    std::vector<PathNode> nodes;
    int width;
    int height;
    int depth;
    std::vector<Open> open;          // a heap on (key, seq)
    uint32_t openSeq = 0;
    std::vector<PathNode*> visited;
    std::vector<glm::ivec3> route;   // the last search's result
    std::vector<glm::vec3> points;   // the last way points
    std::vector<uint32_t> floodMark; // per node: the last flood that reached it
    uint32_t floodGen = 0;           // floods made; 0 before the first
    std::vector<PathNode*> floodStack;
};

// The search key of a node: its weight plus its grid distance to dest.
float getWeight(const PathNode* node, glm::ivec3 dest);
// The route from the found node back to the start, into `route`; resets
// every visited node's weight and from, and empties the visited list.
void backTrace(PathNode* found, std::vector<PathNode*>& visited, std::vector<glm::ivec3>& route);
