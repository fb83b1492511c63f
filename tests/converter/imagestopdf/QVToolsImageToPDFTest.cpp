// Images to PDF through the engine's wrapper, checked with real readers: qpdf's structure check,
// pdfimages' list of images and pdftoppm's rendering of each page against its source image.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "converter/imagestopdf/QVToolsImageToPDF.h"
#include "facade/QVPDF2AllConverterWrapper.h"
#include "foundation/images/QVAggImage.h"
#include "platform/mainqueue/QVMainQueue.h"
#include "tests/converter/imagestopdf/ImagesToPdfTestSupport.h"
#include "tests/support/ReadFile.h"
#include "tests/support/RunProgram.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempFolder.h"
#include "tools/vellumcore-cli/VellumcoreCli.h"

using namespace imgpdftest;
using testsupport::readFile;
using testsupport::runProgram;
using testsupport::ScopedEnvironment;
using testsupport::TempFolder;

namespace {

// The test images of make_images.py, written into folder.
void makeImages(const std::string& folder)
{
    // The fatal assertion returns from this helper only, which must stay void for it to compile.
    // The calling test goes on and then meets the missing images itself.
    const auto run = runProgram(
        {"/usr/bin/python3", std::string(VC_FIXTURES_DIR) + "/imagestopdf/make_images.py", folder});
    ASSERT_EQ(run.status, 0) << run.err;
}

// The outcome as the completion callback reports it. Until that runs, done is false, which tells a
// conversion that never finished from one that ended with ok false and a message.
struct Result {
    bool done = false;
    bool ok = false;
    std::string message;
};

// Runs the wrapper's images-to-PDF operation: fitted pages of the largest image's size, no
// margin, portrait as given.
Result convert(const std::vector<std::string>& images, const std::string& output,
               bool landscape = false)
{
    // Declaration order matters: queue and result stand outside the inner block, so the wrapper,
    // which was given a pointer to the queue and a callback holding a reference to result, is
    // destroyed before either of them.
    QVMainQueue queue;
    Result result;
    {
        QVPDF2AllConverterWrapper wrapper(&queue);
        wrapper.convertImagesToPDF(images, output, true, 8.5, 11, 0, landscape, 0, false, false,
                                   std::string("Title"), std::nullopt, std::nullopt, std::nullopt,
                                   std::nullopt, true, [&](bool ok, const std::string& message) {
                                       result.done = true;
                                       result.ok = ok;
                                       result.message = message;
                                   });
        // Runs the queue until the callback has set done, or for 30 seconds at most. A function
        // returning a value cannot use ASSERT_*, so after a timeout the caller still gets a
        // Result, with ok false and an empty message.
        EXPECT_TRUE(queue.runUntil([&] { return result.done; }, std::chrono::seconds(30)));
        // The wrapper must already count as idle once its callback has run.
        EXPECT_FALSE(wrapper.isConverting());
    }
    return result;
}

// Mean absolute difference over every R, G, B sample of two images of the same size; a large
// value when either cannot be loaded or the sizes differ.
double meanDifference(const std::string& a, const std::string& b)
{
    agg::rendering_buffer ia, ib;
    // A successful load hands over a buffer that this function has to release with free, so each
    // path out below frees whatever has been loaded by then.
    if (!agg_load_image_rgb24(a.c_str(), ia, 0)) {
        return 1000;
    }
    if (!agg_load_image_rgb24(b.c_str(), ib, 0)) {
        free(ia.buf());
        return 1000;
    }
    double sum = 0;
    // Samples differ by at most 255, so 1000 lies above every limit a caller could sensibly set
    // and a failed comparison can't pass for a close match.
    double result = 1000;
    // Equal sizes are a precondition of the loops, which use the bounds of the first image to
    // index both. Rows are reached through row_ptr, so padding at their ends does not count.
    if (ia.width() == ib.width() && ia.height() == ib.height()) {
        for (unsigned y = 0; y < ia.height(); ++y) {
            for (unsigned x = 0; x < ia.width() * 3; ++x) {
                sum += std::abs(int(ia.row_ptr(int(y))[x]) - int(ib.row_ptr(int(y))[x]));
            }
        }
        // Averages over samples, not pixels: a 72 x 36 image has 7776 of them, so a sum of 31104
        // gives 4.
        result = sum / (double(ia.width()) * ia.height() * 3);
    }
    free(ia.buf());
    free(ib.buf());
    return result;
}

} // namespace

