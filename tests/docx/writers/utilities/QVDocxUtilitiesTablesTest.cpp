// Table properties: the exact w:tblPr, w:tblGrid, w:trPr and w:tcPr for the edge cases of each
// rule, in the "C" and a decimal-comma locale.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "docx/writers/utilities/QVDocxUtilities.h"
#include "foundation/text/QVCharString.h"
#include "tests/docx/writers/utilities/DocxXmlCapture.h"

namespace {

using docxtest::captureXml;

// One expected border element, black and with no space. The size is in eighths of a point, so the
// default of 8 is one point.
std::string border(const char* name, const char* style = "single", const char* sz = "8")
{
    return std::string("<w:") + name + " w:val=\"" + style + "\" w:sz=\"" + sz +
           "\" w:space=\"0\" w:color=\"000000\"/>";
}

const std::string kDefaultBorders = "<w:tblBorders>" + border("top") + border("left") +
                                    border("bottom") + border("right") + border("insideH") +
                                    border("insideV") + "</w:tblBorders>";
// The default margins are written out although they are zero. One side of type 0 is enough to drop
// the whole element, as the nil margin row expects.
const std::string kDefaultCellMargins =
    "<w:tblCellMar><w:top w:type=\"dxa\" w:w=\"0\"/><w:left w:type=\"dxa\" w:w=\"0\"/>"
    "<w:bottom w:type=\"dxa\" w:w=\"0\"/><w:right w:type=\"dxa\" w:w=\"0\"/></w:tblCellMar>";
const std::string kStyle = "<w:tblStyle w:val=\"TableGrid\"/>";
const std::string kWidthJc = "<w:tblW w:type=\"auto\" w:w=\"0\"/><w:jc w:val=\"left\"/>";
const std::string kLayout = "<w:tblLayout w:type=\"fixed\"/>";
const std::string kLook = "<w:tblLook w:val=\"01E0\"/>";

std::string tblPr(const std::string& body)
{
    return "<w:tblPr>" + body + "</w:tblPr>";
}

// Built from the strings above while the program starts. Objects of one translation unit are
// initialised in the order of their definitions, so this must stay below its parts or it would
// read strings not yet constructed.
const std::string kDefaultTblPr =
    tblPr(kStyle + kWidthJc + kDefaultBorders + kLayout + kDefaultCellMargins + kLook);

struct TableCase {
    const char* name;
    std::function<void(QVDocx_TblPr&)> edit;
    std::string expected;
};

// The expected strings fix the child order: tblStyle, then tblpPr or the band sizes, tblW, jc,
// then tblCellSpacing or tblInd, tblBorders, shd, tblLayout, tblCellMar, tblLook and tblCaption.
// In the origin row an x of 0.05 points still counts as the origin, so no tblpPr is expected.
std::vector<TableCase> tableCases()
{
    return {
        {"defaults", [](QVDocx_TblPr&) {}, kDefaultTblPr},
        {"one-character caption and style are not written",
         [](QVDocx_TblPr& t) {
             // A single character counts as unset. The caption of the next row has three, and its
             // ampersand must come out escaped.
             qv_utf8_copy(t.caption, sizeof t.caption, "A");
             qv_utf8_copy(t.style, sizeof t.style, "T");
         },
         tblPr(kWidthJc + kDefaultBorders + kLayout + kDefaultCellMargins + kLook)},
        {"caption last", [](QVDocx_TblPr& t) { qv_utf8_copy(t.caption, sizeof t.caption, "Q&A"); },
         tblPr(kStyle + kWidthJc + kDefaultBorders + kLayout + kDefaultCellMargins + kLook +
               "<w:tblCaption w:val=\"Q&amp;A\"/>")},
        {"anchors 0: no floating position even when placed",
         [](QVDocx_TblPr& t) {
             // With both anchors at 0 the offsets of 100 and 50 points do not make the table
             // float, so the output equals the defaults.
             t.position.vertAnchor = t.position.horzAnchor = 0;
             t.position.tblpX = 100.0f;
             t.position.tblpY = 50.0f;
         },
         kDefaultTblPr},
        {"anchored and placed",
         [](QVDocx_TblPr& t) {
             // The vertical anchor keeps its default, written as page, and horizontal anchor 1 is
             // margin. 100 points give tblpX 2000 and 2 points give topFromText 40. Once the
             // element is written, the untouched distances appear in it as 0.
             t.position.horzAnchor = 1;
             t.position.tblpX = 100.0f;
             t.position.topFromText = 2.0f;
         },
         tblPr(kStyle +
               "<w:tblpPr w:leftFromText=\"0\" w:rightFromText=\"0\" w:topFromText=\"40\" "
               "w:bottomFromText=\"0\" w:vertAnchor=\"page\" w:horzAnchor=\"margin\" "
               "w:tblpX=\"2000\" w:tblpY=\"0\"/>" +
               kWidthJc + kDefaultBorders + kLayout + kDefaultCellMargins + kLook)},
        {"anchored at the origin is not floating",
         [](QVDocx_TblPr& t) { t.position.tblpX = 0.05f; }, kDefaultTblPr},
        {"centered with a width and an indent",
         [](QVDocx_TblPr& t) {
             t.justification = 2;
             t.widthType = 2;
             t.width = 300.0f;
             t.indent = 5.0f;
         },
         tblPr(kStyle +
               "<w:tblW w:type=\"dxa\" w:w=\"6000\"/><w:jc w:val=\"center\"/>"
               "<w:tblInd w:type=\"dxa\" w:w=\"100\"/>" +
               kDefaultBorders + kLayout + kDefaultCellMargins + kLook)},
        {"borders all nil are not written",
         [](QVDocx_TblPr& t) {
             // Style 1 is nil. With all six sides nil the result is no tblBorders element at all,
             // rather than an empty one.
             for (QVDocx_Border* b : {&t.borders.top, &t.borders.left, &t.borders.bottom,
                                      &t.borders.right, &t.borders.insideH, &t.borders.insideV}) {
                 b->style = 1;
             }
         },
         tblPr(kStyle + kWidthJc + kLayout + kDefaultCellMargins + kLook)},
        {"clear shading has an automatic colour",
         [](QVDocx_TblPr& t) {
             t.shading.style = 1;
             t.shading.fill = {255, 255, 0, 255};
         },
         tblPr(kStyle + kWidthJc + kDefaultBorders +
               "<w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"FFFF00\"/>" + kLayout +
               kDefaultCellMargins + kLook)},
        {"patterned shading names its colour",
         [](QVDocx_TblPr& t) {
             // Style 2 is a pattern, so its colour is written, where the clear style above writes
             // auto. The fill keeps its default and comes out as 000000.
             t.shading.style = 2;
             t.shading.color = {0, 0, 255, 255};
         },
         tblPr(kStyle + kWidthJc + kDefaultBorders +
               "<w:shd w:val=\"pct10\" w:color=\"0000FF\" w:fill=\"000000\"/>" + kLayout +
               kDefaultCellMargins + kLook)},
        {"a nil margin type hides the margins",
         [](QVDocx_TblPr& t) { t.cellMargins.left.type = 0; },
         tblPr(kStyle + kWidthJc + kDefaultBorders + kLayout + kLook)},
        {"cell spacing, autofit, look flags and band sizes",
         [](QVDocx_TblPr& t) {
             // Emptying look removes the hexadecimal value, and the flags that are set are written
             // as attributes instead. The band sizes are expected row first, although the column
             // size is assigned first here. One point of spacing gives 20 twips.
             t.cellSpacing = 1.0f;
             t.layout = 1;
             t.firstRow = t.noVBand = true;
             t.look[0] = '\0';
             t.colBandSize = 1;
             t.rowBandSize = 2;
         },
         tblPr(kStyle + "<w:tblStyleRowBandSize w:val=\"2\"/><w:tblStyleColBandSize w:val=\"1\"/>" +
               kWidthJc + "<w:tblCellSpacing w:type=\"dxa\" w:w=\"20\"/>" + kDefaultBorders +
               "<w:tblLayout w:type=\"autofit\"/>" + kDefaultCellMargins +
               "<w:tblLook w:firstRow=\"true\" w:noVBand=\"true\"/>")},
        {"band flags alone write no look",
         [](QVDocx_TblPr& t) {
             // noHBand by itself does not bring tblLook back; in the row above, the band flag
             // noVBand is written beside firstRow.
             t.look[0] = '\0';
             t.noHBand = true;
         },
         tblPr(kStyle + kWidthJc + kDefaultBorders + kLayout + kDefaultCellMargins)},
    };
}

// A 3 x 3 table of default records; the cell at the given grid position and spans.
struct CellCase {
    const char* name;
    std::function<void(QVDocx_TcPr&, QVDocx_TblPr&)> edit;
    // Start index and length, not start and end: rows {1, 2} cover rows 1 and 2 of three and so
    // reach the bottom edge.
    _QVRange columns;
    _QVRange rows;
    std::string expected;
};

// A side on the table's edge is compared with the matching outer border, a side inside the table
// with insideH or insideV. A side equal to its counterpart is left out, and a cell with nothing to
// say still writes an empty w:tcPr.
std::vector<CellCase> cellCases()
{
    return {
        {"middle of the first column repeats the table: no borders",
         [](QVDocx_TcPr&, QVDocx_TblPr&) {},
         {0, 1},
         {1, 1},
         "<w:tcPr/>"},
        {"cell spanning the last two rows is compared with the table's bottom",
         [](QVDocx_TcPr& c, QVDocx_TblPr& t) {
             // Starting at row 1 with a length of 2, the cell ends at row 2, the last one, so its
             // double bottom meets the table's double bottom and is dropped.
             t.borders.bottom.style = 15;
             c.borders.bottom.style = 15;
         },
         {1, 1},
         {1, 2},
         "<w:tcPr/>"},
        {"the same border inside the table differs from insideH",
         [](QVDocx_TcPr& c, QVDocx_TblPr& t) {
             // The same edit, but a length of 1 ends the cell at row 1. Its bottom is now compared
             // with insideH, which is still single, so the double line has to be written.
             t.borders.bottom.style = 15;
             c.borders.bottom.style = 15;
         },
         {1, 1},
         {1, 1},
         "<w:tcPr><w:tcBorders>" + border("bottom", "double") + "</w:tcBorders></w:tcPr>"},
        {"sides written in their order, only where they differ",
         [](QVDocx_TcPr& c, QVDocx_TblPr&) {
             // A left colour of 3, 3, 3 against black is too small a difference to count, so no
             // left element is expected. Two points at the top give sz 16. For insideV and tr2bl
             // only the style is set, and they come out with sz 0.
             c.borders.top.size = 2.0f;
             c.borders.right.style = 0;
             c.borders.left.color = {3, 3, 3, 255};
             c.borders.insideV.style = 4;
             c.borders.tr2bl.style = 2;
         },
         {2, 1},
         {0, 1},
         "<w:tcPr><w:tcBorders>" + border("top", "single", "16") + border("right", "none") +
             border("insideV", "dashed", "0") + border("tr2bl", "single", "0") +
             "</w:tcBorders></w:tcPr>"},
        {"span, flags, shading, margins, alignment, width and a restart",
         [](QVDocx_TcPr& c, QVDocx_TblPr&) {
             // The cell's shading attributes come as fill, color, val, the reverse of the table's
             // order, and the colour is 000000 rather than auto. The margins set below are zero,
             // yet setting them brings out tcMar, which a default cell does not write.
             c.gridSpan = 2;
             c.noWrap = true;
             c.shading.style = 1;
             c.shading.fill = {255, 255, 0, 255};
             c.cellMargins = QVDocxUtilities::defaultMargins();
             c.verticalAlignment = 1;
             c.width = 100.0f;
             // 2 starts a merged run. The last two rows cover 3, which writes the element without
             // a value, and 1, which continues the run.
             c.verticalMerge = 2;
         },
         {0, 2},
         {0, 1},
         "<w:tcPr><w:tcW w:w=\"2000\" w:type=\"auto\"/><w:gridSpan w:val=\"2\"/>"
         "<w:vMerge w:val=\"restart\"/>"
         "<w:shd w:fill=\"FFFF00\" w:color=\"000000\" w:val=\"clear\"/><w:noWrap w:val=\"true\"/>"
         "<w:tcMar><w:top w:type=\"dxa\" w:w=\"0\"/><w:left w:type=\"dxa\" w:w=\"0\"/>"
         "<w:bottom w:type=\"dxa\" w:w=\"0\"/><w:right w:type=\"dxa\" w:w=\"0\"/></w:tcMar>"
         "<w:vAlign w:val=\"center\"/></w:tcPr>"},
        {"every side differing: top, left, bottom, right",
         [](QVDocx_TcPr& c, QVDocx_TblPr&) {
             // Assigned as top, bottom, left, right but expected as top, left, bottom, right: the
             // order belongs to the writer.
             c.borders.top.style = 0;
             c.borders.bottom.style = 0;
             c.borders.left.style = 0;
             c.borders.right.style = 0;
         },
         {1, 1},
         {1, 1},
         "<w:tcPr><w:tcBorders>" + border("top", "none") + border("left", "none") +
             border("bottom", "none") + border("right", "none") + "</w:tcBorders></w:tcPr>"},
        {"vertical merge 3 has no value",
         [](QVDocx_TcPr& c, QVDocx_TblPr&) { c.verticalMerge = 3; },
         {0, 1},
         {1, 1},
         "<w:tcPr><w:vMerge/></w:tcPr>"},
        {"vertical merge 1 continues",
         [](QVDocx_TcPr& c, QVDocx_TblPr&) { c.verticalMerge = 1; },
         {0, 1},
         {1, 1},
         "<w:tcPr><w:vMerge w:val=\"continue\"/></w:tcPr>"},
    };
}

} // namespace

