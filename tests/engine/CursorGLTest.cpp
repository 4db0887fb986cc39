/*
 * Checks that loadCursors fills the global cursors and surfaces and shows cursor1, that setCursor
 * switches between them and freeCursors nulls them, and that unloadable pictures leave the system
 * pointer.
 */
#include "engine/Cursor.h"

#include <gtest/gtest.h>

#include "support/GLFixture.h"
#include "support/TempDir.h"

namespace {

class Cursors : public GLTest {
protected:
    // The cursors are globals, so each test frees them to leave none for the next.
    void TearDown() override { freeCursors(); }
};

} // namespace

TEST_F(Cursors, LoadsBothAndShowsThePointer)
{
    ScopedCwd cwd(KORV_RUNDIR);
    loadCursors();
    ASSERT_NE(cursor1, nullptr);
    ASSERT_NE(cursor2, nullptr);
    EXPECT_EQ(cSurf1->w, 32);
    EXPECT_EQ(SDL_GetCursor(), cursor1);

    setCursor(1);
    EXPECT_EQ(SDL_GetCursor(), cursor2);
    setCursor(2);
    EXPECT_EQ(SDL_GetCursor(), cursor2);
    setCursor(-1);
    EXPECT_EQ(SDL_GetCursor(), cursor2);
    setCursor(0);
    EXPECT_EQ(SDL_GetCursor(), cursor1);

    freeCursors();
    EXPECT_EQ(cursor1, nullptr);
    EXPECT_EQ(cSurf2, nullptr);
}

TEST_F(Cursors, MissingPicturesKeepTheSystemPointer)
{
    TempDir dir;
    dir.write("Textures/Curse2.png", "not a png");
    ScopedCwd cwd(dir.path());
    SDL_Cursor* before = SDL_GetCursor();
    // Captures the load's error output so the failing picture does not clutter the log.
    testing::internal::CaptureStderr();
    loadCursors();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(cursor1, nullptr);
    EXPECT_EQ(cursor2, nullptr);
    EXPECT_EQ(cSurf1, nullptr);
    EXPECT_EQ(SDL_GetCursor(), before);
    setCursor(0);
    setCursor(1);
    EXPECT_EQ(SDL_GetCursor(), before);
}
