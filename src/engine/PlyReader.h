#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/Model.h"

// Reads an ASCII PLY mesh: a header naming the vertex and face counts, then
// one record of nine numbers per vertex (x y z, three skipped, red green blue
// 0..255) and one per face (corner count, then 3 or 4 indices; a quad becomes
// two triangles; other counts are read as bare counts). The result is an
// indexed GL_TRIANGLES model with RGB colours and no normals.
//
// Refused, with one line on standard error naming the file: a file that does
// not begin with "ply", a vertex count of 0 or above 65,536 (16-bit indices),
// an index not below the vertex count, a malformed number and a file that
// ends early.

// Parses the text; `name` is used in the messages. Touches no GL state.
std::unique_ptr<Model> readPly(std::string_view text, const std::string& name);

// Reads and parses the file and uploads the model before returning it (main
// thread). Nothing when the file cannot be read or is refused.
std::unique_ptr<Model> loadModel(const std::string& path);
