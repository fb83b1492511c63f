// Text on page images against an independent renderer: each fixture page (one kind of font
// program each, made by the fixture script into a private folder) is rendered at 150 dpi by the
// page-image road and by `mutool draw`; the two images must agree pixel for pixel on average,
// cover as much paper with ink, and read back as the same text through tesseract.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "converter/pageimages/QVPDFPageImageHelpers.h"
#include "tests/converter/pageimages/PageImageTestSupport.h"
#include "tests/support/EditDistance.h"

using namespace pageimagetest;

namespace {

constexpr double kDpi = 150;
// Mean absolute difference per channel, over 0..255.
constexpr double kMaxMeanDifference = 3.0;
// Non-white pixels of ours against the other renderer's, as a ratio.
constexpr double kMaxCoverageDeviation = 0.10;
// Character error rate between the two OCR readings.
constexpr double kMaxCharacterErrorRate = 0.01;

// Made once per process: the fixture script needs a second or so.
const std::string& fixtureFolder()
{
    static testsupport::TempFolder folder("vc-pageimg-text");
    static const bool made = [] {
        const testsupport::RunResult r = testsupport::runProgram(
            {"/usr/bin/python3", std::string(VC_FIXTURES_DIR) + "/pageimages/make_fixtures.py",
             folder.path()});
        EXPECT_EQ(r.status, 0) << r.err;
        return r.status == 0;
    }();
    (void)made;
    return folder.path();
}

std::string trimmed(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c == '\n' || c == '\f' || c == '\r') {
            c = ' ';
        }
        if (c == ' ' && (out.empty() || out.back() == ' ')) {
            continue;
        }
        out.push_back(c);
    }
    while (!out.empty() && out.back() == ' ') {
        out.pop_back();
    }
    return out;
}

std::string ocr(const std::string& image)
{
    // One thread: tesseract's thread pool only spins on a small page and a busy machine.
    const testsupport::RunResult r = testsupport::runProgram(
        {"env", "OMP_THREAD_LIMIT=1", "tesseract", image, "-", "--psm", "6", "-l", "eng"});
    EXPECT_EQ(r.status, 0) << r.err;
    return trimmed(r.out);
}

struct TextCase {
    const char* name;
    bool readsAsText; // the fixture script wrote the text it shows
};

class PageImageText : public ::testing::TestWithParam<TextCase> { };

TEST_P(PageImageText, AgreesWithAnIndependentRenderer)
{
    const TextCase& c = GetParam();
    const std::string folder = fixtureFolder();
    const std::string pdf = folder + "/" + c.name + ".pdf";
    const std::string ours = folder + "/" + c.name + ".ours.png";
    const std::string theirs = folder + "/" + c.name + ".mutool.png";
    {
        OpenPage open(pdf, 1);
        ASSERT_NE(open.page(), nullptr);
        QVPDFPageBitmap* image = QVPDFCapturePDFPage(open.page(), {kDpi, kDpi});
        ASSERT_NE(image, nullptr);
        const bool written = QVPDFExportCGImageToFileWithDestination_QVLib(
            image, ours.c_str(), {kDpi, kDpi}, QVImageFileType::PNG, 1.0f);
        QVPDFReleasePageBitmap(image);
        ASSERT_TRUE(written);
    }
    const testsupport::RunResult drawn = testsupport::runProgram(
        {"mutool", "draw", "-q", "-r", "150", "-c", "rgb", "-o", theirs, pdf, "1"});
    ASSERT_EQ(drawn.status, 0) << drawn.err;

    // The other renderer rounds a fractional pixel size up, we truncate: compare the rows and
    // columns both have.
    const auto size = [](const std::string& path) {
        const testsupport::RunResult r =
            testsupport::runProgram({"identify", "-format", "%w %h", path});
        int w = 0, h = 0;
        std::sscanf(r.out.c_str(), "%d %d", &w, &h);
        return std::pair<int, int>(w, h);
    };
    const auto [ow, oh] = size(ours);
    const auto [tw, th] = size(theirs);
    ASSERT_LE(std::abs(ow - tw), 1);
    ASSERT_LE(std::abs(oh - th), 1);
    const std::string crop =
        std::to_string(std::min(ow, tw)) + "x" + std::to_string(std::min(oh, th)) + "+0+0";
    const auto pixels = [&](const std::string& path) {
        const testsupport::RunResult r = testsupport::runProgram(
            {"convert", path, "-crop", crop, "+repage", "-depth", "8", "rgb:-"});
        EXPECT_EQ(r.status, 0) << r.err;
        return r.out;
    };
    const std::string a = pixels(ours);
    const std::string b = pixels(theirs);
    ASSERT_EQ(a.size(), b.size());
    ASSERT_GT(a.size(), 0u);
    double difference = 0;
    size_t inkOurs = 0;
    size_t inkTheirs = 0;
    for (size_t i = 0; i < a.size(); i += 3) {
        bool paperA = true;
        bool paperB = true;
        for (size_t k = 0; k < 3; ++k) {
            const int va = static_cast<unsigned char>(a[i + k]);
            const int vb = static_cast<unsigned char>(b[i + k]);
            difference += std::abs(va - vb);
            paperA = paperA && va == 255;
            paperB = paperB && vb == 255;
        }
        inkOurs += !paperA;
        inkTheirs += !paperB;
    }
    EXPECT_LE(difference / double(a.size()), kMaxMeanDifference);
    ASSERT_GT(inkTheirs, 0u);
    EXPECT_NEAR(double(inkOurs) / double(inkTheirs), 1.0, kMaxCoverageDeviation)
        << inkOurs << " against " << inkTheirs;

    if (c.readsAsText) {
        const std::string expected = trimmed(testsupport::readFile(folder + "/" + c.name + ".txt"));
        const std::string readOurs = ocr(ours);
        const std::string readTheirs = ocr(theirs);
        const double cer = double(testsupport::editDistance(readOurs, readTheirs)) /
                           double(std::max<size_t>(readTheirs.size(), 1));
        EXPECT_LE(cer, kMaxCharacterErrorRate) << readOurs << " | " << readTheirs;
        // And what they read is the page's text, so neither image is blank or garbled.
        EXPECT_LE(double(testsupport::editDistance(readOurs, expected)) / double(expected.size()),
                  0.1)
            << readOurs << " | " << expected;
    }
}

INSTANTIATE_TEST_SUITE_P(FontKinds, PageImageText,
                         ::testing::Values(TextCase{"type1", true}, TextCase{"truetype", true},
                                           TextCase{"opentype", true}, TextCase{"cid", true},
                                           TextCase{"base14", true}, TextCase{"modes", false},
                                           TextCase{"type3", false}),
                         [](const ::testing::TestParamInfo<TextCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
