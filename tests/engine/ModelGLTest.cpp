/*
 * Exercises Model against a live OpenGL context from GLTest. It checks how genVAO sets attribute
 * sizes from the colour width, that render builds the VAO at first use, that element data decides
 * what is drawn, and that a re-upload keeps the same objects. Draw counts come from
 * meshview::primitivesGenerated wrapped around one render call. Buffer contents are read back with
 * testgl::readBuffer, including after discardLists has emptied the CPU-side lists. Further tests
 * cover empty and inconsistent models, the beam and particle meshes that are uploaded when built,
 * and loadModel's handling of good and bad files.
 */
#include "engine/Model.h"

#include <gtest/gtest.h>

#include "engine/BlockMeshes.h"
#include "engine/MarkerMeshes.h"
#include "engine/PlyReader.h"
#include "engine/Random.h"
#include "support/GLFixture.h"
#include "support/MeshView.h"
#include "support/TempDir.h"

namespace {

class ModelGL : public GLTest {};

GLuint primitivesDrawn(Model& model)
{
    // Counts what one render call draws; for example, six unindexed triangle vertices give 2.
    return meshview::primitivesGenerated([&] { model.render(); });
}

// Six vertices of two triangles with `width` colour floats each.
std::unique_ptr<Model> twoTriangles(int width)
{
    // The 18 floats are two triangles: (0,0,0), (1,0,0), (1,1,0) and (0,0,0), (1,1,0), (0,1,0).
    auto m = std::make_unique<Model>(6);
    m->setVertexData({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 0, 0, 1, 1, 0, 0, 1, 0});
    // 6 * width colour floats: width 3 gives 18 and width 4 gives 24, and the test below expects
    // attribute 1's size to follow.
    m->setColorData(std::vector<float>(size_t(6 * width), 0.5f));
    return m;
}

} // namespace

