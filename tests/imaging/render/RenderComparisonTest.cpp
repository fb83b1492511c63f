// The renderer against real renderers and OCR: scans generated at test time (img2pdf: JPEG,
// 8-bit and 1-bit Flate; tiff2pdf: CCITT Group 4), the JBIG2 and JPEG 2000 fixtures, the
// hand-written vector and transparency pages (text clips, the sixteen blend modes, soft masks,
// groups) and a page cairo wrote with alpha gradients, each compared with `mutool draw`: mean
// absolute difference per channel at most 2 and ink coverage within 10%. And tesseract reads
// our aliased 300-dpi render of a scan as well as the scan itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "foundation/images/QVPngUtils.h"
#include "tests/imaging/render/RenderTestSupport.h"
#include "tests/pdf/document/config/BundleConfigTest.h"
#include "tests/support/EditDistance.h"
#include "tests/support/ReadFile.h"
#include "tests/support/RunProgram.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempFolder.h"

using rendertest::MemoryPdf;
using rendertest::Rendered;

namespace {

const std::string kScripts = std::string(VC_FIXTURES_DIR) + "/render";
// A pixel whose every channel is at or above this counts as paper.
constexpr int kWhite = 250;

struct RGBImage {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;
};

// A binary PPM (P6, maximum 255) as mutool writes it.
RGBImage readPPM(const std::string& path)
{
    RGBImage image;
    const std::string bytes = testsupport::readFile(path);
    size_t pos = 0;
    auto token = [&]() {
        while (pos < bytes.size() && std::isspace(static_cast<unsigned char>(bytes[pos]))) {
            ++pos;
        }
        const size_t start = pos;
        while (pos < bytes.size() && !std::isspace(static_cast<unsigned char>(bytes[pos]))) {
            ++pos;
        }
        return bytes.substr(start, pos - start);
    };
    if (token() != "P6") {
        return image;
    }
    const int w = std::atoi(token().c_str());
    const int h = std::atoi(token().c_str());
    if (token() != "255" || w <= 0 || h <= 0) {
        return image;
    }
    ++pos;
    if (bytes.size() - pos < size_t(w) * size_t(h) * 3) {
        return image;
    }
    image.width = w;
    image.height = h;
    image.rgb.assign(bytes.begin() + long(pos), bytes.begin() + long(pos) + long(w) * h * 3);
    return image;
}

RGBImage fromBuffer(const QVOCRImageBuffer& b)
{
    RGBImage image;
    image.width = b.width;
    image.height = b.height;
    image.rgb.resize(size_t(b.width) * size_t(b.height) * 3);
    for (int y = 0; y < b.height; ++y) {
        for (int x = 0; x < b.width; ++x) {
            const unsigned char* p = b.pixels + size_t(y) * size_t(b.bytesPerRow) + 4 * size_t(x);
            unsigned char* q = image.rgb.data() + (size_t(y) * size_t(b.width) + size_t(x)) * 3;
            q[0] = p[0];
            q[1] = p[1];
            q[2] = p[2];
        }
    }
    return image;
}

double inkCoverage(const RGBImage& image)
{
    size_t ink = 0;
    for (size_t i = 0; i + 2 < image.rgb.size(); i += 3) {
        if (std::min({image.rgb[i], image.rgb[i + 1], image.rgb[i + 2]}) < kWhite) {
            ++ink;
        }
    }
    return image.rgb.empty() ? 0 : double(ink) / double(image.rgb.size() / 3);
}

double meanAbsoluteDifference(const RGBImage& a, const RGBImage& b)
{
    double sum = 0;
    for (size_t i = 0; i < a.rgb.size(); ++i) {
        sum += std::abs(int(a.rgb[i]) - int(b.rgb[i]));
    }
    return a.rgb.empty() ? 0 : sum / double(a.rgb.size());
}

// Renders page `page` of `path` with us and with mutool at dpi and compares.
void expectCloseToMutool(const std::string& path, int page, int dpi,
                         const testsupport::TempFolder& folder)
{
    SCOPED_TRACE(path + " page " + std::to_string(page));
    MemoryPdf pdf(testsupport::readFile(path));
    ASSERT_NE(pdf.page(page), nullptr);
    Rendered ours(pdf.page(page), dpi, true);
    ASSERT_FALSE(ours.empty());
    const std::string theirs = folder / "mutool.ppm";
    const testsupport::RunResult run =
        testsupport::runProgram({"mutool", "draw", "-q", "-r", std::to_string(dpi), "-F", "ppm",
                                 "-o", theirs, path, std::to_string(page)});
    ASSERT_EQ(run.status, 0) << run.err;
    const RGBImage mu = readPPM(theirs);
    const RGBImage us = fromBuffer(ours.buffer);
    ASSERT_EQ(us.width, mu.width);
    ASSERT_EQ(us.height, mu.height);
    EXPECT_LE(meanAbsoluteDifference(us, mu), 2.0);
    const double inkUs = inkCoverage(us);
    const double inkMu = inkCoverage(mu);
    EXPECT_LE(std::fabs(inkUs - inkMu), 0.10 * inkMu) << inkUs << " against " << inkMu;
}

// The scans are generated once for the suite, into a folder of its own.
class GeneratedScanTest : public BundleConfigTest {
protected:
    static void SetUpTestSuite()
    {
        BundleConfigTest::SetUpTestSuite();
        folder = new testsupport::TempFolder("vc-render-scans");
        made = testsupport::runProgram(
            {"/usr/bin/python3", kScripts + "/make_scans.py", folder->path()});
    }
    static void TearDownTestSuite()
    {
        delete folder;
        folder = nullptr;
        BundleConfigTest::TearDownTestSuite();
    }
    void SetUp() override { ASSERT_EQ(made.status, 0) << made.err; }

