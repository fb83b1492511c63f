// A table's placements (floating on the page, nested in a cell, in the flow of a band, inside a
// floating box), the properties it writes for each, and its writers without rows. Tables are
// bounds only.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "docx/tables/table/QVDocxTable.h"
#include "docx/writers/pictures/QVDocxRunPictInfo.h"
#include "docx/writers/utilities/QVDocxUtilities.h"
#include "foundation/graphics/QVGeometry.h"
#include "tests/docx/analysis/support/DocxModelBuilder.h"

using namespace docxtest;

namespace {

// The page area of the tables: a letter page with one-inch margins, one column.
QVDocx_SectPr letterPage()
{
    // Begins with the default record so that the fields not set here hold usable values. Sizes are
    // in points: 612 x 792 is 8.5 x 11 inches, and each margin of 72 is one inch.
    QVDocx_SectPr record = QVDocxUtilities::defaultSectPropertyHidden();
    record.present = 1;
    record.pageWidth = 612;
    record.pageHeight = 792;
    record.margins.top = record.margins.right = record.margins.bottom = record.margins.left = 72;
    record.columns.count = 1;
    return record;
}

// A table of bounds only (owned by the caller).
QVDocxTable* newTable(float x, float y, float width, float height)
{
    auto* table = new QVDocxTable();
    table->bounds = QVRectMake(x, y, width, height);
    return table;
}

// One table and the properties expected after its placement. Positions and indent are in points,
// and tblpPr is the element as written, in twentieths of a point.
struct PlacementCase {
    const char* name;
    int placement; // 0 around, 1 in the flow, 2 in a floating box
    bool nested;
    float blankX;
    QVDocx_Anchor_Type anchor;
    float x;
    float y;
    float indent;
    bool inBox;
    const char* tblpPr; // "" when none is written
};

// GoogleTest finds this function by the parameter's type and calls it to describe a failing case,
// which then shows its name and not its raw bytes.
void PrintTo(const PlacementCase& c, std::ostream* os)
{
    *os << c.name;
}

class TablePlacement : public ::testing::TestWithParam<PlacementCase> { };

TEST_P(TablePlacement, SetsPositionIndentAndBoxFlag)
{
    const PlacementCase& c = GetParam();
    QVDocxTable* parent = newTable(0, 0, 10, 10);
    // One table serves every case: its left edge 100 and top 200 are the numbers all the expected
    // positions and indents are worked out from.
    QVDocxTable* table = newTable(100, 200, 300, 50);
    table->sectProperty = letterPage();
    // The parent lies at (0, 0), yet the nested table is expected at 100 - 72 = 28 and 200 - 72 =
    // 128. The offset therefore comes from the margins in the table's own record and not from the
    // parent's bounds.
    table->superTable = c.nested ? parent : nullptr;
    // In the flow the indent counts from this frame's left edge, 100 - 90 = 10. With the frame at
    // 0 it counts from the left margin, 100 - 72 = 28.
    table->blankFrame = QVRectMake(c.blankX, 0, 400, 100);
    // The conversion comes first and sets up a floating table. The two calls below then replace
    // its anchors, position and indent, so they have to follow it.
    table->convertToXMLProperty();
    if (c.placement == 1) {
        table->changeXMLPropertyTextWrappingToNone();
    } else if (c.placement == 2) {
        table->changeXMLPropertyTextWrappingToNoneInFloatTextBox();
    }
    const QVDocx_TblPr& p = table->tblProperty;
    EXPECT_EQ(p.position.vertAnchor, c.anchor);
    EXPECT_EQ(p.position.horzAnchor, c.anchor);
    EXPECT_FLOAT_EQ(p.position.tblpX, c.x);
    EXPECT_FLOAT_EQ(p.position.tblpY, c.y);
    EXPECT_FLOAT_EQ(p.indent, c.indent);
    EXPECT_EQ(p.indentType, QVDocx_Width_Type_Dxa);
    EXPECT_EQ(p.justification, 0);
    EXPECT_EQ(table->isInFloatTextBox, c.inBox);
    const std::string xml =
        xmlOf([&](QVXMLFileWriter* w) { QVDocxUtilities::WriteTblProperty(p, w); });
    // A table in the flow or in a box has no position element at all. The anchor type None stands
    // for that, and zero offsets alone would not show it.
    const size_t at = xml.find("<w:tblpPr");
    if (*c.tblpPr == '\0') {
        EXPECT_EQ(at, std::string::npos) << xml;
    } else {
        ASSERT_NE(at, std::string::npos) << xml;
        // Cuts out the element from its name through its own "/>" (the 2 is the length of that
        // mark), so attributes and their order are compared exactly.
        EXPECT_EQ(xml.substr(at, xml.find("/>", at) + 2 - at), c.tblpPr);
    }
    // The parent goes last, so superTable points at a living object for as long as the nested
    // table exists.
    table->release();
    parent->release();
}

INSTANTIATE_TEST_SUITE_P(
    Table, TablePlacement,
    ::testing::Values(
        PlacementCase{"FloatingOnThePage", 0, false, 90, QVDocx_Anchor_Type_Page, 100, 200, 0,
                      false,
                      "<w:tblpPr w:leftFromText=\"0\" w:rightFromText=\"0\" w:topFromText=\"0\" "
                      "w:bottomFromText=\"0\" w:vertAnchor=\"page\" w:horzAnchor=\"page\" "
                      "w:tblpX=\"2000\" w:tblpY=\"4000\"/>"},
        // A nested table counts from its cell, whose corner is the record's margins.
        PlacementCase{"NestedCountsFromItsCell", 0, true, 90, QVDocx_Anchor_Type_Page, 28, 128, 0,
                      false,
                      "<w:tblpPr w:leftFromText=\"0\" w:rightFromText=\"0\" w:topFromText=\"0\" "
                      "w:bottomFromText=\"0\" w:vertAnchor=\"page\" w:horzAnchor=\"page\" "
                      "w:tblpX=\"560\" w:tblpY=\"2560\"/>"},
        PlacementCase{"InTheFlowOfItsBand", 1, false, 90, QVDocx_Anchor_Type_None, 0, 0, 10, false,
                      ""},
        PlacementCase{"InTheFlowFromTheMargin", 1, false, 0, QVDocx_Anchor_Type_None, 0, 0, 28,
                      false, ""},
        // Indented by the width of its left border (the default single line).
        PlacementCase{"InAFloatingBox", 2, false, 90, QVDocx_Anchor_Type_None, 0, 0, 1, true, ""}),
    [](const ::testing::TestParamInfo<PlacementCase>& info) {
        // GoogleTest accepts only letters, digits and underscores in these names and wants them
        // unique, which is why the cases are named without spaces.
        return std::string(info.param.name);
    });

TEST(QVDocxTable, PropertiesOfATableWithoutRows)
{
    QVDocxTable* table = newTable(100, 200, 300, 50);
    table->sectProperty = letterPage();
    // A leftover count that the conversion must overwrite: it takes the number from the rows, and
    // there are none.
    table->tblProperty.rowCount = 7;
    table->convertToXMLProperty();
    EXPECT_EQ(table->tblProperty.rowCount, 0);
    EXPECT_EQ(table->tblProperty.columnCount, 0);
    // The picture info is there after the conversion and covers exactly the table's bounds, with a
    // tolerance of 0.
    ASSERT_NE(table->getPictInfo(), nullptr);
    EXPECT_TRUE(IsAlmostEqualRect(table->getPictInfo()->displayRect(), table->bounds, 0));
    table->release();
}

TEST(QVDocxTable, WithoutRowsWritesNothing)
{
    QVDocxTable* table = newTable(100, 200, 300, 50);
    table->convertToXMLProperty();
    // The numbers here are not those of PlacementCase: 0 is the floating table as converted and 1
    // is the same table moved into a floating box.
    for (int placement = 0; placement < 2; ++placement) {
        if (placement == 1) {
            table->changeXMLPropertyTextWrappingToNoneInFloatTextBox();
        }
        EXPECT_EQ(xmlOf([&](QVXMLFileWriter* w) { table->writeWithXMLWriter(w); }), "");
        EXPECT_EQ(textOf([&](QVTextFileWriter* w) { table->writeWithWriter_TXT(w, false); }), "");
    }
    table->release();
}

} // namespace
