// Tables printed by other programs (tests/fixtures/tables, made by make_group_tables.py and
// make_tables.py) through vellumcore-cli: every cell where the reader sees it, in the workbook
// and in the CSV folder. Each fixture shows one of the ways a cell is taken for part of its
// neighbour: a rule drawn between cells that stand a padding apart, a group header over two
// columns (ruled, booktabs, a border under a merged or colspan header), a remark wrapping in
// the last column of an unruled table.
#include <gtest/gtest.h>

#include <string>

#include "tests/tools/convert/ConvertCases.h"

using namespace convert;

namespace {

const std::string kTables = std::string(VC_FIXTURES_DIR) + "/tables/";
const std::string kTableChecker =
    std::string(VC_FIXTURES_DIR) + "/../tools/convert/check_table_cells.py";

class TableCellsTest : public ::testing::TestWithParam<const char*> { };

TEST_P(TableCellsTest, EveryCellInItsRowAndColumn)
{
    const std::string stem = GetParam();
    for (const char* format : {"xlsx", "csv"}) {
        const Conversion& c =
            convertOnce(kTables + stem + ".pdf", format, "table-" + stem + "." + format);
        ASSERT_EQ(c.run.status, 0) << c.run.err;
        RunResult r = run({kPython, kTableChecker, format, kTables + stem + ".json", c.output});
        EXPECT_EQ(r.status, 0) << format << ":\n" << r.out << r.err;
    }
}

INSTANTIATE_TEST_SUITE_P(Producers, TableCellsTest,
                         ::testing::Values("calc-groups-ruled", "calc-groups-partly",
                                           "latex-groups-ruled", "latex-groups-partly",
                                           "html-colspan-ruled", "html-colspan-partly",
                                           "tbl-blocks-unruled", "tbl-blocks-partly", "tbl-unruled",
                                           "reportlab-paragraphs-padded",
                                           "reportlab-paragraphs-solid", "reportlab-groups-ruled",
                                           "tbl-groups-ruled"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             for (char& ch : name) {
                                 ch = ch == '-' ? '_' : ch;
                             }
                             return name;
                         });

} // namespace