TEST(QVDocxUtilitiesTablesTest, TablePropertiesAreExactInEveryLocale)
{
    for (const char* locale : docxtest::kLocales) {
        docxtest::ProcessLocale scope(locale);
        ASSERT_TRUE(scope.ok()) << locale;
        for (const TableCase& c : tableCases()) {
            QVDocx_TblPr tbl = QVDocxUtilities::defaultTblProperty();
            c.edit(tbl);
            EXPECT_EQ(
                captureXml([&](QVXMLFileWriter* w) { QVDocxUtilities::WriteTblProperty(tbl, w); }),
                c.expected)
                << c.name << " in " << locale;
        }
    }
}

TEST(QVDocxUtilitiesTablesTest, CellPropertiesWriteOnlyWhatDiffersFromTheTable)
{
    for (const char* locale : docxtest::kLocales) {
        docxtest::ProcessLocale scope(locale);
        ASSERT_TRUE(scope.ok()) << locale;
        for (const CellCase& c : cellCases()) {
            QVDocx_TcPr tc = QVDocxUtilities::defaultTcProperty();
            QVDocx_TblPr tbl = QVDocxUtilities::defaultTblProperty();
            // The counts tell which row and column are the last, and with that which sides lie on
            // the table's edge. They are set before edit, which may change the table as well.
            tbl.rowCount = 3;
            tbl.columnCount = 3;
            c.edit(tc, tbl);
            EXPECT_EQ(captureXml([&](QVXMLFileWriter* w) {
                          QVDocxUtilities::WriteTcProperty(tc, c.columns, c.rows, tbl, w);
                      }),
                      c.expected)
                << c.name << " in " << locale;
            // The predicate has to agree with the writer: it is true exactly for the rows whose
            // expected string holds no tcBorders.
            EXPECT_EQ(QVDocxUtilities::_IsBorderEqualTcProperty(tc, c.columns, c.rows, tbl),
                      c.expected.find("tcBorders") == std::string::npos)
                << c.name;
        }
    }
}

