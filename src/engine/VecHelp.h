#pragma once

#include <ostream>

#include <glm/glm.hpp>

// Writes the components separated by single spaces, no brackets, no line end.
std::ostream& operator<<(std::ostream& out, const glm::vec3& v);
std::ostream& operator<<(std::ostream& out, const glm::vec4& v);

// Orders positions by x, then y, then z; the comparator of ordered sets.
struct veccomp {
    bool operator()(const glm::vec3& a, const glm::vec3& b) const;
};
