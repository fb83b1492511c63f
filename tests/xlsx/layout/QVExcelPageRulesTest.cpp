// Tables as printed by other programs: rules drawn between cells that stand closer than the
// layout's gluing and word distances, and group headers over two columns, ruled and booktabs
// style.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "foundation/containers/QVArray.h"
#include "tests/xlsx/layout/LayoutTestSupport.h"
#include "tests/xlsx/runs/ExcelXmlCapture.h"
#include "xlsx/layout/QVExcelRunJoins.h"
#include "xlsx/page/QVExcelPage.h"
#include "xlsx/runs/QVExcelRunText.h"

using layouttest::cells;
using layouttest::RunShape;

namespace {

// A rule's box in display space.
struct Box {
    double x0;
    double y0;
    double x1;
    double y1;
};

// Where the page parser glued two texts of a run: the glued text starts at byte `offset`,
// after a blank when `blank`, and the gap before it runs from gapLo to gapHi.
struct Glue {
    int run;
    long offset;
    bool blank;
    double gapLo;
    double gapHi;
};

struct RulesCase {
    const char* name;
    std::vector<RunShape> runs;
    std::vector<Box> rules;
    std::vector<Glue> glued;
    const char* expected;
};

void PrintTo(const RulesCase& c, std::ostream* os)
{
    *os << c.name;
}

class ExcelPageRules : public ::testing::TestWithParam<RulesCase> { };

TEST_P(ExcelPageRules, CellsFollowTheRulesTheyStandBetween)
{
    auto* page = new QVExcelPage(1, nullptr);
    layouttest::addRuns(page->allRunTextArray, GetParam().runs);
    for (const Box& box : GetParam().rules) {
        ASSERT_TRUE(page->rules.addBox(box.x0, box.y0, box.x1, box.y1));
    }
    if (!GetParam().glued.empty()) {
        QVExcelRunJoins joins;
        for (const Glue& glue : GetParam().glued) {
            joins.add(dynamic_cast<QVExcelRunText*>(page->allRunTextArray->objectAtIndex(glue.run)),
                      glue.offset, glue.blank, glue.gapLo, glue.gapHi);
        }
        QVArray* parted = joins.newListSplitAtRules(page->allRunTextArray, page->rules);
        ASSERT_NE(parted, nullptr);
        page->allRunTextArray->release();
        page->allRunTextArray = parted;
    }
    page->layoutAllRunTexts();
    EXPECT_EQ(cells(page->allRunTextArray), GetParam().expected);
    page->release();
}

// A vertical rule through rows 95 to 135 at x, and a horizontal one at y from x0 to x1.
Box vertical(double x, double top = 95, double bottom = 135)
{
    return {x - 0.25, top, x + 0.25, bottom};
}

Box horizontal(double y, double x0, double x1)
{
    return {x0, y - 0.2, x1, y + 0.2};
}

// Columns Item | Units | Amount | Units | Amount framed at 50, 100, 130, 200, 230 and 300, under
// a group row with "Sales" and "Returns" centred over two columns each: the centred texts lie
// inside the wider Amount columns alone.
const std::vector<RunShape> kGroupTable = {
    {"Sales", 140, 80, 20},       {"Returns", 235, 80, 30}, {"Item", 52, 100, 18},
    {"Units", 108, 100, 20.5},    {"Amount", 168, 100, 30}, {"Units", 208, 100, 20.5},
    {"Amount", 268, 100, 30},     {"Pens", 52, 120, 18},    {"3100", 110, 120, 18.5},
    {"120,900.00", 150, 120, 48}, {"12", 218, 120, 10.5},   {"1,200.00", 260, 120, 38},
    {"Ink", 52, 140, 13},         {"45", 118, 140, 10.5},   {"9,000.00", 165, 140, 33},
    {"3", 223, 140, 5.5},         {"15.00", 275, 140, 23}};
const char* const kGroupCells =
    "r1c2+c1 Sales; r1c4+c1 Returns; r2c1 Item; r2c2 Units; r2c3 Amount; r2c4 Units; "
    "r2c5 Amount; r3c1 Pens; r3c2 3100; r3c3 120,900.00; r3c4 12; r3c5 1,200.00; r4c1 Ink; "
    "r4c2 45; r4c3 9,000.00; r4c4 3; r4c5 15.00";

INSTANTIATE_TEST_SUITE_P(
    Tables, ExcelPageRules,
    ::testing::Values(
        // A number and the wide number right of it, 1.5 apart: closer than the gluing of one
        // cell's pieces, with a rule between them.
        RulesCase{"rule_parts_a_number_from_a_wide_number",
                  {{"Units", 101, 100, 19.5},
                   {"Amount", 140, 100, 30},
                   {"3100", 105, 120, 15.5},
                   {"120,900.00", 122, 120, 48}},
                  {vertical(100), vertical(121.25), vertical(171)},
                  {},
                  "r1c1 Units; r1c2 Amount; r2c1 3100; r2c2 120,900.00"},
        // A right-aligned rank glued to the name beside it as one run of the page ...
        RulesCase{"rule_parts_a_rank_glued_to_its_name",
                  {{"Rank", 76, 100, 19}, {"Product", 99, 100, 31}, {"1 Headset", 90, 120, 50}},
                  {vertical(97)},
                  {{2, 2, true, 95, 99}},
                  "r1c1 Rank; r1c2 Product; r2c1 1; r2c2 Headset"},
        // ... or standing 1.5 from it.
        RulesCase{"rule_parts_a_rank_from_its_name",
                  {{"Rank", 76, 100, 19},
                   {"Product", 99, 100, 31},
                   {"1", 90, 120, 5},
                   {"Headset", 96.5f, 120, 38}},
                  {vertical(95.75)},
                  {},
                  "r1c1 Rank; r1c2 Product; r2c1 1; r2c2 Headset"},
        // A total reaching over two columns: the rule between them crosses it and splits
        // nothing; the rule right of it still parts it from its amount.
        RulesCase{"rule_crossing_a_run_splits_nothing",
                  {{"Item", 62, 100, 18},
                   {"Units", 101, 100, 19.5},
                   {"Amount", 140, 100, 30},
                   {"Pens", 62, 120, 18},
                   {"3100", 105, 120, 15.5},
                   {"120,900.00", 122, 120, 48},
                   {"Grand total", 62, 140, 56},
                   {"150,000.00", 122, 140, 48}},
                  {vertical(60, 95, 155), vertical(90, 95, 155), vertical(121.25, 95, 155)},
                  {},
                  "r1c1 Item; r1c2 Units; r1c3 Amount; r2c1 Pens; r2c2 3100; r2c3 120,900.00; "
                  "r3c1+c1 Grand total; r3c3 150,000.00"},
        // Every cell framed; the rules between Units and Amount start under the group row.
        RulesCase{"two_level_header_ruled",
                  kGroupTable,
                  {vertical(50, 75, 150), vertical(100, 75, 150), vertical(130, 95, 150),
                   vertical(200, 75, 150), vertical(230, 95, 150), vertical(300, 75, 150),
                   horizontal(75, 50, 300), horizontal(95, 100, 300), horizontal(115, 50, 300),
                   horizontal(135, 50, 300), horizontal(150, 50, 300)},
                  {},
                  kGroupCells},
        // booktabs: no vertical rules, a partial rule under each group header.
        RulesCase{"two_level_header_booktabs",
                  kGroupTable,
                  {horizontal(75, 50, 300), horizontal(95, 102, 198), horizontal(95, 202, 298),
                   horizontal(115, 50, 300), horizontal(155, 50, 300)},
                  {},
                  kGroupCells}),
    [](const ::testing::TestParamInfo<RulesCase>& info) { return std::string(info.param.name); });

} // namespace