TEST(QVToolsImageToPDF, EveryImageBecomesAPageThatReadersAccept)
{
    TempFolder dir;
    makeImages(dir.path());
    // The temporary JPEGs go to a private folder under $TMPDIR; nothing may stay there.
    const std::string tmp = dir / "tmp";
    ASSERT_EQ(mkdir(tmp.c_str(), 0700), 0);
    ScopedEnvironment tmpdir("TMPDIR", tmp.c_str());

    // The order here is the page order; expected, encodings and pages below are indexed by page -
    // 1 and must change together with it.
    const std::vector<std::string> images = {dir / "rgb.jpg", dir / "gray.jpg", dir / "cmyk.jpg",
                                             dir / "rgb.png", dir / "rgb.bmp"};
    const std::string output = dir / "out.pdf";
    const Result result = convert(images, output);
    ASSERT_TRUE(result.ok) << result.message;
    EXPECT_EQ(result.message, "");
    EXPECT_EQ(testsupport::namesIn(tmp).size(), 0u);
    // No intermediate JPEG may be left beside the source image either.
    EXPECT_FALSE(fileExists(dir / "rgb.png-Image2JPEG.jpeg"));

    const auto check = runProgram({"qpdf", "--check", output});
    EXPECT_EQ(check.status, 0) << check.out << check.err;
    EXPECT_NE(check.out.find("No syntax or stream encoding errors found"), std::string::npos);

    // page num type width height color comp bpc enc ...
    const auto list = runProgram({"pdfimages", "-list", output});
    ASSERT_EQ(list.status, 0) << list.err;
    std::istringstream lines(list.out);
    std::string line;
    // Skips the two heading lines, the column names and the dashes, so that the loop starts at the
    // first image.
    std::getline(lines, line);
    std::getline(lines, line);
    const char* expected[] = {"rgb", "gray", "cmyk", "rgb", "rgb"};
    // JPEG data as it is; PNG and BMP samples kept whole.
    const char* encodings[] = {"jpeg", "jpeg", "jpeg", "image", "image"};
    for (int page = 1; page <= 5; ++page) {
        SCOPED_TRACE(page);
        // Fatal, since without a row there is nothing to parse for this page or the ones after it.
        ASSERT_TRUE(std::getline(lines, line));
        std::istringstream fields(line);
        int p = 0, num = 0, width = 0, height = 0, comps = 0, bpc = 0;
        std::string type, colour, encoding;
        // Only the leading columns are read. The numbers start at 0 and the strings empty, so a
        // short or malformed row fails the comparisons below. Matching p against page also proves
        // that the images lie on successive pages in input order.
        fields >> p >> num >> type >> width >> height >> colour >> comps >> bpc >> encoding;
        EXPECT_EQ(p, page);
        EXPECT_EQ(width, 72);
        EXPECT_EQ(height, 36);
        EXPECT_EQ(colour, expected[page - 1]);
        EXPECT_EQ(encoding, encodings[page - 1]);
    }
    // A sixth row would mean a second image on some page, such as a separate mask.
    EXPECT_FALSE(std::getline(lines, line)) << "one page per image";

    // Each page is the image's size at 72 dpi: rendered at 72 dpi it is the image again.
    const auto render = runProgram({"pdftoppm", "-r", "72", "-png", output, dir / "page"});
    ASSERT_EQ(render.status, 0) << render.err;
    // The renderer turns ink into light by its own formula, not the plain complement our loader
    // uses: CMYK is near, where inverted samples would be off by about half the range.
    const struct {
        const char* source;
        double limit;
    } pages[] = {{"rgb.jpg", 4}, {"gray.jpg", 4}, {"cmyk.jpg", 30}, {"rgb.png", 4}, {"rgb.bmp", 4}};
    for (int page = 1; page <= 5; ++page) {
        SCOPED_TRACE(pages[page - 1].source);
        // This also catches a page that was not rendered or has another size, as meanDifference
        // then returns 1000. With fewer than ten pages pdftoppm writes the page number without
        // leading zeros.
        EXPECT_LT(meanDifference(dir / pages[page - 1].source,
                                 dir / ("page-" + std::to_string(page) + ".png")),
                  pages[page - 1].limit);
    }
}

