#pragma once

#include <cstdint>
#include <string>

#include <GL/glew.h>
#include <glm/glm.hpp>

class BluePrint;
class ByteReader;
class ByteWriter;
class Model;
class Player;
class Unit;
struct UnitStats;

/** One cell of a design or a unit: one of 19 kinds told apart by `getType`. */
class Module {
public:
    Module(int x, int y, int z, int size);
    virtual ~Module();

    // Uses the program, sets its "modelMatrix" and draws the mesh.
    virtual void render(Unit* unit, glm::mat4 modelMatrix, GLuint program);
    virtual void renderAlt(Unit*, glm::mat4, glm::mat4) {}
    virtual bool altRender() { return false; }
    virtual int getType() = 0;
    virtual void apply(UnitStats*) {}
    virtual void unapply(UnitStats*) {}
    // The module record: kind code, size level, then the kind's payload.
    virtual void write(ByteWriter& out);
    // Reads the size and the payload (the kind byte is already taken). False
    // refuses the record; a short read leaves the reader failed.
    virtual bool read(ByteReader& in);
    virtual void applyAble(BluePrint*, Player*) {}
    virtual Module* clone() = 0;
    virtual float maxCarb();
    virtual float maxHydro();
    virtual float maxHP() { return 5; }

    glm::vec3 getPos() const { return pos; }
    void setPos(glm::vec3 p) { pos = p; }
    int getSize() const { return size; }
    void setSize(int s) { size = static_cast<uint8_t>(s); }
    Model* getModel() const { return model; }

protected:
    float carb = 0;
    float hydro = 0;
    float hp = 0;
    bool on = false;
    uint8_t size;
    Model* model = nullptr;
    glm::vec3 pos;
};

// A new module of the kind with that code (1 to 19) at the cell, size 1, owned
// by the caller; null for any other code.
Module* int2Mod(int kind, int x, int y, int z);
