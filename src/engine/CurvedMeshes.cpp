#include "engine/CurvedMeshes.h"

#include <cmath>

#include "engine/MeshBuilder.h"

namespace {

// The segment angle, in double precision; sines and cosines are taken in
// double and stored as floats.
constexpr double kSegment = 3.1415 / 6;
constexpr int kSegments = 12;
constexpr int kSectors = 3;
constexpr double kRightAngle = 1.570795;

// Quad corners in stored order: (a0, low), (a0, high), (a1, high), (a1, low).
const glm::vec3 kBand[4] = {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}};
const glm::vec3 kPlate[4] = {{0, 1, 0}, {0, 0, 0}, {1, 0, 0}, {1, 1, 0}};

double segmentStart(int k) { return k * kSegment; }
double sectorStart(int k) { return 4 * k * kSegment; }
double sectorEnd(int k) { return (4 * k + 2) * kSegment; }

// A texture pattern on a layer.
void pattern(const glm::vec3 (&base)[4], float layer, glm::vec3 (&out)[4])
{
    for (int i = 0; i < 4; ++i)
        out[i] = glm::vec3(base[i].x, base[i].y, layer);
}

// Point on a circle about the cell's centre line, as the generators place
// them: `across1` gets sin a / d + 0.5 and `across2` cos a / d + 0.5.
glm::vec3 onCircle(double a, double d, int along, float at, int across1, int across2)
{
    glm::vec3 p;
    p[along] = at;
    p[across1] = float(std::sin(a) / d + 0.5);
    p[across2] = float(std::cos(a) / d + 0.5);
    return p;
}

// One quad between two angles and two positions along the axis.
void strip(MeshBuilder& mesh, double a0, double a1, double d, int along, float low, float high,
           int across1, int across2, const glm::vec3 (&tex)[4])
{
    mesh.quad({onCircle(a0, d, along, low, across1, across2),
               onCircle(a0, d, along, high, across1, across2),
               onCircle(a1, d, along, high, across1, across2),
               onCircle(a1, d, along, low, across1, across2)},
              tex);
}

// Bands: about the y axis (x = sin, z = cos), about x (y = cos, z = sin).
void bandY(MeshBuilder& mesh, int k, double d, float low, float high, const glm::vec3 (&tex)[4])
{
    strip(mesh, segmentStart(k), segmentStart(k + 1), d, 1, low, high, 0, 2, tex);
}

void bandX(MeshBuilder& mesh, int k, double d, float low, float high, const glm::vec3 (&tex)[4])
{
    strip(mesh, segmentStart(k), segmentStart(k + 1), d, 0, low, high, 2, 1, tex);
}

// The three flat plates along x, each across the chord of its sector
// (y = sin, z = cos).
void platesX(MeshBuilder& mesh, double e, float low, float high, float layer)
{
    glm::vec3 tex[4];
    pattern(kPlate, layer, tex);
    for (int k = 0; k < kSectors; ++k)
        strip(mesh, sectorStart(k), sectorEnd(k), e, 0, low, high, 1, 2, tex);
}

// The texture of ring quad q: a 0.1-wide column of the region, v from q/13.
void ringTexture(const glm::vec3& region, int q, glm::vec3 (&tex)[4])
{
    const float u0 = region.x, u1 = region.x + 0.1f;
    const float v0 = q / 13.0f, v1 = (q + 1) / 13.0f;
    tex[0] = {u0, v0, region.z};
    tex[1] = {u0, v1, region.z};
    tex[2] = {u1, v1, region.z};
    tex[3] = {u1, v0, region.z};
}

} // namespace

std::unique_ptr<Model> genThruster(int layer, float divisor)
{
    glm::vec3 tex[4];
    pattern(kBand, float(layer), tex);
    MeshBuilder mesh;
    for (int k = 0; k < kSegments; ++k)
        bandY(mesh, k, divisor, 0, 1, tex);
    return mesh.build();
}

std::unique_ptr<Model> genWheel(const glm::vec3&, float divisor, float innerRatio,
                                const glm::ivec2& layers)
{
    MeshBuilder mesh;
    glm::vec3 tread[4], spokes[4];
    pattern(kBand, float(layers.x), tread);
    pattern(kPlate, float(layers.y), spokes);
    for (int k = 0; k < kSegments; ++k)
        strip(mesh, segmentStart(k), segmentStart(k + 1), divisor, 2, 0.1f, 0.9f, 0, 1, tread);
    // A spoke spans the sector between the inner and the outer radius, on
    // the near face and then on the far one (x = cos, y = sin): the corners
    // differ in radius, not along the axis, so they are placed one by one.
    const double inner = double(divisor) * innerRatio;
    const auto q = [](double a, double d, float z) { return onCircle(a, d, 2, z, 1, 0); };
    for (float z : {0.1f, 0.9f})
        for (int k = 0; k < kSectors; ++k) {
            const double t0 = sectorStart(k), t1 = sectorEnd(k);
            mesh.quad({q(t0, inner, z), q(t0, divisor, z), q(t1, divisor, z), q(t1, inner, z)},
                      spokes);
        }
    return mesh.build();
}

std::unique_ptr<Model> genRing1(const glm::ivec2& layers, float bandDivisor, float plateDivisor)
{
    glm::vec3 band[4];
    pattern(kBand, float(layers.x), band);
    MeshBuilder mesh;
    for (int k = 0; k < kSegments; ++k)
        bandX(mesh, k, bandDivisor, 0.3f, 0.7f, band);
    platesX(mesh, plateDivisor, 0.1f, 0.9f, float(layers.y));
    return mesh.build();
}