TEST(QVDocxUtilitiesTablesTest, GridIsClampedTo64Columns)
{
    QVDocx_TblGrid grid = QVDocxUtilities::defaultTblGridProperty();
    EXPECT_EQ(
        captureXml([&](QVXMLFileWriter* w) { QVDocxUtilities::WriteTblGridProperty(grid, w); }),
        "<w:tblGrid><w:gridCol w:w=\"1280\"/></w:tblGrid>");

    // Both sides of the limit: 64 is written in full, 65 and a million stop at 64, and 0 or a
    // negative count writes nothing, not even the enclosing w:tblGrid.
    struct Case {
        int32_t count;
        size_t columnsWritten;
    } cases[] = {{0, 0}, {-3, 0}, {2, 2}, {64, 64}, {65, 64}, {1000000, 64}};
    for (int i = 0; i < kQVDocxMaxGridColumns; ++i) {
        grid.columnWidths[i] = 10.0f;
    }
    for (const Case& c : cases) {
        grid.columnCount = c.count;
        const std::string xml =
            captureXml([&](QVXMLFileWriter* w) { QVDocxUtilities::WriteTblGridProperty(grid, w); });
        size_t found = 0;
        // The first search asks for the exact width, 10 points as 200 twips, so a wrong first
        // column is noticed; the later ones match an element by its prefix. Starting at + 1 steps
        // past the current hit.
        for (size_t at = xml.find("<w:gridCol w:w=\"200\"/>"); at != std::string::npos;
             at = xml.find("<w:gridCol", at + 1)) {
            ++found;
        }
        EXPECT_EQ(found, c.columnsWritten) << c.count;
        EXPECT_EQ(xml.empty(), c.columnsWritten == 0) << c.count;
    }
}

