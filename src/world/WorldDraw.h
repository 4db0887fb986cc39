#pragma once

#include <glm/glm.hpp>

// The start of a game frame's drawing: the buffers cleared and the star
// backdrop drawn. Main thread, context current.
void beginScene(const glm::mat4& view);
