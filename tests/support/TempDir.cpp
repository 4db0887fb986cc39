/*
 * Implements the per-test scratch folder and the working-directory guard. The constructor creates
 * a unique folder under /tmp, the file helpers resolve every relative path against it, and the
 * destructor releases held objects before deleting the whole tree. ScopedCwd records the current
 * directory before switching and restores it when destroyed.
 */
#include "support/TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <unistd.h>

#include "engine/FileSystem.h"

namespace fs = std::filesystem;

TempDir::TempDir()
{
    // mkdtemp rewrites the six X's in place, so the pattern has to be a writable array rather than
    // a pointer to a literal.
    char pattern[] = "/tmp/korv-test-XXXXXX";
    if (!mkdtemp(pattern))
        throw std::runtime_error("mkdtemp failed");
    root = pattern;
}

TempDir::~TempDir()
{
    // Held objects go first, so anything they keep open inside the folder is released before the
    // tree is removed.
    held.clear();
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of a destructor.
    fs::remove_all(root, ec);
}

void TempDir::copyData(std::initializer_list<const char*> names) const
{
    for (const char* name : names) {
        const fs::path from = fs::path(KORV_RUNDIR) / name;
        const fs::path to = fs::path(root) / name;
        // fs::copy does not create missing parents, so a nested name such as "A/B" needs its
        // folders made first.
        fs::create_directories(to.parent_path());
        fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    }
}

void TempDir::write(const std::string& rel, const std::string& content) const
{
    const fs::path p = fs::path(root) / rel;
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << content;
}

std::string TempDir::read(const std::string& rel) const
{
    // A missing or unreadable file reads as an empty string.
    return readFile(*this / rel).value_or(std::string());
}

bool TempDir::exists(const std::string& rel) const
{
    return fs::exists(fs::path(root) / rel);
}

ScopedCwd::ScopedCwd(const std::string& dir) : previous(fs::current_path())
{
    fs::current_path(dir);
}

ScopedCwd::~ScopedCwd()
{
    std::error_code ec;
    // Restoring uses the non-throwing overload because this runs in a destructor.
    fs::current_path(previous, ec);
}
