/*
 * Parses ASCII PLY text into an indexed triangle `Model`. `PlyCursor` walks one string view, first
 * line by line through the header, then number by number through the records. `readPly` keeps only
 * the vertex and face counts from the header, reads nine numbers per vertex, keeping the position
 * and the last three as colours scaled to 0..1, then reads the faces and splits each quad into two
 * triangles. Every refusal prints one line through `refuse` and returns null, so no partly filled
 * model is returned. `loadModel` adds reading the file and uploading the result.
 */
#include "engine/PlyReader.h"

#include <charconv>
#include <cstdint>
#include <iostream>
#include <vector>

#include "engine/FileSystem.h"

namespace {

// 65536 vertices is the most whose indices, 0 to 65535, fit the 16-bit index array.
constexpr long kMaxVertices = 65536;

void refuse(const std::string& name, const std::string& what)
{
    std::cerr << name << ": " << what << "; skipped\n";
}

bool startsWith(std::string_view line, std::string_view word)
{
    return line.substr(0, word.size()) == word;
}

/** Reads the text line by line, then as whitespace-separated numbers. */
class PlyCursor {
public:
    explicit PlyCursor(std::string_view text) : rest(text) {}

    // The next line without its line end; false at the end of the text.
    bool line(std::string_view& out)
    {
        if (rest.empty())
            return false;
        const size_t end = rest.find('\n');
        out = rest.substr(0, end);
        // A last line without a newline takes the rest of the text and leaves the cursor empty.
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (!out.empty() && out.back() == '\r')
            out.remove_suffix(1);
        return true;
    }

    // The next number; false at the end or on a malformed one.
    template <typename T>
    bool number(T& out)
    {
        const size_t start = rest.find_first_not_of(" \t\r\n");
        if (start == std::string_view::npos) {
            // Emptying the cursor when only blanks remain makes `atEnd` true, so the caller
            // reports a file cut short.
            rest = {};
            return false;
        }
        rest.remove_prefix(start);
        const auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), out);
        // A number must end at a blank or at the end of the text: "1.5x" is refused rather than
        // read as 1.5. On failure the bad token stays in `rest`, so `atEnd` is false and the
        // caller says "bad number".
        if (ec != std::errc() || (end < rest.data() + rest.size() && !isSpace(*end)))
            return false;
        rest.remove_prefix(size_t(end - rest.data()));
        return true;
    }

    bool atEnd() const { return rest.find_first_not_of(" \t\r\n") == std::string_view::npos; }

private:
    static bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
    std::string_view rest;
};

// The integer that follows `word` on an element line, as atoi reads it:
// leading blanks, an optional sign, digits; 0 when there are none. Values
// beyond the range of long are clamped so they fail the limits below.
long countAfter(std::string_view line, std::string_view word)
{
    std::string_view s = line.substr(line.find(word) + word.size());
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    long value = 0;
    // from_chars does not accept a leading '+', so one is skipped here; "-5" is read as -5.
    const std::errc ec = std::from_chars(s.data() + (!s.empty() && s.front() == '+'),
                                         s.data() + s.size(), value).ec;
    if (ec == std::errc::result_out_of_range)
        return (!s.empty() && s.front() == '-') ? -1 : kMaxVertices + 1;
    // Any other unreadable count, as in "element vertex abc", gives 0, which the vertex check then
    // refuses.
    return ec == std::errc() ? value : 0;
}

} // namespace