TEST_F(ModelGL, AttributeWidthsFollowTheCounts)
{
    const auto rgb = twoTriangles(3);
    const auto rgba = twoTriangles(4);
    rgb->genVAO();
    rgba->genVAO();
    // Attribute 0 is the three-float position. Attribute 1 takes 3 or 4 components to match the
    // colour data, and attribute 3 stays off for a model that supplies nothing for it.
    EXPECT_EQ(testgl::vertexAttribute(rgb->getVAO(), 0, GL_VERTEX_ATTRIB_ARRAY_SIZE), 3);
    EXPECT_EQ(testgl::vertexAttribute(rgb->getVAO(), 1, GL_VERTEX_ATTRIB_ARRAY_SIZE), 3);
    EXPECT_EQ(testgl::vertexAttribute(rgba->getVAO(), 1, GL_VERTEX_ATTRIB_ARRAY_SIZE), 4);
    EXPECT_EQ(testgl::vertexAttribute(rgb->getVAO(), 1, GL_VERTEX_ATTRIB_ARRAY_ENABLED), 1);
    EXPECT_EQ(testgl::vertexAttribute(rgb->getVAO(), 3, GL_VERTEX_ATTRIB_ARRAY_ENABLED), 0);

    // genRCube's model is expected to enable attribute 3 with three components while 2 and 4 stay
    // off, so only the attributes a mesh supplies are turned on.
    const auto cube = genRCube({0, 0}, {1, 1}, 4);
    cube->genVAO();
    EXPECT_EQ(testgl::vertexAttribute(cube->getVAO(), 3, GL_VERTEX_ATTRIB_ARRAY_ENABLED), 1);
    EXPECT_EQ(testgl::vertexAttribute(cube->getVAO(), 3, GL_VERTEX_ATTRIB_ARRAY_SIZE), 3);
    EXPECT_EQ(testgl::vertexAttribute(cube->getVAO(), 2, GL_VERTEX_ATTRIB_ARRAY_ENABLED), 0);
    EXPECT_EQ(testgl::vertexAttribute(cube->getVAO(), 4, GL_VERTEX_ATTRIB_ARRAY_ENABLED), 0);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(ModelGL, DrawsItsIndicesOrItsVertices)
{
    TestFramebuffer fb(64, 64);
    meshview::use(false);
    const auto plain = twoTriangles(3);
    // No VAO exists before the first draw or genVAO call.
    EXPECT_EQ(plain->getVAO(), 0u);
    EXPECT_EQ(primitivesDrawn(*plain), 2u);  // built lazily at the first draw
    EXPECT_NE(plain->getVAO(), 0u);

    auto indexed = twoTriangles(3);
    indexed->setElementData({0, 1, 2});
    // Three indices make one triangle although six vertices exist, so element data decides what is
    // drawn.
    EXPECT_EQ(primitivesDrawn(*indexed), 1u);

    // Re-uploading replaces the contents in the same objects.
    const GLuint vao = indexed->getVAO();
    // Nine indices make three triangles. After genVAO the VAO name is unchanged, and the next draw
    // uses the new indices.
    indexed->setElementData({0, 1, 2, 3, 4, 5, 0, 2, 5});
    indexed->genVAO();
    EXPECT_EQ(indexed->getVAO(), vao);
    EXPECT_EQ(primitivesDrawn(*indexed), 3u);

    // Clearing the program keeps the viewer's program from reaching later tests; glGetError then
    // catches any GL error raised by the draws.
    glUseProgram(0);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(ModelGL, QuadBoxesDrawInTheGameContext)
{
    // genCube draws quads, which a core context would refuse.
    TestFramebuffer fb(64, 64);
    meshview::use(false);
    const auto box = genCube({1, 1, 1}, {0.2f, 0.4f, 0.6f});
    EXPECT_GT(primitivesDrawn(*box), 0u);
    glUseProgram(0);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(ModelGL, DiscardedListsStillDrawWhatWasUploaded)
{
    auto m = twoTriangles(3);
    m->genVAO();
    // The CPU lists are emptied, but getVertexSize still reports the 18 floats already uploaded.
    m->discardLists();
    EXPECT_TRUE(m->vertices().empty());
    EXPECT_FALSE(m->hasNormals());
    EXPECT_EQ(m->getVertexSize(), 18);
    m->genVAO();  // nothing left to upload: the buffers stay as they were
    GLuint* vbo = m->getVBO();
    const std::vector<float> pos = testgl::readBuffer<float>(vbo[0], 18);
    // pos[3] is vertex 1's x and pos[7] is vertex 2's y, both 1 in twoTriangles, so the buffer
    // kept its contents through the second genVAO.
    EXPECT_EQ(pos[3], 1.0f);
    EXPECT_EQ(pos[7], 1.0f);
    TestFramebuffer fb(64, 64);
    meshview::use(false);
    EXPECT_EQ(primitivesDrawn(*m), 2u);
    glUseProgram(0);
}

TEST_F(ModelGL, EmptyModelsUploadAndDrawNothing)
{
    Model none(0);
    // With zero vertices, neither genVAO nor render creates a VAO.
    none.genVAO();
    none.render();
    EXPECT_EQ(none.getVAO(), 0u);

    Model noArrays(12);
    // Twelve vertices are declared but no arrays are set, so render creates nothing.
    noArrays.render();
    EXPECT_EQ(noArrays.getVAO(), 0u);

    // More vertices than the positions hold: refused rather than drawn past
    // the end of the buffer.
    Model tooMany(12);
    tooMany.setVertexData({0, 0, 0, 1, 0, 0, 1, 1, 0});
    tooMany.render();
    EXPECT_EQ(tooMany.getVAO(), 0u);

    // Positions alone draw, with attribute 1 left off.
    TestFramebuffer fb(16, 16);
    meshview::use(false);
    Model bare(3);
    bare.setVertexData({0, 0, 0, 1, 0, 0, 1, 1, 0});
    EXPECT_EQ(primitivesDrawn(bare), 1u);
    // With no colour data, attribute 1 stays disabled in the VAO built at the draw.
    EXPECT_EQ(testgl::vertexAttribute(bare.getVAO(), 1, GL_VERTEX_ATTRIB_ARRAY_ENABLED), 0);
    glUseProgram(0);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(ModelGL, BeamSquareAndParticleCloudAreUploadedAtOnce)
{
    // The VAO is expected right after construction, with no render call. Its indices 0, 1, 3, 2
    // walk the square as a strip. Buffer 1 holds the unit corners, while buffer 0 is scaled by the
    // first argument, so laserModel(0.25f, 9) starts at (-0.25, -0.25, 0).
    const auto beam = laserModel(1, 1);
    ASSERT_NE(beam->getVAO(), 0u);
    EXPECT_EQ(beam->getMode(), GLenum(GL_TRIANGLE_STRIP));
    EXPECT_EQ(beam->indices(), (std::vector<uint16_t>{0, 1, 3, 2}));
    EXPECT_EQ(testgl::readBuffer<float>(beam->getVBO()[1], 12),
              (std::vector<float>{-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0}));
    const auto wide = laserModel(0.25f, 9);
    EXPECT_EQ(testgl::readBuffer<float>(wide->getVBO()[0], 3), (std::vector<float>{-0.25f, -0.25f, 0}));

    // Reseeding with 7 makes genPFX repeat the same positions, while a second call without
    // reseeding gives different ones.
    seedRandom(7);
    const auto cloud = genPFX(4);
    ASSERT_NE(cloud->getVAO(), 0u);
    EXPECT_EQ(cloud->getMode(), GLenum(GL_POINTS));
    // 300 points: 900 position floats, each expected within -2 to 1.99, and one int per point in
    // attribute 4, each from 0 to 99.
    EXPECT_EQ(cloud->getPrimNum(), 300);
    EXPECT_TRUE(cloud->vertices().empty());
    EXPECT_EQ(testgl::vertexAttribute(cloud->getVAO(), 4, GL_VERTEX_ATTRIB_ARRAY_ENABLED), 1);
    EXPECT_EQ(testgl::vertexAttribute(cloud->getVAO(), 4, GL_VERTEX_ATTRIB_ARRAY_TYPE), GL_INT);
    const std::vector<float> pos = testgl::readBuffer<float>(cloud->getVBO()[0], 900);
    for (float p : pos) {
        EXPECT_GE(p, -2.0f);
        EXPECT_LE(p, 1.99f + 1e-6f);
    }
    const std::vector<int32_t> data = testgl::readBuffer<int32_t>(cloud->getVBO()[1], 300);
    for (int32_t d : data)
        EXPECT_TRUE(d >= 0 && d < 100) << d;

    const auto other = genPFX(4);
    EXPECT_NE(testgl::readBuffer<float>(other->getVBO()[0], 900), pos);
    seedRandom(7);
    const auto again = genPFX(4);
    EXPECT_EQ(testgl::readBuffer<float>(again->getVBO()[0], 900), pos);

    TestFramebuffer fb(64, 64);
    meshview::use(false);
    EXPECT_EQ(primitivesDrawn(*cloud), 300u);
    glUseProgram(0);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(ModelGL, PlyFilesAreUploadedOrRefused)
{
    TempDir dir;
    // Nine numbers per vertex line and one face line naming vertices 0, 1 and 2.
    dir.write("tri.ply", "ply\nformat ascii 1.0\nelement vertex 3\nelement face 1\nend_header\n"
                         "0 0 0 0 0 1 255 0 0\n1 0 0 0 0 1 0 255 0\n1 1 0 0 0 1 0 0 255\n3 0 1 2\n");
    // Unlike tri.ply, this file has no format line, and its face names vertex 9 of only 3; the
    // expected error text names the bad face.
    dir.write("bad.ply", "ply\nelement vertex 3\nelement face 1\nend_header\n"
                         "0 0 0 0 0 1 255 0 0\n1 0 0 0 0 1 0 255 0\n1 1 0 0 0 1 0 0 255\n3 0 1 9\n");
    dir.write("cube.obj", "v 0 0 0\n");
    const auto tri = loadModel(dir / "tri.ply");
    ASSERT_NE(tri, nullptr);
    EXPECT_NE(tri->getVAO(), 0u);
    EXPECT_EQ(tri->getPrimNum(), 3);
    EXPECT_EQ(tri->getElementSize(), 3);

    testing::internal::CaptureStderr();
    EXPECT_EQ(loadModel(dir / "bad.ply"), nullptr);
    EXPECT_EQ(loadModel(dir / "cube.obj"), nullptr);
    EXPECT_EQ(loadModel(dir / "missing.ply"), nullptr);
    // Writing a file inside folder.ply makes folder.ply a directory, so a .ply name that is a
    // folder is also checked.
    dir.write("folder.ply/inside", "");
    EXPECT_EQ(loadModel(dir / "folder.ply"), nullptr);
    // Each of the four refusals returns nullptr and writes one line ending in "; skipped".
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("bad.ply: face 0 names vertex 9 of 3; skipped\n"), std::string::npos) << err;
    EXPECT_NE(err.find("cube.obj: not a PLY file; skipped\n"), std::string::npos) << err;
    EXPECT_NE(err.find("missing.ply: missing; skipped\n"), std::string::npos) << err;
    EXPECT_NE(err.find("folder.ply: is a folder; skipped\n"), std::string::npos) << err;
}