    static inline testsupport::TempFolder* folder = nullptr;
    static inline testsupport::RunResult made;
};

// Each scan at 300 dpi drawn at 150 (reduced by a whole factor), 200 and 96 dpi (resampled by
// factors of 1.5 and 3.125 onto the page's pixels).
class ScanComparisonTable : public GeneratedScanTest,
                            public ::testing::WithParamInterface<std::tuple<const char*, int>> { };

TEST_P(ScanComparisonTable, MatchesMutool)
{
    expectCloseToMutool(*folder / std::get<0>(GetParam()), 1, std::get<1>(GetParam()), *folder);
}

INSTANTIATE_TEST_SUITE_P(Scans, ScanComparisonTable,
                         ::testing::Combine(::testing::Values("scan-dct.pdf", "scan-flate8.pdf",
                                                              "scan-flate1.pdf", "scan-g4.pdf"),
                                            ::testing::Values(150, 200, 96)),
                         [](const auto& info) {
                             std::string name = std::get<0>(info.param);
                             return name.substr(5, name.size() - 9) + "_at_" +
                                    std::to_string(std::get<1>(info.param));
                         });

class RenderComparisonTest : public BundleConfigTest { };

TEST_F(RenderComparisonTest, VectorPagesMatchMutool)
{
    testsupport::TempFolder folder("vc-render-vector");
    ASSERT_TRUE(folder.ok());
    for (int page = 1; page <= 7; ++page) {
        expectCloseToMutool(kScripts + "/vector.pdf", page, 150, folder);
    }
}

TEST_F(RenderComparisonTest, StandardFontWithoutWidthsMatchesMutool)
{
    testsupport::TempFolder folder("vc-render-no-widths");
    ASSERT_TRUE(folder.ok());
    expectCloseToMutool(kScripts + "/no-widths.pdf", 1, 150, folder);
}

TEST_F(RenderComparisonTest, Jbig2AndJpeg2000FixturesMatchMutool)
{
    // These pages are 30 to 77 points wide: at 150 dpi their sizes fall between pixels, which
    // mutool rounds up and the page buffer truncates; these resolutions keep both on whole
    // pixels.
    testsupport::TempFolder folder("vc-render-fixtures");
    ASSERT_TRUE(folder.ok());
    const std::string root = VC_FIXTURES_DIR;
    const struct {
        const char* name;
        int dpi;
    } pages[] = {{"/jbig2/generic.pdf", 144},
                 {"/jbig2/text-globals.pdf", 144},
                 {"/jbig2/mmr.pdf", 144},
                 {"/jpx/gray8.pdf", 288},
                 {"/jpx/rgb8.pdf", 288}};
    for (const auto& page : pages) {
        expectCloseToMutool(root + page.name, 1, page.dpi, folder);
    }
}

struct TransparencyPage {
    const char* name;
    int page;
};

void PrintTo(const TransparencyPage& c, std::ostream* os)
{
    *os << c.name;
}

class TransparencyComparisonTable : public BundleConfigTest,
                                    public ::testing::WithParamInterface<TransparencyPage> { };

TEST_P(TransparencyComparisonTable, MatchesMutoolAt150Dpi)
{
    testsupport::TempFolder folder("vc-render-transparency");
    ASSERT_TRUE(folder.ok());
    expectCloseToMutool(kScripts + "/transparency.pdf", GetParam().page, 150, folder);
}

// The pages of make_transparency_pages.py; the blend modes in their standard order.
const TransparencyPage kTransparencyPages[] = {
    {"TextMode7ClipsAnAxialShading", 1},
    {"TextMode5StrokesAndClips", 2},
    {"BlendNormal", 3},
    {"BlendMultiply", 4},
    {"BlendScreen", 5},
    {"BlendOverlay", 6},
    {"BlendDarken", 7},
    {"BlendLighten", 8},
    {"BlendColorDodge", 9},
    {"BlendColorBurn", 10},
    {"BlendHardLight", 11},
    {"BlendSoftLight", 12},
    {"BlendDifference", 13},
    {"BlendExclusion", 14},
    {"BlendHue", 15},
    {"BlendSaturation", 16},
    {"BlendColor", 17},
    {"BlendLuminosity", 18},
    {"LuminositySoftMask", 19},
    {"AlphaSoftMask", 20},
    {"KnockoutGroup", 21},
    {"GroupWithOpacity", 22},
};

INSTANTIATE_TEST_SUITE_P(Pages, TransparencyComparisonTable,
                         ::testing::ValuesIn(kTransparencyPages),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RenderComparisonTest, CairoAlphaGradientsMatchMutool)
{
    testsupport::TempFolder folder("vc-render-cairo");
    ASSERT_TRUE(folder.ok());
    expectCloseToMutool(kScripts + "/cairo-alpha.pdf", 1, 150, folder);
}

// Lines without blank ones, each trimmed, joined by "\n".
std::string normalisedText(const std::string& text)
{
    std::string out;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        std::string line = text.substr(start, end - start);
        while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back()))) {
            line.pop_back();
        }
        size_t lead = 0;
        while (lead < line.size() && std::isspace(static_cast<unsigned char>(line[lead]))) {
            ++lead;
        }
        if (lead < line.size()) {
            out += (out.empty() ? "" : "\n") + line.substr(lead);
        }
        start = end + 1;
    }
    return out;
}

