#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pdf/scan/patterns/GfxGouraudTriangleShading.h"
#include "pdf/scan/patterns/GfxPatchMeshShading.h"
#include "tests/pdf/document/ErrorCapture.h"
#include "tests/pdf/scan/functions/ScanObjectSupport.h"

using scantest::makeStream;
using scantest::ScopedObject;

namespace {

// Packs values most significant bit first; pad() ends the current byte.
class BitWriter {
public:
    void put(uint32_t v, int bits)
    {
        for (int i = bits - 1; i >= 0; --i) {
            cur = static_cast<uint8_t>((cur << 1) | ((v >> i) & 1));
            if (++n == 8) {
                pad();
            }
        }
    }
    void pad()
    {
        if (n > 0) {
            bytes.push_back(static_cast<char>(cur << (8 - n)));
            cur = 0;
            n = 0;
        }
    }
    std::string data()
    {
        pad();
        return bytes;
    }

private:
    std::string bytes;
    uint8_t cur = 0;
    int n = 0;
};

const char* meshDict8 = " /ColorSpace /DeviceGray /BitsPerCoordinate 8 /BitsPerComponent 8 "
                        "/Decode [0 255 0 255 0 1]";

GfxShading* parseMesh(const std::string& dict, const std::string& data)
{
    ScopedObject obj;
    makeStream(dict, data, obj.get());
    return GfxShading::parse(obj.get());
}

std::vector<std::vector<int>> triangles(GfxGouraudTriangleShading* s)
{
    std::vector<std::vector<int>> out;
    for (int i = 0; i < s->nTriangles; ++i) {
        out.push_back({s->triangles[i][0], s->triangles[i][1], s->triangles[i][2]});
    }
    return out;
}

TEST(GfxGouraudTriangleShading, Type4FlagsMakeSharedTriangles)
{
    BitWriter w;
    const int flags[5] = {0, 0, 0, 1, 2};
    for (int i = 0; i < 5; ++i) {
        w.put(flags[i], 8);
        w.put(10 * i, 8);
        w.put(20 * i, 8);
        w.put(51 * i, 8);
    }
    std::unique_ptr<GfxShading> s(
        parseMesh(std::string("<< /ShadingType 4 /BitsPerFlag 8") + meshDict8 + " >>", w.data()));
    ASSERT_NE(s, nullptr);
    auto* g = static_cast<GfxGouraudTriangleShading*>(s.get());
    EXPECT_EQ(g->nVertices, 5);
    EXPECT_EQ(triangles(g), (std::vector<std::vector<int>>{{0, 1, 2}, {1, 2, 3}, {1, 3, 4}}));
    double x0, y0, x1, y1, x2, y2;
    GfxColor c0, c1, c2;
    g->getTriangle(2, &x0, &y0, &c0, &x1, &y1, &c1, &x2, &y2, &c2);
    EXPECT_EQ(x0, 10);
    EXPECT_EQ(y1, 60);
    EXPECT_EQ(x2, 40);
    EXPECT_EQ(c2.c[0], 65536 * 204 / 255);
}

TEST(GfxGouraudTriangleShading, Type5LatticeUsesWholeRows)
{
    BitWriter w;
    for (int i = 0; i < 7; ++i) {
        w.put(i, 8);
        w.put(i, 8);
        w.put(0, 8);
    }
    std::unique_ptr<GfxShading> s(parseMesh(
        std::string("<< /ShadingType 5 /VerticesPerRow 3") + meshDict8 + " >>", w.data()));
    ASSERT_NE(s, nullptr);
    auto* g = static_cast<GfxGouraudTriangleShading*>(s.get());
    EXPECT_EQ(g->nVertices, 7);
    EXPECT_EQ(triangles(g),
              (std::vector<std::vector<int>>{{0, 1, 3}, {1, 3, 4}, {1, 2, 4}, {2, 4, 5}}));
}

TEST(GfxGouraudTriangleShading, DecodeOfSevenGivesOneColourValue)
{
    BitWriter w;
    for (int i = 0; i < 4; ++i) {
        w.put(i, 8);
        w.put(i, 8);
        w.put(255, 8);
    }
    std::unique_ptr<GfxShading> s(
        parseMesh("<< /ShadingType 5 /VerticesPerRow 2 /ColorSpace /DeviceGray "
                  "/BitsPerCoordinate 8 /BitsPerComponent 8 /Decode [0 255 0 255 0 1 0] >>",
                  w.data()));
    ASSERT_NE(s, nullptr);
    auto* g = static_cast<GfxGouraudTriangleShading*>(s.get());
    ASSERT_EQ(g->nVertices, 4);
    EXPECT_EQ(g->vertices[3].x, 3);
    EXPECT_EQ(g->vertices[3].color.c[0], 65536);
    EXPECT_EQ(g->vertices[3].color.c[1], 0);
}

TEST(GfxGouraudTriangleShading, TwoBitCoordinatesSpanTheDecodeRange)
{
    BitWriter w;
    for (int i = 0; i < 4; ++i) {
        w.put(i, 2);
        w.put(3 - i, 2);
        w.put(0, 8);
        w.pad();
    }
    std::unique_ptr<GfxShading> s(
        parseMesh("<< /ShadingType 5 /VerticesPerRow 2 /ColorSpace /DeviceGray "
                  "/BitsPerCoordinate 2 /BitsPerComponent 8 /Decode [0 3 0 3 0 1] >>",
                  w.data()));
    ASSERT_NE(s, nullptr);
    auto* g = static_cast<GfxGouraudTriangleShading*>(s.get());
    ASSERT_EQ(g->nVertices, 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(g->vertices[i].x, i);
        EXPECT_EQ(g->vertices[i].y, 3 - i);
    }
}

TEST(GfxGouraudTriangleShading, ThirtyTwoBitValuesAndFunctionColours)
{
    BitWriter w;
    for (int i = 0; i < 3; ++i) {
        w.put(0, 8);
        w.put(i == 1 ? 0xffffffffu : 0, 32);
        w.put(0, 32);
        w.put(i == 2 ? 0xffffffffu : 0, 32);
    }
    std::unique_ptr<GfxShading> s(parseMesh(
        "<< /ShadingType 4 /BitsPerFlag 8 /ColorSpace /DeviceRGB /BitsPerCoordinate 32 "
        "/BitsPerComponent 32 /Decode [0 100 0 100 0 1] /Function << /FunctionType 2 /Domain "
        "[0 1] /C0 [0 0 0] /C1 [1 0.5 0] /N 1 >> >>",
        w.data()));
    ASSERT_NE(s, nullptr);
    auto* g = static_cast<GfxGouraudTriangleShading*>(s.get());
    ASSERT_EQ(g->nTriangles, 1);
    EXPECT_EQ(g->vertices[1].x, 100);
    double x0, y0, x1, y1, x2, y2;
    GfxColor c0, c1, c2;
    g->getTriangle(0, &x0, &y0, &c0, &x1, &y1, &c1, &x2, &y2, &c2);
    EXPECT_EQ(c2.c[0], 65536);
    EXPECT_EQ(c2.c[1], 32768);
    EXPECT_EQ(c0.c[1], 0);
}

// Boundary points of a flat 4 x 4 grid with spacing 30, in arrival order.
void putBoundary(BitWriter& w, int firstRow)
{
    const int order[12][2] = {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {1, 3}, {2, 3},
                              {3, 3}, {3, 2}, {3, 1}, {3, 0}, {2, 0}, {1, 0}};
    for (int i = firstRow; i < 12; ++i) {
        w.put(order[i][1] * 30, 8);
        w.put(order[i][0] * 30, 8);
    }
}

TEST(GfxPatchMeshShading, CoonsInteriorAndSharedEdge)
{
    BitWriter w;
    w.put(0, 8);
    putBoundary(w, 0);
    for (int c = 0; c < 4; ++c) {
        w.put(c * 60, 8);
    }
    w.put(1, 8); // shares the previous [0][3] .. [3][3] column
    putBoundary(w, 4);
    w.put(10, 8);
    w.put(20, 8);
    std::unique_ptr<GfxShading> s(
        parseMesh(std::string("<< /ShadingType 6 /BitsPerFlag 8") + meshDict8 + " >>", w.data()));
    ASSERT_NE(s, nullptr);
    auto* m = static_cast<GfxPatchMeshShading*>(s.get());
    ASSERT_EQ(m->nPatches, 2);
    GfxPatch* p = m->getPatch(0);
    EXPECT_DOUBLE_EQ(p->x[1][1], 30);
    EXPECT_DOUBLE_EQ(p->y[1][1], 30);
    EXPECT_DOUBLE_EQ(p->x[1][2], 60);
    EXPECT_DOUBLE_EQ(p->y[2][1], 60);
    EXPECT_DOUBLE_EQ(p->x[2][2], 60);
    EXPECT_EQ(p->color[0][1].c[0], 65536 * 60 / 255);
    EXPECT_EQ(p->color[1][1].c[0], 65536 * 120 / 255);
    EXPECT_EQ(p->color[1][0].c[0], 65536 * 180 / 255);
    GfxPatch* q = m->getPatch(1);
    for (int j = 0; j < 4; ++j) {
        EXPECT_EQ(q->x[0][j], p->x[j][3]) << j;
        EXPECT_EQ(q->y[0][j], p->y[j][3]) << j;
    }
    EXPECT_EQ(q->color[0][0].c[0], p->color[0][1].c[0]);
    EXPECT_EQ(q->color[0][1].c[0], p->color[1][1].c[0]);
    EXPECT_EQ(q->color[1][1].c[0], 65536 * 10 / 255);
}

TEST(GfxPatchMeshShading, PatchesWithoutBoundaryAreDropped)
{
    BitWriter w;
    w.put(2, 8); // first patch sharing an edge: nothing to share
    putBoundary(w, 4);
    w.put(0, 8);
    w.put(0, 8);
    w.put(0, 8);
    putBoundary(w, 0);
    for (int c = 0; c < 4; ++c) {
        w.put(0, 8);
    }
    w.put(7, 8); // no such flag
    putBoundary(w, 4);
    w.put(0, 8);
    w.put(0, 8);
    w.put(0, 8); // a patch cut short
    w.put(1, 8);
    std::unique_ptr<GfxShading> s(
        parseMesh(std::string("<< /ShadingType 7 /BitsPerFlag 8") + meshDict8 + " >>", w.data()));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(static_cast<GfxPatchMeshShading*>(s.get())->nPatches, 1);
}

struct HostileCase {
    const char* name;
    const char* dict;
};

void PrintTo(const HostileCase& c, std::ostream* os)
{
    *os << c.name;
}

class HostileMesh : public testing::TestWithParam<HostileCase> { };

TEST_P(HostileMesh, RefusedWithAMessage)
{
    ErrorCapture errors;
    std::unique_ptr<GfxShading> s(parseMesh(GetParam().dict, std::string(64, '\x55')));
    EXPECT_EQ(s, nullptr);
    EXPECT_GE(errors.count(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HostileMesh,
    testing::Values(
        HostileCase{"CoordBits0",
                    "<< /ShadingType 4 /BitsPerFlag 8 /BitsPerCoordinate 0 "
                    "/BitsPerComponent 8 /ColorSpace /DeviceGray /Decode [0 1 0 1 0 1] >>"},
        HostileCase{"CoordBits33",
                    "<< /ShadingType 6 /BitsPerFlag 8 /BitsPerCoordinate 33 "
                    "/BitsPerComponent 8 /ColorSpace /DeviceGray /Decode [0 1 0 1 0 1] >>"},
        HostileCase{"CompBits64",
                    "<< /ShadingType 5 /VerticesPerRow 2 /BitsPerCoordinate 8 "
                    "/BitsPerComponent 64 /ColorSpace /DeviceGray /Decode [0 1 0 1 0 1] >>"},
        HostileCase{"FlagBitsNegative",
                    "<< /ShadingType 7 /BitsPerFlag -1 /BitsPerCoordinate 8 "
                    "/BitsPerComponent 8 /ColorSpace /DeviceGray /Decode [0 1 0 1 0 1] >>"},
        HostileCase{"VerticesPerRow1",
                    "<< /ShadingType 5 /VerticesPerRow 1 /BitsPerCoordinate 8 "
                    "/BitsPerComponent 8 /ColorSpace /DeviceGray /Decode [0 1 0 1 0 1] >>"},
        HostileCase{"ShortDecode",
                    "<< /ShadingType 4 /BitsPerFlag 8 /BitsPerCoordinate 8 "
                    "/BitsPerComponent 8 /ColorSpace /DeviceGray /Decode [0 1 0 1 0] >>"},
        HostileCase{"NoFlagBits", "<< /ShadingType 4 /BitsPerCoordinate 8 /BitsPerComponent 8 "
                                  "/ColorSpace /DeviceGray /Decode [0 1 0 1 0 1] >>"}),
    [](const testing::TestParamInfo<HostileCase>& info) { return std::string(info.param.name); });

TEST(GfxMeshShading, ShortStreamEndsTheMeshWithoutLargeAllocation)
{
    // Two and a half vertices: the half is dropped; arrays stay at their first size.
    BitWriter w;
    for (int i = 0; i < 2; ++i) {
        w.put(0, 8);
        w.put(1, 8);
        w.put(1, 8);
        w.put(1, 8);
    }
    w.put(0, 8);
    w.put(1, 8);
    std::unique_ptr<GfxShading> s(
        parseMesh(std::string("<< /ShadingType 4 /BitsPerFlag 8") + meshDict8 + " >>", w.data()));
    ASSERT_NE(s, nullptr);
    auto* g = static_cast<GfxGouraudTriangleShading*>(s.get());
    EXPECT_EQ(g->nVertices, 2);
    EXPECT_EQ(g->nTriangles, 0);
    std::unique_ptr<GfxShading> copy(s->copy());
    EXPECT_EQ(static_cast<GfxGouraudTriangleShading*>(copy.get())->nVertices, 2);
}

} // namespace
