/*
 * Starts two X servers side by side and checks that each has its own display and the screen size
 * it was asked for, as reported by xdotool.
 */
#include "support/XServer.h"

#include <gtest/gtest.h>

TEST(XServer, EachTestGetsADisplayOfItsOwn)
{
    XServer a(640, 480);
    XServer b;
    ASSERT_TRUE(a.ok());
    ASSERT_TRUE(b.ok());
    EXPECT_NE(a.name(), b.name());
    std::string geometry;
    ASSERT_TRUE(a.xdotool({"getdisplaygeometry"}, &geometry));
    EXPECT_EQ(geometry, "640 480\n");
    ASSERT_TRUE(b.xdotool({"getdisplaygeometry"}, &geometry));
    EXPECT_EQ(geometry, "1024 768\n");
}
