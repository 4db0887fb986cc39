#pragma once

#include <map>
#include <string>
#include <vector>

#include <GL/glew.h>
#include <glm/glm.hpp>

// Every registered program by name.
extern std::map<std::string, GLuint> shaders;
// Every shader object made, for deletion at shut-down.
extern std::vector<GLuint> subShaders;

/** The files of one folder that make one program: all entries with this base name. */
struct ShaderGroup {
    std::string name;
    std::vector<std::string> files;
};

// Groups folder entries by base name (the part before the first '.'), groups
// in byte order of name, files in listing order. Entries that begin with '.'
// or hold no '.' are left out.
std::vector<ShaderGroup> groupShaderFiles(const std::vector<std::string>& entries);

// The stage a file name asks for: the first of "vert", "frag", "geom", "tess",
// "eval" found in it; 0 when it holds none.
GLenum shaderStage(const std::string& fileName);

// Compiles and links every program of the folder and registers it, replacing
// (and deleting) a same-named program from an earlier folder. Attribute slots
// 0 to 5 are bound to "in_Position", "in_Color", "in_Tex", "in_Norm",
// "in_data", "in_pos2" before linking. Compile and link failures are logged on
// standard error; the program stays registered.
void loadShaders(const std::string& folder);

// A new shader object of the stage compiled from the file (also when the
// compile failed; an unreadable file compiles as an empty source).
GLuint loadShader(const std::string& path, GLenum stage);

// Prints the info log of a shader or program object on standard error when
// it is not empty, after its origin (the file, or the program and its folder)
// when one is given.
void printLog(GLuint object, const std::string& origin = "");

// The program of that name, or 0.
GLuint getShader(const std::string& name);

// Deletes every program and shader object and empties the registry.
void cleanupShaders();

// Sets the named uniform of the program, which must be current; a name the
// program lacks is skipped.
void setUniform(GLuint program, const char* name, int v);
void setUniform(GLuint program, const char* name, float v);
void setUniform(GLuint program, const char* name, glm::vec3 v);
void setUniform(GLuint program, const char* name, glm::vec4 v);
void setUniform(GLuint program, const char* name, const glm::mat4& m);