TEST(QVToolsImageToPDF, TransparentPartsOfAPngComeOutWhite)
{
    // Left half transparent over stored black, right half opaque red.
    TempFolder dir;
    const std::string png = dir / "alpha.png";
    const auto make = runProgram(
        {"/usr/bin/python3", "-c",
         "import sys\nfrom PIL import Image\nim = Image.new('RGBA', (40, 20), (0, 0, 0, 0))\n"
         "im.paste((255, 0, 0, 255), (20, 0, 40, 20))\nim.save(sys.argv[1])",
         png});
    ASSERT_EQ(make.status, 0) << make.err;
    const std::string output = dir / "out.pdf";
    const Result result = convert({png}, output);
    ASSERT_TRUE(result.ok) << result.message;
    const auto render = runProgram({"pdftoppm", "-r", "300", "-png", output, dir / "page"});
    ASSERT_EQ(render.status, 0) << render.err;
    agg::rendering_buffer page;
    ASSERT_TRUE(agg_load_image_rgb24((dir / "page-1.png").c_str(), page, 0));
    // One row through the middle is enough, because the picture changes only from left to right.
    const unsigned char* row = page.row_ptr(int(page.height() / 2));
    // Both sample points keep away from the boundary at half the width, where colours may blend.
    // The division comes before the factor 3 so that the offset lands on a red sample: for a width
    // of 167 the pixels are 20 and 125, at offsets 60 and 375.
    const unsigned char* clear = row + size_t(page.width() / 8) * 3;
    const unsigned char* red = row + size_t(page.width() * 3 / 4) * 3;
    // Copies the samples out, since clear and red point into the buffer freed on the next line.
    const std::vector<int> seen = {clear[0], clear[1], clear[2], red[0], red[1], red[2]};
    free(page.buf());
    for (int c = 0; c < 3; ++c) {
        // Had the alpha been dropped, the stored black would show here as values near 0.
        EXPECT_GT(seen[c], 240) << "transparent part, channel " << c;
    }
    EXPECT_GT(seen[3], 220);
    EXPECT_LT(seen[4], 40);
    EXPECT_LT(seen[5], 40);
}

TEST(QVToolsImageToPDF, FailuresEndTheConversionWithTheirText)
{
    TempFolder dir;
    makeImages(dir.path());
    struct Case {
        const char* what;
        std::vector<std::string> images;
        std::string message;
    };
    const std::string garbage = dir / "garbage.png";
    // The name ends in .png but the content is text, so this file passes the check for existence
    // and fails only when it is inserted.
    ASSERT_TRUE(testsupport::writeFile(garbage, "not a picture"));
    // Two cases put a good image first: one bad input must fail the whole conversion and not yield
    // a shorter PDF.
    const Case cases[] = {
        {"a file that is no image",
         {dir / "rgb.jpg", garbage},
         "Failed to insert image: " + garbage + " (not a JPEG, PNG, BMP, GIF or TIFF file)"},
        {"a missing PNG", {dir / "none.png"}, "The image is not exist: " + dir / "none.png"},
        {"a missing JPEG", {dir / "none.jpg"}, "The image is not exist: " + dir / "none.jpg"},
        {"an empty list", {}, "error, no input file"},
        // However short, a path is an input: it is not passed over.
        {"a missing short path", {dir / "rgb.jpg", "x.j"}, "The image is not exist: x.j"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share this path, and the check at the end of each one ensures that the next
        // starts without a file there.
        const std::string output = dir / "out.pdf";
        const Result result = convert(c.images, output);
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.message, c.message);
        EXPECT_FALSE(fileExists(output));
    }
}

