#pragma once

#include <array>
#include <string_view>

#include "ai/Equate.h"

// Publishes the names with their values as the tuning file's variables,
// replacing those published before.
template <size_t N>
void publishVars(Equate& equates, const std::array<std::string_view, N>& names, const std::array<float, N>& values)
{
    equates.updateVars(names, values);
}
