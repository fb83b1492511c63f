// Scanned pages through the whole engine: a table drawn at 200 dpi (small, for the time the
// sanitizers take) with a slight skew and
// noise, stored in a PDF as a JPEG or as a 1-bit Flate image, converted with OCR into a
// workbook that openpyxl reads back.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "converter/base/options/QVPDFOptions.h"
#include "facade/QVPDF2AllConverterWrapper.h"
#include "platform/mainqueue/QVMainQueue.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempFolder.h"

namespace {

// The table: three columns, a header and three rows, numbers in the last two columns, one of
// them a single digit alone in its cell.
const char* const kTableItems = "\"items\": ["
                                "{\"text\": \"Item\", \"x\": 40, \"y\": 40, \"size\": 30},"
                                "{\"text\": \"Qty\", \"x\": 380, \"y\": 40, \"size\": 30},"
                                "{\"text\": \"Price\", \"x\": 650, \"y\": 40, \"size\": 30},"
                                "{\"text\": \"Paper\", \"x\": 40, \"y\": 135, \"size\": 30},"
                                "{\"text\": \"12\", \"x\": 380, \"y\": 135, \"size\": 30},"
                                "{\"text\": \"1234.5\", \"x\": 650, \"y\": 135, \"size\": 30},"
                                "{\"text\": \"Ink\", \"x\": 40, \"y\": 230, \"size\": 30},"
                                "{\"text\": \"30\", \"x\": 380, \"y\": 230, \"size\": 30},"
                                "{\"text\": \"45.25\", \"x\": 650, \"y\": 230, \"size\": 30},"
                                "{\"text\": \"Toner\", \"x\": 40, \"y\": 325, \"size\": 30},"
                                "{\"text\": \"7\", \"x\": 380, \"y\": 325, \"size\": 30},"
                                "{\"text\": \"980\", \"x\": 650, \"y\": 325, \"size\": 30}]";

// Each non-empty row of the first sheet as "value|type" cells joined by tabs.
const char* const kReadRows =
    "import sys, openpyxl\n"
    "ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
    "for row in ws.iter_rows(values_only=True):\n"
    "    cells = ['%s|%s' % (v, type(v).__name__) for v in row if v is not None]\n"
    "    if cells: print('\\t'.join(cells))\n";

class QVExcelOcrScan : public ::testing::TestWithParam<const char*> { };

TEST_P(QVExcelOcrScan, ATableScanBecomesCellsWithNumbers)
{
    const char* storage = GetParam();
    {
        testsupport::TempFolder folder("ocr-scan");
        const std::string pdf = folder.file("scan.pdf");
        const std::string spec = folder.file("scan.json");
        FILE* f = std::fopen(spec.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fprintf(f,
                     "{\"out\": \"%s\", \"width\": 880, \"height\": 420, \"dpi\": 200, "
                     "\"skew\": 0.4, \"noise\": 0.001, \"pdfImage\": \"%s\", %s}",
                     pdf.c_str(), storage, kTableItems);
        std::fclose(f);
        ASSERT_EQ(
            testsupport::runProgram(
                {"/usr/bin/python3", std::string(VC_FIXTURES_DIR) + "/ocr/make_scan.py", spec})
                .status,
            0);

        QVMainQueue queue;
        QVPDF2AllConverterWrapper wrapper(&queue);
        QVPDFOptions options;
        options.ocrEnabled = true;
        options.ocrOptions->dpi = 200;
        std::vector<std::string> finished;
        const std::string out = folder.file("scan.xlsx");
        wrapper.convertPDFAtPath(
            pdf, std::nullopt, {1}, "xlsx", out, &options, false, [](bool, const std::string&) {},
            [](long, long, bool, const std::string&) {}, [] {},
            [&finished](bool ok, const std::string& m) {
                finished.push_back((ok ? "ok " : "failed ") + m);
            });
        queue.drain();
        ASSERT_EQ(finished, (std::vector<std::string>{"ok "})) << storage;

        const std::string script = folder.file("rows.py");
        f = std::fopen(script.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs(kReadRows, f);
        std::fclose(f);
        const testsupport::RunResult rows =
            testsupport::runProgram({"/usr/bin/python3", script, out});
        ASSERT_EQ(rows.status, 0) << rows.err;
        EXPECT_EQ(rows.out, "Item|str\tQty|str\tPrice|str\n"
                            "Paper|str\t12|int\t1234.5|float\n"
                            "Ink|str\t30|int\t45.25|float\n"
                            "Toner|str\t7|int\t980|int\n")
            << storage;
    }
}

INSTANTIATE_TEST_SUITE_P(Storage, QVExcelOcrScan, ::testing::Values("dct", "flate1"));

TEST(QVExcelOcrScanFailure, MissingLanguageDataFailsEveryPageNamingTheLanguage)
{
    testsupport::TempFolder folder("ocr-nolang");
    const std::string pdf = folder.file("scan.pdf");
    const std::string spec = folder.file("scan.json");
    FILE* f = std::fopen(spec.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fprintf(f,
                 "{\"out\": \"%s\", \"width\": 300, \"height\": 150, \"dpi\": 150, "
                 "\"pdfImage\": \"flate1\", \"items\": [{\"text\": \"Hi\", \"x\": 10, \"y\": 10, "
                 "\"size\": 40}]}",
                 pdf.c_str());
    std::fclose(f);
    ASSERT_EQ(testsupport::runProgram(
                  {"/usr/bin/python3", std::string(VC_FIXTURES_DIR) + "/ocr/make_scan.py", spec})
                  .status,
              0);
    QVMainQueue queue;
    QVPDF2AllConverterWrapper wrapper(&queue);
    QVPDFOptions options;
    options.ocrEnabled = true;
    std::snprintf(options.ocrOptions->language, sizeof options.ocrOptions->language, "klingon");
    std::vector<bool> pages;
    std::vector<std::string> finished;
    const std::string out = folder.file("scan.xlsx");
    wrapper.convertPDFAtPath(
        pdf, std::nullopt, {1}, "xlsx", out, &options, false, [](bool, const std::string&) {},
        [&pages](long, long, bool ok, const std::string&) { pages.push_back(ok); }, [] {},
        [&finished](bool ok, const std::string& m) {
            finished.push_back((ok ? "ok " : "failed ") + m);
        });
    queue.drain();
    EXPECT_EQ(pages, (std::vector<bool>{false}));
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished[0].rfind("failed ", 0), 0u) << finished[0];
    EXPECT_NE(finished[0].find("\"klingon\""), std::string::npos) << finished[0];
    FILE* written = std::fopen(out.c_str(), "rb");
    EXPECT_EQ(written, nullptr);
    if (written != nullptr) {
        std::fclose(written);
    }
}

} // namespace
