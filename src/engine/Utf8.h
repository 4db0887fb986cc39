#pragma once

#include <cstddef>
#include <string>

// Decodes one step of UTF-8 at byte `pos` (< size) as `toUTFstr` does and
// returns the position after what it consumed; `cp` is -1 for a byte that
// yields nothing (it is then consumed alone). Defined with the text
// rasteriser (FontText.cpp), which decodes the same way.
size_t decodeUTFPoint(const std::string& text, size_t pos, int& cp);
