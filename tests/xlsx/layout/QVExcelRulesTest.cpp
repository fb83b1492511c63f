#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "foundation/containers/QVArray.h"
#include "foundation/graphics/QVPath.h"
#include "tests/xlsx/layout/LayoutTestSupport.h"
#include "xlsx/layout/QVExcelRules.h"
#include "xlsx/layout/QVExcelRunJoins.h"
#include "xlsx/runs/QVExcelRunText.h"
#include "xlsx/runs/QVExcelRunTextProperty.h"

using layouttest::newRun;
using layouttest::RunShape;

namespace {

// The rules of a painted path part runs where the path is drawn and visible; which paths give
// which rules is the collector's (tests/imaging/geometry).
TEST(ExcelRules, APaintedRulePartsRunsOnlyWhereItIsVisible)
{
    QVExcelRules rules;
    // A line from y 0 to 100 at x 10, doubled and moved by 5: x 25 from y 5 to 205, and the
    // clip keeps y 100 to 130 of it.
    auto* line = new QVPath();
    line->moveTo(10, 0);
    line->lineTo(10, 100);
    const QVTransform t =
        QVTransformConcat(QVTransformMakeScale(2, 2), QVTransformMakeTranslation(5, 5));
    rules.addPath(line, t, true, false, 1.0f, QVRectMake(0, 100, 600, 30));
    line->release();
    ASSERT_EQ(rules.verticalCount(), 1u);
    QVExcelRunText* inside = newRun({"a", 10, 110, 10});
    QVExcelRunText* right = newRun({"b", 30, 110, 10});
    QVExcelRunText* below = newRun({"c", 10, 140, 10});
    QVExcelRunText* belowRight = newRun({"d", 30, 140, 10});
    EXPECT_TRUE(rules.separates(inside, right));
    EXPECT_TRUE(rules.separates(right, inside));
    // Below the clip the line is not drawn.
    EXPECT_FALSE(rules.separates(below, belowRight));
    for (QVExcelRunText* run : {inside, right, below, belowRight}) {
        run->release();
    }
}

struct GapCase {
    const char* name;
    RunShape left;
    RunShape right;
    double ruleX;
    double ruleTop;
    double ruleBottom;
    bool separates;
    bool crossesLeft;
};

void PrintTo(const GapCase& c, std::ostream* os)
{
    *os << c.name;
}

class ExcelRuleGaps : public ::testing::TestWithParam<GapCase> { };

TEST_P(ExcelRuleGaps, ARuleBetweenTwoRunsPartsThem)
{
    const GapCase& c = GetParam();
    QVExcelRules rules;
    ASSERT_TRUE(rules.addBox(c.ruleX - 0.2, c.ruleTop, c.ruleX + 0.2, c.ruleBottom));
    QVExcelRunText* left = newRun(c.left);
    QVExcelRunText* right = newRun(c.right);
    EXPECT_EQ(rules.separates(left, right), c.separates);
    EXPECT_EQ(rules.crosses(left), c.crossesLeft);
    left->release();
    right->release();
}

INSTANTIATE_TEST_SUITE_P(
    Gaps, ExcelRuleGaps,
    ::testing::Values(GapCase{"in_the_gap",
                              {"3100", 100, 100, 20},
                              {"120,900.00", 122, 100, 48},
                              121,
                              90,
                              130,
                              true,
                              false},
                      // Text set flush against the rule, reaching a little over it.
                      GapCase{"flush_against_the_rule",
                              {"Amount", 100, 100, 30.6f},
                              {"Units", 130.2f, 100, 20},
                              130.3,
                              90,
                              130,
                              true,
                              false},
                      // The rule stops above the line (a merged cell's frame below it).
                      GapCase{"ends_above_the_line",
                              {"a", 100, 100, 20},
                              {"b", 125, 100, 20},
                              122,
                              40,
                              99,
                              false,
                              false},
                      // Reaching over the top half of the line only.
                      GapCase{"over_half_the_line",
                              {"a", 100, 100, 20},
                              {"b", 125, 100, 20},
                              122,
                              40,
                              104,
                              false,
                              false},
                      GapCase{"through_the_left_run",
                              {"Grand total", 100, 100, 56},
                              {"9", 160, 100, 5},
                              130,
                              90,
                              130,
                              false,
                              true},
                      GapCase{"beyond_both",
                              {"a", 100, 100, 20},
                              {"b", 125, 100, 20},
                              160,
                              90,
                              130,
                              false,
                              false}),
    [](const ::testing::TestParamInfo<GapCase>& info) { return std::string(info.param.name); });

TEST(ExcelRules, AHorizontalRuleDividesLinesAnUnderlineDoesNot)
{
    QVExcelRules rules;
    // Runs: top 100, baseline 108, bottom 110; the next line's top 112.
    QVExcelRunText* above = newRun({"first line", 100, 100, 60});
    QVExcelRunText* below = newRun({"second", 100, 112, 40});
    ASSERT_TRUE(rules.addBox(90, 108.8, 200, 109.2)); // an underline under the baseline
    EXPECT_FALSE(rules.dividesLines(above, below));
    ASSERT_TRUE(rules.addBox(300, 110.8, 400, 111.2)); // between the lines, but beside them
    EXPECT_FALSE(rules.dividesLines(above, below));
    ASSERT_TRUE(rules.addBox(90, 110.8, 200, 111.2)); // between the lines
    EXPECT_TRUE(rules.dividesLines(above, below));
    above->release();
    below->release();
}

// Joins of a glued run "AB CD EF": CD after a blank at 2, EF after a blank at 5.
struct JoinsFixture : ::testing::Test {
    void SetUp() override
    {
        runs = layouttest::newRunList({{"x", 10, 100, 5}, {"AB CD EF", 100, 100, 60}});
        glued = dynamic_cast<QVExcelRunText*>(runs->objectAtIndex(1));
        glued->runProperty->bold = true;
        joins.add(glued, 3, true, 115, 120);
        joins.add(glued, 6, true, 137, 142);
    }
    void TearDown() override { runs->release(); }

