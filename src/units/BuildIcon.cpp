// The picture of a build or upgrade button: the design drawn once into a
// 512 × 512 texture, under its background frame.
#include <cstdio>
#include <iostream>

#include <GL/glew.h>
#include <GL/glu.h>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/Camera.h"
#include "engine/NumericSettings.h"
#include "engine/ShaderHelp.h"
#include "engine/Textures.h"
#include "engine/Vao.h"
#include "units/Ability.h"
#include "units/BluePrint.h"

namespace {

// The side of both icon textures, the viewport and the frame's projection; changing it resizes all
// of them together.
constexpr int kIconSize = 512;

// A 512 × 512 texture of nearest filtering, clamped at its edges.
GLuint makeIconTexture(GLint internalFormat, GLenum format)
{
    // Only storage is allocated here, since no pixel data is passed. The nearest filters matter:
    // the default minifying filter expects mipmaps, which these textures never get, and without
    // them the texture would not be complete for sampling.
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, kIconSize, kIconSize, 0, format, GL_FLOAT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return t;
}

// The model matrix that turns the design, seen from its front and above,
// into the icon's view.
glm::mat4 iconModel(const BluePrint& print)
{
    // The steps act on vertices in reverse order: the design is moved so its center sits at the
    // origin, scaled so the larger of its radius and height + 1 spans 16 units, shifted by −16 on
    // x and y, then turned. For radius 8 and height 11 the scale is 16 / 12, about 1.33.
    glm::mat4 m(1.0f);
    m = glm::rotate(m, 3.14159f, glm::vec3(0, 0, 1));
    m = glm::rotate(m, 2.14f, glm::vec3(1, 0, 0));
    m = glm::rotate(m, 1.570795f, glm::vec3(0, 1, 0));
    m = glm::translate(m, glm::vec3(-16, -16, 0));
    m = glm::scale(m, glm::vec3(16.0f / std::max(print.getRadius(), print.getHeight() + 1.0f)));
    return glm::translate(m, -print.getCenter());
}

glm::mat4 uiProjection()
{
    return glm::ortho(0.0f, float(intSetting(Setting::XRes)), 0.0f,
                      float(intSetting(Setting::YRes)), -50.0f, 50.0f);
}

} // namespace

// The icon is rendered once and cached in `tex`, and a nonzero `tex` means it is done. Without a
// design only the background texture is given, and nothing is cached.
unsigned int ABuild::getIcon()
{
    if (tex != 0)
        return tex;
    if (!print)
        return getTexture(getBG());

    glUseProgram(0);
    GLuint fbo = 0;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    tex = makeIconTexture(GL_RGB, GL_RGB);
    // The depth attachment lets the design's faces hide one another while it is drawn. It is
    // deleted once the icon is done, while the colour texture is kept.
    GLuint depth = makeIconTexture(GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex, 0);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depth, 0);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        std::cerr << "Framebuffer create failed" << std::endl;
        std::printf("%s\n", reinterpret_cast<const char*>(gluErrorString(glGetError())));
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &fbo);
        glDeleteTextures(1, &depth);
        glDeleteTextures(1, &tex);
        tex = 0;  // the next call tries again
        return getTexture(getBG());
    }

    glViewport(0, 0, kIconSize, kIconSize);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    // The design under a wide lens, lit white.
    mainCam.setProj(glm::perspective(1.9198607f, 1.0f, 1.0f, 5000.0f));
    const GLuint mod = getShader("mod");
    glUseProgram(mod);
    setUniform(mod, "pcol1", glm::vec3(2.0f));
    setUniform(mod, "pcol2", glm::vec3(2.0f));
    print->render(iconModel(*print), 0.0f, false, glm::ivec3(0), glm::ivec3(16));
    // Puts back the window's projection from the settings, so the world is not drawn through the
    // icon's lens afterwards.
    mainCam.setProj(glm::perspective(floatSetting(Setting::FieldOfView) * 0.01745328f,
                                     float(intSetting(Setting::XRes)) /
                                         float(intSetting(Setting::YRes)),
                                     1.0f, 5000.0f));

    // The background frame over the drawn design.
    {
        vao::CornerSquare square;
        const GLuint ui = getShader("ui");
        glUseProgram(ui);
        setUniform(ui, "mode", 0);
        // The unit square is stretched over the whole icon at depth 40, inside the −50..50 range
        // of the projection set next.
        setUniform(ui, "modelMatrix",
                   glm::translate(glm::scale(glm::mat4(1.0f), glm::vec3(kIconSize, kIconSize, 1)),
                                  glm::vec3(0, 0, 40)));
        setUniform(ui, "projMatrix", glm::ortho(0.0f, float(kIconSize), 0.0f, float(kIconSize), -50.0f, 50.0f));
        glBindVertexArray(square.vao);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, getTexture(getBG()));
        glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
        // The ui program keeps its uniforms, so its projection is set back to the window's size
        // before other interface drawing uses it.
        setUniform(ui, "projMatrix", uiProjection());
    }

    // The viewport stays the icon's: the command card sets the window's again.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &fbo);
    glDeleteTextures(1, &depth);
    return tex;
}
