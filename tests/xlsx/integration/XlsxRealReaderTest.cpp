// The spreadsheet parts written for a few hundred cells (numbers in every format code, rich
// text, plain texts in every alignment, number-like texts that must stay text) are packed into
// a minimal one-sheet workbook and opened by real readers: unzip's check, xmllint, openpyxl
// (values, types, number formats, fonts, alignments; any warning it gives fails the test) and
// LibreOffice (values through CSV).
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <sstream>
#include <string>
#include <vector>

#include "foundation/containers/QVArray.h"
#include "foundation/core/QVAutoReleasePoolManager.h"
#include "foundation/graphics/QVColor.h"
#include "foundation/text/QVString.h"
#include "foundation/writers/QVXMLFileWriter.h"
#include "foundation/zip/QVZip.h"
#include "tests/tools/ToolRun.h"
#include "tests/xlsx/runs/ExcelXmlCapture.h"
#include "xlsx/cells/QVExcelCell.h"
#include "xlsx/cells/QVExcelRow.h"
#include "xlsx/document/QVExcelDocument.h"
#include "xlsx/numbers/QVExcelNumber.h"
#include "xlsx/runs/QVExcelRunText.h"
#include "xlsx/runs/QVExcelRunTextProperty.h"
#include "xlsx/runs/QVExcelSharedStrings.h"
#include "xlsx/runs/QVExcelStringItem.h"
#include "xlsx/styles/QVExcelStyle.h"

