// JPEG 2000 decoding of fixtures made by opj_compress, and of larger pictures it encodes at test
// time, compared with the source images and with opj_decompress's decoding of the same files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "pdf/streams/jpx/JPXStream.h"
#include "tests/pdf/document/ErrorCapture.h"
#include "tests/pdf/streams/StreamTestSupport.h"
#include "tests/pdf/streams/jpx/JPXPeerSupport.h"
#include "tests/pdf/streams/jpx/JPXTestSupport.h"

namespace {

struct FixtureCase {
    std::string name;   // fixture base name
    std::string file;   // encoded file
    std::string source; // source image for lossless cases, empty otherwise
    int maxDiff;        // largest difference allowed from opj_decompress's samples
    int subsample;      // reference-grid pixels per component sample
};

void PrintTo(const FixtureCase& c, std::ostream* os)
{
    *os << c.file;
}

class JPXFixtureTest : public ::testing::TestWithParam<FixtureCase> { };

// Compares the decoded bytes with a PNM image, sample by sample; answers the largest difference.
int largestDifference(const std::string& out, const PNMImage& ref, int subsample, int w, int h)
{
    int bps = ref.bytesPerSample();
    int worst = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            for (int c = 0; c < ref.comps; ++c) {
                size_t i = (size_t(y) * w + x) * ref.comps + c;
                if ((i + 1) * bps > out.size()) {
                    return 1 << 30;
                }
                int v = bps == 1 ? static_cast<unsigned char>(out[i])
                                 : (static_cast<unsigned char>(out[2 * i]) << 8) |
                                       static_cast<unsigned char>(out[2 * i + 1]);
                int d = std::abs(v - ref.sample(x / subsample, y / subsample, c));
                worst = d > worst ? d : worst;
            }
        }
    }
    return worst;
}

TEST_P(JPXFixtureTest, MatchesPeerAndSource)
{
    const FixtureCase& c = GetParam();
    ErrorCapture errors;
    std::string out = jpxDecode(jpxFixture(c.file));
    // Valid files decode without a message (bare codestreams only warn about it).
    for (const CapturedError& e : errors.all()) {
        EXPECT_EQ(e.text, "Naked JPEG 2000 codestream, missing JP2/JPX wrapper");
    }
    PNMImage ref = parsePNM(jpxFixture(c.name + ".ref.pnm"));
    size_t expected = size_t(ref.width) * c.subsample * ref.height * c.subsample * ref.comps *
                      ref.bytesPerSample();
    int w = ref.width, h = ref.height;
    if (c.subsample > 1) {
        // The output covers the reference grid (121 x 89 for 61 x 45 samples), each component
        // sample repeated over its cell.
        w = 121;
        h = 89;
        expected = size_t(w) * h * ref.comps * ref.bytesPerSample();
    }
    ASSERT_EQ(out.size(), expected);
    int diff = largestDifference(out, ref, c.subsample, w, h);
    RecordProperty("largestDifference", diff);
    EXPECT_LE(diff, c.maxDiff);
    if (!c.source.empty()) {
        PNMImage src = parsePNM(jpxFixture(c.source));
        EXPECT_EQ(out, src.data);
    }
}

const FixtureCase fixtureCases[] = {
    {"gray8", "gray8.jp2", "gray8.pgm", 0, 1},
    {"rgb8", "rgb8.jp2", "rgb8.ppm", 0, 1},
    {"gray16", "gray16.jp2", "gray16.pgm", 0, 1},
    {"tiles", "tiles.jp2", "", 0, 1},
    {"tileparts", "tileparts.jp2", "rgb8.ppm", 0, 1},
    {"lrcp", "lrcp.jp2", "rgb8.ppm", 0, 1},
    {"rlcp", "rlcp.jp2", "rgb8.ppm", 0, 1},
    {"rpcl", "rpcl.jp2", "rgb8.ppm", 0, 1},
    {"pcrl", "pcrl.jp2", "rgb8.ppm", 0, 1},
    {"cprl", "cprl.jp2", "rgb8.ppm", 0, 1},
    {"res1", "res1.jp2", "gray8.pgm", 0, 1},
    {"res6", "res6.jp2", "gray8.pgm", 0, 1},
    {"cblk16x8", "cblk16x8.jp2", "gray8.pgm", 0, 1},
    {"cblk4x64", "cblk4x64.jp2", "gray8.pgm", 0, 1},
    {"mode1", "mode1.jp2", "rgb8.ppm", 0, 1},
    {"mode2", "mode2.jp2", "rgb8.ppm", 0, 1},
    {"mode4", "mode4.jp2", "rgb8.ppm", 0, 1},
    {"mode8", "mode8.jp2", "rgb8.ppm", 0, 1},
    {"mode16", "mode16.jp2", "rgb8.ppm", 0, 1},
    {"mode32", "mode32.jp2", "rgb8.ppm", 0, 1},
    {"mode63", "mode63.jp2", "rgb8.ppm", 0, 1},
    {"sopeph", "sopeph.jp2", "rgb8.ppm", 0, 1},
    {"precincts", "precincts.jp2", "gray8.pgm", 0, 1},
    {"subsampled", "subsampled.jp2", "", 0, 2},
    {"mct0", "mct0.jp2", "rgb8.ppm", 0, 1},
    {"bare", "bare.j2k", "rgb8.ppm", 0, 1},
    {"psot0", "psot0.j2k", "rgb8.ppm", 0, 1},
    {"palette", "palette.jp2", "", 0, 1},
    {"single-even", "single-even.jp2", "gray8.pgm", 0, 1},
    {"single-odd", "single-odd.jp2", "gray8.pgm", 0, 1},
    {"lossy53-layers", "lossy53-layers.jp2", "", 0, 1},
    {"lossy97-single-odd", "lossy97-single-odd.jp2", "", 1, 1},
    {"lossy97-clip", "lossy97-clip.jp2", "", 1, 1},
    {"lossy97", "lossy97.jp2", "", 1, 1},
    {"lossy97-gray", "lossy97-gray.jp2", "", 1, 1},
};

