/*
 * Holds the sky backdrop on the GPU. The constructor gets the points from genStarPoints and copies
 * positions and colours into two buffers of one vertex array (attributes 0 and 1). It renders them
 * six times through an off-screen framebuffer into the star cube map, then fills the diffuse cube
 * map from diffuseFace on the processor. render serves both that capture and later screen drawing.
 * The "starscape" uniforms "warp" and "projectionMatrix" switch from capture to screen values at
 * the end of renderStarMap, so that step precedes any screen draw.
 */
#include "engine/StarScape.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/NumericSettings.h"
#include "engine/ShaderHelp.h"
#include "engine/StarGen.h"
#include "engine/Textures.h"

StarScape* theStars = nullptr;

namespace {

constexpr float kNear = 500;
constexpr float kFar = 100000;
// The largest face of the diffuse-light map: every face costs its pixels
// times the stars, and the light varies too slowly to need more.
constexpr int kDiffuseRes = 32;

// The view from the origin through cube face i (+X, -X, +Y, -Y, +Z, -Z).
glm::mat4 faceView(int face)
{
    const glm::mat4 id(1.0f);
    const glm::mat4 flipped = glm::rotate(id, 3.14159f, glm::vec3(0, 0, 1));
    // Faces 0, 1, 4 and 5 start from a view turned half a turn about z; faces 2 and 3 do not. Any
    // face number past 4 gives the last view.
    switch (face) {
    case 0: return glm::rotate(flipped, -1.5705f, glm::vec3(0, -1, 0));
    case 1: return glm::rotate(flipped, 1.5705f, glm::vec3(0, -1, 0));
    case 2: return glm::rotate(id, -1.5705f, glm::vec3(1, 0, 0));
    case 3: return glm::rotate(id, 1.5705f, glm::vec3(1, 0, 0));
    case 4: return glm::rotate(flipped, -3.141f, glm::vec3(0, -1, 0));
    default: return flipped;
    }
}

// A new texture bound to `target`: clamped at the edges, magnified linearly.
GLuint makeClampedTexture(GLenum target, GLenum minFilter)
{
    GLuint tex = 0;
    glGenTextures(1, &tex);
    // The texture stays bound to target on return; makeCubeMap's allocation calls rely on that
    // binding.
    glBindTexture(target, tex);
    glTexParameteri(target, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(target, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(target, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
    glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(target, GL_TEXTURE_MIN_FILTER, minFilter);
    return tex;
}

// An empty cube map of six RGB faces.
GLuint makeCubeMap(int res, GLenum minFilter)
{
    const GLuint tex = makeClampedTexture(GL_TEXTURE_CUBE_MAP, minFilter);
    for (int i = 0; i < 6; ++i)
        glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + i, 0, GL_RGB, res, res, 0, GL_RGB,
                     GL_UNSIGNED_BYTE, nullptr);
    return tex;
}

void specifyDepth(GLuint depth, int res)
{
    glBindTexture(GL_TEXTURE_2D, depth);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, res, res, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_SHORT, nullptr);
}

} // namespace

StarScape::StarScape(StarProgress progress)
{
    const GLuint program = getShader("starscape");
    glUseProgram(program);
    // The sampler "tex" reads texture unit 0.
    setUniform(program, "tex", 0);

    std::vector<glm::vec4> positions, colours;
    genStarPoints(positions, colours);
    // glBufferData below copies the lists into the buffers; positions and colours are still needed
    // afterwards for the diffuse map.
    stars = static_cast<int>(positions.size());

    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glGenBuffers(2, vbo);
    const std::vector<glm::vec4>* lists[2] = {&positions, &colours};
    // Buffer i feeds attribute i as four tightly packed floats per point; the vertex array records
    // each binding.
    for (GLuint i = 0; i < 2; ++i) {
        glBindBuffer(GL_ARRAY_BUFFER, vbo[i]);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(lists[i]->size() * sizeof(glm::vec4)),
                     lists[i]->data(), GL_STATIC_DRAW);
        glVertexAttribPointer(i, 4, GL_FLOAT, GL_FALSE, 0, nullptr);
        glEnableVertexAttribArray(i);
    }
    glBindVertexArray(0);

    const int res = intSetting(Setting::StarRes);
    const bool whole = renderStarMap(res, progress);
    // Half the star map's size, capped at 32: STAR_RES 512 gives 32 and 40 gives 20. If the star
    // map was stopped, the diffuse map is white and no more progress calls are made.
    makeDiffuseMap(std::min(res / 2, kDiffuseRes), whole && gameOptions.getBool("DYNAMIC_DIFF", true), positions,
                   colours, whole ? progress : nullptr);

    // Give the screen back as start-up set it.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, intSetting(Setting::XRes), intSetting(Setting::YRes));
    glClearColor(0, 0, 0, 1);
}

StarScape::~StarScape()
{
    glBindVertexArray(0);
    glDeleteVertexArrays(1, &vao);
    glDeleteBuffers(2, vbo);
    glDeleteTextures(1, &ctex);
    glDeleteTextures(1, &dtex);
}

