// A three-page workbook written by the document, opened by real readers: unzip's check,
// xmllint on every part, openpyxl (sheets, values, merged ranges) and LibreOffice.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "tests/tools/ToolRun.h"
#include "tests/xlsx/document/ExcelConversionFixture.h"

namespace {

class ExcelPackageReaders : public xlsxtest::ExcelConversion { };

} // namespace

TEST_F(ExcelPackageReaders, ThreePageWorkbookOpensInRealReaders)
{
    for (const char* program : {"/usr/bin/unzip", "/usr/bin/xmllint", "/usr/bin/python3"}) {
        ASSERT_EQ(access(program, X_OK), 0) << program << " is missing";
    }
    begin("/book.xlsx", 3);
    QVExcelPage* first = newDocumentPage(1, {{1, 1, "Name"}, {1, 3, "Amount"}, {2, 2, "a & b"}});
    xlsxtest::addMerged(first, 1, 1, 1, 2);
    deliver(first);
    // Page 2 fails: its sheet is an empty worksheet.
    document->pageFailed(2);
    deliver(newDocumentPage(3, {{2, 1, "third"}}));
    ASSERT_EQ(document->packetZipFileIfNeed(nullptr), 0) << document->endFailureMessage();

    const RunResult test = run({"/usr/bin/unzip", "-t", "-q", destination});
    EXPECT_EQ(test.status, 0) << test.out << test.err;
    const std::string parts = tmp.path() + "/parts";
    ASSERT_EQ(run({"/usr/bin/unzip", "-q", destination, "-d", parts}).status, 0);
    for (const char* part :
         {"[Content_Types].xml", "_rels/.rels", "docProps/app.xml", "docProps/core.xml",
          "xl/workbook.xml", "xl/_rels/workbook.xml.rels", "xl/styles.xml", "xl/sharedStrings.xml",
          "xl/theme/theme1.xml", "xl/worksheets/sheet1.xml", "xl/worksheets/sheet2.xml",
          "xl/worksheets/sheet3.xml"}) {
        const RunResult lint = run({"/usr/bin/xmllint", "--noout", parts + "/" + part});
        EXPECT_EQ(lint.status, 0) << part << ": " << lint.err;
    }

    const std::string script =
        "import sys, openpyxl\n"
        "wb = openpyxl.load_workbook(sys.argv[1])\n"
        "for ws in wb.worksheets:\n"
        "    cells = ['%s=%s' % (c.coordinate, c.value) for row in ws.iter_rows() for c in row\n"
        "             if c.value is not None]\n"
        "    merged = sorted(str(r) for r in ws.merged_cells.ranges)\n"
        "    print(ws.title, cells, merged)\n";
    const RunResult py = run({"/usr/bin/python3", "-c", script, destination});
    ASSERT_EQ(py.status, 0) << py.err;
    EXPECT_EQ(py.out, "Sheet 1 ['A1=Name', 'C1=Amount', 'B2=a & b'] ['A1:B1']\n"
                      "Sheet 2 [] []\n"
                      "Sheet 3 ['A2=third'] []\n");

    ASSERT_EQ(access("/usr/bin/soffice", X_OK), 0)
        << "LibreOffice is missing; scripts/install-deps installs it";
    const std::string out = tmp.path() + "/office";
    const RunResult office =
        run({"/usr/bin/soffice", "-env:UserInstallation=file://" + tmp.path() + "/profile",
             "--headless", "--convert-to", "csv", "--outdir", out, destination});
    // soffice answers 0 even when it could not load the file: the output decides.
    EXPECT_EQ(xlsxtest::readFile(out + "/book.csv"), "Name,,Amount\n,a & b,\n")
        << office.out << office.err;
}
