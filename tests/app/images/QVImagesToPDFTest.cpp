/*
 * Builds PDFs from image files and inspects the result from outside: pdfinfo gives the page sizes,
 * qpdf checks the structure, and the raw bytes are searched for the drawing operators. One test
 * drives the low-level document directly, which goes through begin, draw, end and final write in
 * that order. The failure test plants a file with known text at the destination and expects to
 * find it unchanged.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/images/QVImagesToPDF.h"
#include "converter/imagestopdf/QVJpeg2PDF.h"
#include "converter/imagestopdf/QVJpeg2PDFImageFiles.h"
#include "tests/support/ReadFile.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempFolder.h"

namespace {

std::string image(const std::string& name)
{
    return std::string(VC_FIXTURES_DIR) + "/items/images/" + name;
}

// "W x H" of every page, as poppler reads the PDF.
std::vector<std::string> pageSizes(const std::string& pdf)
{
    // The page range makes pdfinfo print one size line per page; 99 is just more than the tests
    // produce.
    const testsupport::RunResult info =
        testsupport::runProgram({"pdfinfo", "-f", "1", "-l", "99", pdf});
    std::vector<std::string> sizes;
    std::istringstream lines(info.out);
    std::string line;
    while (std::getline(lines, line)) {
        const size_t at = line.find("size:");
        // rfind with position 0 tests for a prefix. The "Pages:" line starts the same way but has
        // no "size:", so it is skipped.
        if (line.rfind("Page", 0) == 0 && at != std::string::npos) {
            // The 5 steps over "size:". From "Page 1 size: 144 x 72 pts" the three reads take
            // "144", "x" and "72", and the unit is left unread.
            std::istringstream words(line.substr(at + 5));
            std::string w, x, h;
            words >> w >> x >> h;
            sizes.push_back(w + " x " + h);
        }
    }
    return sizes;
}

// Wide PNG, square JPEG stating 72 dpi, an image 1 pixel wide and a text file: two pages, sized
// from the pixels at 300 dpi whatever the file states, in order; the others are left out.
TEST(QVImagesToPDFTest, PagesFromPixelsAtPrintResolution)
{
    testsupport::TempFolder folder("images-pdf");
    const std::string out = folder / "album.pdf";
    ASSERT_TRUE(QVImagesToPDF::PrintImageWithPaths(
        {image("wide-600x300.png"), image("square-300-72dpi.jpg"), image("thin-1x40.png"),
         std::string(VC_FIXTURES_DIR) + "/items/text-named.pdf", folder / "missing.png"},
        out));
    // 600 pixels at 300 per inch are 2 inches, or 144 points, and 300 pixels are 72. Had the
    // JPEG's own 72 dpi counted, its page would be 300 points wide.
    EXPECT_EQ(pageSizes(out), (std::vector<std::string>{"144 x 72", "72 x 72"}));
    const testsupport::RunResult check = testsupport::runProgram({"qpdf", "--check", out});
    EXPECT_EQ(check.status, 0) << check.out << check.err;
    const testsupport::RunResult info = testsupport::runProgram({"pdfinfo", out});
    EXPECT_NE(info.out.find("Creator:         Gridmason v0.1"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("Title:           album.pdf"), std::string::npos) << info.out;
    // Each image fills its page exactly.
    const std::string bytes = testsupport::readFile(out);
    // An image is drawn in a unit square, so a matrix with the page's width and height and no
    // offset covers the page exactly.
    EXPECT_NE(bytes.find("q\n144.0000 0 0 72.0000 0 0 cm\n/Im0 Do\nQ"), std::string::npos);
    EXPECT_NE(bytes.find("q\n72.0000 0 0 72.0000 0 0 cm\n/Im1 Do\nQ"), std::string::npos);
}

TEST(QVImagesToPDFTest, NoPageOrNoWriteAnswersNoAndKeepsTheEarlierFile)
{
    testsupport::TempFolder folder("images-pdf");
    const std::string earlier = folder / "earlier.pdf";
    std::ofstream(earlier) << "earlier";
    // No file makes a page.
    EXPECT_FALSE(QVImagesToPDF::PrintImageWithPaths({image("thin-1x40.png")}, earlier));
    EXPECT_FALSE(QVImagesToPDF::PrintImageWithPaths({}, earlier));
    EXPECT_EQ(testsupport::readFile(earlier), "earlier");

    // Destinations that cannot take the file.
    ASSERT_EQ(mkdir((folder / "taken.pdf").c_str(), 0700), 0);
    // The first path uses a regular file as a folder, and the second names an existing folder.
    const std::vector<std::string> unwritable = {folder / "earlier.pdf/inside.pdf",
                                                 folder / "taken.pdf", ""};
    for (const std::string& to : unwritable) {
        SCOPED_TRACE(to);
        EXPECT_FALSE(QVImagesToPDF::PrintImageWithPaths({image("wide-600x300.png")}, to));
    }
    // A read-only folder (root writes anywhere, so only for others).
    if (geteuid() != 0) {
        const std::string locked = folder / "locked";
        ASSERT_EQ(mkdir(locked.c_str(), 0700), 0);
        std::ofstream(locked + "/out.pdf") << "earlier";
        // Mode 0500 forbids new files in the folder, while out.pdf can still be opened for
        // writing. The call has to fail all the same, so overwriting the file in place would break
        // this test.
        ASSERT_EQ(chmod(locked.c_str(), 0500), 0);
        EXPECT_FALSE(
            QVImagesToPDF::PrintImageWithPaths({image("wide-600x300.png")}, locked + "/out.pdf"));
        EXPECT_EQ(testsupport::readFile(locked + "/out.pdf"), "earlier");
    }
    EXPECT_EQ(testsupport::readFile(earlier), "earlier");
}

// A page of the caller's box whose image fills the whole-point rectangle over it, through the
// transform.
TEST(QVImagesToPDFTest, DrawImageWithAutoSizeTakesTheBoxAndTransform)
{
    std::vector<unsigned char> png;
    ASSERT_TRUE(QVJpeg2PDF_ReadFile(image("wide-600x300.png").c_str(), png));
    QVJpeg2PDFDocument* document = QVJpeg2PDF_BeginDocument(8.5, 11, 0);
    // The turn maps (x, y) to (50.5 - y, x); the shift brings the turned page back to positive x.
    QVAffine turn{0, 1, -1, 0, 50.5, 0}; // a quarter turn, then moved right
    EXPECT_TRUE(QVImagesToPDF::DrawImageWithAutoSize(document, {0, 0, 100.5, 50.5}, png.data(),
                                                     png.size(), turn));
    EXPECT_FALSE(QVImagesToPDF::DrawImageWithAutoSize(document, {0, 0, 0, 50}, png.data(),
                                                      png.size(), QVAffine()));
    // Only the first 10 bytes are passed, too few for a PNG.
    EXPECT_FALSE(
        QVImagesToPDF::DrawImageWithAutoSize(document, {0, 0, 10, 10}, png.data(), 10, QVAffine()));
    // Boxes and transforms no reader can show make no page.
    const double nan = std::nan("");
    EXPECT_FALSE(QVImagesToPDF::DrawImageWithAutoSize(document, {0, 0, 10, 10}, png.data(),
                                                      png.size(), {nan, 0, 0, 1, 0, 0}));
    EXPECT_FALSE(QVImagesToPDF::DrawImageWithAutoSize(document, {0, 0, 1e6, 10}, png.data(),
                                                      png.size(), QVAffine()));
    // Just the first call succeeded, so a count of 1 shows that the refused calls left no
    // half-made page behind.
    EXPECT_EQ(document->pageCount, 1u);
    testsupport::TempFolder folder("images-pdf");
    const std::string out = folder / "one.pdf";
    // The document is ended before its bytes are written out, and it is not used again after the
    // call that also cleans it up.
    QVJpeg2PDF_EndDocument(document, "2026-01-02T03:04:05+00:00", "t", nullptr, nullptr, nullptr,
                           nullptr);
    FILE* file = fopen(out.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(QVJpeg2PDF_GetFinalDocumentAndCleanup(document, file), 0);
    fclose(file);
    EXPECT_EQ(pageSizes(out), std::vector<std::string>{"100.5 x 50.5"});
    // The image rectangle is the box rounded up, 101 x 51, although the page stays 100.5 x 50.5.
    // Scaling by it and then turning gives 0 101 -51 0 50.5 0.
    EXPECT_NE(testsupport::readFile(out).find("q\n0 101.0000 -51.0000 0 50.5000 0 cm\n/Im0 Do"),
              std::string::npos);
}

} // namespace
