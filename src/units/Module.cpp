#include "units/Module.h"

#include <cmath>

#include <glm/gtc/type_ptr.hpp>

#include "engine/ByteStream.h"

Module::Module(int x, int y, int z, int s) : size(static_cast<uint8_t>(s)), pos(x, y, z)
{
}

Module::~Module() = default;

void Module::render(Unit*, glm::mat4 modelMatrix, GLuint program)
{
    glUseProgram(program);
    glUniformMatrix4fv(glGetUniformLocation(program, "modelMatrix"), 1, GL_FALSE,
                       glm::value_ptr(modelMatrix));
}

void Module::write(ByteWriter& out)
{
    out.u8(static_cast<uint8_t>(getType()));
    out.u8(size);
}

bool Module::read(ByteReader& in)
{
    size = in.u8();
    return in.ok();
}

float Module::maxCarb()
{
    return static_cast<float>(10.0 * std::pow(2.0, size - 1));
}

float Module::maxHydro()
{
    return static_cast<float>(10.0 * std::pow(2.0, size - 1));
}

Module* int2Mod(int, int, int, int)
{
    // The kinds come with the module classes.
    return nullptr;
}
