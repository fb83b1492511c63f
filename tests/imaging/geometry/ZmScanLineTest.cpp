#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <ostream>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "imaging/geometry/ZmScanLine.h"

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

struct Seg {
    float x1, y1, x2, y2;
};

std::vector<ZmLine> toLines(const std::vector<Seg>& segs)
{
    std::vector<ZmLine> lines;
    for (const Seg& s : segs) {
        ZmLine line;
        line.first = ZmPoint{1, s.x1, s.y1};
        line.second = ZmPoint{1, s.x2, s.y2};
        lines.push_back(line);
    }
    return lines;
}

// "x,y:kind" per point, in result order.
std::string describe(const std::vector<ZmPoint>& points)
{
    std::string text;
    for (const ZmPoint& p : points) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%s%g,%g:%d", text.empty() ? "" : "; ", p.x, p.y,
                      p.kind);
        text += buffer;
    }
    return text;
}

struct SweepCase {
    const char* name;
    std::vector<Seg> segs;
    int tolerance;
    const char* expected;
};
void PrintTo(const SweepCase& c, std::ostream* os)
{
    *os << c.name;
}

class Sweep : public ::testing::TestWithParam<SweepCase> { };

TEST_P(Sweep, GridPointsInOrder)
{
    const SweepCase& c = GetParam();
    ZmScanLine sweep(toLines(c.segs), c.tolerance);
    EXPECT_TRUE(sweep.FindIntersection());
    EXPECT_EQ(describe(sweep.GetAllPoint()), c.expected);
    // The result stays as it is when asked again.
    EXPECT_TRUE(sweep.FindIntersection());
    EXPECT_EQ(describe(sweep.GetAllPoint()), c.expected);
}

const std::vector<Seg> kCross = {{0, 100, 100, 100}, {50, 150, 50, 0}};
const std::vector<Seg> kGrid3 = {{0, 0, 200, 0}, {0, 100, 200, 100}, {0, 200, 200, 200},
                                 {0, 0, 0, 200}, {100, 0, 100, 200}, {200, 0, 200, 200}};

