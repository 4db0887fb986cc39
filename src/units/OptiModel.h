#pragma once

#include <array>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

class Module;
class Unit;

/**
 * A unit's merged mesh: the triangles of every module that can be seen from
 * outside, copied into one vertex array object and drawn with one call.
 * Modules buried on all six sides behind modules that fill their cell are
 * left out. Each vertex carries its module's grid cell and a vector of render
 * data (health, animation angles) that `setData` rewrites.
 *
 * Vertex layout: attribute 0 the position in the module's cell as a vec4 with
 * w = 0 (buffer 0), 1 the module mesh's texture u, v and layer (buffer 1),
 * 3 the normal (buffer 3), 4 the render data, streamed (buffer 2), 5 the cell
 * (buffer 4).
 *
 * Collected without GL; built (`genVAO`) at the first draw, after which it
 * never changes but for the render data. It points at the unit's modules and
 * must not outlive the unit's module list. Main thread only once built.
 */
class OptiModel {
public:
    OptiModel();
    // A mesh never built makes no GL call.
    ~OptiModel();
    OptiModel(const OptiModel&) = delete;
    OptiModel& operator=(const OptiModel&) = delete;

    // Before the mesh is built: the module takes its cell in the grid (a
    // later module at the same cell rules the grid; both are considered for
    // drawing). A module off the 16-cube is left out with one console line.
    // After: prints "Error adding to Optimodel already in use." and ignores it.
    void addModule(Module* m);
    // Whether a module at the cell can be seen: on the grid's shell, or beside
    // an empty cell or a module that does not fill its cell.
    bool isExposed(glm::ivec3 cell) const;
    // Builds the buffers from the exposed modules whose mesh is triangles with
    // normals, then lets go of the grid; nothing once built.
    void genVAO();
    // Rewrites the render data of every drawn module (dt in 14 ms ticks);
    // nothing before the mesh is built. Allocates nothing.
    void setData(Unit* unit, int dt);
    // Builds if need be and draws the whole mesh (the caller has set the
    // program and its uniforms).
    void render();

    bool isBuilt() const { return vao != 0; }
    int getSize() const { return size; }
    unsigned int getVAO() const { return vao; }
    // The five buffers: positions, texture coordinates, render data,
    // normals, cells.
    const unsigned int* getVBO() const { return vbo; }
    // The modules whose triangles are in the mesh, in mesh order.
    const std::vector<Module*>& getVisible() const { return visible; }

    static constexpr int getIdx(int x, int y, int z) { return x + 16 * y + 256 * z; }

private:
    Module* cellAt(glm::ivec3 cell) const;

    std::unique_ptr<std::array<Module*, 4096>> modMap;
    std::vector<Module*> mods;
    std::vector<Module*> visible;
    std::vector<int> counts;       // vertices of each visible module, as built
    std::vector<glm::vec4> data;   // the render data, one per vertex, reused
    unsigned int vao = 0;
    unsigned int vbo[5] = {0, 0, 0, 0, 0};
    int size = 0;
};
