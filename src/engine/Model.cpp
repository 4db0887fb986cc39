#include "engine/Model.h"

#include <algorithm>
#include <atomic>
#include <utility>

namespace {

// Uploads one float array into the bound array buffer slot and points the
// attribute at it, `width` floats per vertex.
void uploadAttribute(GLuint buffer, GLuint slot, const std::vector<float>& data, int width)
{
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(data.size() * sizeof(float)), data.data(),
                 GL_STATIC_DRAW);
    glVertexAttribPointer(slot, width, GL_FLOAT, GL_FALSE, 0, nullptr);
}

} // namespace

namespace {

std::atomic<long> liveCount{0};

} // namespace

namespace {

// Recycled arrays of a small mesh (a sector of the map maker's preview) wait
// in the recycled buffers for the next one. A large one goes back to the heap.
constexpr size_t kKeptFloats = 16384;

} // namespace

void Model::letArraysGo()
{
    if (!recycledArrays)
        return;
    for (std::vector<float>* list : {&vertex, &color})
        if (list->capacity() <= kKeptFloats)
            giveBuffer(*list);
}

Model::Model(int vertexCount) : primNum(vertexCount)
{
    liveCount.fetch_add(1, std::memory_order_relaxed);
}

long Model::liveModels()
{
    return liveCount.load(std::memory_order_relaxed);
}

Model::~Model()
{
    liveCount.fetch_sub(1, std::memory_order_relaxed);
    letArraysGo();
    if (vao != 0) {
        glBindVertexArray(0);
        glDeleteVertexArrays(1, &vao);
        glDeleteBuffers(3, vbo);
    }
    if (vbn != 0)
        glDeleteBuffers(1, &vbn);
}

void Model::setVertexData(std::vector<float> data)
{
    vsize = int(data.size());
    vertex = std::move(data);
}

void Model::setColorData(std::vector<float> data)
{
    csize = int(data.size());
    color = std::move(data);
}

void Model::setNormalData(std::vector<float> data)
{
    norm = std::move(data);
}

void Model::setElementData(std::vector<uint16_t> data)
{
    esize = int(data.size());
    elements = std::move(data);
}

void Model::genVAO()
{
    // An empty mesh (a world with no terrain) would divide by zero below;
    // a discarded one has nothing left to upload; a vertex count that does
    // not fit the positions would draw past the end of the buffer.
    if (primNum <= 0 || vsize <= 0 || discarded)
        return;
    const int positionWidth = vsize / primNum;
    if (positionWidth < 1 || positionWidth > 4)
        return;
    const bool first = vao == 0;
    if (first)
        glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    if (first)
        glGenBuffers(3, vbo);

    uploadAttribute(vbo[0], 0, vertex, vsize / primNum);
    // A model without a colour array leaves attribute 1 off rather than
    // pointing it at an empty buffer.
    const int colourWidth = csize / primNum;
    const bool hasColour = colourWidth >= 1 && colourWidth <= 4;
    if (hasColour)
        uploadAttribute(vbo[1], 1, color, colourWidth);
    if (!elements.empty()) {
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, vbo[2]);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(elements.size() * sizeof(uint16_t)),
                     elements.data(), GL_STATIC_DRAW);
    }
    if (!norm.empty()) {
        if (vbn == 0)
            glGenBuffers(1, &vbn);
        uploadAttribute(vbn, 3, norm, 3);
        glEnableVertexAttribArray(3);
    }
    glEnableVertexAttribArray(0);
    if (hasColour)
        glEnableVertexAttribArray(1);
    glBindVertexArray(0);
}

void Model::render()
{
    if (vao == 0)
        genVAO();
    if (vao == 0)
        return;
    glBindVertexArray(vao);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, vbo[2]);
    if (esize != 0)
        glDrawElements(mode, esize, GL_UNSIGNED_SHORT, nullptr);
    else
        glDrawArrays(mode, 0, primNum);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glBindVertexArray(0);
}

void Model::discardLists()
{
    letArraysGo();
    std::vector<float>().swap(vertex);
    std::vector<float>().swap(color);
    std::vector<float>().swap(norm);
    std::vector<uint16_t>().swap(elements);
    discarded = true;
}

namespace {

std::vector<void (*)()>& modelCleanups()
{
    static std::vector<void (*)()> cleanups;
    return cleanups;
}

} // namespace

void addModelCleanup(void (*cleanup)())
{
    auto& cleanups = modelCleanups();
    if (std::find(cleanups.begin(), cleanups.end(), cleanup) == cleanups.end())
        cleanups.push_back(cleanup);
}

void cleanupModels()
{
    for (void (*cleanup)() : modelCleanups())
        cleanup();
}
