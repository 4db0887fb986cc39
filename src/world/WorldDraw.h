#pragma once

#include <glm/glm.hpp>

// The start of a game frame's drawing: the buffers cleared and the star
// backdrop drawn. Main thread, context current.
void beginScene(const glm::mat4& view);
// Binds the terrain program's textures: the star backdrop's star and
// diffuse-light cube maps on units 4 and 3, "nmap", "prop" and "test" on 2, 1
// and 0 (cube-map arrays when "GLV4", else cube maps).
void bindTerrainTextures();
