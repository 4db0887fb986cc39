#pragma once

#include <array>
#include <string>
#include <string_view>

#include "ai/Equate.h"

// The names with their values (in the same order) as a published map.
template <size_t N>
Equate::Published toPublished(const std::array<std::string_view, N>& names, const std::array<float, N>& values)
{
    Equate::Published published;
    for (size_t i = 0; i < N; ++i)
        published.emplace(std::string(names[i]), values[i]);
    return published;
}

// Publishes the names with their values as the tuning file's variables,
// replacing those published before.
template <size_t N>
void publishVars(Equate& equates, const std::array<std::string_view, N>& names, const std::array<float, N>& values)
{
    equates.updateVars(toPublished(names, values));
}
