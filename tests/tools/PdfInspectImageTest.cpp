// pdf-inspect image: decoded image samples as PNM/PAM, checked against poppler's pdfimages on the
// fax and JPEG 2000 fixtures and on JPEG 2000 pictures encoded at test time, and by size and
// header on the JPEG fixtures.
#include <gtest/gtest.h>

#include "tests/pdf/streams/jpx/JPXPeerSupport.h"
#include "tests/pdf/streams/jpx/JPXTestSupport.h"
#include "tests/support/TempFolder.h"
#include "tests/tools/ToolRun.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// What pdfimages writes for the first image of a file as `ext` ("pbm" for 1-bit images, "ppm"
// for JPEG 2000), or "".
std::string pdfimagesFirst(const std::string& pdf, const std::string& ext = "pbm")
{
    testsupport::TempFolder dir("pdf-inspect-image");
    if (!dir.ok()) {
        return "";
    }
    RunResult r = run({"pdfimages", "-f", "1", "-l", "1", pdf, dir / "im"});
    std::string image = readFile(dir / ("im-000." + ext));
    EXPECT_EQ(r.status, 0) << r.err;
    return image;
}

struct FaxCase {
    std::string name;
    std::string file;
    int object;
    bool blackIs1; // the data decodes with 1 for black; the file's Decode [1 0] undoes that
};

void PrintTo(const FaxCase& c, std::ostream* os)
{
    *os << c.name;
}

class PdfInspectImageFax : public ::testing::TestWithParam<FaxCase> { };

// pdfimages applies Decode; pdf-inspect writes the decoded samples. With BlackIs1 and
// Decode [1 0] every bit of the rows is therefore the other way round.
TEST_P(PdfInspectImageFax, MatchesPdfimages)
{
    const FaxCase& c = GetParam();
    std::string pdf = fixture("ccitt", c.file);
    RunResult r = run({kTool, "image", pdf, std::to_string(c.object)});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string header = "P4\n1850 48\n";
    ASSERT_EQ(r.out.substr(0, header.size()), header);
    std::string peer = pdfimagesFirst(pdf);
    ASSERT_EQ(peer.substr(0, header.size()), header);
    std::string ours = r.out.substr(header.size());
    std::string theirs = peer.substr(header.size());
    ASSERT_EQ(ours.size(), 232u * 48u);
    ASSERT_EQ(theirs.size(), ours.size());
    for (size_t i = 0; i < ours.size(); ++i) {
        unsigned char mask = (i % 232 == 231) ? 0xc0 : 0xff; // 1850 = 231 * 8 + 2
        unsigned char a = static_cast<unsigned char>(ours[i]) ^ (c.blackIs1 ? 0xff : 0);
        ASSERT_EQ(a & mask, static_cast<unsigned char>(theirs[i]) & mask) << "byte " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, PdfInspectImageFax,
    ::testing::Values(FaxCase{"g3_1d", "g3-1d.pdf", 4, false},
                      FaxCase{"g3_1d_blackis1", "g3-1d-blackis1.pdf", 4, true},
                      FaxCase{"g3_2d", "g3-2d.pdf", 4, false},
                      FaxCase{"g3_2d_blackis1", "g3-2d-blackis1.pdf", 4, true},
                      FaxCase{"g3_2d_fill", "g3-2d-fill.pdf", 4, false},
                      FaxCase{"g3_2d_fill_blackis1", "g3-2d-fill-blackis1.pdf", 4, true},
                      FaxCase{"g4", "g4.pdf", 4, false},
                      FaxCase{"g4_blackis1", "g4-blackis1.pdf", 4, true},
                      FaxCase{"g4_through_img2pdf", "g4-img2pdf.pdf", 7, false}),
    [](const ::testing::TestParamInfo<FaxCase>& info) { return info.param.name; });

struct JpegCase {
    std::string name;
    std::string file;
    std::string header;
    size_t samples;
};

void PrintTo(const JpegCase& c, std::ostream* os)
{
    *os << c.name;
}

class PdfInspectImageJpeg : public ::testing::TestWithParam<JpegCase> { };

// The format follows the colour space of the image dictionary; the size follows Width and
// Height.
TEST_P(PdfInspectImageJpeg, WritesTheMatchingFormat)
{
    const JpegCase& c = GetParam();
    RunResult r = run({kTool, "image", fixture("dct", c.file), "7"});
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.out.substr(0, c.header.size()), c.header);
    EXPECT_EQ(r.out.size() - c.header.size(), c.samples);
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, PdfInspectImageJpeg,
    ::testing::Values(JpegCase{"rgb_as_ppm", "baseline-420.pdf", "P6\n61 45\n255\n", 61 * 45 * 3},
                      JpegCase{"gray_as_pgm", "gray.pdf", "P5\n61 45\n255\n", 61 * 45},
                      JpegCase{"progressive", "progressive.pdf", "P6\n61 45\n255\n", 61 * 45 * 3},
                      JpegCase{"cmyk_as_pam", "cmyk.pdf",
                               "P7\nWIDTH 61\nHEIGHT 45\nDEPTH 4\nMAXVAL 255\nTUPLTYPE "
                               "CMYK\nENDHDR\n",
                               61 * 45 * 4}),
    [](const ::testing::TestParamInfo<JpegCase>& info) { return info.param.name; });

