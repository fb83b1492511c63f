/*
 * Exercises QVPDFRuleCollector, which turns boxes and painted paths into vertical and horizontal
 * rules, each a position and the range it spans. A thin box or stroke becomes a rule at the middle
 * of its thickness; what is too thick, too short, slanted or curved is left out. The tests feed
 * the collector through addBox or addPath and compare its two lists, written as text by describe,
 * with expected strings. Limits, clearing and lookups by position are tested on collectors filled
 * the same way.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/graphics/QVPath.h"
#include "imaging/geometry/QVPDFRuleCollector.h"

namespace {

using Rule = QVPDFRuleCollector::Rule;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
// Spans -1e6 to 1e6 on both axes, far beyond the coordinates used here, so it cuts nothing.
const QVRect kNoClip = QVRectMake(-1e6f, -1e6f, 2e6f, 2e6f);

// "at lo..hi" per rule, in the collector's order.
std::string describe(const std::vector<Rule>& rules)
{
    std::ostringstream text;
    for (const Rule& r : rules) {
        text << (&r == rules.data() ? "" : "; ") << r.at << ' ' << r.lo << ".." << r.hi;
    }
    return text.str();
}

// A range is a pair of pointers, the second one past the last rule. A null first pointer means
// that nothing was found and reads as an empty string, just like an empty list.
std::string describe(QVPDFRuleCollector::Range range)
{
    return range.first == nullptr ? std::string()
                                  : describe(std::vector<Rule>(range.first, range.second));
}

// --- Boxes ---

struct BoxCase {
    const char* name;
    double x0, y0, x1, y1;
    const char* vertical;
    const char* horizontal;
};
void PrintTo(const BoxCase& c, std::ostream* os)
{
    *os << c.name;
}

class RuleBoxes : public ::testing::TestWithParam<BoxCase> { };

TEST_P(RuleBoxes, OnlyThinLongBoxesAreRules)
{
    QVPDFRuleCollector rules;
    const BoxCase& c = GetParam();
    // A box should be a rule exactly when one of the expected strings is non-empty, so the return
    // value, the lists and empty() are all held against the same row.
    const bool isRule = *c.vertical != '\0' || *c.horizontal != '\0';
    EXPECT_EQ(rules.addBox(c.x0, c.y0, c.x1, c.y1), isRule);
    EXPECT_EQ(describe(rules.vertical()), c.vertical);
    EXPECT_EQ(describe(rules.horizontal()), c.horizontal);
    EXPECT_EQ(rules.empty(), !isRule);
}

// With the default limits a rule is at most 3 thick and at least 4 long, both inclusive.
// three_points_thick spans x 10 to 13 and sits at 11.5, while a thickness of 3.25 is refused; the
// dash, 3 by 0.5, is too short. Reversed corners are put in order: x 100.5 and 100 give 100.25, y
// 80 and 50 give 50..80.
INSTANTIATE_TEST_SUITE_P(
    Boxes, RuleBoxes,
    ::testing::Values(BoxCase{"hairline_down", 100, 50, 100, 80, "100 50..80", ""},
                      BoxCase{"corners_reversed", 100.5, 80, 100, 50, "100.25 50..80", ""},
                      BoxCase{"thin_rectangle_across", 50, 99.5, 300, 100.5, "", "100 50..300"},
                      BoxCase{"three_points_thick", 10, 0, 13, 40, "11.5 0..40", ""},
                      BoxCase{"just_over_three_points", 10, 0, 13.25, 40, "", ""},
                      BoxCase{"four_points_long", 10, 0, 10, 4, "10 0..4", ""},
                      BoxCase{"cell_background", 50, 100, 150, 115, "", ""},
                      BoxCase{"dot", 10, 10, 11, 11, "", ""},
                      BoxCase{"dash_of_a_dashed_border", 10, 10, 13, 10.5, "", ""},
                      BoxCase{"square_of_three", 10, 10, 13, 13, "", ""},
                      BoxCase{"not_finite", 10, NAN, 10, 40, "", ""},
                      BoxCase{"infinite", 10, 0, 10, INFINITY, "", ""}),
    [](const ::testing::TestParamInfo<BoxCase>& info) { return std::string(info.param.name); });

// The bound holds for each direction on its own: with the vertical list full, another vertical
// rule is refused with false while a horizontal one still fits. clear() makes room again.
TEST(RuleCollector, KeepsAtMostTheBoundOfEachDirection)
{
    QVPDFRuleCollector rules;
    const size_t bound = QVPDFRuleLimits().maxRules;
    for (size_t i = 0; i < bound; ++i) {
        ASSERT_TRUE(rules.addBox(double(i), 0, double(i), 20));
    }
    EXPECT_FALSE(rules.addBox(-5, 0, -5, 20));
    EXPECT_TRUE(rules.addBox(0, 5, 20, 5));
    EXPECT_EQ(rules.verticalCount(), bound);
    EXPECT_EQ(rules.horizontalCount(), 1u);
    rules.clear();
    EXPECT_TRUE(rules.empty());
    EXPECT_TRUE(rules.addBox(-5, 0, -5, 20));
}

// Another table finder's thresholds: what a rule is and how many are kept follow the limits.
TEST(RuleCollector, TheLimitsDecideWhatIsARule)
{
    // Thickness at most 1, length at least 10, two rules per direction. The box from 10 to 11 by 0
    // to 10 meets both size limits exactly and is kept, at 10.5.
    QVPDFRuleCollector rules(QVPDFRuleLimits{1.0, 10.0, 2});
    EXPECT_EQ(rules.limits().maxRules, 2u);
    EXPECT_FALSE(rules.addBox(10, 0, 12, 40)); // two points thick
    EXPECT_FALSE(rules.addBox(10, 0, 10, 8));  // eight points long
    EXPECT_TRUE(rules.addBox(10, 0, 11, 10));
    EXPECT_TRUE(rules.addBox(20, 0, 20, 10));
    EXPECT_FALSE(rules.addBox(30, 0, 30, 10)); // over the bound
    EXPECT_TRUE(rules.addBox(0, 5, 10, 5));
    EXPECT_EQ(describe(rules.vertical()), "10.5 0..10; 20 0..10");
    EXPECT_EQ(describe(rules.horizontal()), "5 0..10");
}

// --- Paths ---

struct Subpath {
    // Needs at least one point, because newPath reads the first without checking.
    std::vector<QVPoint> points;
    bool closed;
};

QVPath* newPath(const std::vector<Subpath>& subpaths)
{
    auto* path = new QVPath();
    for (const Subpath& s : subpaths) {
        path->moveTo(s.points[0]);
        for (size_t i = 1; i < s.points.size(); ++i) {
            path->lineTo(s.points[i]);
        }
        if (s.closed) {
            path->close();
        }
    }
    return path;
}

struct PathCase {
    const char* name;
    std::vector<Subpath> subpaths;
    bool stroke;
    bool fill;
    float lineWidth;
    QVTransform toDisplay;
    QVRect clip;
    const char* vertical;
    const char* horizontal;
};
void PrintTo(const PathCase& c, std::ostream* os)
{
    *os << c.name;
}

class RulePaths : public ::testing::TestWithParam<PathCase> { };

TEST_P(RulePaths, PaintedPathsGiveTheirVisibleRules)
{
    const PathCase& c = GetParam();
    QVPDFRuleCollector rules;
    QVPath* path = newPath(c.subpaths);
    rules.addPath(path, c.toDisplay, c.stroke, c.fill, c.lineWidth, c.clip);
    // Released before the results are read, so the rules have to stand on their own without the
    // path.
    path->release();
    EXPECT_EQ(describe(rules.vertical()), c.vertical);
    EXPECT_EQ(describe(rules.horizontal()), c.horizontal);
}

const std::vector<Subpath> kFrame = {{{{50, 100}, {150, 100}, {150, 120}, {50, 120}}, true}};
const std::vector<Subpath> kLineDown = {{{{10, 0}, {10, 100}}, false}};
// A line from y 0 to 100 at x 10, doubled and moved by 5: x 25 from y 5 to 205.
const QVTransform kDoubleAndMove =
    QVTransformConcat(QVTransformMakeScale(2, 2), QVTransformMakeTranslation(5, 5));

// The clip applies in display space, after the transform: the line becomes x 25 from 5 to 205, and
// a clip from y 100 to 130 leaves 100..130. A fill is judged by subpath, so the 100 by 20 frame
// gives nothing while the boxes 0.5 thick give their middles, 50.25 and 140.25. A stroke is judged
// by segment: a sideways drift of 0.5 still counts as upright, at the middle 10.25, and 0.625 does
// not. A stroke width of 4 is over the thickness limit of 3.
INSTANTIATE_TEST_SUITE_P(
    Paths, RulePaths,
    ::testing::Values(
        // The closing segment is the left side.
        PathCase{"stroked_frame_gives_four_sides", kFrame, true, false, 0.5f, QVTransformIdentity,
                 kNoClip, "50 100..120; 150 100..120", "100 50..150; 120 50..150"},
        PathCase{"open_polyline_gives_its_segments_only",
                 {{{{50, 100}, {150, 100}, {150, 120}}, false}},
                 true,
                 false,
                 0.5f,
                 QVTransformIdentity,
                 kNoClip,
                 "150 100..120",
                 "100 50..150"},
        // A cell background and two borders drawn as thin rectangles, in one path.
        PathCase{"filled_path_gives_its_thin_subpaths",
                 {kFrame[0],
                  {{{50, 100}, {50.5f, 100}, {50.5f, 140}, {50, 140}}, true},
                  {{{50, 140}, {150, 140}, {150, 140.5f}, {50, 140.5f}}, true}},
                 false,
                 true,
                 1.0f,
                 QVTransformIdentity,
                 kNoClip,
                 "50.25 100..140",
                 "140.25 50..150"},
        PathCase{"filled_line_paints_nothing",
                 {{{{300, 100}, {300, 140}}, true}},
                 false,
                 true,
                 1.0f,
                 QVTransformIdentity,
                 kNoClip,
                 "",
                 ""},
        PathCase{"neither_stroked_nor_filled", kFrame, false, false, 0.5f, QVTransformIdentity,
                 kNoClip, "", ""},
        PathCase{"half_a_point_off_is_upright",
                 {{{{10, 0}, {10.5f, 40}}, false}},
                 true,
                 false,
                 1.0f,
                 QVTransformIdentity,
                 kNoClip,
                 "10.25 0..40",
                 ""},
        PathCase{"more_is_a_slant",
                 {{{{10, 0}, {10.625f, 40}}, false}},
                 true,
                 false,
                 1.0f,
                 QVTransformIdentity,
                 kNoClip,
                 "",
                 ""},
        PathCase{"too_thick_a_stroke", kLineDown, true, false, 4.0f, QVTransformIdentity, kNoClip,
                 "", ""},
        PathCase{"width_not_a_number_is_a_hairline", kLineDown, true, false, kNaN,
                 QVTransformIdentity, kNoClip, "10 0..100", ""},
        PathCase{"transform_places_the_rule", kLineDown, true, false, 1.0f, kDoubleAndMove, kNoClip,
                 "25 5..205", ""},
        PathCase{"clip_cuts_the_rule", kLineDown, true, false, 1.0f, kDoubleAndMove,
                 QVRectMake(0, 100, 600, 30), "25 100..130", ""},
        PathCase{"clip_away_from_the_line", kLineDown, true, false, 1.0f, QVTransformIdentity,
                 QVRectMake(200, 0, 50, 50), "", ""},
        PathCase{"clip_not_finite_cuts_nothing", kLineDown, true, false, 1.0f, QVTransformIdentity,
                 QVRectMake(kNaN, 0, 50, 50), "10 0..100", ""}),
    [](const ::testing::TestParamInfo<PathCase>& info) { return std::string(info.param.name); });

// The points of the second subpath fit a box about 2 wide and 70 high, thin enough for a rule, but
// its curve excludes it from the fill. Stroked, its piece from x 100 to 102 is too short and only
// the line along x 102 remains. The quadratic gives nothing although its points all lie on x 200.
TEST(RuleCollector, CurvedSubpathsFillNothingAndOnlyTheirStraightSegmentsStroke)
{
    QVPDFRuleCollector rules;
    auto* path = new QVPath();
    path->moveTo(10, 10);
    path->lineTo(40, 60);
    path->moveTo(100, 10);
    path->curveTo(100, 30, 101, 50, 100, 80);
    path->lineTo(102, 80);
    path->lineTo(102, 10);
    path->moveTo(200, 10);
    path->quadCurveTo(200, 40, 200, 80);
    rules.addPath(path, QVTransformIdentity, false, true, 0.5f, kNoClip);
    EXPECT_TRUE(rules.empty());
    // Stroked, the straight segments after the curve still count.
    rules.addPath(path, QVTransformIdentity, true, false, 0.5f, kNoClip);
    path->release();
    EXPECT_EQ(describe(rules.vertical()), "102 10..80");
    EXPECT_EQ(describe(rules.horizontal()), "");
    // A null path adds nothing and leaves the earlier rule in place.
    rules.addPath(nullptr, QVTransformIdentity, true, true, 0.5f, kNoClip);
    EXPECT_EQ(rules.verticalCount(), 1u);
}

// --- Lookups ---

TEST(RuleCollector, LookupsFindTheRulesOfARangeInOrder)
{
    QVPDFRuleCollector rules;
    // The length depends on the position, 10 + x, so a rule paired with the wrong span would show
    // in the text.
    for (double x : {30.0, 10.0, 20.0}) {
        ASSERT_TRUE(rules.addBox(x, 0, x, 10 + x));
    }
    ASSERT_TRUE(rules.addBox(0, 15, 10, 15));
    EXPECT_EQ(describe(rules.verticalIn(15, 30)), "20 0..30; 30 0..40");
    EXPECT_EQ(describe(rules.verticalIn(10, 10)), "10 0..20");
    EXPECT_EQ(describe(rules.verticalIn(21, 29)), "");
    EXPECT_EQ(describe(rules.verticalIn(30, 15)), "");
    EXPECT_EQ(describe(rules.verticalIn(kNaN, 30)), "");
    EXPECT_EQ(describe(rules.horizontalIn(0, 100)), "15 0..10");
    // A rule added after a lookup takes its place in order.
    ASSERT_TRUE(rules.addBox(25, 0, 25, 30));
    EXPECT_EQ(describe(rules.verticalIn(15, 30)), "20 0..30; 25 0..30; 30 0..40");
}

} // namespace
