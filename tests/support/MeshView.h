#pragma once

#include <string>

#include <GL/glew.h>
#include <glm/glm.hpp>

#include "engine/Model.h"
#include "engine/ShaderHelp.h"

// Draws generated meshes in GL tests with the small "meshview" program under
// tests/data/MeshView: module meshes tinted by texture layer with a checker
// over their texture coordinates, marker meshes in their colour. The program
// is kept out of the game's registry, so registry tests see only their own.
namespace meshview {

inline GLuint program()
{
    static GLuint p = 0;
    if (p == 0) {
        const std::string dir = std::string(KORV_SOURCE_DIR) + "/tests/data/MeshView/";
        const GLuint vs = loadShader(dir + "meshview.vert", GL_VERTEX_SHADER);
        const GLuint fs = loadShader(dir + "meshview.frag", GL_FRAGMENT_SHADER);
        p = glCreateProgram();
        glAttachShader(p, vs);
        glAttachShader(p, fs);
        glBindAttribLocation(p, 0, "in_Position");
        glBindAttribLocation(p, 1, "in_Color");
        glBindAttribLocation(p, 3, "in_Norm");
        glLinkProgram(p);
        printLog(p);
        glDeleteShader(vs);
        glDeleteShader(fs);
    }
    return p;
}

// Binds the program; `textured` picks how in_Color is read.
inline void use(bool textured)
{
    const GLuint p = program();
    glUseProgram(p);
    glUniform1i(glGetUniformLocation(p, "textured"), textured ? 1 : 0);
}

inline void draw(Model& model, const glm::mat4& viewMatrix)
{
    glUniformMatrix4fv(glGetUniformLocation(program(), "viewMatrix"), 1, GL_FALSE, &viewMatrix[0][0]);
    model.render();
}

} // namespace meshview