std::unique_ptr<Model> genRing2(const glm::vec3& tex, float divisor, float halfWidth)
{
    MeshBuilder mesh;
    for (int k = 0; k < kSegments; ++k) {
        glm::vec3 t[4];
        ringTexture(tex, k, t);
        bandX(mesh, k, divisor, 0.5f - halfWidth, 0.5f + halfWidth, t);
    }
    return mesh.build();
}

std::unique_ptr<Model> genRing3(const glm::ivec2& layers, float bandDivisor, float plateDivisor,
                                float bandWidth)
{
    glm::vec3 band[4];
    pattern(kBand, float(layers.x), band);
    MeshBuilder mesh;
    for (int k = 0; k < kSegments; ++k) {
        bandX(mesh, k, bandDivisor, 0, bandWidth, band);
        bandX(mesh, k, bandDivisor, 1 - bandWidth, 1, band);
    }
    platesX(mesh, plateDivisor, 0, 1, float(layers.y));
    return mesh.build();
}

std::unique_ptr<Model> genRing4(const glm::vec3& tex, float divisor, float bandHeight)
{
    MeshBuilder mesh;
    for (int k = 0; k < kSegments; ++k) {
        glm::vec3 lower[4], upper[4];
        ringTexture(tex, 2 * k, lower);
        ringTexture(tex, 2 * k + 1, upper);
        bandY(mesh, k, divisor, 0, bandHeight, lower);
        bandY(mesh, k, divisor, 1 - bandHeight, 1, upper);
    }
    return mesh.build();
}

std::unique_ptr<Model> genCField(const glm::vec3& tex)
{
    constexpr float s = 0.4f;
    // Two tetrahedra on the vertical edge x = 0, z = 0: one at the bottom,
    // one at the top.
    const glm::vec3 piece[8][3] = {
        {{0, s, 0}, {0, 0, s}, {0, 0, 0}},         {{0, 0, 0}, {0, 0, s}, {s, 0, 0}},
        {{0, 0, 0}, {s, 0, 0}, {0, s, 0}},         {{0, 0, s}, {0, s, 0}, {s, 0, 0}},
        {{0, 1, s}, {0, 1 - s, 0}, {0, 1, 0}},     {{0, 1, 0}, {s, 1, 0}, {0, 1, s}},
        {{0, 1, 0}, {0, 1 - s, 0}, {s, 1, 0}},     {{0, 1 - s, 0}, {0, 1, s}, {s, 1, 0}},
    };
    const glm::vec3 t[3] = {tex, tex + glm::vec3(0, 0.5f, 0), tex + glm::vec3(0.1f, 0, 0)};
    MeshBuilder mesh;
    for (int k = 0; k < 4; ++k) {
        // Copy k is turned by k quarter turns about the vertical centre line.
        const double sn = std::sin(k * kRightAngle), cs = std::cos(k * kRightAngle);
        for (const auto& tri : piece) {
            glm::vec3 p[3];
            for (int i = 0; i < 3; ++i) {
                const glm::vec3 q = tri[i] - glm::vec3(0.5f);
                p[i] = glm::vec3(float(q.x * cs - q.z * sn), q.y, float(q.x * sn + q.z * cs)) +
                       glm::vec3(0.5f);
            }
            mesh.triangle(p, t);
        }
    }
    return mesh.build();
}

std::unique_ptr<Model> genIcos(const glm::vec2& t1, const glm::vec2& t2, const glm::vec2& t3)
{
    constexpr double step = 1.2566, offset = 0.628;
    // U(5) and L(5) come from their own angles, not from U(0) and L(0).
    const auto upper = [](int k) {
        return glm::vec3(float(std::cos(k * step) / 2 + 0.5), 0.75f,
                         float(std::sin(k * step) / 2 + 0.5));
    };
    const auto lower = [](int k) {
        return glm::vec3(float(std::cos(k * step + offset) / 2 + 0.5), 0.25f,
                         float(std::sin(k * step + offset) / 2 + 0.5));
    };
    const glm::vec3 top(0.5f, 1, 0.5f), bottom(0.5f, 0, 0.5f);
    const glm::vec3 t[3] = {{t1, 1}, {t2, 1}, {t3, 1}};
    MeshBuilder mesh;
    for (int k = 0; k < 5; ++k)
        mesh.triangle({top, upper(k), upper(k + 1)}, t);
    for (int k = 0; k < 5; ++k) {
        mesh.triangle({lower(k), upper(k + 1), upper(k)}, t);
        mesh.triangle({upper(k + 1), lower(k), lower(k + 1)}, t);
    }
    for (int k = 0; k < 5; ++k)
        mesh.triangle({lower(k + 1), lower(k), bottom}, t);
    return mesh.build();
}

std::unique_ptr<Model> genIonFocus(const glm::vec3&)
{
    const glm::vec3 px(1, 0.5f, 0.5f), nx(0, 0.5f, 0.5f), py(0.5f, 1, 0.5f), ny(0.5f, 0, 0.5f),
        pz(0.5f, 0.5f, 1), nz(0.5f, 0.5f, 0);
    const glm::vec3 faces[8][3] = {
        {px, nz, ny}, {pz, px, ny}, {nx, pz, ny}, {nz, nx, ny},
        {py, nz, px}, {py, px, pz}, {py, pz, nx}, {py, nx, nz},
    };
    const glm::vec3 t[3] = {{0, 0, 12}, {1, 0, 12}, {1, 1, 12}};
    MeshBuilder mesh;
    for (const auto& f : faces)
        mesh.triangle(f, t);
    return mesh.build();
}
