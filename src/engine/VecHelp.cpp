/*
 * Prints glm vectors as space-separated components and orders vec3 lexicographically for ordered
 * containers.
 */
#include "engine/VecHelp.h"

std::ostream& operator<<(std::ostream& out, const glm::vec3& v)
{
    return out << v.x << ' ' << v.y << ' ' << v.z;
}

std::ostream& operator<<(std::ostream& out, const glm::vec4& v)
{
    return out << v.x << ' ' << v.y << ' ' << v.z << ' ' << v.w;
}

// Only < is used: equal components, and NaN ones, fall through to the next axis.
bool veccomp::operator()(const glm::vec3& a, const glm::vec3& b) const
{
    if (a.x < b.x) return true;
    if (b.x < a.x) return false;
    if (a.y < b.y) return true;
    if (b.y < a.y) return false;
    return a.z < b.z;
}
