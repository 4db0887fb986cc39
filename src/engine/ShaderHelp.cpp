/*
 * Builds OpenGL programs from a shader folder. loadShaders lists the folder, and groupShaderFiles
 * groups the names by the part before the first dot. makeProgram compiles each file whose name
 * holds a stage tag, binds the fixed attribute slots and links. Programs go into the shaders map
 * by group name, and a reload deletes the older program of that name. Every compiled shader waits
 * in subShaders until cleanupShaders deletes both lists. Compile and link logs go to stderr
 * through printLog, and setUniform looks each uniform up by name.
 */
#include "engine/ShaderHelp.h"

#include <cstdio>

#include <glm/gtc/type_ptr.hpp>

#include "engine/FileSystem.h"
#include "engine/Textures.h"

// Group name to linked program; getShader gives 0 for a name not loaded.
std::map<std::string, GLuint> shaders;
// Every shader compiled, across reloads, deleted only by cleanupShaders.
std::vector<GLuint> subShaders;

namespace {

// The fixed vertex attribute slots every mesh and every program agree on.
const char* const kAttributeSlots[] = {"in_Position", "in_Color", "in_Tex",
                                       "in_Norm",     "in_data",  "in_pos2"};

GLuint makeProgram(const std::string& folder, const ShaderGroup& group)
{
    const GLuint program = glCreateProgram();
    for (const std::string& file : group.files) {
        const GLenum stage = shaderStage(file);
        // Files with no stage tag are left out of the program.
        if (stage == 0)
            continue;
        const GLuint shader = loadShader(folder + "/" + file, stage);
        glAttachShader(program, shader);
        subShaders.push_back(shader);
    }
    // Bound before linking, because bindings take effect at link time; slot n is the nth name, so
    // in_Tex is 2.
    for (GLuint slot = 0; slot < std::size(kAttributeSlots); ++slot)
        glBindAttribLocation(program, slot, kAttributeSlots[slot]);
    glLinkProgram(program);
    printLog(program, "program " + group.name + " of " + folder);
    return program;
}

} // namespace

std::vector<ShaderGroup> groupShaderFiles(const std::vector<std::string>& entries)
{
    std::map<std::string, std::vector<std::string>> byName;
    for (const std::string& entry : entries) {
        const size_t dot = entry.find('.');
        // Hidden files and names without a dot are skipped; water.vert.glsl joins group water.
        if (entry.empty() || entry[0] == '.' || dot == std::string::npos)
            continue;
        byName[entry.substr(0, dot)].push_back(entry);
    }
    std::vector<ShaderGroup> groups;
    // The map yields the groups sorted by name.
    for (auto& [name, files] : byName)
        groups.push_back({name, std::move(files)});
    return groups;
}

GLenum shaderStage(const std::string& fileName)
{
    static const struct {
        const char* part;
        GLenum stage;
    } kStages[] = {
        {"vert", GL_VERTEX_SHADER},
        {"frag", GL_FRAGMENT_SHADER},
        {"geom", GL_GEOMETRY_SHADER},
        {"tess", GL_TESS_CONTROL_SHADER},
        {"eval", GL_TESS_EVALUATION_SHADER},
    };
    // The first tag in table order wins wherever it appears, so a name holding both vert and frag
    // counts as a vertex shader.
    for (const auto& s : kStages)
        if (fileName.find(s.part) != std::string::npos)
            return s.stage;
    return 0;
}

void loadShaders(const std::string& folder)
{
    std::vector<std::string> entries;
    scanDirectory(entries, folder);
    for (const ShaderGroup& group : groupShaderFiles(entries)) {
        const GLuint program = makeProgram(folder, group);
        const auto it = shaders.find(group.name);
        if (it != shaders.end()) {
            glDeleteProgram(it->second);
            it->second = program;
        } else {
            shaders.emplace(group.name, program);
        }
    }
}

GLuint loadShader(const std::string& path, GLenum stage)
{
    // An unreadable file compiles as empty source rather than stopping the load.
    const std::string source = readFile(path).value_or(std::string());
    const GLuint shader = glCreateShader(stage);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    printLog(shader, path);
    return shader;
}

void printLog(GLuint object, const std::string& origin)
{
    const bool isShader = glIsShader(object);
    GLint length = 0;
    if (isShader)
        glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    else
        glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    // No log means nothing is printed.
    if (length <= 0)
        return;
    std::string log(size_t(length), '\0');
    GLsizei written = 0;
    if (isShader)
        glGetShaderInfoLog(object, length, &written, log.data());
    else
        glGetProgramInfoLog(object, length, &written, log.data());
    if (written <= 0)
        return;
    // Drivers end their logs with a line feed or not; the message ends its line once.
    while (written > 0 && log[size_t(written) - 1] == '\n')
        --written;
    if (origin.empty())
        std::fprintf(stderr, "%.*s\n", int(written), log.c_str());
    else
        std::fprintf(stderr, "%s: %.*s\n", origin.c_str(), int(written), log.c_str());
}

GLuint getShader(const std::string& name)
{
    const auto it = shaders.find(name);
    return it == shaders.end() ? 0 : it->second;
}

void cleanupShaders()
{
    for (const auto& [name, program] : shaders)
        glDeleteProgram(program);
    for (GLuint shader : subShaders)
        glDeleteShader(shader);
    shaders.clear();
    subShaders.clear();
}

void setUniform(GLuint program, const char* name, int v)
{
    // The value goes to the program in use, so program should be the bound one; a name it lacks
    // gives location -1, which OpenGL ignores.
    glUniform1i(glGetUniformLocation(program, name), v);
}

void setUniform(GLuint program, const char* name, float v)
{
    glUniform1f(glGetUniformLocation(program, name), v);
}

void setUniform(GLuint program, const char* name, glm::vec3 v)
{
    glUniform3fv(glGetUniformLocation(program, name), 1, glm::value_ptr(v));
}

void setUniform(GLuint program, const char* name, glm::vec4 v)
{
    glUniform4fv(glGetUniformLocation(program, name), 1, glm::value_ptr(v));
}

void setUniform(GLuint program, const char* name, const glm::mat4& m)
{
    glUniformMatrix4fv(glGetUniformLocation(program, name), 1, GL_FALSE, glm::value_ptr(m));
}
