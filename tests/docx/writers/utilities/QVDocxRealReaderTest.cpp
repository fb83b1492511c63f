// A minimal word-processing package made of these writers' fragments (styled runs, an
// auto-spaced indented paragraph, a blank paragraph carrying a section, a 2 x 2 table and a
// two-column landscape section), packed with the foundation's XML and zip writers and opened by
// real readers: xmllint for well-formedness, python3-docx for what a user would see. Codes
// without a WordprocessingML word and malformed text are part of it, so a reader that refuses
// such values would fail here.
#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>

#include "docx/writers/model/QVDocxProperty.h"
#include "docx/writers/utilities/QVDocxUtilities.h"
#include "foundation/core/QVAutoReleasePoolManager.h"
#include "foundation/text/QVCharString.h"
#include "foundation/text/QVString.h"
#include "foundation/writers/QVXMLFileWriter.h"
#include "foundation/zip/QVZip.h"
#include "tests/support/ReadFile.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempFolder.h"

namespace {

// Readers recognise the elements by this namespace and not by the w prefix, so a different string
// here would leave them without a document they know.
const char* const kMainNs = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";

// The Override gives the main part its own type, since the Default for xml would make it plain
// application/xml. Its PartName is absolute within the package and must agree with the path the
// test writes to.
const char kContentTypes[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
    "<Default Extension=\"rels\" "
    "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
    "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
    "<Override PartName=\"/word/document.xml\" ContentType=\"application/"
    "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/></Types>";

// A reader finds the main part by following this relationship, whose Target is relative to the
// package root. Moving document.xml means changing both this and the Override above.
const char kPackageRels[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
    "relationships/officeDocument\" Target=\"word/document.xml\"/></Relationships>";

// What python3-docx reports, one line per fact.
const char kReader[] = R"(import sys, docx
d = docx.Document(sys.argv[1])
p = d.paragraphs[0]
r0, r1, r2 = p.runs[0], p.runs[1], p.runs[2]
f = p.paragraph_format
print('run', r0.bold, r0.font.size.pt, r0.underline, str(r0.font.highlight_color).split(' ')[0])
print('fallbacks', r1.underline, r1.font.superscript, r1.font.subscript, repr(r1.text))
print('superscript', r2.font.superscript, r2.font.size.pt)
print('paragraph', f.line_spacing, f.left_indent.pt, int(f.alignment or 0))
print('sections', len(d.sections))
a, b = d.sections[0], d.sections[-1]
print('first', int(a.orientation), a.page_width.pt, int(a.start_type))
print('last', int(b.orientation), b.page_width.pt, b.page_height.pt, int(b.start_type))
t = d.tables[0]
print('table', len(t.rows), len(t.columns), ' '.join(c.text for row in t.rows for c in row.cells))
)";

// WordprocessingML wants the run's properties ahead of its text, so WriteRProperty comes before
// w:t. The text goes through writeCharacters, which has to deal with malformed bytes.
void run(QVXMLFileWriter* w, QVDocx_RPr rPr, const char* text)
{
    w->writeStartElement("w:r");
    QVDocxUtilities::WriteRProperty(rPr, w);
    w->writeStartElement("w:t");
    w->writeCharacters(text);
    w->writeEndElement();
    w->writeEndElement();
}

void writeDocument(const std::string& path)
{
    QVAutoReleasePoolScope pool;
    auto* pathText = new QVString(-1, path.c_str());
    // The second argument asks for a byte order mark, so the readers are also tried on a file that
    // begins with one.
    auto* w = new QVXMLFileWriter(pathText, true);
    pathText->release();
    w->writeStartDocumentWithEncodingAndVersion("UTF-8", "1.0", "yes");
    w->writeStartElement("w:document");
    w->writeAttribute("xmlns:w", kMainNs);
    w->writeStartElement("w:body");

    // An auto-spaced, indented paragraph of styled runs.
    QVDocx_PPr pPr = QVDocxUtilities::defaultPProperty();
    qv_utf8_copy(pPr.lineRule, sizeof pPr.lineRule, "auto");
    // With the auto rule the spacing is a multiple of the line: 14.4 / 12.0 = 1.2, the figure the
    // reader prints as line_spacing.
    pPr.lineSpacing = 14.4f;
    pPr.lineReference = 12.0f;
    pPr.leftIndent = 36.0f;
    pPr.justification = 9; // no word: written as left
    w->writeStartElement("w:p");
    // The section passed here is the hidden default and must leave no w:sectPr behind, or the
    // reader would count three sections where the test expects two.
    QVDocxUtilities::WritePProperty(pPr, QVDocxUtilities::defaultRProperty(),
                                    QVDocxUtilities::defaultSectPropertyHidden(),
                                    QVDocxUtilities::defaultTabsProperty(), true, true, 0, w);
    QVDocx_RPr styled = QVDocxUtilities::defaultRProperty();
    styled.bold = true;
    styled.fontSize = 14.0f;
    styled.underline = 1;
    styled.highlighted = true;
    styled.highlightColor = {255, 255, 0, 255};
    run(w, styled, "Styled");
    QVDocx_RPr fallbacks = QVDocxUtilities::defaultRProperty();
    // Underline 3 has no word and must read back as a plain single underline, while script 3 must
    // leave both superscript and subscript unset. The huge negative spacing must still give a
    // value the reader accepts.
    fallbacks.underline = 3;
    fallbacks.script = 3;
    fallbacks.characterSpacing = -1e30f;
    // 0xC3 opens a two-byte UTF-8 sequence, but the bracket cannot continue it. The expected text
    // has U+FFFD in place of the stray byte and keeps the bracket.
    run(w, fallbacks, "bad\xC3(");
    QVDocx_RPr small = QVDocxUtilities::defaultRProperty();
    // A superscript of 6 pt is expected to read back as 8 pt, so the size written is not the size
    // set here.
    small.fontSize = 6.0f;
    small.script = 1;
    run(w, small, "2");
    w->writeEndElement();

    // A blank paragraph that ends a portrait section.
    QVDocx_SectPr portrait = QVDocxUtilities::defaultSectPropertyHidden();
    // The default section is hidden, and this flag makes it count. A section that is not the last
    // one lives in the properties of its closing paragraph, which is why a blank paragraph carries
    // it.
    portrait.present = 1;
    portrait.pageWidth = 612.0f;
    portrait.pageHeight = 792.0f;
    QVDocxProperty* blank = QVDocxProperty::NewWrite1BlankParagraphWithProperty(
        QVDocxUtilities::defaultPProperty(), QVDocxUtilities::defaultRProperty(), portrait);
    blank->writeWithXMLWriter(w);
    blank->release();

    // A 2 x 2 table.
    QVDocx_TblPr tblPr = QVDocxUtilities::defaultTblProperty();
    tblPr.rowCount = 2;
    tblPr.columnCount = 2;
    QVDocx_TblGrid grid = QVDocxUtilities::defaultTblGridProperty();
    // The reader counts columns from the grid and not from the cells, so this count must match the
    // cells written per row.
    grid.columnCount = 2;
    grid.columnWidths[0] = grid.columnWidths[1] = 100.0f;
    w->writeStartElement("w:tbl");
    QVDocxUtilities::WriteTblProperty(tblPr, w);
    QVDocxUtilities::WriteTblGridProperty(grid, w);
    const char* const cells[2][2] = {{"A1", "B1"}, {"A2", "B2"}};
    for (int row = 0; row < 2; ++row) {
        w->writeStartElement("w:tr");
        QVDocx_TrPr trPr = QVDocxUtilities::defaultTrProperty();
        trPr.heightRule = 1;
        trPr.height = 14.0f;
        QVDocxUtilities::WriteTrProperty(trPr, w);
        for (int column = 0; column < 2; ++column) {
            QVDocx_TcPr tcPr = QVDocxUtilities::defaultTcProperty();
            tcPr.width = 100.0f;
            tcPr.widthType = 2;
            // Only the last cell gets its own border and shading, so the table holds both plain
            // cells and one with overrides.
            if (row == 1 && column == 1) {
                tcPr.borders.bottom.style = 15;
                tcPr.shading.style = 1;
                tcPr.shading.fill = {200, 200, 200, 255};
            }
            w->writeStartElement("w:tc");
            QVDocxUtilities::WriteTcProperty(tcPr, _QVRange{column, 1}, _QVRange{row, 1}, tblPr, w);
            // A cell must contain at least one paragraph, so the run cannot stand directly in
            // w:tc.
            w->writeStartElement("w:p");
            run(w, QVDocxUtilities::defaultRProperty(), cells[row][column]);
            w->writeEndElement();
            w->writeEndElement();
        }
        w->writeEndElement();
    }
    w->writeEndElement();

    // The body's own section: two columns on a landscape page, of a type with no word.
    QVDocx_SectPr landscape = QVDocxUtilities::defaultSectPropertyHidden();
    // Type 6 has no word, and the reader is expected to see start type 2, a new page. The
    // orientation follows from a page wider than it is high, 842 against 595.
    landscape.type = 6;
    landscape.pageWidth = 842.0f;
    landscape.pageHeight = 595.0f;
    landscape.margins = {36.0f, 36.0f, 36.0f, 36.0f, 18.0f, 18.0f, 0.0f};
    landscape.columns.count = 2;
    landscape.columns.separator = true;
    // The two columns and the gap fill the page between its margins: 2 * 370 + 30 = 770 = 842 - 2
    // * 36.
    landscape.columns.equalWidth = 370.0f;
    landscape.columns.spacing = 30.0f;
    landscape.pageBorderType = 2;
    landscape.pageBorders.top = landscape.pageBorders.left = landscape.pageBorders.bottom =
        landscape.pageBorders.right = QVDocxUtilities::defaultBorder_SingleLine();
    qv_utf8_copy(landscape.docGridType, sizeof landscape.docGridType, "lines");
    landscape.linePitch = 15.6f;
    // The section of the body must be its last child, so anything added to the document belongs
    // above this call.
    QVDocxUtilities::WriteSectProperty(landscape, w);

    // w:body and w:document are still open here, and this call has to close both; otherwise
    // xmllint would reject the file.
    EXPECT_TRUE(w->writeEndDocument());
    w->release();
}

} // namespace

TEST(QVDocxRealReaderTest, PythonDocxReadsThePropertiesAsWritten)
{
    testsupport::TempFolder folder("docx-real-reader");
    ASSERT_TRUE(folder.ok());
    const std::string root = folder.file("package");
    ASSERT_EQ(mkdir(root.c_str(), 0700), 0);
    ASSERT_EQ(mkdir((root + "/_rels").c_str(), 0700), 0);
    ASSERT_EQ(mkdir((root + "/word").c_str(), 0700), 0);
    ASSERT_TRUE(testsupport::writeFile(root + "/[Content_Types].xml", kContentTypes));
    ASSERT_TRUE(testsupport::writeFile(root + "/_rels/.rels", kPackageRels));
    const std::string document = root + "/word/document.xml";
    writeDocument(document);

    // xmllint checks only that the XML is well formed. The check does not stop the test, so the
    // reader's view is still reported when it fails.
    const testsupport::RunResult lint = testsupport::runProgram({"xmllint", "--noout", document});
    EXPECT_EQ(lint.status, 0) << lint.err;

    // The archive is created beside the package folder and not inside it, so it cannot end up
    // packing itself.
    const std::string docxPath = folder.file("fragments.docx");
    ASSERT_EQ(qv_zip_folder(root.c_str(), docxPath.c_str()), 0);
    const testsupport::RunResult read =
        testsupport::runProgram({"/usr/bin/python3", "-c", kReader, docxPath});
    ASSERT_EQ(read.status, 0) << read.err;
    // One line for each print in kReader, in the same order. Alignment 0 is left, orientation 0 is
    // portrait and 1 landscape, and start type 0 is continuous. A change to the script or to the
    // document above must be carried over here.
    EXPECT_EQ(read.out, "run True 14.0 True YELLOW\n"
                        "fallbacks True None None 'bad\xEF\xBF\xBD('\n"
                        "superscript True 8.0\n"
                        "paragraph 1.2 36.0 0\n"
                        "sections 2\n"
                        "first 0 612.0 0\n"
                        "last 1 842.0 595.0 2\n"
                        "table 2 2 A1 B1 A2 B2\n");
}