INSTANTIATE_TEST_SUITE_P(Fixtures, JPXFixtureTest, ::testing::ValuesIn(fixtureCases),
                         caseName<FixtureCase>);

class JPXPeerTest : public ::testing::TestWithParam<JPXPeerCase> { };

// Pictures of several code-blocks (and, where the options ask, precincts and tiles) in RGB,
// encoded as other programs' files are: every sample as opj_decompress has it.
TEST_P(JPXPeerTest, MatchesPeerAndSource)
{
    const JPXPeerCase& c = GetParam();
    JPXPeerFiles files(c);
    ASSERT_TRUE(files.make());
    ErrorCapture errors;
    std::string out = jpxDecode(files.encoded);
    for (const CapturedError& e : errors.all()) {
        EXPECT_EQ(e.text, "Naked JPEG 2000 codestream, missing JP2/JPX wrapper");
    }
    PNMImage peer = parsePNM(files.peerDecoding());
    ASSERT_EQ(peer.width, c.width);
    ASSERT_EQ(peer.height, c.height);
    ASSERT_EQ(peer.comps, 3);
    ASSERT_EQ(out.size(), peer.data.size());
    int diff = largestDifference(out, peer, 1, c.width, c.height);
    RecordProperty("largestDifference", diff);
    EXPECT_LE(diff, c.lossless ? 0 : 1);
    if (c.lossless) {
        EXPECT_TRUE(out == parsePNM(files.picture).data);
    }
}

const JPXPeerCase peerCases[] = {
    {"lossless_800x600", 800, 600, 8, "jp2", "", true},
    {"irreversible_q35_300x200", 300, 200, 8, "jp2", "-I -q 35", false},
    // The second tile is one column wide.
    {"tiles_rpcl_sop_eph_257x130_bare", 257, 130, 8, "j2k", "-t 256,256 -p RPCL -SOP -EPH", true},
    {"precincts_rpcl_300x200", 300, 200, 8, "jp2", "-c [64,64],[32,32] -b 16,16 -p RPCL", true},
    {"precincts_pcrl_tiles_257x130", 257, 130, 8, "jp2", "-c [32,32] -b 8,8 -p PCRL -t 128,128",
     true},
    {"lossless_16bit_257x130", 257, 130, 16, "jp2", "", true},
};

INSTANTIATE_TEST_SUITE_P(Generated, JPXPeerTest, ::testing::ValuesIn(peerCases),
                         caseName<JPXPeerCase>);

TEST(JPXIrreversible, ClipsOvershootAtBothEndsOfTheRange)
{
    // Ringing around the black and white squares leaves the 8-bit range before the clip.
    std::string out = jpxDecode(jpxFixture("lossy97-clip.jp2"));
    ASSERT_EQ(out.size(), 61u * 45u);
    EXPECT_NE(out.find('\x00'), std::string::npos);
    EXPECT_NE(out.find('\xff'), std::string::npos);
}

TEST(JPXSegmentationSymbol, DamagedSymbolWarnsAndDecodingGoesOn)
{
    std::string data = jpxFixture("mode32.jp2");
    std::string clean = jpxDecode(data);
    // Damage code-block data well inside the first tile-part (after its SOD marker).
    size_t sod = data.find("\xff\x93");
    ASSERT_NE(sod, std::string::npos);
    for (size_t i = sod + 200; i < sod + 260 && i < data.size(); i += 3) {
        data[i] = static_cast<char>(data[i] ^ 0x5A);
    }
    ErrorCapture errors;
    std::string out = jpxDecode(data);
    EXPECT_GE(errors.count("Missing or invalid segmentation symbol in JPX stream"), 1u);
    for (const CapturedError& e : errors.all()) {
        if (e.text == "Missing or invalid segmentation symbol in JPX stream") {
            EXPECT_EQ(e.category, errSyntaxWarning);
        }
    }
    EXPECT_EQ(out.size(), clean.size());
}

} // namespace