namespace {

constexpr int kRows = 100;
const char* const kMainNs = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const char* const kRelNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
const char* const kPkgRelNs = "http://schemas.openxmlformats.org/package/2006/relationships";

// A number text of the page and what a reader must see: the value as Python prints it, the
// number format, and the value as LibreOffice writes it unformatted (which keeps a percentage
// a percentage: 0.125 is written 12.5%).
struct NumberCell {
    const char* text;
    bool red;
    const char* value;
    const char* format;
    const char* csv = nullptr; // when it differs from value
};

const NumberCell kNumbers[] = {
    {"1,234.50", false, "1234.5", "#,##0.00_ "},
    {"(1,234)", false, "-1234", "#,##0_);(#,##0)"},
    {"$ 12.5", false, "12.5", "\"$\"* #,##0.0_);(\"$\"* #,##0.0)"},
    {"007", false, "7", "000_ "},
    {"07.5", false, "7.5", "00.0_ "},
    {"12.5%", false, "0.125", "0.0%", "12.5%"},
    {"45", true, "-45", "0;[Red]0"},
    {"0.50", false, "0.5", "0.00_ "},
    {"-5", false, "-5", "General"},
    {"(5)", true, "-5", "0_);[Red](0)"},
    {"123456789012", false, "123456789012", "0_ "},
    {"5€", false, "5", "\"€\"#,##0_);(\"€\"#,##0)"},
    {"100 €", false, "100", "#,##0* \"€\"_);(#,##0* \"€\")"},
    {"USD 100", false, "100", "\"USD\"* #,##0_);(\"USD\"* #,##0)"},
    {"1,234.5%", false, "12.345", "#,##0.0%", "1234.5%"},
    {"(12%)", false, "-0.12", "0%_);(0)%", "-12%"},
    {"-$5", false, "-5", "\"$\"#,##0;-\"$\"#,##0"},
    {"42", false, "42", "General"},
    {"3.14159", false, "3.14159", "General"},
    {"-(1,234.56)", false, "-1234.56", "#,##0.00_);(#,##0.00)"},
};

// Texts that look like numbers but must reach the reader as written.
const char* const kTexts[] = {"1234567890123456", "Name & Co", "1.234.567,89", "12.", "--5"};

// The look of a plain text cell in column A, by row.
struct TextLook {
    double size;
    int r, g, b;
    bool bold, italic;
    const char* sz;  // as openpyxl reports the size
    const char* rgb; // as the font records the colour
};

const TextLook kLooks[] = {
    {11.0, 0, 0, 0, true, false, "11.0", "FF000000"},
    {8.0, 0, 0, 255, false, true, "8.0", "FF0000FF"},
    {12.0, 255, 255, 255, false, false, "12.0", "FFB2B2B2"},
    {4.0, 0, 128, 0, true, true, "6.0", "FF008000"},
};

const char* const kHorizontal[3] = {"left", "center", "right"};

QVExcelRunText* newRun(const std::string& text, double size, int r, int g, int b, bool bold,
                       bool italic)
{
    auto* run = new QVExcelRunText();
    run->setText(_QVString(static_cast<long>(text.size()), text.c_str()));
    run->runProperty->setFontName(_QVStringFromChar("Helvetica"));
    run->runProperty->setFamilyName(_QVStringFromChar("Helvetica"));
    run->runProperty->fontSize = size;
    run->runProperty->bold = bold;
    run->runProperty->italic = italic;
    auto* color = new QVColor(r, g, b, 255);
    run->runProperty->setColor(color);
    color->release();
    return run;
}

QVExcelStringItem* newItem(int row, int column)
{
    auto* item = new QVExcelStringItem();
    item->rowIndex = row;
    item->columnIndex = column;
    return item;
}

// A text cell: its item goes to the shared strings, the cell gets the index and a format.
QVExcelCell* textCell(QVExcelDocument* document, QVExcelSharedStrings* strings,
                      QVExcelStringItem* item, int horizontal)
{
    auto* cell = new QVExcelCell();
    cell->setStringItem(item);
    auto* list = new QVArray();
    list->addObject(item);
    cell->setCellValue(_QVString("%d", strings->collectStringItemsFromArray(list)));
    list->release();
    cell->horizontal = horizontal;
    cell->styleIndex = document->collectCellStyleIndexForNumberFormat_Text(item, horizontal);
    return cell;
}

std::string pyRepr(const std::string& s)
{
    return "'" + s + "'";
}

// One line of the reader dump: coordinate, type, value, format, font and alignment.
std::string expectLine(const std::string& cell, const char* type, const std::string& value,
                       const char* format, const char* font, const char* sz, bool bold, bool italic,
                       const char* rgb, const char* horizontal)
{
    std::ostringstream line;
    line << cell << "|" << type << "|" << value << "|" << format << "|" << font << "|" << sz << "|"
         << (bold ? "True" : "False") << "|" << (italic ? "True" : "False") << "|" << rgb << "|"
         << horizontal << "|center|True\n";
    return line.str();
}

template <typename Body> bool writePart(const std::string& path, Body body)
{
    auto* p = new QVString(static_cast<long>(path.size()), path.c_str());
    auto* w = new QVXMLFileWriter(p, true);
    p->release();
    w->writeStartDocumentWithEncodingAndVersion("UTF-8", "1.0", "yes");
    body(w);
    const bool ok = w->writeEndDocument();
    w->release();
    return ok;
}

void element(QVXMLFileWriter* w, const char* name,
             std::initializer_list<std::pair<const char*, const char*>> attributes)
{
    w->writeStartElement(name);
    for (const auto& [key, value] : attributes) {
        w->writeAttribute(key, value);
    }
    w->writeEndElement();
}

// The parts a workbook needs around the sheet, styles and shared strings.
bool writePackageParts(const std::string& root)
{
    for (const char* dir : {"_rels", "xl", "xl/_rels", "xl/worksheets"}) {
        mkdir((root + "/" + dir).c_str(), 0700);
    }
    const std::string ct = "application/vnd.openxmlformats-officedocument.spreadsheetml.";
    bool ok = writePart(root + "/[Content_Types].xml", [&](QVXMLFileWriter* w) {
        w->writeStartElement("Types");
        w->writeAttribute("xmlns", "http://schemas.openxmlformats.org/package/2006/content-types");
        element(w, "Default",
                {{"Extension", "rels"},
                 {"ContentType", "application/vnd.openxmlformats-package.relationships+xml"}});
        element(w, "Default", {{"Extension", "xml"}, {"ContentType", "application/xml"}});
        element(
            w, "Override",
            {{"PartName", "/xl/workbook.xml"}, {"ContentType", (ct + "sheet.main+xml").c_str()}});
        element(w, "Override",
                {{"PartName", "/xl/worksheets/sheet1.xml"},
                 {"ContentType", (ct + "worksheet+xml").c_str()}});
        element(w, "Override",
                {{"PartName", "/xl/styles.xml"}, {"ContentType", (ct + "styles+xml").c_str()}});
        element(w, "Override",
                {{"PartName", "/xl/sharedStrings.xml"},
                 {"ContentType", (ct + "sharedStrings+xml").c_str()}});
        w->writeEndElement();
    });
    ok = writePart(root + "/_rels/.rels",
                   [](QVXMLFileWriter* w) {
                       w->writeStartElement("Relationships");
                       w->writeAttribute("xmlns", kPkgRelNs);
                       element(w, "Relationship",
                               {{"Id", "rId1"},
                                {"Type", "http://schemas.openxmlformats.org/officeDocument/2006/"
                                         "relationships/officeDocument"},
                                {"Target", "xl/workbook.xml"}});
                       w->writeEndElement();
                   }) &&
         ok;
    ok = writePart(
             root + "/xl/workbook.xml",
             [](QVXMLFileWriter* w) {
                 w->writeStartElement("workbook");
                 w->writeAttribute("xmlns", kMainNs);
                 w->writeAttribute("xmlns:r", kRelNs);
                 w->writeStartElement("sheets");
                 element(w, "sheet", {{"name", "Sheet 1"}, {"sheetId", "1"}, {"r:id", "rId1"}});
                 w->writeEndElement();
                 w->writeEndElement();
             }) &&
         ok;
    const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
    ok = writePart(root + "/xl/_rels/workbook.xml.rels",
                   [&](QVXMLFileWriter* w) {
                       w->writeStartElement("Relationships");
                       w->writeAttribute("xmlns", kPkgRelNs);
                       element(w, "Relationship",
                               {{"Id", "rId1"},
                                {"Type", (rel + "worksheet").c_str()},
                                {"Target", "worksheets/sheet1.xml"}});
                       element(w, "Relationship",
                               {{"Id", "rId2"},
                                {"Type", (rel + "styles").c_str()},
                                {"Target", "styles.xml"}});
                       element(w, "Relationship",
                               {{"Id", "rId3"},
                                {"Type", (rel + "sharedStrings").c_str()},
                                {"Target", "sharedStrings.xml"}});
                       w->writeEndElement();
                   }) &&
         ok;
    return ok;
}

// Fields of one CSV line as LibreOffice writes them (comma, double quotes doubled inside).
std::vector<std::string> csvFields(const std::string& line)
{
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted && c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
            fields.back() += '"';
            ++i;
        } else if (c == '"') {
            quoted = !quoted;
        } else if (c == ',' && !quoted) {
            fields.emplace_back();
        } else if (c != '\r') {
            fields.back() += c;
        }
    }
    return fields;
}

