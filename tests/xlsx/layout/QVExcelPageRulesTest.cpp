// Tables as printed by other programs: rules drawn between cells that stand closer than the
// layout's gluing and word distances, group headers over two columns, ruled and booktabs
// style, and remarks wrapping in the last column of an unruled table.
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
                  kGroupCells},
        // A remark wrapping over three lines in the last column of a table set solid: its
        // neighbours stand on its first line, the rows as close as its lines.
        RulesCase{"remark_wrapping_in_the_last_column_solid",
                  {{"Date", 50, 80, 25},
                   {"Name", 110, 80, 25},
                   {"Qty", 150, 80, 15},
                   {"Remark", 180, 80, 35},
                   {"2024-03-22", 50, 92, 50},
                   {"Finn", 110, 92, 20},
                   {"125", 150, 92, 15},
                   {"delivered late, the carrier lost", 180, 92, 110},
                   {"the first parcel and sent a", 180, 104, 100},
                   {"second one", 180, 116, 45},
                   {"2024-03-02", 50, 128, 50},
                   {"Grace", 110, 128, 25},
                   {"116", 150, 128, 15},
                   {"paid", 180, 128, 18}},
                  {},
                  {},
                  "r1c1 Date; r1c2 Name; r1c3 Qty; r1c4 Remark; r2c1 2024-03-22; r2c2 Finn; "
                  "r2c3 125; r2c4 delivered late, the carrier lost the first parcel and sent a "
                  "second one; r3c1 2024-03-02; r3c2 Grace; r3c3 116; r3c4 paid"},
        // The same in a padded table (rows 18 apart, lines 12), as its last row.
        RulesCase{"remark_wrapping_in_the_last_column_padded",
                  {{"Date", 50, 80, 25},
                   {"Name", 110, 80, 25},
                   {"Qty", 150, 80, 15},
                   {"Remark", 180, 80, 35},
                   {"2024-03-02", 50, 98, 50},
                   {"Grace", 110, 98, 25},
                   {"116", 150, 98, 15},
                   {"paid", 180, 98, 18},
                   {"2024-03-22", 50, 116, 50},
                   {"Finn", 110, 116, 20},
                   {"125", 150, 116, 15},
                   {"delivered late, the carrier lost", 180, 116, 110},
                   {"the first parcel and sent a", 180, 128, 100},
                   {"second one", 180, 140, 45}},
                  {},
                  {},
                  "r1c1 Date; r1c2 Name; r1c3 Qty; r1c4 Remark; r2c1 2024-03-02; r2c2 Grace; "
                  "r2c3 116; r2c4 paid; r3c1 2024-03-22; r3c2 Finn; r3c3 125; r3c4 delivered "
                  "late, the carrier lost the first parcel and sent a second one"},
        // A section label under the wrapped remark starts a row of its own.
        RulesCase{"section_label_under_a_wrapped_remark",
                  {{"Date", 50, 80, 25},
                   {"Name", 110, 80, 25},
                   {"Qty", 150, 80, 15},
                   {"Remark", 180, 80, 35},
                   {"2024-03-22", 50, 92, 50},
                   {"Finn", 110, 92, 20},
                   {"125", 150, 92, 15},
                   {"delivered late, the carrier lost", 180, 92, 110},
                   {"the first parcel and sent a", 180, 104, 100},
                   {"second one", 180, 116, 45},
                   {"South", 50, 128, 30},
                   {"2024-04-02", 50, 140, 50},
                   {"Grace", 110, 140, 25},
                   {"116", 150, 140, 15},
                   {"paid", 180, 140, 18}},
                  {},
                  {},
                  "r1c1 Date; r1c2 Name; r1c3 Qty; r1c4 Remark; r2c1 2024-03-22; r2c2 Finn; "
                  "r2c3 125; r2c4 delivered late, the carrier lost the first parcel and sent a "
                  "second one; r3c1 South; r4c1 2024-04-02; r4c2 Grace; r4c3 116; r4c4 paid"},
        // Entries of a list, one a line, under the last cell: none wrapped, each is a row.
        RulesCase{"list_entries_in_the_last_column_stay_rows",
                  {{"dim", 50, 80, 20},
                   {"dim<-", 150, 80, 30},
                   {"dimnames", 50, 92, 45},
                   {"dimnames<-", 150, 92, 55},
                   {"environment<-", 150, 104, 65},
                   {"levels<-", 150, 116, 40},
                   {"names", 50, 128, 30},
                   {"names<-", 150, 128, 40}},
                  {},
                  {},
                  "r1c1 dim; r1c2 dim<-; r2c1 dimnames; r2c2 dimnames<-; r3c2 environment<-; "
                  "r4c2 levels<-; r5c1 names; r5c2 names<-"},
        // The body of a definition, most of its row, is a paragraph: its lines stay rows.
        RulesCase{"wide_last_cell_is_a_paragraph",
                  {{"lhs", 50, 80, 15},
                   {"is the left-hand side of the model formula, which", 120, 80, 210},
                   {"names the response.", 120, 92, 80},
                   {"rhs", 50, 104, 15},
                   {"is the right-hand side.", 120, 104, 95}},
                  {},
                  {},
                  "r1c1 lhs; r1c2 is the left-hand side of the model formula, which; "
                  "r2c2 names the response.; r3c1 rhs; r3c2 is the right-hand side."}),
    [](const ::testing::TestParamInfo<RulesCase>& info) { return std::string(info.param.name); });

} // namespace
