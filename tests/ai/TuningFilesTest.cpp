/*
 * Checks the shipped AI tuning files from two sides: each file found in a copied data folder must
 * evaluate every known query to a finite number over several sets of published inputs without
 * printing anything, and the data folder's README must quote every query, query variable and world
 * value name.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "ai/InstalledAIs.h"
#include "ai/TuningNames.h"
#include "engine/FileSystem.h"
#include "support/TempDir.h"

namespace {

// Published numbers the world can give: all zero, all one, a spread of
// everyday sizes, and large.
float publishedNumber(int which, size_t index)
{
    switch (which) {
    case 0: return 0;
    case 1: return 1;
    // Spreads values over 0 to 170 by index: index 1 gives 37 % 101 = 37, times 1.7 is 62.9; index
    // 3 gives 111 % 101 = 10, so 17.
    case 2: return static_cast<float>((index * 37) % 101) * 1.7f;
    default: return 1e6f;
    }
}

// Builds one published map from any range of names, numbering them in order so set 2 gives each
// name its own value.
Equate::Published publish(auto names, int which)
{
    Equate::Published map;
    size_t index = 0;
    for (std::string_view name : names)
        map.emplace(name, publishedNumber(which, index++));
    return map;
}

} // namespace

TEST(TuningFiles, EachAnswersEveryQueryWithAFiniteNumber)
{
    TempDir dir;
    dir.copyData({"ai"});
    ScopedCwd cwd(dir.path());
    // findInstalledAIs scans relative to the working directory, so it must run after ScopedCwd
    // moves into the copied data.
    findInstalledAIs();
    std::vector<std::pair<std::string, int>> found;
    for (const InstalledAI& entry : installedAIs)
        found.emplace_back(entry.name, entry.kind);
    const std::vector<std::pair<std::string, int>> shipped = {
        {"adaptive", 2}, {"hard", 1}, {"medium", 1}, {"pacifist", 1}, {"standard", 1}};
    EXPECT_EQ(found, shipped);  // the default for skirmishes lists last

    for (size_t script = 0; script < installedAIs.size(); ++script) {
        const std::string& name = installedAIs[script].name;
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const auto equations = makeEquations(static_cast<int>(script));
        for (int which = 0; which < 4; ++which) {
            // World values are set once per set, then each query's own variables are set from the
            // same set before its evaluation.
            equations->updateValues(publish(kWorldValueNames, which));
            for (const TuningQuery& query : kTuningQueries) {
                equations->updateVars(publish(query.variables, which));
                const float answer = equations->eval(std::string(query.name));
                EXPECT_TRUE(std::isfinite(answer)) << name << " " << query.name << " over set " << which;
            }
        }
        const std::string out = testing::internal::GetCapturedStdout();
        const std::string err = testing::internal::GetCapturedStderr();
        // Any output while building or evaluating counts as a failure, so warnings from a tuning
        // file are caught here.
        EXPECT_EQ(out, "") << name;
        EXPECT_EQ(err, "") << name;
    }
    // installedAIs is global state filled above; clearing it keeps these entries from reaching
    // later tests.
    installedAIs.clear();
}

TEST(TuningFiles, TheReadmeNamesEveryQueryAndValue)
{
    const auto readme = readFile(KORV_SOURCE_DIR "/data/ai/README.md");
    ASSERT_TRUE(readme);
    for (const TuningQuery& query : kTuningQueries) {
        // A name counts as documented only when it appears in double quotes, so plain prose
        // mentions do not satisfy the check.
        EXPECT_NE(readme->find("\"" + std::string(query.name) + "\""), std::string::npos) << query.name;
        for (std::string_view variable : query.variables)
            EXPECT_NE(readme->find("\"" + std::string(variable) + "\""), std::string::npos) << variable;
    }
    for (std::string_view value : kWorldValueNames)
        EXPECT_NE(readme->find("\"" + std::string(value) + "\""), std::string::npos) << value;
}