double characterErrorRate(const std::string& read, const std::string& truth)
{
    const std::string r = normalisedText(read);
    const std::string t = normalisedText(truth);
    return t.empty() ? 1.0 : double(testsupport::editDistance(r, t)) / double(t.size());
}

std::string tesseractText(const std::string& png)
{
    const testsupport::RunResult run =
        testsupport::runProgram({"tesseract", png, "stdout", "-l", "eng", "--psm", "6"});
    EXPECT_EQ(run.status, 0) << run.err;
    return run.out;
}

TEST_F(GeneratedScanTest, TesseractReadsTheAliasedRenderOfAScan)
{
    // One OCR thread: tesseract's own threads only slow it down on a busy machine.
    testsupport::ScopedEnvironment threads("OMP_THREAD_LIMIT", "1");
    const std::string truth = testsupport::readFile(*folder / "scan.txt");
    const double fromSource = characterErrorRate(tesseractText(*folder / "scan.png"), truth);
    for (const char* name : {"scan-g4.pdf", "scan-dct.pdf"}) {
        SCOPED_TRACE(name);
        MemoryPdf pdf(testsupport::readFile(*folder / name));
        ASSERT_NE(pdf.page(), nullptr);
        const QVOCRImageBuffer buffer = XPDFImageKit_ExportPageToImageBuffer(pdf.page(), 300);
        ASSERT_NE(buffer.pixels, nullptr);
        const std::string png = *folder / (std::string(name) + ".png");
        const bool saved = png_utils_save_buffer_rgba_to_png(png.c_str(), buffer.pixels,
                                                             buffer.width, buffer.height) == 1;
        std::free(buffer.pixels);
        ASSERT_TRUE(saved);
        const double fromRender = characterErrorRate(tesseractText(png), truth);
        EXPECT_LE(fromRender, 0.01);
        EXPECT_LE(fromRender, fromSource + 0.005);
    }
}

} // namespace