std::vector<Seg> plus(std::vector<Seg> segs, const std::vector<Seg>& more)
{
    segs.insert(segs.end(), more.begin(), more.end());
    return segs;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Sweep,
    ::testing::Values(
        SweepCase{"no_segments", {}, 15, ""}, SweepCase{"one_segment", {{0, 0, 100, 100}}, 15, ""},
        SweepCase{"apart", {{0, 0, 0, 100}, {40, 0, 40, 100}, {100, 0, 200, 0}}, 15, ""},
        SweepCase{"cross", kCross, 15,
                  "50,100:3; 0,100:1; 100,100:1; 50,150:1; 50,0:1; "
                  "0,0:4; 0,150:4; 100,0:4; 100,150:4"},
        // The stem ends 10 below the bar; its extension reaches it and its end merges in.
        SweepCase{"t_junction_15",
                  {{0, 100, 100, 100}, {50, 90, 50, 0}},
                  15,
                  "50,100:3; 0,100:1; 100,100:1; 50,0:1; 0,0:4; 100,0:4"},
        SweepCase{"t_junction_5", {{0, 100, 100, 100}, {50, 90, 50, 0}}, 5, ""},
        SweepCase{"corner",
                  {{0, 0, 100, 0}, {0, 0, 0, 100}},
                  0,
                  "0,0:3; 100,0:1; 0,100:1; 100,100:4"},
        // They meet where the lower one's extended start enters; the end 15 away stays apart.
        SweepCase{"collinear_verticals",
                  {{20, 200, 20, 120}, {20, 110, 20, 50}},
                  15,
                  "20,125:3; 20,200:1; 20,110:1; 20,50:1"},
        SweepCase{"grid_3x3", kGrid3, 15,
                  "0,200:3; 100,200:3; 200,200:3; 0,100:3; 100,100:3; 200,100:3; "
                  "0,0:3; 100,0:3; 200,0:3"},
        SweepCase{"crossings_3_apart_merge",
                  {{0, 100, 200, 100}, {50, 0, 50, 200}, {53, 0, 53, 200}},
                  15,
                  "50,100:3; 0,100:1; 200,100:1; 50,0:1; 50,200:1; "
                  "0,0:4; 0,200:4; 200,0:4; 200,200:4"},
        SweepCase{"crossings_5_apart_stay",
                  {{0, 100, 200, 100}, {50, 0, 50, 200}, {55, 0, 55, 200}},
                  15,
                  "50,100:3; 55,100:3; 0,100:1; 200,100:1; 50,0:1; 50,200:1; 55,0:1; 55,200:1; "
                  "0,0:4; 0,200:4; 200,0:4; 200,200:4"},
        // Extended by 15 in y, the shallow segment reaches x = 16000; the vertical 7000 beyond
        // its end is crossed.
        SweepCase{"shallow_segment_reaches_far",
                  {{0, 0, 1000, 1}, {8000, 5, 8000, 10}},
                  15,
                  "8000,8:3; 0,0:1; 1000,1:1; 0,8:4; 1000,8:4; 8000,0:4"},
        SweepCase{"grid_values_truncated",
                  {{0.9f, 20.9f, 100.9f, 20.9f}, {10.9f, 0.9f, 10.9f, 100.9f}},
                  15,
                  "10.9,20.9:3; 100.9,20.9:1; 10.9,0.9:1; 10.9,100.9:1; 100,0:4; 100,100:4"},
        SweepCase{"grid_values_truncated_toward_zero",
                  {{-100.9f, -20.9f, -0.9f, -20.9f}, {-10.9f, -100.9f, -10.9f, -0.9f}},
                  15,
                  "-10.9,-20.9:3; -100.9,-20.9:1; -10.9,-100.9:1; -10.9,-0.9:1; "
                  "-100,-100:4; -100,0:4"},
        // Two rulings of slope -1 (intercepts -20 and 0) and a bar: at y = 70 the bar's left
        // end lies left of both, so it meets the first one there before the second. Ordered
        // as if horizontal, at their start x (-125, -105), the first slips past the bar.
        SweepCase{"slope_minus_one_ordered_by_its_line",
                  {{-70, 50, -110, 90}, {-90, 70, -50, 70}, {-30, 30, -90, 90}},
                  15,
                  "-90,70:3; -70,70:3; -70,50:1; -110,90:1; -50,70:1; -30,30:1; -90,90:1; "
                  "-110,30:4; -110,50:4; -110,70:4; -90,30:4; -90,50:4; -70,30:4; -70,90:4; "
                  "-50,30:4; -50,50:4; -50,90:4; -30,50:4; -30,70:4; -30,90:4"},
        SweepCase{"non_finite_segments_dropped",
                  plus({{kNaN, 0, 10, 10}, {0, kInf, 10, 10}},
                       plus(kCross, {{-kInf, 30, 500, 30}, {1, 1, 1, kNaN}})),
                  15,
                  "50,100:3; 0,100:1; 100,100:1; 50,150:1; 50,0:1; "
                  "0,0:4; 0,150:4; 100,0:4; 100,150:4"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Sweep, NegativeToleranceGivesNothing)
{
    ZmScanLine sweep(toLines(kCross), -1);
    EXPECT_FALSE(sweep.FindIntersection());
    EXPECT_TRUE(sweep.GetAllPoint().empty());
}

TEST(Sweep, InputKindsMergeIntoTheResult)
{
    std::vector<ZmLine> lines = toLines(kCross);
    lines[0].first.kind = 0x10; // (0, 100): listed on its own
    lines[1].second.kind = 0x20;
    lines[1].first = ZmPoint{0x40, 50, 110}; // within 15 of the crossing: merges into it
    ZmScanLine sweep(lines, 15);
    EXPECT_TRUE(sweep.FindIntersection());
    EXPECT_EQ(describe(sweep.GetAllPoint()),
              "50,100:67; 0,100:16; 100,100:1; 50,0:32; 0,0:4; 100,0:4");
}

// --- Limits ---

TEST(SweepLimits, SegmentCountAboveTheLimitIsRefused)
{
    ZmScanLineLimits limits;
    EXPECT_EQ(limits.maxSegments, size_t(1) << 24);
    limits.maxSegments = kGrid3.size();
    ZmScanLine atLimit(toLines(kGrid3), 15, limits);
    EXPECT_TRUE(atLimit.FindIntersection());
    EXPECT_EQ(atLimit.GetAllPoint().size(), 9u);

    ZmScanLine above(toLines(plus(kGrid3, {{7, 7, 8, 8}})), 15, limits);
    EXPECT_FALSE(above.FindIntersection());
    EXPECT_TRUE(above.GetAllPoint().empty());
}

TEST(SweepLimits, CrossingBudgetCutsTheSweepShort)
{
    ZmScanLineLimits limits;
    limits.maxCrossings = 1;
    ZmScanLine sweep(toLines(kGrid3), 15, limits);
    EXPECT_FALSE(sweep.FindIntersection());
    // The first crossing found, the ends of its two segments and their grid.
    EXPECT_EQ(describe(sweep.GetAllPoint()), "0,200:3; 200,200:1; 0,0:1; 200,0:4");
}

TEST(SweepLimits, GridCandidateBudgetSkipsCompletion)
{
    ZmScanLineLimits limits;
    limits.maxGridCandidates = 8; // the cross spans 3 x 3 values
    ZmScanLine cut(toLines(kCross), 15, limits);
    EXPECT_FALSE(cut.FindIntersection());
    EXPECT_EQ(describe(cut.GetAllPoint()), "50,100:3; 0,100:1; 100,100:1; 50,150:1; 50,0:1");

    limits.maxGridCandidates = 9;
    ZmScanLine enough(toLines(kCross), 15, limits);
    EXPECT_TRUE(enough.FindIntersection());
    EXPECT_EQ(enough.GetAllPoint().size(), 9u);
}

// --- Against every pair ---

// A segment's extended ends, as the sweep extends them: t in y, along the line, or t in x for a
// horizontal one.
Seg extended(const Seg& s, float t)
{
    if (s.y1 == s.y2) {
        const bool firstRight = s.x1 > s.x2;
        return {firstRight ? s.x1 + t : s.x1 - t, s.y1, firstRight ? s.x2 - t : s.x2 + t, s.y2};
    }
    const double slope = double(s.x1 - s.x2) / (s.y1 - s.y2);
    const bool firstUp = s.y1 > s.y2;
    const double y1 = firstUp ? s.y1 + t : s.y1 - t;
    const double y2 = firstUp ? s.y2 - t : s.y2 + t;
    return {float(s.x1 + slope * (y1 - s.y1)), float(y1), float(s.x1 + slope * (y2 - s.y1)),
            float(y2)};
}

// Axis-parallel rulings on distinct lines 20 units apart, so that no two crossings merge:
// lengths and positions are random, so that rulings cross, meet in T-junctions, end on each
// other, miss by less or more than the tolerance, or run past one another.
std::vector<Seg> randomRulings(uint32_t seed, int count)
{
    std::mt19937 random(seed);
    std::vector<int> slots(50);
    for (int i = 0; i < 50; i++) {
        slots[i] = -500 + 20 * i;
    }
    std::vector<int> ys = slots;
    std::vector<int> xs = slots;
    std::shuffle(ys.begin(), ys.end(), random);
    std::shuffle(xs.begin(), xs.end(), random);
    std::uniform_int_distribution<int> start(-52, 48);
    std::uniform_int_distribution<int> length(1, 40);
    std::vector<Seg> segs;
    for (int i = 0; i < count; i++) {
        const auto from = float(10 * start(random));
        const auto to = from + float(10 * length(random));
        // Either end first, so that both input orders are swept.
        if (i % 2 == 0) {
            segs.push_back({from, float(ys[i]), to, float(ys[i])});
            segs.push_back({float(xs[i]), to, float(xs[i]), from});
        } else {
            segs.push_back({to, float(ys[i]), from, float(ys[i])});
            segs.push_back({float(xs[i]), from, float(xs[i]), to});
        }
    }
    std::shuffle(segs.begin(), segs.end(), random);
    return segs;
}

TEST(SweepAgainstPairs, EveryCrossingOfExtendedRulingsListedOnce)
{
    const int tolerance = 15;
    for (uint32_t seed = 1; seed <= 40; seed++) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const std::vector<Seg> segs = randomRulings(seed, 24);
        std::multiset<std::pair<float, float>> expected;
        std::vector<bool> crosses(segs.size(), false);
        for (size_t i = 0; i < segs.size(); i++) {
            for (size_t j = 0; j < segs.size(); j++) {
                const Seg h = extended(segs[i], float(tolerance));
                const Seg v = extended(segs[j], float(tolerance));
                if (h.y1 != h.y2 || v.x1 != v.x2) {
                    continue; // not a horizontal, vertical pair
                }
                const bool meet = v.x1 >= std::min(h.x1, h.x2) && v.x1 <= std::max(h.x1, h.x2) &&
                                  h.y1 >= std::min(v.y1, v.y2) && h.y1 <= std::max(v.y1, v.y2);
                if (meet) {
                    expected.insert({v.x1, h.y1});
                    crosses[i] = true;
                    crosses[j] = true;
                }
            }
        }
        ZmScanLine sweep(toLines(segs), tolerance);
        ASSERT_TRUE(sweep.FindIntersection());
        std::multiset<std::pair<float, float>> found;
        for (const ZmPoint& p : sweep.GetAllPoint()) {
            if ((p.kind & 2) != 0) {
                found.insert({p.x, p.y});
            }
        }
        EXPECT_EQ(found, expected);
        // Every end of a crossing ruling is listed, or merged into a point close by.
        for (size_t i = 0; i < segs.size(); i++) {
            if (!crosses[i]) {
                continue;
            }
            for (const std::pair<float, float>& end :
                 {std::make_pair(segs[i].x1, segs[i].y1), std::make_pair(segs[i].x2, segs[i].y2)}) {
                const bool listed = std::any_of(
                    sweep.GetAllPoint().begin(), sweep.GetAllPoint().end(), [&](const ZmPoint& p) {
                        const float dx = p.x - end.first;
                        const float dy = p.y - end.second;
                        return dx * dx + dy * dy < ((p.kind & 2) != 0 ? 225 : 16);
                    });
                EXPECT_TRUE(listed) << "end " << end.first << "," << end.second;
            }
        }
    }
}

// --- Deep status tree ---

// 50,000 parallel rulings, alive together, arriving in an order that makes the unbalanced
// status tree one zigzag path 50,000 entries deep.
TEST(SweepDepth, FiftyThousandRulingsInAZigzag)
{
    const int count = 50000;
    std::vector<Seg> segs;
    segs.reserve(count);
    for (int i = 0; i < count; i++) {
        const float x = i % 2 == 0 ? float(i / 2) : float(100000 - i / 2);
        segs.push_back({x, 0, x, float(200000 - i)});
    }
    // A short bar halfway along the path crosses one ruling deep in the tree.
    segs.push_back({12499.75f, 10, 12500.25f, 10});
    ZmScanLine sweep(toLines(segs), 0);
    EXPECT_TRUE(sweep.FindIntersection());
    std::vector<ZmPoint> crossings;
    for (const ZmPoint& p : sweep.GetAllPoint()) {
        if (p.kind == ZmScanLine::kKindCrossing) {
            crossings.push_back(p);
        }
    }
    EXPECT_EQ(describe(crossings), "12500,10:3");
}

} // namespace