    QVArray* runs = nullptr;
    QVExcelRunText* glued = nullptr;
    QVExcelRunJoins joins;
};

TEST_F(JoinsFixture, ARuleInAJoinsGapPartsTheRunThere)
{
    QVExcelRules rules;
    ASSERT_TRUE(rules.addBox(139.4, 90, 139.6, 130));
    QVArray* parted = joins.newListSplitAtRules(runs, rules);
    ASSERT_NE(parted, nullptr);
    EXPECT_EQ(joins.count(), 0u);
    EXPECT_EQ(layouttest::texts(parted), "x|AB CD|EF");
    auto* left = dynamic_cast<QVExcelRunText*>(parted->objectAtIndex(1));
    auto* right = dynamic_cast<QVExcelRunText*>(parted->objectAtIndex(2));
    EXPECT_FLOAT_EQ(left->xLeft, 100);
    EXPECT_FLOAT_EQ(left->xRight, 137);
    EXPECT_FLOAT_EQ(right->xLeft, 142);
    EXPECT_FLOAT_EQ(right->xRight, 160);
    EXPECT_FLOAT_EQ(right->Width, 18);
    for (QVExcelRunText* piece : {left, right}) {
        EXPECT_NE(piece, glued);
        EXPECT_TRUE(piece->runProperty->bold);
        EXPECT_FLOAT_EQ(piece->yTop, glued->yTop);
        EXPECT_FLOAT_EQ(piece->yBase, glued->yBase);
        EXPECT_FLOAT_EQ(piece->yBottom, glued->yBottom);
    }
    // The glued run itself is left as it was.
    EXPECT_EQ(layouttest::textOf(glued), "AB CD EF");
    parted->release();
}

TEST_F(JoinsFixture, RulesInEveryGapPartEveryJoin)
{
    QVExcelRules rules;
    ASSERT_TRUE(rules.addBox(117.4, 90, 117.6, 130));
    ASSERT_TRUE(rules.addBox(139.4, 90, 139.6, 130));
    QVArray* parted = joins.newListSplitAtRules(runs, rules);
    ASSERT_NE(parted, nullptr);
    EXPECT_EQ(layouttest::texts(parted), "x|AB|CD|EF");
    parted->release();
}

TEST_F(JoinsFixture, WithoutARuleInAGapNothingIsPartedAndTheJoinsAreForgotten)
{
    QVExcelRules rules;
    // One crossing the text and one on other rows.
    ASSERT_TRUE(rules.addBox(105, 90, 105.2, 130));
    ASSERT_TRUE(rules.addBox(117.4, 200, 117.6, 230));
    EXPECT_EQ(joins.newListSplitAtRules(runs, rules), nullptr);
    EXPECT_EQ(joins.count(), 0u);
    EXPECT_EQ(layouttest::texts(runs), "x|AB CD EF");
}

TEST(ExcelRunJoins, TextsGluedWithoutABlankPartAtTheirJoin)
{
    QVArray* runs = layouttest::newRunList({{"3100120,900.00", 100, 100, 70}});
    QVExcelRunJoins joins;
    auto* run = dynamic_cast<QVExcelRunText*>(runs->objectAtIndex(0));
    joins.add(run, 4, false, 120, 121.5);
    // Gaps narrower than a rule could stand in are not kept.
    joins.add(run, 7, false, 130, 130.1);
    EXPECT_EQ(joins.count(), 1u);
    QVExcelRules rules;
    ASSERT_TRUE(rules.addBox(120.6, 90, 120.9, 130));
    QVArray* parted = joins.newListSplitAtRules(runs, rules);
    ASSERT_NE(parted, nullptr);
    EXPECT_EQ(layouttest::texts(parted), "3100|120,900.00");
    parted->release();
    runs->release();
}

} // namespace