class XlsxRealReaders : public ::testing::Test {
protected:
    // Builds the workbook's parts under `root` and answers the expected reader dump and the
    // expected CSV rows.
    void buildWorkbook(const std::string& root, std::string& dump,
                       std::vector<std::vector<std::string>>& csvRows)
    {
        QVAutoReleasePoolScope pool;
        ASSERT_TRUE(writePackageParts(root));
        auto* folder = new QVString(-1, root.c_str());
        // The document's work folder goes beside the parts; only its styles are used.
        auto* destination = new QVString(-1, (root + "/../book-styles.xlsx").c_str());
        const QVExcelOptionValues options = xlsxtest::optionValues(0);
        auto* document = new QVExcelDocument(nullptr, destination, 1, options);
        destination->release();
        auto* strings = new QVExcelSharedStrings(folder, options);
        ASSERT_TRUE(strings->writeStringItemsBegin());
        auto* rows = new QVArray();
        std::vector<QVObject*> keep;

        for (int r = 1; r <= kRows; ++r) {
            auto* row = new QVExcelRow(options);
            row->setHeight(15.0f);
            const std::string rowText = std::to_string(r);
            const int horizontal = r % 3;

            // Column A: a styled text, or every fifth row a rich text of two colours.
            QVExcelStringItem* a = newItem(r, 1);
            if (r % 5 == 0) {
                QVExcelRunText* total = newRun("Total", 11, 255, 0, 0, true, false);
                total->xLeft = 10;
                total->xRight = 40;
                QVExcelRunText* sales = newRun("Sales", 11, 0, 0, 255, false, false);
                sales->xLeft = 45;
                sales->xRight = 75;
                a->addRunText(total);
                a->addRunText(sales);
                total->release();
                sales->release();
                dump += expectLine("A" + rowText, "s", pyRepr("Total Sales"), "@", "Arial", "12.0",
                                   false, false, "FF000000", kHorizontal[horizontal]);
                csvRows.push_back({"Total Sales"});
            } else {
                const TextLook& look = kLooks[r % 4];
                const std::string text = "Item " + rowText;
                QVExcelRunText* run =
                    newRun(text, look.size, look.r, look.g, look.b, look.bold, look.italic);
                a->addRunText(run);
                run->release();
                dump += expectLine("A" + rowText, "s", pyRepr(text), "@", "Helvetica", look.sz,
                                   look.bold, look.italic, look.rgb, kHorizontal[horizontal]);
                csvRows.push_back({text});
            }
            QVExcelCell* cellA = textCell(document, strings, a, horizontal);
            row->addCell(cellA);
            cellA->release();
            a->release();

            // Column B: a number in one of the format codes, right aligned.
            const NumberCell& n = kNumbers[(r - 1) % std::size(kNumbers)];
            QVExcelRunText* numberRun = newRun(n.text, 10, n.red ? 255 : 0, 0, 0, false, false);
            QVExcelStringItem* b = newItem(r, 2);
            b->addRunText(numberRun);
            auto* number = new QVExcelNumber(numberRun, options);
            EXPECT_TRUE(number->isNumber) << n.text;
            auto* cellB = new QVExcelCell();
            cellB->setStringItem(b);
            cellB->horizontal = 2;
            if (number->isNumber) {
                cellB->setCellValue(number->realNumber);
                cellB->setDataType(_QVStringFromChar("n"));
                cellB->styleIndex =
                    document->collectCellStyleIndexForNumberFormat_Number(numberRun, number, 0, 2);
            }
            row->addCell(cellB);
            dump += expectLine("B" + rowText, "n", n.value, n.format, "Helvetica", "10.0", false,
                               false, n.red ? "FFFF0000" : "FF000000", "right");
            csvRows.back().push_back(n.csv ? n.csv : n.value);
            cellB->release();
            number->release();
            numberRun->release();
            b->release();

            // Column C: texts that look like numbers stay text.
            const char* plain = kTexts[(r - 1) % std::size(kTexts)];
            QVExcelRunText* textRun = newRun(plain, 10, 0, 0, 0, false, false);
            auto* probe = new QVExcelNumber(textRun, options);
            EXPECT_FALSE(probe->isNumber) << plain;
            probe->release();
            QVExcelStringItem* c = newItem(r, 3);
            c->addRunText(textRun);
            textRun->release();
            QVExcelCell* cellC = textCell(document, strings, c, 0);
            row->addCell(cellC);
            cellC->release();
            c->release();
            dump += expectLine("C" + rowText, "s", pyRepr(plain), "@", "Helvetica", "10.0", false,
                               false, "FF000000", "left");
            csvRows.back().push_back(plain);

            row->setAllRowIndex(r);
            rows->addObject(row);
            row->release();
            // Entries are streamed as the document's merges would do.
            if (r % 10 == 0) {
                strings->writeInOrderIfReady();
            }
        }

        EXPECT_TRUE(writePart(root + "/xl/worksheets/sheet1.xml", [&](QVXMLFileWriter* w) {
            w->writeStartElement("worksheet");
            w->writeAttribute("xmlns", kMainNs);
            w->writeStartElement("sheetData");
            for (int64_t i = 0; i < rows->count(); ++i) {
                static_cast<QVExcelRow*>(rows->objectAtIndex(i))->writeWithXMLWriter(w);
            }
            w->writeEndElement();
            w->writeEndElement();
        }));
        EXPECT_TRUE(strings->writeStringItemsEnd());
        EXPECT_TRUE(document->style()->writeAllStylesToFolder(folder));
        rows->release();
        strings->release();
        document->release();
        folder->release();
    }
};

} // namespace

