#pragma once

#include <string>
#include <vector>

#include <GL/glew.h>
#include <glm/glm.hpp>

#include "engine/Textures.h"

// Told the fraction done after each face of the star map and of the diffuse
// pass, twelve calls in all. Returning false stops the build: the faces not
// yet drawn stay black and the diffuse light is white.
using StarProgress = LoadProgress;

/**
 * The sky behind every 3D view: tens of thousands of coloured points drawn as
 * point sprites, and the two cube maps made from them once at construction:
 * the star map (the sky seen from the origin) and the diffuse-light map (the
 * summed light of all points for each direction). Needs the "starscape"
 * program and the "point" texture. Main thread only.
 */
class StarScape {
public:
    // Builds the points ("APACK"'s script or the generated sky), their vertex
    // array, the "STAR_RES" square star map and the half-size diffuse map, at
    // most 32 square (white unless "DYNAMIC_DIFF"). Leaves the default
    // framebuffer bound and the viewport at "XRES" x "YRES".
    explicit StarScape(StarProgress progress = nullptr);
    ~StarScape();
    StarScape(const StarScape&) = delete;
    StarScape& operator=(const StarScape&) = delete;

    // Draws every point under the view; writes no depth.
    void render(const glm::mat4& view);

    GLuint getStarMap() const { return ctex; }
    GLuint getDiffuseMap() const { return dtex; }
    int getStarCount() const { return stars; }

    // Runs the star script at `path` in a fresh sandbox and appends the points
    // its "generate" adds. Failures are reported on standard error; points
    // added before a failure stay.
    static void loadLuaStars(std::vector<glm::vec4>& positions, std::vector<glm::vec4>& colours,
                             const std::string& path);

private:
    // The six faces of `ctex` at res x res. False when a progress call
    // stopped it.
    bool renderStarMap(int res, StarProgress progress);
    // The six faces of `dtex` at res x res: the summed starlight of the
    // points (`diffuseFace`) when `dynamic`, else white; a stop leaves the
    // faces not reached white. The summed light changes slowly with the
    // direction, so a small map filtered linearly holds all of it.
    void makeDiffuseMap(int res, bool dynamic, const std::vector<glm::vec4>& positions,
                        const std::vector<glm::vec4>& colours, StarProgress progress);

    GLuint vao = 0;
    GLuint vbo[2] = {0, 0};  // positions (attribute 0), colours (attribute 1)
    GLuint ctex = 0;
    GLuint dtex = 0;
    int stars = 0;
};

extern StarScape* theStars;