bool StarScape::renderStarMap(int res, StarProgress progress)
{
    ctex = makeCubeMap(res, GL_LINEAR_MIPMAP_LINEAR);

    const GLuint depth = makeClampedTexture(GL_TEXTURE_2D, GL_LINEAR);
    specifyDepth(depth, res);

    const GLuint program = getShader("starscape");
    glUseProgram(program);
    // A 90-degree square projection, so the six faces together cover every direction; points
    // nearer than kNear are not drawn.
    setUniform(program, "projectionMatrix", glm::perspective(1.570795f, 1.0f, kNear, kFar));
    setUniform(program, "warp", 0);
    glUniform1f(glGetUniformLocation(program, "res"), static_cast<float>(res));

    GLuint fbo = 0;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depth, 0);
    glViewport(0, 0, res, res);
    glClearColor(0, 0, 0, 1);
    bool whole = true;
    for (int i = 0; i < 6 && whole; ++i) {
        // Framebuffer, viewport and clear colour are set again for each face because a progress
        // call between faces may change them.
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glViewport(0, 0, res, res);
        glClearColor(0, 0, 0, 1);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_CUBE_MAP_POSITIVE_X + i,
                               ctex, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        render(faceView(i));
        if (progress) {
            // glFinish completes the face's drawing before progress is told, so the fraction
            // matches finished work.
            glFinish();
            // Face i reports (i + 1) / 12, so the last face gives 0.5; false ends the loop.
            whole = progress(float(i + 1) / 12.0f);
        }
    }
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glBindTexture(GL_TEXTURE_CUBE_MAP, ctex);
    // The mipmapped minification filter needs these levels; without them the cube map is
    // incomplete for sampling.
    glGenerateMipmap(GL_TEXTURE_CUBE_MAP);

    // From now on the backdrop draws for the screen.
    glUseProgram(program);
    setUniform(program, "warp", 1);
    const float aspect = static_cast<float>(intSetting(Setting::XRes)) /
                         static_cast<float>(intSetting(Setting::YRes));
    // FieldOfView is in degrees, and 0.01745328 turns it into radians: 90 gives about 1.5708.
    const float fov = floatSetting(Setting::FieldOfView) * 0.01745328f;
    setUniform(program, "projectionMatrix", glm::perspective(fov, aspect, kNear, kFar));

    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &fbo);
    // The depth texture and framebuffer serve only the capture.
    glDeleteTextures(1, &depth);
    return whole;
}

void StarScape::makeDiffuseMap(int res, bool dynamic, const std::vector<glm::vec4>& positions,
                               const std::vector<glm::vec4>& colours, StarProgress progress)
{
    dtex = makeCubeMap(res, GL_NEAREST_MIPMAP_LINEAR);
    // Saved and restored because rows of res x 3 bytes need not be a multiple of 4 (res 5 gives
    // 15), which alignment 1 allows.
    GLint alignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Full white is uploaded for every face when not dynamic, and for the faces not reached after
    // a stop.
    const std::vector<uint8_t> white(size_t(res) * size_t(res) * 3, 255);
    for (int i = 0; i < 6; ++i) {
        // The sum runs on the processor: a texel's light takes every point,
        // and a software renderer spends many times as long on it.
        const std::vector<uint8_t> light = dynamic ? diffuseFace(i, res, positions, colours) : white;
        glBindTexture(GL_TEXTURE_CUBE_MAP, dtex);
        glTexSubImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + i, 0, 0, 0, res, res, GL_RGB, GL_UNSIGNED_BYTE,
                        light.data());
        // Face i reports (i + 7) / 12, so face 0 gives 7/12 and the last face 1.
        if (progress && !progress(float(i + 7) / 12.0f)) {
            // The faces not reached are white.
            for (int rest = i + 1; rest < 6; ++rest)
                glTexSubImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + rest, 0, 0, 0, res, res, GL_RGB,
                                GL_UNSIGNED_BYTE, white.data());
            break;
        }
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    glBindTexture(GL_TEXTURE_CUBE_MAP, dtex);
    // The NEAREST_MIPMAP_LINEAR filter needs these levels to sample.
    glGenerateMipmap(GL_TEXTURE_CUBE_MAP);
    glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
}

void StarScape::render(const glm::mat4& view)
{
    const GLuint program = getShader("starscape");
    glUseProgram(program);
    setUniform(program, "viewMatrix", view);
    glUniform2f(glGetUniformLocation(program, "size"), floatSetting(Setting::XRes),
                floatSetting(Setting::YRes));

    glBindTexture(GL_TEXTURE_2D, getTexture("point"));

    // Depth writes are off so the points never hide what is drawn after them; depth testing is
    // left as it was.
    glDepthMask(GL_FALSE);
    glBlendEquation(GL_FUNC_ADD);
    // Each point adds its colour times itself to the colour there, and its alpha to the alpha, so
    // overlapping points brighten.
    glBlendFuncSeparate(GL_SRC_COLOR, GL_ONE, GL_SRC_ALPHA, GL_ONE);
    glBindVertexArray(vao);
    glDrawArrays(GL_POINTS, 0, stars);
    glBindVertexArray(0);
    // Depth writes and ordinary alpha blending come back; the add equation set above is kept.
    glDepthMask(GL_TRUE);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}