// Lossless JPEG 2000 images decode to exactly poppler's samples; poppler writes gray as RGB.
TEST(PdfInspectImageJpx, LosslessImagesMatchPdfimages)
{
    struct {
        const char* file;
        int channels;
    } cases[] = {{"gray8.pdf", 1}, {"rgb8.pdf", 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        std::string pdf = fixture("jpx", c.file);
        RunResult r = run({kTool, "image", pdf, "7"});
        ASSERT_EQ(r.status, 0) << r.err;
        const std::string header = c.channels == 1 ? "P5\n61 45\n255\n" : "P6\n61 45\n255\n";
        ASSERT_EQ(r.out.substr(0, header.size()), header);
        std::string peer = pdfimagesFirst(pdf, "ppm");
        const std::string peerHeader = "P6\n61 45\n255\n";
        ASSERT_EQ(peer.substr(0, peerHeader.size()), peerHeader);
        std::string ours = r.out.substr(header.size());
        std::string theirs = peer.substr(peerHeader.size());
        ASSERT_EQ(ours.size() * (3 / c.channels), theirs.size());
        for (size_t i = 0; i < theirs.size(); ++i) {
            size_t j = c.channels == 1 ? i / 3 : i;
            ASSERT_EQ(ours[j], theirs[i]) << "sample " << i;
        }
    }
}

class PdfInspectImageJpxPeer : public ::testing::TestWithParam<JPXPeerCase> { };

// RGB pictures of many code-blocks, encoded by opj_compress as other programs' files are and
// shown in a PDF: the samples pdfimages gives (lossless exactly, lossy within 1).
TEST_P(PdfInspectImageJpxPeer, MatchesPdfimages)
{
    const JPXPeerCase& c = GetParam();
    JPXPeerFiles files(c);
    ASSERT_TRUE(files.make());
    std::string pdf = files.pdf();
    RunResult r = run({kTool, "image", pdf, "5"});
    ASSERT_EQ(r.status, 0) << r.err;
    PNMImage ours = parsePNM(r.out);
    PNMImage theirs = parsePNM(pdfimagesFirst(pdf, "ppm"));
    ASSERT_EQ(ours.comps, 3);
    ASSERT_EQ(ours.width, c.width);
    ASSERT_EQ(ours.height, c.height);
    ASSERT_EQ(ours.maxval, 255);
    ASSERT_EQ(theirs.width, c.width);
    ASSERT_EQ(theirs.height, c.height);
    ASSERT_EQ(ours.data.size(), size_t(c.width) * c.height * 3);
    ASSERT_EQ(theirs.data.size(), ours.data.size());
    int worst = 0;
    for (size_t i = 0; i < ours.data.size(); ++i) {
        int d = std::abs(static_cast<unsigned char>(ours.data[i]) -
                         static_cast<unsigned char>(theirs.data[i]));
        worst = d > worst ? d : worst;
    }
    EXPECT_LE(worst, c.lossless ? 0 : 1);
    if (c.lossless) {
        EXPECT_TRUE(ours.data == parsePNM(files.picture).data);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Generated, PdfInspectImageJpxPeer,
    ::testing::Values(JPXPeerCase{"lossless_300x200", 300, 200, 8, "jp2", "", true},
                      JPXPeerCase{"irreversible_q35_257x130", 257, 130, 8, "jp2", "-I -q 35",
                                  false},
                      JPXPeerCase{"tiles_rpcl_sop_eph_300x200_bare", 300, 200, 8, "j2k",
                                  "-t 256,256 -p RPCL -SOP -EPH", true}),
    [](const ::testing::TestParamInfo<JPXPeerCase>& info) { return info.param.name; });

// A JPEG 2000 image keeps its codestream's depth whatever BitsPerComponent says: 16-bit samples
// under a dictionary that claims 8 come out whole, and their high bytes are pdfimages' samples.
TEST(PdfInspectImageJpx, DepthComesFromTheCodestream)
{
    JPXPeerCase c{"lossless_16bit", 257, 130, 16, "jp2", "", true};
    JPXPeerFiles files(c);
    ASSERT_TRUE(files.make());
    files.write("image.pdf", jpxTestPdf(files.encoded, c.width, c.height, 8));
    RunResult r = run({kTool, "image", files.path("image.pdf"), "5"});
    ASSERT_EQ(r.status, 0) << r.err;
    PNMImage ours = parsePNM(r.out);
    ASSERT_EQ(ours.maxval, 65535);
    EXPECT_TRUE(ours.data == parsePNM(files.picture).data);
    PNMImage theirs = parsePNM(pdfimagesFirst(files.path("image.pdf"), "ppm"));
    ASSERT_EQ(theirs.data.size(), size_t(c.width) * c.height * 3);
    ASSERT_EQ(ours.data.size(), 2 * theirs.data.size());
    int worst = 0;
    for (size_t i = 0; i < theirs.data.size(); ++i) {
        int d = std::abs(static_cast<unsigned char>(ours.data[2 * i]) -
                         static_cast<unsigned char>(theirs.data[i]));
        worst = d > worst ? d : worst;
    }
    EXPECT_LE(worst, 1);
}

} // namespace

TEST(PdfInspectImage, ExitStatuses)
{
    std::string pdf = fixture("ccitt", "g4.pdf");
    EXPECT_EQ(run({kTool, "image", pdf}).status, 2);
    EXPECT_EQ(run({kTool, "image", pdf, "4", "0", "9"}).status, 2);
    RunResult missing = run({kTool, "image", pdf, "40"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("does not exist"), std::string::npos);
    // Object 5 is the page's content stream, not an image.
    RunResult notImage = run({kTool, "image", pdf, "5"});
    EXPECT_EQ(notImage.status, 1);
    EXPECT_TRUE(notImage.out.empty());
    EXPECT_EQ(run({kTool, "image", fixture("ccitt", "no-such.pdf"), "4"}).status, 1);
}