std::unique_ptr<Model> readPly(std::string_view text, const std::string& name)
{
    PlyCursor in(text);
    std::string_view line;
    if (!in.line(line) || !startsWith(line, "ply")) {
        refuse(name, "not a PLY file");
        return nullptr;
    }

    long vertices = 0, faces = 0;
    bool headerEnded = false;
    while (in.line(line)) {
        if (startsWith(line, "comment"))
            continue;
        if (startsWith(line, "end_header")) {
            headerEnded = true;
            break;
        }
        if (!startsWith(line, "element"))
            continue;
        // Header lines other than comments, elements and "end_header", such as "format" and
        // "property", are passed over.
        if (line.find("vertex") != std::string_view::npos)
            vertices = countAfter(line, "vertex");
        if (line.find("face") != std::string_view::npos)
            faces = countAfter(line, "face");
    }
    if (!headerEnded) {
        refuse(name, "ends inside its header");
        return nullptr;
    }
    if (vertices < 1 || vertices > kMaxVertices) {
        refuse(name, "vertex count " + std::to_string(vertices) + " is not 1 to 65536");
        return nullptr;
    }
    if (faces < 0) {
        refuse(name, "negative face count");
        return nullptr;
    }

    std::vector<float> pos, col;
    pos.reserve(size_t(vertices) * 3);
    col.reserve(size_t(vertices) * 3);
    for (long v = 0; v < vertices; ++v) {
        // Each record is nine floats; fields 3 to 5 are read and dropped.
        float record[9];
        for (float& f : record)
            if (!in.number(f)) {
                refuse(name, (in.atEnd() ? "ends inside vertex " : "bad number in vertex ") +
                                 std::to_string(v));
                return nullptr;
            }
        pos.insert(pos.end(), {record[0], record[1], record[2]});
        // Colours are scaled from 0..255 to 0..1: 255 gives 1.0 and 128 about 0.502.
        col.insert(col.end(), {record[6] / 255.0f, record[7] / 255.0f, record[8] / 255.0f});
    }

    std::vector<uint16_t> index;
    for (long f = 0; f < faces; ++f) {
        long corners = 0;
        long c[4] = {0, 0, 0, 0};
        bool ok = in.number(corners);
        // A face with a corner count other than 3 or 4 reads only the count, so the numbers after
        // it are read as the next faces' records.
        const int wanted = (corners == 3 || corners == 4) ? int(corners) : 0;
        for (int i = 0; ok && i < wanted; ++i)
            ok = in.number(c[i]);
        if (!ok) {
            refuse(name, (in.atEnd() ? "ends inside face " : "bad number in face ") +
                             std::to_string(f));
            return nullptr;
        }
        // Every index is below `vertices`, at most 65536, so the uint16_t casts below keep each
        // value.
        for (int i = 0; i < wanted; ++i)
            if (c[i] < 0 || c[i] >= vertices) {
                refuse(name, "face " + std::to_string(f) + " names vertex " +
                                 std::to_string(c[i]) + " of " + std::to_string(vertices));
                return nullptr;
            }
        if (wanted == 3)
            index.insert(index.end(), {uint16_t(c[0]), uint16_t(c[1]), uint16_t(c[2])});
        else if (wanted == 4)
            index.insert(index.end(), {uint16_t(c[0]), uint16_t(c[1]), uint16_t(c[2]),
                                       uint16_t(c[0]), uint16_t(c[2]), uint16_t(c[3])});
    }

    // Three position floats and three colour floats per vertex give `genVAO` a width of 3 for both
    // attributes.
    auto model = std::make_unique<Model>(int(vertices));
    model->setVertexData(std::move(pos));
    model->setColorData(std::move(col));
    // With no faces the index array stays empty, so `render` draws the vertices themselves as
    // triangles.
    if (!index.empty())
        model->setElementData(std::move(index));
    return model;
}

std::unique_ptr<Model> loadModel(const std::string& path)
{
    ReadFailure failure;
    const std::optional<std::string> text = readFile(path, &failure);
    if (!text) {
        std::cerr << path << ": " << failure.why << "; skipped\n";
        return nullptr;
    }
    auto model = readPly(*text, path);
    // The upload needs the GL context, so `loadModel` runs on the main thread, while `readPly`
    // alone may run anywhere.
    if (model)
        model->genVAO();
    return model;
}