TEST_F(XlsxRealReaders, WorkbookReadsBackInOpenpyxlAndLibreOffice)
{
    for (const char* program : {"/usr/bin/unzip", "/usr/bin/xmllint", "/usr/bin/python3"}) {
        ASSERT_EQ(access(program, X_OK), 0) << program << " is missing";
    }
    xlsxtest::TempFolder tmp;
    ASSERT_FALSE(tmp.path().empty());
    const std::string parts = tmp.path() + "/parts";
    ASSERT_EQ(mkdir(parts.c_str(), 0700), 0);
    std::string expectedDump;
    std::vector<std::vector<std::string>> expectedCsv;
    buildWorkbook(parts, expectedDump, expectedCsv);
    if (HasFatalFailure()) {
        return;
    }

    for (const char* part :
         {"[Content_Types].xml", "_rels/.rels", "xl/workbook.xml", "xl/_rels/workbook.xml.rels",
          "xl/worksheets/sheet1.xml", "xl/styles.xml", "xl/sharedStrings.xml"}) {
        const RunResult lint = run({"/usr/bin/xmllint", "--noout", parts + "/" + part});
        EXPECT_EQ(lint.status, 0) << part << ": " << lint.err;
    }
    const std::string book = tmp.path() + "/book.xlsx";
    ASSERT_EQ(qv_zip_folder(parts.c_str(), book.c_str()), 0);
    const RunResult unzip = run({"/usr/bin/unzip", "-t", "-q", book});
    EXPECT_EQ(unzip.status, 0) << unzip.out << unzip.err;

    const std::string script =
        "import sys, openpyxl\n"
        "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
        "out = []\n"
        "for row in ws.iter_rows():\n"
        "    for c in row:\n"
        "        f, a = c.font, c.alignment\n"
        "        out.append('%s|%s|%r|%s|%s|%s|%s|%s|%s|%s|%s|%s\\n' % (c.coordinate, "
        "c.data_type,\n"
        "            c.value, c.number_format, f.name, f.sz, f.b, f.i, f.color.rgb,\n"
        "            a.horizontal, a.vertical, a.wrap_text))\n"
        "sys.stdout.write(''.join(out))\n";
    // A warning (a workbook without its default cell style, say) is an error here: openpyxl
    // would read the cells with looks of its own.
    const RunResult py = run({"/usr/bin/python3", "-W", "error", "-c", script, book});
    ASSERT_EQ(py.status, 0) << py.err;
    EXPECT_EQ(py.out, expectedDump);

    // LibreOffice: values as stored (not as shown), UTF-8, comma separated.
    ASSERT_EQ(access("/usr/bin/soffice", X_OK), 0)
        << "LibreOffice is missing; scripts/install-deps installs it";
    const std::string csvFolder = tmp.path() + "/csv";
    const RunResult office =
        run({"/usr/bin/soffice", "-env:UserInstallation=file://" + tmp.path() + "/profile",
             "--headless", "--convert-to",
             "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false", "--outdir",
             csvFolder, book});
    // soffice answers 0 even when it could not load the file: the output decides.
    const std::string csv = xlsxtest::readFile(csvFolder + "/book.csv");
    ASSERT_FALSE(csv.empty()) << office.out << office.err;
    std::vector<std::vector<std::string>> rowsRead;
    std::istringstream lines(csv);
    for (std::string line; std::getline(lines, line);) {
        rowsRead.push_back(csvFields(line));
    }
    EXPECT_EQ(rowsRead, expectedCsv);
}
