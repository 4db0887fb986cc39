/*
 * Builds and draws a unit's merged mesh. addModule fills a 16-cube grid and a list. The first
 * render calls genVAO, which keeps each module whose cell is exposed and whose mesh passes
 * drawableMesh. It copies their arrays into five GL buffers, then drops the grid and the list.
 * Every addModule must come before that build; later calls are refused. setData then refreshes
 * only the render-data buffer, using the per-module vertex counts recorded at build time.
 */
#include "units/OptiModel.h"

#include <algorithm>
#include <cstdio>

#include <GL/glew.h>

#include "engine/Model.h"
#include "units/Module.h"
#include "units/Octree.h"
#include "world/GridIndex.h"

namespace {

// The six face neighbours used by the exposure test.
const glm::ivec3 kNeighbours[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};

// The buffer each attribute reads and its width.
struct Stream {
    int buffer;
    GLuint attribute;
    GLint width;
};
// Each entry is {buffer, attribute, width}; for example, buffer 2 feeds attribute 4 with four
// floats of render data.
const Stream kStreams[5] = {{0, 0, 4}, {1, 1, 3}, {3, 3, 3}, {2, 4, 4}, {4, 5, 3}};

// The mesh a module contributes: triangles with normals whose arrays are
// still in memory; null for anything else.
const Model* drawableMesh(const Module* m)
{
    const Model* mesh = m->getModel();
    if (!mesh || mesh->getMode() != GL_TRIANGLES || !mesh->hasNormals())
        return nullptr;
    // getVertexSize counts floats and is rounded down to whole vertices. A size of 10 gives 3
    // vertices, so each array needs at least 9 floats.
    const size_t floats = size_t(mesh->getVertexSize() / 3) * 3;
    if (mesh->vertices().size() < floats || mesh->colors().size() < floats || mesh->normals().size() < floats)
        return nullptr;
    return mesh;
}

} // namespace

OptiModel::OptiModel() : modMap(std::make_unique<std::array<Module*, 4096>>())
{
    modMap->fill(nullptr);
}

OptiModel::~OptiModel()
{
    if (vao == 0)
        return;
    glBindVertexArray(0);
    glDeleteVertexArrays(1, &vao);
    glDeleteBuffers(5, vbo);
}

void OptiModel::addModule(Module* m)
{
    // After the build, vao is set and the grid is gone, so either check refuses the module.
    if (vao != 0 || !modMap) {
        std::printf("Error adding to Optimodel already in use.\n");
        return;
    }
    // The cell comes from the module's record, which a client reads off
    // the network: only cells of the 16-cube index the grid.
    const glm::ivec3 c = cellIndex(m->getPos());
    if (!onGrid(c.x, c.y, c.z)) {
        const glm::vec3 p = m->getPos();
        std::printf("Module at %g %g %g lies outside the unit's grid: not drawn.\n", p.x, p.y, p.z);
        return;
    }
    (*modMap)[size_t(getIdx(c.x, c.y, c.z))] = m;
    mods.push_back(m);
}

Module* OptiModel::cellAt(glm::ivec3 c) const
{
    return modMap ? (*modMap)[size_t(getIdx(c.x, c.y, c.z))] : nullptr;
}

bool OptiModel::isExposed(glm::ivec3 cell) const
{
    // Shell cells count as exposed without a lookup. That also keeps cellAt's index in range,
    // since neighbours of cells 1..14 lie within 0..15.
    for (int i = 0; i < 3; ++i)
        if (cell[i] <= 0 || cell[i] >= 15)
            return true;
    for (const glm::ivec3& n : kNeighbours) {
        const Module* m = cellAt(cell + n);
        // An empty neighbour, or one that does not fill its cell, leaves this face visible.
        if (!m || !m->canOcclude())
            return true;
    }
    return false;
}

void OptiModel::genVAO()
{
    // Built once: the grid and the list are gone afterwards.
    if (vao != 0)
        return;
    std::vector<float> pos, tex, norm, cells;
    visible.clear();
    counts.clear();
    for (Module* m : mods) {
        const glm::ivec3 c = cellIndex(m->getPos());
        const Model* mesh = isExposed(c) ? drawableMesh(m) : nullptr;
        if (!mesh)
            continue;
        const int n = mesh->getVertexSize() / 3;
        const float* v = mesh->vertices().data();
        const float* t = mesh->colors().data();
        const float* nm = mesh->normals().data();
        for (int i = 0; i < n; ++i) {
            // Positions are padded to vec4 with w = 0 to match attribute 0's width of 4.
            pos.insert(pos.end(), {v[3 * i], v[3 * i + 1], v[3 * i + 2], 0.0f});
            tex.insert(tex.end(), t + 3 * i, t + 3 * i + 3);
            norm.insert(norm.end(), nm + 3 * i, nm + 3 * i + 3);
            cells.insert(cells.end(), {float(c.x), float(c.y), float(c.z)});
        }
        visible.push_back(m);
        counts.push_back(n);
    }
    // After this, cellAt returns null for every cell.
    modMap.reset();
    mods.clear();
    mods.shrink_to_fit();
    size = int(pos.size() / 4);
    // Every vertex starts with render data (1,0,0,0) until the first setData.
    data.assign(size_t(size), glm::vec4(1.0f, 0.0f, 0.0f, 0.0f));

    glGenVertexArrays(1, &vao);
    glGenBuffers(5, vbo);
    glBindVertexArray(vao);
    const void* contents[5] = {pos.data(), tex.data(), data.data(), norm.data(), cells.data()};
    for (const Stream& s : kStreams) {
        glBindBuffer(GL_ARRAY_BUFFER, vbo[s.buffer]);
        // Only the render-data buffer is streamed, because setData rewrites it; the others stay
        // static. With no visible module, size is 0 and the buffers are empty.
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(sizeof(float)) * s.width * size, contents[s.buffer],
                     s.buffer == 2 ? GL_STREAM_DRAW : GL_STATIC_DRAW);
        glVertexAttribPointer(s.attribute, s.width, GL_FLOAT, GL_FALSE, 0, nullptr);
        glEnableVertexAttribArray(s.attribute);
    }
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void OptiModel::setData(Unit* unit, int dt)
{
    if (vao == 0)
        return;
    // Each module fills exactly the vertices it had when the mesh was built,
    // whatever its mesh is now, so the buffer always gets `size` vectors.
    glm::vec4* out = data.data();
    for (size_t i = 0; i < visible.size(); ++i) {
        const glm::vec4 d = visible[i]->getRenderData(unit, dt);
        // counts holds the vertex counts recorded at build time. The writes therefore cover
        // exactly size vectors even if a module's mesh has changed since.
        std::fill_n(out, counts[i], d);
        out += counts[i];
    }
    glBindBuffer(GL_ARRAY_BUFFER, vbo[2]);
    glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(sizeof(glm::vec4)) * size, data.data());
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void OptiModel::render()
{
    if (vao == 0)
        genVAO();
    glBindVertexArray(vao);
    glDrawArrays(GL_TRIANGLES, 0, size);
    glBindVertexArray(0);
}
