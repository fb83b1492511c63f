// The OCR page parsers live in a library the engine loads only when a run asks for OCR: the
// program reads a scan through it, a run without OCR never loads it, and without it an OCR run is
// refused saying why while every other run still converts.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/TempFolder.h"
#include "tests/tools/ToolRun.h"
#include "tests/tools/convert/ConvertTestSupport.h"

namespace {

const char* const kReadCells =
    "import sys, openpyxl\n"
    "wb = openpyxl.load_workbook(sys.argv[1])\n"
    "print(' '.join(str(c.value) for ws in wb for row in ws.iter_rows()\n"
    "               for c in row if c.value is not None))\n";

// A one-image PDF of a scanned line of known text.
bool makeScan(const testsupport::TempFolder& folder, const std::string& pdf)
{
    const std::string spec = folder.file("scan.json");
    FILE* f = std::fopen(spec.c_str(), "w");
    if (f == nullptr) {
        return false;
    }
    std::fprintf(f,
                 "{\"out\": \"%s\", \"width\": 900, \"height\": 200, \"dpi\": 200, "
                 "\"pdfImage\": \"flate1\", \"items\": [{\"text\": \"Harbour invoice 4821\", "
                 "\"x\": 40, \"y\": 60, \"size\": 48}]}",
                 pdf.c_str());
    std::fclose(f);
    return run({convert::kPython, std::string(VC_FIXTURES_DIR) + "/ocr/make_scan.py", spec})
               .status == 0;
}

// The engine library alone in a folder of its own: a program run with that folder first on its
// library path finds no OCR library beside it.
std::string engineWithoutOcrLibrary(const testsupport::TempFolder& folder)
{
    const std::filesystem::path engine =
        std::filesystem::path(VC_BIN_DIR) / ".." / "lib" / "libvellumcore.so";
    const std::filesystem::path alone = folder.file("lib");
    std::filesystem::create_directory(alone);
    std::error_code error;
    std::filesystem::create_hard_link(engine, alone / "libvellumcore.so", error);
    if (error) {
        std::filesystem::copy_file(engine, alone / "libvellumcore.so", error);
    }
    return error ? std::string() : alone.string();
}

} // namespace

TEST(OcrLibrary, TheProgramReadsAScanThroughIt)
{
    testsupport::TempFolder folder("ocr-library");
    const std::string pdf = folder.file("scan.pdf");
    ASSERT_TRUE(makeScan(folder, pdf));
    const std::string out = folder.file("scan.xlsx");
    const RunResult converted = run({convert::kCli, "convert", pdf, "--format", "xlsx", "--ocr",
                                     "--ocr-dpi", "200", "--out", out});
    ASSERT_EQ(converted.status, 0) << converted.err;
    const std::string script = folder.file("cells.py");
    FILE* f = std::fopen(script.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs(kReadCells, f);
    std::fclose(f);
    const RunResult cells = run({convert::kPython, script, out});
    ASSERT_EQ(cells.status, 0) << cells.err;
    EXPECT_NE(cells.out.find("Harbour invoice"), std::string::npos) << cells.out;
    EXPECT_NE(cells.out.find("4821"), std::string::npos) << cells.out;
}

TEST(OcrLibrary, WithoutItAnOcrRunIsRefusedSayingWhyAndOtherRunsConvert)
{
    testsupport::TempFolder folder("ocr-library");
    const std::string pdf = folder.file("scan.pdf");
    ASSERT_TRUE(makeScan(folder, pdf));
    const std::string libraries = engineWithoutOcrLibrary(folder);
    ASSERT_FALSE(libraries.empty());
    const std::string path = "LD_LIBRARY_PATH=" + libraries;

    const std::string refused = folder.file("refused.xlsx");
    const RunResult ocr = run({"/usr/bin/env", path, convert::kCli, "convert", pdf, "--format",
                               "xlsx", "--ocr", "--out", refused});
    EXPECT_EQ(ocr.status, 1) << ocr.err;
    EXPECT_NE(ocr.err.find("OCR is not available: "), std::string::npos) << ocr.err;
    EXPECT_NE(ocr.err.find("libvellumcore-ocr.so"), std::string::npos) << ocr.err;
    EXPECT_FALSE(std::filesystem::exists(refused));

    const std::string text = folder.file("text.xlsx");
    const RunResult plain =
        run({"/usr/bin/env", path, convert::kCli, "convert", convert::kFixtures + "pages.pdf",
             "--format", "xlsx", "--out", text});
    EXPECT_EQ(plain.status, 0) << plain.err;
    EXPECT_TRUE(std::filesystem::exists(text));
    EXPECT_EQ(plain.err.find("OCR"), std::string::npos) << plain.err;
}

// The loader's trace of a run names the OCR library only when the run asks for OCR: a text run
// never maps it.
TEST(OcrLibrary, OnlyARunThatAsksForOcrLoadsIt)
{
    testsupport::TempFolder folder("ocr-library");
    const std::string pdf = convert::kFixtures + "pages.pdf";
    for (const bool ocr : {false, true}) {
        const std::string out = folder.file(ocr ? "ocr.xlsx" : "text.xlsx");
        std::vector<std::string> args = {
            "/usr/bin/env", "LD_DEBUG=files", convert::kCli, "convert", pdf, "--format",
            "xlsx",         "--pages",        "1",           "--out",   out};
        if (ocr) {
            args.insert(args.end(), {"--ocr", "--ocr-dpi", "70"});
        }
        const RunResult converted = run(args);
        EXPECT_EQ(converted.status, 0) << converted.err;
        ASSERT_NE(converted.err.find("libvellumcore.so"), std::string::npos) << ocr;
        EXPECT_EQ(converted.err.find("libvellumcore-ocr.so") != std::string::npos, ocr);
    }
}

// A bold option line of a man page is read at a confidence near 27: the program keeps it by
// default, as tesseract's own text does, and drops it when asked to cut at 50.
TEST(OcrLibrary, ALineReadWithLowConfidenceIsKeptUnlessACutDropsIt)
{
    testsupport::TempFolder folder("ocr-confidence");
    const std::string pdf = std::string(VC_FIXTURES_DIR) + "/ocr/man-option-line.pdf";
    const std::string script = folder.file("cells.py");
    FILE* f = std::fopen(script.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs(kReadCells, f);
    std::fclose(f);
    struct Case {
        std::vector<std::string> extra;
        bool kept;
    };
    for (const Case& c : {Case{{}, true}, Case{{"--min-confidence", "50"}, false}}) {
        const std::string out = folder.file(c.kept ? "default.xlsx" : "cut.xlsx");
        std::vector<std::string> args = {convert::kCli, "convert", pdf,     "--format",
                                         "xlsx",        "--ocr",   "--out", out};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        const RunResult converted = run(args);
        ASSERT_EQ(converted.status, 0) << converted.err;
        const RunResult cells = run({convert::kPython, script, out});
        ASSERT_EQ(cells.status, 0) << cells.err;
        EXPECT_NE(cells.out.find("list directories themselves"), std::string::npos) << cells.out;
        EXPECT_EQ(cells.out.find("directory ") != std::string::npos ||
                      cells.out.find("-d,") != std::string::npos,
                  c.kept)
            << cells.out;
    }
}
