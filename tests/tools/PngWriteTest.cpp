// The tools' PNG writer: layouts libpng refuses fail cleanly, whatever step
// refuses them.
#include "PngWrite.h"

#include <png.h>
#include <gtest/gtest.h>

#include "support/TempDir.h"

TEST(PngWrite, RefusedLayoutsFailWithoutLeaking)
{
    TempDir dir;
    struct Case {
        const char* what;
        PngLayout layout;
    };
    // Under the leak checker a palette lost to libpng's error jump fails the test.
    const Case cases[] = {
        {"bad depth", {PNG_COLOR_TYPE_RGB, 3, {}, {}, {}, false}},
        {"palette too long for the depth", {PNG_COLOR_TYPE_PALETTE, 1, {1, 2, 3, 4, 5, 6, 7, 8, 9}, {}, {}, false}},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStderr();
        EXPECT_FALSE(writePNGRows(dir / "bad.png", 2, 2, c.layout, std::vector<uint8_t>(12, 0))) << c.what;
        testing::internal::GetCapturedStderr();
    }
    PngLayout palette{PNG_COLOR_TYPE_PALETTE, 1, {1, 2, 3, 4, 5, 6}, {}, {}, false};
    EXPECT_TRUE(writePNGRows(dir / "good.png", 2, 2, palette, std::vector<uint8_t>(2, 0)));
}
