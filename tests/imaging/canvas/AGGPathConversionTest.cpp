#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "foundation/graphics/QVPath.h"
#include "imaging/canvas/AGGPathConversion.h"
#include "pdf/scan/state/GfxPath.h"

namespace {

// "M x,y", "L x,y", "Q x,y" (a curve3 vertex), "C x,y" (a curve4 vertex), "Z" (end of polygon
// with the close flag), "E" (end of polygon without it), joined by blanks.
std::string describe(agg::path_storage& path)
{
    std::string out;
    for (unsigned i = 0; i < path.total_vertices(); ++i) {
        double x = 0;
        double y = 0;
        const unsigned cmd = path.vertex(i, &x, &y);
        char text[64];
        if (agg::is_end_poly(cmd)) {
            std::snprintf(text, sizeof text, "%s", agg::is_close(cmd) ? "Z" : "E");
        } else {
            const char* kind = agg::is_move_to(cmd)           ? "M"
                               : cmd == agg::path_cmd_line_to ? "L"
                               : cmd == agg::path_cmd_curve3  ? "Q"
                               : cmd == agg::path_cmd_curve4  ? "C"
                                                              : "?";
            std::snprintf(text, sizeof text, "%s %g,%g", kind, x, y);
        }
        out += (out.empty() ? "" : " ") + std::string(text);
    }
    return out;
}

struct QVPathCase {
    const char* name;
    // m x y | l x y | q cx cy x y | c c1x c1y c2x c2y x y | z
    std::vector<std::string> ops;
    int closeEach;
    const char* expected;
};

QVPath* buildPath(const std::vector<std::string>& ops)
{
    QVPath* path = new QVPath();
    for (const std::string& op : ops) {
        float v[6] = {0, 0, 0, 0, 0, 0};
        char kind = 0;
        std::sscanf(op.c_str(), "%c %f %f %f %f %f %f", &kind, &v[0], &v[1], &v[2], &v[3], &v[4],
                    &v[5]);
        switch (kind) {
        case 'm':
            path->moveTo(v[0], v[1]);
            break;
        case 'l':
            path->lineTo(v[0], v[1]);
            break;
        case 'q':
            path->quadCurveTo(v[0], v[1], v[2], v[3]);
            break;
        case 'c':
            path->curveTo(v[0], v[1], v[2], v[3], v[4], v[5]);
            break;
        case 'z':
            path->close();
            break;
        default:
            ADD_FAILURE() << "bad op " << op;
        }
    }
    return path;
}

TEST(AGGPathConversionTest, QVPathElementsBecomeCanvasCommands)
{
    const QVPathCase cases[] = {
        {"two open subpaths closed by the flag",
         {"m 0 0", "l 10 0", "l 10 10", "m 20 20", "l 30 30"},
         1,
         "M 0,0 L 10,0 L 10,10 Z M 20,20 L 30,30 Z"},
        {"two open subpaths kept open without the flag",
         {"m 0 0", "l 10 0", "l 10 10", "m 20 20", "l 30 30"},
         0,
         "M 0,0 L 10,0 L 10,10 M 20,20 L 30,30"},
        {"a close already last gets no second close",
         {"m 0 0", "l 10 0", "l 10 10", "z"},
         1,
         "M 0,0 L 10,0 L 10,10 Z"},
        {"a close between subpaths is not doubled by the next move",
         {"m 0 0", "l 10 0", "z", "m 5 5", "l 6 6", "z"},
         1,
         "M 0,0 L 10,0 Z M 5,5 L 6,6 Z"},
        {"quadratic and cubic curves keep their control points",
         {"m 0 0", "q 5 10 10 0", "c 12 2 14 4 16 0"},
         0,
         "M 0,0 Q 5,10 Q 10,0 C 12,2 C 14,4 C 16,0"},
        {"an empty path stays empty, also with the flag", {}, 1, ""},
    };
    for (const QVPathCase& c : cases) {
        QVPath* path = buildPath(c.ops);
        agg::path_storage out = AGGPathFromQVPath(path, c.closeEach);
        EXPECT_EQ(describe(out), c.expected) << c.name;
        path->release();
    }
    agg::path_storage none = AGGPathFromQVPath(nullptr, 1);
    EXPECT_EQ(none.total_vertices(), 0u);
}

TEST(AGGPathConversionTest, EnginePathSubpathsCurvesAndSkips)
{
    GfxPath path;
    path.moveTo(1, 2); // a closed subpath of one point
    path.close();
    path.moveTo(0, 0);
    path.lineTo(10, 0);
    path.curveTo(12, 2, 14, 4, 16, 0);
    path.lineTo(20, 5);
    path.close();
    path.moveTo(30, 30);
    path.lineTo(40, 40);

    struct Case {
        int skip;
        const char* expected;
    } cases[] = {
        // The skip flag drops the lone point; without it the point is a move-to of its own.
        {1, "M 0,0 L 10,0 C 12,2 C 14,4 C 16,0 L 20,5 Z M 30,30 L 40,40"},
        {0, "M 1,2 Z M 0,0 L 10,0 C 12,2 C 14,4 C 16,0 L 20,5 Z M 30,30 L 40,40"},
    };
    ASSERT_EQ(path.getNumSubpaths(), 3) << "the engine keeps the one-point subpath";
    for (const Case& c : cases) {
        agg::path_storage out = AGGPathFromGfxPath(&path, c.skip);
        EXPECT_EQ(describe(out), c.expected) << "skip " << c.skip;
    }
    agg::path_storage none = AGGPathFromGfxPath(nullptr, 0);
    EXPECT_EQ(none.total_vertices(), 0u);
}

} // namespace