TEST(QVToolsImageToPDF, AShortPathNamesAnImageLikeAnyOther)
{
    TempFolder dir;
    makeImages(dir.path());
    std::filesystem::copy_file(dir / "rgb.jpg", dir / "a.j");
    // The working directory belongs to the whole process, so it is put back before the
    // expectations. It can be restored right after convert because that waits for the callback
    // before it returns.
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    const Result result = convert({"a.j"}, dir / "out.pdf");
    std::filesystem::current_path(before);
    EXPECT_TRUE(result.ok) << result.message;
    EXPECT_TRUE(fileExists(dir / "out.pdf"));
}

TEST(QVToolsImageToPDF, LandscapeTurnsEveryPage)
{
    TempFolder dir;
    makeImages(dir.path());
    const std::string output = dir / "out.pdf";
    const Result result = convert({dir / "rgb.jpg"}, output, true);
    ASSERT_TRUE(result.ok) << result.message;
    // The page of the image's size (72 x 36 points) turned.
    EXPECT_NE(readFile(output).find("/MediaBox[0 0 36.00 72.00]"), std::string::npos);
}

TEST(QVToolsImageToPDF, TheCommandLineGivesEveryArgumentOfTheOperation)
{
    TempFolder dir;
    makeImages(dir.path());
    const std::string output = dir / "out.pdf";
    struct Case {
        std::vector<std::string> args;
        int status;
        std::vector<std::string> inPdf; // empty: no output
    };
    // Page sizes and margins are given in inches, 72 points each. A 2x1 page is 144 x 72, and the
    // unscaled 72 x 36 image is centred at (144 - 72) / 2 = 36 and (72 - 36) / 2 = 18. With
    // --crop-width the width becomes the image's plus both margins, 72 + 2 * 18 = 108, while the
    // height stays 72. Parentheses in the title are expected escaped. Status 2 stands for
    // arguments that are refused, including a missing value or no image at all, and 1 for a
    // conversion that fails.
    const Case cases[] = {
        {{"--page", "2x1", "--scale", "none", dir / "rgb.jpg"},
         0,
         {"/MediaBox[0 0 144.00 72.00]", "1 0 0 1 36.00 18.00 cm\n72.00 0 0 36.00 0 0 cm"}},
        {{"--page", "2x1", "--margins", "0.25", "--crop-width", dir / "rgb.jpg"},
         0,
         {"/MediaBox[0 0 108.00 72.00]"}},
        {{"--landscape", "--title", "T(1)", "--author", "A", "--keywords", "K", "--subject", "S",
          "--creator", "C", dir / "rgb.jpg"},
         0,
         {"/MediaBox[0 0 36.00 72.00]", "/Title (T\\(1\\))", "/Author (A)", "/Keywords (K)",
          "/Subject (S)", "/Creator (C)"}},
        {{"--scale", "sideways", dir / "rgb.jpg"}, 2, {}},
        {{"--page", "2y1", dir / "rgb.jpg"}, 2, {}},
        {{"--margins"}, 2, {}},
        {{"--title", "T"}, 2, {}},
        {{dir / "anim.gif"}, 0, {"/MediaBox[0 0 54.00 27.00]"}},
        {{dir / "table.txt"}, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.front());
        // Removes the PDF of the case before, which would otherwise satisfy the searches or break
        // the check that no output exists.
        unlink(output.c_str());
        std::vector<const char*> argv = {"vellumcore-cli", "images2pdf", output.c_str()};
        for (const std::string& arg : c.args) {
            // Stores pointers into the strings of the case itself, which outlive the call; looping
            // over copies would leave them dangling.
            argv.push_back(arg.c_str());
        }
        QVMainQueue queue;
        // Takes the messages of the command line away from the test's own output; the files vanish
        // when closed.
        FILE* out = tmpfile();
        FILE* err = tmpfile();
        EXPECT_EQ(VellumcoreCliRun(int(argv.size()), argv.data(), out, err, &queue), c.status);
        fclose(out);
        fclose(err);
        if (c.inPdf.empty()) {
            EXPECT_FALSE(fileExists(output));
            continue;
        }
        const std::string pdf = readFile(output);
        for (const std::string& text : c.inPdf) {
            EXPECT_NE(pdf.find(text), std::string::npos) << text;
        }
    }
}
