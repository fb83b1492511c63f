#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <tiffio.h>

#include "pdf/document/base/GString.h"
#include "tests/pdf/streams/fax/CCITTTestSupport.h"

using namespace faxtest;

namespace {

// A fixture TIFF as libtiff sees it: the coded strip and the rows libtiff decodes from it
// (min-is-white: 0 bits are white).
struct TiffStrip {
    int width = 0, height = 0;
    std::string coded;
    std::vector<std::string> rows;
};

TiffStrip readTiff(const std::string& name)
{
    TiffStrip t;
    TIFFSetWarningHandler(nullptr);
    std::string path = std::string(VC_FIXTURES_DIR) + "/ccitt/" + name;
    TIFF* tif = TIFFOpen(path.c_str(), "r");
    EXPECT_NE(tif, nullptr) << path;
    if (!tif) {
        return t;
    }
    uint32_t w = 0, h = 0;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
    t.width = static_cast<int>(w);
    t.height = static_cast<int>(h);
    EXPECT_EQ(TIFFNumberOfStrips(tif), 1u);
    uint64_t* counts = nullptr;
    TIFFGetField(tif, TIFFTAG_STRIPBYTECOUNTS, &counts);
    t.coded.resize(counts[0]);
    TIFFReadRawStrip(tif, 0, t.coded.data(), static_cast<tmsize_t>(t.coded.size()));
    std::string row(static_cast<size_t>(TIFFScanlineSize(tif)), '\0');
    for (uint32_t y = 0; y < h; ++y) {
        EXPECT_EQ(TIFFReadScanline(tif, row.data(), y, 0), 1);
        t.rows.push_back(row);
    }
    TIFFClose(tif);
    return t;
}

struct PeerCase {
    std::string name;
    std::string file;
    FaxParams params;
};

void PrintTo(const PeerCase& c, std::ostream* os)
{
    *os << c.name;
}

FaxParams params(int k, bool endOfLine, bool byteAlign, bool blackIs1)
{
    FaxParams p;
    p.k = k;
    p.endOfLine = endOfLine;
    p.byteAlign = byteAlign;
    p.blackIs1 = blackIs1;
    return p;
}

class CcittPeer : public ::testing::TestWithParam<PeerCase> { };

// Rows are those libtiff decodes from the same strips (inverted unless BlackIs1), for every
// coding tiffcp makes; the padding bits of each row are 0 (1 with BlackIs1).
TEST_P(CcittPeer, RowsMatchLibtiff)
{
    const PeerCase& c = GetParam();
    TiffStrip t = readTiff(c.file);
    ASSERT_EQ(t.height, 48);
    FaxParams p = c.params;
    p.columns = t.width;
    p.rows = t.height;
    ErrorCapture capture;
    std::string out = decodeFax(t.coded, p);
    EXPECT_EQ(capture.count(), 0u) << capture.all().front().text;
    const size_t rowBytes = (static_cast<size_t>(t.width) + 7) / 8;
    ASSERT_EQ(out.size(), rowBytes * t.height);
    const int padBits = static_cast<int>(rowBytes * 8 - t.width);
    const unsigned char padMask = static_cast<unsigned char>((1 << padBits) - 1);
    for (int y = 0; y < t.height; ++y) {
        std::string ours = out.substr(y * rowBytes, rowBytes);
        std::string peer = t.rows[y];
        for (char& b : peer) {
            b = static_cast<char>(p.blackIs1 ? b : ~b);
        }
        unsigned char last = static_cast<unsigned char>(ours.back());
        EXPECT_EQ(last & padMask, p.blackIs1 ? padMask : 0) << "row " << y;
        ours.back() = static_cast<char>(last & ~padMask);
        peer.back() = static_cast<char>(peer.back() & ~padMask);
        ASSERT_EQ(ours, peer) << "row " << y;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Strips, CcittPeer,
    ::testing::Values(
        PeerCase{"g3_1d", "g3-1d.tif", params(0, true, false, false)},
        PeerCase{"g3_1d_blackis1", "g3-1d.tif", params(0, true, false, true)},
        PeerCase{"g3_2d", "g3-2d.tif", params(4, true, false, false)},
        PeerCase{"g3_2d_blackis1", "g3-2d.tif", params(4, true, false, true)},
        PeerCase{"g3_2d_fill", "g3-2d-fill.tif", params(4, true, true, false)},
        PeerCase{"g3_2d_fill_blackis1", "g3-2d-fill.tif", params(4, true, true, true)},
        PeerCase{"g4", "g4.tif", params(-1, false, false, false)},
        PeerCase{"g4_blackis1", "g4.tif", params(-1, false, false, true)},
        // Without the EndOfLine parameter the leading end-of-line code turns it on.
        PeerCase{"g3_1d_without_eol_parameter", "g3-1d.tif", params(0, false, false, false)}),
    [](const ::testing::TestParamInfo<PeerCase>& info) { return info.param.name; });

} // namespace

TEST(CcittFaxStream, ByteAndBlockReadsAgree)
{
    TiffStrip t = readTiff("g4.tif");
    std::string data = t.coded;
    CCITTFaxStream s(memStreamOver(data), -1, false, false, t.width, t.height, true, false);
    std::string one = readAll(&s);
    std::string blocks = readBlocks(&s, 13);
    EXPECT_EQ(one.size(), 232u * 48u);
    EXPECT_EQ(one, blocks);
}

TEST(CcittFaxStream, PostScriptFilterNamesTheParameters)
{
    std::string data;
    CCITTFaxStream s(memStreamOver(data), -1, true, true, 100, 20, false, true);
    EXPECT_EQ(s.getKind(), strCCITTFax);
    GString* ps = s.getPSFilter(2, " ");
    ASSERT_NE(ps, nullptr);
    EXPECT_STREQ(ps->getCString(), " << /K -1 /EndOfLine true /EncodedByteAlign true /Columns 100 "
                                   "/Rows 20 /EndOfBlock false /BlackIs1 true >> /CCITTFaxDecode "
                                   "filter\n");
    delete ps;
}

// Columns beyond the bound are refused before anything of that width is allocated.
TEST(CcittFaxStream, ColumnsBeyondTheBoundDeliverNothing)
{
    std::string data = bitBytes("10011");
    ErrorCapture capture;
    FaxParams p;
    p.columns = 2000000;
    EXPECT_EQ(decodeFax(data, p), "");
    EXPECT_EQ(capture.count("CCITTFax row is wrong length (1048577)"), 1u);
}

// A truncated strip ends the image with the rows decoded so far, all but the last one intact.
TEST(CcittFaxStream, TruncatedGroup4KeepsDecodedRows)
{
    TiffStrip t = readTiff("g4.tif");
    FaxParams p;
    p.k = -1;
    p.columns = t.width;
    p.blackIs1 = true;
    std::string out = decodeFax(t.coded.substr(0, t.coded.size() / 2), p);
    const size_t rowBytes = 232;
    ASSERT_GT(out.size(), rowBytes);
    ASSERT_LT(out.size(), rowBytes * 48);
    ASSERT_EQ(out.size() % rowBytes, 0u);
    size_t rows = out.size() / rowBytes;
    for (size_t y = 0; y + 1 < rows; ++y) {
        std::string peer = t.rows[y];
        std::string ours = out.substr(y * rowBytes, rowBytes);
        ours.back() = static_cast<char>(ours.back() & 0xc0);
        peer.back() = static_cast<char>(peer.back() & 0xc0);
        EXPECT_EQ(ours, peer) << "row " << y;
    }
}

// Parameters reach the decoder only with their own types: EndOfBlock given as the integer 0 is
// ignored, so end-of-block stays on and Rows does not end the image.
TEST(CcittFaxStream, MakeFilterTakesParametersOfTheirOwnTypeOnly)
{
    std::string data = bitBytes("10011 10011 10011 10011 10011");
    Object params, v;
    params.initDict(static_cast<XRef*>(nullptr));
    params.dictAdd(copyString("Columns"), v.initInt(8));
    params.dictAdd(copyString("Rows"), v.initInt(3));
    params.dictAdd(copyString("EndOfBlock"), v.initInt(0));
    params.dictAdd(copyString("BlackIs1"), v.initInt(1));
    MemStream* base = memStreamOver(data);
    Stream* s = base->makeFilter("CCF", base, &params);
    params.free();
    ASSERT_EQ(s->getKind(), strCCITTFax);
    EXPECT_EQ(readAll(s), std::string(5, '\xff'));
    delete s;
}

// Found by fuzzing: pass codes can move the reference index past the reference row's closing
// entries, where the entries of earlier rows (and of an earlier pass) were still lying; a second
// reading then decoded other rows. Past its end the reference row now reads as the row end.
TEST(CcittFaxStream, ReadingAgainAfterResetGivesTheSameRows)
{
    std::ifstream f(std::string(VC_FIXTURES_DIR) + "/ccitt/pass-past-reference-row.bin",
                    std::ios::binary);
    std::string data((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    ASSERT_EQ(data.size(), 1060u);
    CCITTFaxStream s(memStreamOver(data), 1, true, false, 1850, 0, true, false);
    ErrorCapture capture;
    std::string first = readAll(&s);
    s.close();
    std::string second = readAll(&s);
    EXPECT_EQ(first.size(), 17u * 232u);
    EXPECT_EQ(first, second);
}
