#pragma once

#include <cstdint>
#include <vector>

#include <GL/glew.h>

#include "engine/Recycle.h"

/**
 * One mesh: per-vertex float arrays and an optional 16-bit index array held in
 * main memory, uploaded into a vertex array object and drawn with one call.
 *
 * Attribute slots: 0 positions, 1 the second attribute ("colour": RGB, RGBA,
 * or texture u, v and array layer), 3 normals. Each attribute's width is its
 * float count divided by the vertex count.
 *
 * Making a model and handing it arrays touches no OpenGL state, so meshes may
 * be generated on any thread. Uploading, drawing and deleting a built model
 * happen on the main thread, where the context is current; a model that was
 * never built owns no GL objects and its deletion makes no GL call.
 */
class Model : public Recycled {
public:
    // An empty model of that many vertices: no arrays, no GL objects,
    // mode GL_TRIANGLES.
    explicit Model(int vertexCount);
    ~Model();
    Model(const Model&) = delete;
    Model& operator=(const Model&) = delete;

    // Each setter takes the array over; its size is the recorded count.
    void setVertexData(std::vector<float> data);
    void setColorData(std::vector<float> data);
    // Three floats per vertex, as many as the positions.
    void setNormalData(std::vector<float> data);
    void setElementData(std::vector<uint16_t> data);
    // The position and colour arrays were taken from the recycled buffers
    // (`takeBuffer`): the model hands them back when it lets them go, for
    // the next mesh that takes arrays of their size. Other arrays go back
    // to the heap, since nothing would take them again.
    void recycleArrays() { recycledArrays = true; }
    void setMode(GLenum primitiveMode) { mode = primitiveMode; }

    // Uploads the arrays into the vertex array object (made on the first
    // call; later calls replace the buffer contents). A model with no
    // vertices, or whose arrays were discarded, uploads nothing; nor does one
    // whose vertex count does not give 1 to 4 position floats per vertex.
    // Attribute 1 is left off when there is no colour array.
    void genVAO();
    // Builds on the first draw, then draws `esize` indices when it has an
    // index array, else `primNum` vertices. An empty model draws nothing.
    void render();
    // Frees the arrays in main memory; sizes and GL objects stay, so the
    // model still draws what it uploaded.
    void discardLists();

    // Adopts a vertex array object built by the caller; `render` uses it as is.
    void setVAO(GLuint array) { vao = array; }
    // The three buffer names (positions, colours, indices), for a caller that
    // creates and fills them itself.
    GLuint* getVBO() { return vbo; }

    // How many models exist (any thread).
    static long liveModels();

    int getVertexSize() const { return vsize; }
    int getColorSize() const { return csize; }
    int getElementSize() const { return esize; }
    int getPrimNum() const { return primNum; }
    GLenum getMode() const { return mode; }
    GLuint getVAO() const { return vao; }
    bool hasNormals() const { return !norm.empty(); }

    // The arrays in main memory (empty once discarded); the merged unit mesh
    // reads them.
    const std::vector<float>& vertices() const { return vertex; }
    const std::vector<float>& colors() const { return color; }
    const std::vector<float>& normals() const { return norm; }
    const std::vector<uint16_t>& indices() const { return elements; }

private:
    // Gives recycled position and colour arrays back to the recycled buffers.
    void letArraysGo();

    int vsize = 0;
    int csize = 0;
    int esize = 0;
    int primNum = 0;
    std::vector<float> vertex;
    std::vector<float> color;
    std::vector<float> norm;
    std::vector<uint16_t> elements;
    GLuint vao = 0;
    GLuint vbo[3] = {0, 0, 0};
    GLuint vbn = 0;
    GLenum mode = GL_TRIANGLES;
    bool discarded = false;
    bool recycledArrays = false;
};

// Meshes kept for the program's life (the shared module meshes and the like)
// register how to free them, once; the shut-down and the crash clean-up free
// them all while the context is still current. Main thread only.
void addModelCleanup(void (*cleanup)());
void cleanupModels();