TEST(QVDocxUtilitiesTablesTest, RowProperties)
{
    // The default height rule is exact, so an untouched row gets a height of 0. Rule 0 leaves
    // trHeight out, and then only an empty w:trPr remains.
    struct Case {
        const char* name;
        std::function<void(QVDocx_TrPr&)> edit;
        std::string expected;
    } cases[] = {
        {"default row is an exact height of 0", [](QVDocx_TrPr&) {},
         "<w:trPr><w:trHeight w:val=\"0\" w:hRule=\"exact\"/></w:trPr>"},
        {"auto height writes none", [](QVDocx_TrPr& r) { r.heightRule = 0; }, "<w:trPr/>"},
        {"everything",
         [](QVDocx_TrPr& r) {
             // Height rule 1 is atLeast, and 14.5 points give 290 twips. Spacing type 2 is dxa, so
             // half a point gives 10. The children are expected in the writer's order, with hidden
             // last although it is assigned early.
             r.cantSplit = r.hidden = r.tblHeader = true;
             r.justification = 2;
             r.heightRule = 1;
             r.height = 14.5f;
             r.cellSpacingType = 2;
             r.cellSpacing = 0.5f;
         },
         "<w:trPr><w:cantSplit w:val=\"true\"/><w:trHeight w:val=\"290\" w:hRule=\"atLeast\"/>"
         "<w:tblHeader w:val=\"true\"/><w:tblCellSpacing w:type=\"dxa\" w:w=\"10\"/>"
         "<w:jc w:val=\"center\"/><w:hidden w:val=\"true\"/></w:trPr>"},
    };
    for (const char* locale : docxtest::kLocales) {
        docxtest::ProcessLocale scope(locale);
        ASSERT_TRUE(scope.ok()) << locale;
        for (const Case& c : cases) {
            QVDocx_TrPr tr = QVDocxUtilities::defaultTrProperty();
            c.edit(tr);
            EXPECT_EQ(
                captureXml([&](QVXMLFileWriter* w) { QVDocxUtilities::WriteTrProperty(tr, w); }),
                c.expected)
                << c.name << " in " << locale;
        }
    }
}
