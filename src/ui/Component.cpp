/*
 * Gives each widget a framebuffer that is made lazily: ownFBO and ownImage call makeFramebuffer on
 * first use. That call creates a colour texture and a depth texture, plain or multisampled
 * according to glAA, gives them storage through specifyStorage and attaches them. setSize
 * re-specifies the storage of textures that have already been made, and the destructor deletes
 * them only if they were made. Every call needs the current OpenGL context.
 */
#include "ui/Component.h"

#include <algorithm>
#include <cstdio>
#include <iostream>

#include <GL/glu.h>

#include "engine/NumericSettings.h"

namespace {

// "MSAA", within what the context's multisample colour and depth textures take.
int sampleCount()
{
    GLint colour = 0, depth = 0;
    glGetIntegerv(GL_MAX_COLOR_TEXTURE_SAMPLES, &colour);
    glGetIntegerv(GL_MAX_DEPTH_TEXTURE_SAMPLES, &depth);
    // The sample count is the MSAA setting, capped by the lower of the two limits and never below
    // 1 for the limit. Example: MSAA 8 with limits 4 and 8 gives 4.
    const int most = std::max(1, int(std::min(colour, depth)));
    return std::min(intSetting(Setting::Msaa), most);
}

} // namespace

Component::Component(int w, int h, bool aa)
{
    // glAA is fixed here, so the kind of texture never changes for the life of the widget.
    glAA = aa && intSetting(Setting::Msaa) > 0;
    width = float(w);
    height = float(h);
}

GLuint Component::ownFBO() const
{
    // A framebuffer of 0 means it has not been made yet. Both getters make it, so either may be
    // called first.
    if (framebuffer == 0)
        makeFramebuffer();
    return framebuffer;
}

GLuint Component::ownImage() const
{
    if (framebuffer == 0)
        makeFramebuffer();
    return image;
}

void Component::makeFramebuffer() const
{
    // Whatever framebuffers and textures the caller has bound stay bound:
    // this may run in the middle of its drawing.
    GLint drawBound = 0, readBound = 0, tex2d = 0, texMs = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawBound);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readBound);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &tex2d);
    glGetIntegerv(GL_TEXTURE_BINDING_2D_MULTISAMPLE, &texMs);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glGenTextures(1, &image);
    glGenTextures(1, &depth);
    specifyStorage(sampleCount());
    // Filtering and clamping are set only on the plain textures; the multisample ones are left as
    // they are.
    if (!glAA) {
        glBindTexture(GL_TEXTURE_2D, image);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glBindTexture(GL_TEXTURE_2D, depth);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    const GLenum target = glAA ? GL_TEXTURE_2D_MULTISAMPLE : GL_TEXTURE_2D;
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, target, image, 0);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, target, depth, 0);
    // An incomplete framebuffer is only reported; its ids are kept.
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        std::cerr << "Framebuffer create failed" << std::endl;
        std::printf("%s\n", reinterpret_cast<const char*>(gluErrorString(glGetError())));
    }
    // Restores the draw and read bindings separately, because binding GL_FRAMEBUFFER above
    // replaced both.
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(drawBound));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(readBound));
    glBindTexture(GL_TEXTURE_2D, GLuint(tex2d));
    glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, GLuint(texMs));
}

Component::~Component()
{
    *alive = false;
    // Nothing was made, so there is nothing to delete.
    if (framebuffer == 0)
        return;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteTextures(1, &image);
    glDeleteTextures(1, &depth);
}

void Component::specifyStorage(int samples) const
{
    // Sizes are truncated. Example: a width of 10.7 gives 10 pixels.
    const int w = int(width), h = int(height);
    if (glAA) {
        glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, image);
        glTexImage2DMultisample(GL_TEXTURE_2D_MULTISAMPLE, samples, GL_RGBA8, w, h, GL_FALSE);
        glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, depth);
        glTexImage2DMultisample(GL_TEXTURE_2D_MULTISAMPLE, samples, GL_DEPTH_COMPONENT24, w, h, GL_FALSE);
        glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, 0);
    } else {
        // Sized RGBA8, so that a multisampled child resolves into it.
        glBindTexture(GL_TEXTURE_2D, image);
        // No data is passed, so only storage is made and its contents are undefined until drawn
        // into.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_FLOAT, nullptr);
        glBindTexture(GL_TEXTURE_2D, depth);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, w, h, 0, GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
}

void Component::setSize(float w, float h)
{
    width = w;
    height = h;
    if (framebuffer == 0)
        return;  // made at the new size when first used
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // The sample count is read afresh from the setting, but glAA stays as it was when the widget
    // was built.
    specifyStorage(sampleCount());
}
