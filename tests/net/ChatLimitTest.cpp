// A host's limit on each client's chat: a burst, then two lines a second,
// the rest dropped and counted in at most one console line a second.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "net/ChatLimit.h"

TEST(ChatLimit, ABurstThenTwoLinesASecondEachConnectionApart)
{
    ChatLimit limit;
    struct Line {
        uint32_t id;
        uint32_t at;   // ms
        bool taken;
    };
    const std::vector<Line> lines = {
        {1, 1000, true}, {1, 1000, true}, {1, 1000, true}, {1, 1000, true}, {1, 1000, true},
        {1, 1000, false},   // the burst is spent
        {2, 1000, true},    // another connection has its own
        {1, 1499, false}, {1, 1500, true}, {1, 1500, false},
        {1, 4000, true}, {1, 4000, true}, {1, 4000, true}, {1, 4000, true}, {1, 4000, true},   // refilled to the burst, no more
        {1, 4000, false},
    };
    testing::internal::CaptureStderr();
    for (const Line& l : lines)
        EXPECT_EQ(limit.take(l.id, l.at, "peer " + std::to_string(l.id)), l.taken) << l.id << " at " << l.at;
    limit.forget(1);
    limit.forget(2);
    // Dropped at 1000 (told at once), 1499 and 1500 (within the second: told
    // with the next line taken after it), 4000 (told when it ends).
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "peer 1: 1 chat lines dropped (more than 2 a second)\n"
              "peer 1: 2 chat lines dropped (more than 2 a second)\n"
              "peer 1: 1 chat lines dropped (more than 2 a second)\n");
}
