#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "pdf/document/base/GString.h"
#include "pdf/document/objects/Dict.h"
#include "pdf/streams/EmbedStream.h"
#include "tests/pdf/streams/dct/DCTTestSupport.h"

using namespace dcttest;

namespace {

// The integer IDCTs of libjpeg and of the decoder round differently; across every fixture the
// largest difference seen is 3.
constexpr int kPeerBound = 3;
// Mean distance of a reduced sample from the mean of its cell, which the detail a reduction
// leaves out keeps above 0.
constexpr double kReducedMeanBound = 4;

struct PeerCase {
    std::string name;
    std::string file;
    int colorXform;     // ColorTransform parameter, -1 when absent
    J_COLOR_SPACE peer; // libjpeg output that the samples must match
};

void PrintTo(const PeerCase& c, std::ostream* os)
{
    *os << c.name;
}

class DctPeer : public ::testing::TestWithParam<PeerCase> { };

// Samples match libjpeg's (djpeg -dct int -nosmooth, which repeats chroma samples as the
// decoder does) for every process and layout the fixtures cover, and the colour transform is
// decided as the data says.
TEST_P(DctPeer, SamplesMatchLibjpeg)
{
    const PeerCase& c = GetParam();
    std::string data = jpegFixture(c.file);
    PeerImage peer = libjpegDecode(data, c.peer);
    ASSERT_GT(peer.width, 0);
    ErrorCapture capture;
    std::string ours = decode(data, c.colorXform);
    EXPECT_EQ(capture.count(), 0u) << capture.all().front().text;
    ASSERT_EQ(ours.size(), peer.samples.size());
    int diff = maxDifference(ours, peer.samples);
    EXPECT_LE(diff, kPeerBound);
    // Reading by blocks of an odd size gives the same bytes as reading one at a time.
    EXPECT_EQ(decode(data, c.colorXform, 7), ours);
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, DctPeer,
    ::testing::Values(
        PeerCase{"baseline_420", "baseline-420.jpg", -1, JCS_RGB},
        PeerCase{"baseline_444", "baseline-444.jpg", -1, JCS_RGB},
        PeerCase{"baseline_422", "baseline-422.jpg", -1, JCS_RGB},
        PeerCase{"gray", "gray.jpg", -1, JCS_GRAYSCALE},
        PeerCase{"progressive", "progressive.jpg", -1, JCS_RGB},
        PeerCase{"progressive_restart", "progressive-restart.jpg", -1, JCS_RGB},
        PeerCase{"restart_intervals", "restart.jpg", -1, JCS_RGB},
        PeerCase{"non_interleaved_scans", "noninterleaved.jpg", -1, JCS_RGB},
        PeerCase{"non_interleaved_with_restarts", "noninterleaved-restart.jpg", -1, JCS_RGB},
        PeerCase{"baseline_411", "baseline-411.jpg", -1, JCS_RGB},
        // Colour-transform decision: JFIF data with ColorTransform 0 stays YCbCr.
        PeerCase{"jfif_with_transform_0_stays_ycc", "baseline-444.jpg", 0, JCS_YCbCr},
        // Ids 'R','G','B' and no JFIF marker: delivered as stored.
        PeerCase{"rgb_ids_without_jfif", "rgb-ids.jpg", -1, JCS_RGB},
        // Adobe flag 0 wins over ColorTransform 1.
        PeerCase{"adobe_flag_0_over_param_1", "adobe-rgb.jpg", 1, JCS_RGB},
        PeerCase{"adobe_cmyk", "cmyk.jpg", -1, JCS_CMYK},
        // Adobe flag 2: inverted RGB from YCC plus the unchanged K, as libjpeg's CMYK.
        PeerCase{"adobe_ycck", "ycck.jpg", -1, JCS_CMYK}),
    [](const ::testing::TestParamInfo<PeerCase>& info) { return info.param.name; });

} // namespace

TEST(DctStream, ResetDecodesAgainFromTheStart)
{
    std::string data = jpegFixture("baseline-420.jpg");
    DCTStream s(memStreamOver(data), -1);
    std::string first = readAll(&s);
    s.close();
    std::string second = readAll(&s);
    s.close();
    EXPECT_EQ(first.size(), 61u * 45u * 3u);
    EXPECT_EQ(first, second);
}

// An inline image reads from the content stream itself: the decoder stops at the image's end
// and leaves the operators after it, whatever it reads ahead from other sources.
TEST(DctStream, InlineImageLeavesTheContentAfterIt)
{
    std::string image = jpegFixture("baseline-420.jpg");
    std::string content = image + "\nEI Q\n";
    MemStream host(content.data(), 0, static_cast<unsigned>(content.size()), nullptr);
    host.reset();
    DCTStream s(new EmbedStream(&host, nullptr, false, 0), -1);
    EXPECT_EQ(readBlocks(&s, 4096), decode(image));
    s.close();
    EXPECT_EQ(host.getPos(), image.size());
    EXPECT_EQ(host.getChar(), '\n');
    EXPECT_EQ(host.getChar(), 'E');
}

TEST(DctStream, KindAndPostScriptFilter)
{
    std::string data = jpegFixture("gray.jpg");
    DCTStream s(memStreamOver(data), -1);
    EXPECT_EQ(s.getKind(), strDCT);
    GString* ps = s.getPSFilter(2, "  ");
    ASSERT_NE(ps, nullptr);
    EXPECT_STREQ(ps->getCString(), "  << >> /DCTDecode filter\n");
    delete ps;
    EXPECT_EQ(s.getPSFilter(1, ""), nullptr);
}

// The filter chain builds the decoder under both names and hands it ColorTransform.
TEST(DctStream, MakeFilterReadsColorTransform)
{
    std::string data = jpegFixture("baseline-444.jpg");
    PeerImage ycc = libjpegDecode(data, JCS_YCbCr);
    for (const char* name : {"DCTDecode", "DCT"}) {
        Object params, v;
        params.initDict(static_cast<XRef*>(nullptr));
        params.dictAdd(copyString("ColorTransform"), v.initInt(0));
        MemStream* base = memStreamOver(data);
        Stream* s = base->makeFilter(name, base, &params);
        params.free();
        ASSERT_EQ(s->getKind(), strDCT) << name;
        EXPECT_LE(maxDifference(readAll(s), ycc.samples), kPeerBound) << name;
        s->close();
        delete s;
    }
}

namespace {

struct ReducedCase {
    std::string name;
    std::string file;
    int comps;
    bool alike; // every component sampled alike
};

void PrintTo(const ReducedCase& c, std::ostream* os)
{
    *os << c.name;
}

class DctReduced : public ::testing::TestWithParam<ReducedCase> { };

// Decoded at 1/2, 1/4 and 1/8 of its size (sides rounding up), each sample lies near the mean
// of the full-size samples of the cell it stands for: a data unit's lowest frequencies are
// that mean, up to the finer detail left out. Progressive and non-interleaved frames are
// reduced alike; subsampled chroma is not reduced at all (the full size is delivered and
// appliedReduction says 0). A reduction set back to 0 decodes the full size again.
TEST_P(DctReduced, SamplesAreNearTheMeansOfTheirCells)
{
    const ReducedCase& c = GetParam();
    std::string data = jpegFixture(c.file);
    const PeerImage peer = libjpegDecode(data, c.comps == 1 ? JCS_GRAYSCALE : JCS_RGB);
    ASSERT_GT(peer.width, 0);
    const std::string full = decode(data);
    ASSERT_EQ(full.size(), size_t(peer.width) * size_t(peer.height) * size_t(c.comps));
    DCTStream s(memStreamOver(data), -1);
    for (int shift = 1; shift <= 3; ++shift) {
        s.setReduction(shift);
        const std::string reduced = readAll(&s);
        const int applied = s.appliedReduction();
        s.close();
        if (!c.alike) {
            EXPECT_EQ(applied, 0);
            EXPECT_EQ(reduced, full);
            continue;
        }
        EXPECT_EQ(applied, shift);
        const int cell = 1 << shift;
        const int w = DCTStream::reducedSide(peer.width, shift);
        const int h = DCTStream::reducedSide(peer.height, shift);
        ASSERT_EQ(reduced.size(), size_t(w) * size_t(h) * size_t(c.comps)) << shift;
        double total = 0;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                for (int k = 0; k < c.comps; ++k) {
                    double sum = 0;
                    int count = 0;
                    for (int fy = y * cell; fy < std::min(peer.height, (y + 1) * cell); ++fy) {
                        for (int fx = x * cell; fx < std::min(peer.width, (x + 1) * cell); ++fx) {
                            sum +=
                                (unsigned char)full[(size_t(fy) * size_t(peer.width) + size_t(fx)) *
                                                        size_t(c.comps) +
                                                    size_t(k)];
                            ++count;
                        }
                    }
                    const unsigned char got = (unsigned char)
                        reduced[(size_t(y) * size_t(w) + size_t(x)) * size_t(c.comps) + size_t(k)];
                    total += std::fabs(got - sum / count);
                }
            }
        }
        EXPECT_LE(total / double(reduced.size()), kReducedMeanBound) << "at 1/" << cell;
    }
    s.setReduction(0);
    EXPECT_EQ(readAll(&s), full);
    s.close();
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, DctReduced,
    ::testing::Values(ReducedCase{"baseline_444", "baseline-444.jpg", 3, true},
                      ReducedCase{"adobe_rgb", "adobe-rgb.jpg", 3, true},
                      ReducedCase{"gray", "gray.jpg", 1, true},
                      ReducedCase{"progressive_444", "progressive-444.jpg", 3, true},
                      ReducedCase{"subsampled_420", "baseline-420.jpg", 3, false},
                      ReducedCase{"subsampled_411", "baseline-411.jpg", 3, false},
                      ReducedCase{"progressive_420", "progressive.jpg", 3, false}),
    [](const ::testing::TestParamInfo<ReducedCase>& info) { return info.param.name; });

} // namespace

namespace {

struct RowCase {
    std::string name;
    std::string file;
    size_t cut; // bytes of the data kept, 0 for all
    bool rows;  // whether whole rows are delivered
};

void PrintTo(const RowCase& c, std::ostream* os)
{
    *os << c.name;
}

class DctRows : public ::testing::TestWithParam<RowCase> { };

// Rows into the caller's buffer hold the samples getBlock gives, as R, G, B, 255 (grey
// repeated), and stop where the samples stop.
TEST_P(DctRows, HoldTheSamplesAsRGBA)
{
    const RowCase& c = GetParam();
    std::string data = jpegFixture(c.file);
    if (c.cut > 0) {
        data.resize(c.cut);
    }
    ErrorCapture capture;
    const std::string samples = decode(data, -1);
    DCTStream s(memStreamOver(data), -1);
    s.reset();
    const int width = s.deliveredWidth();
    const int components = s.deliveredComponents();
    ASSERT_GT(width, 0);
    std::string rgba;
    std::vector<unsigned char> row(size_t(width) * 4 + 1, 0xAB);
    while (s.getRGBARow(row.data())) {
        EXPECT_EQ(row.back(), 0xAB); // nothing past the row
        rgba.append(reinterpret_cast<const char*>(row.data()), size_t(width) * 4);
    }
    s.close();
    if (!c.rows) {
        EXPECT_TRUE(rgba.empty());
        return;
    }
    std::string expected;
    for (size_t i = 0; i + size_t(components) <= samples.size(); i += size_t(components)) {
        for (int k = 0; k < 3; ++k) {
            expected.push_back(samples[i + (components == 1 ? 0 : size_t(k))]);
        }
        expected.push_back(static_cast<char>(0xFF));
    }
    EXPECT_EQ(rgba.size() % (size_t(width) * 4), 0u);
    EXPECT_TRUE(rgba == expected) << rgba.size() << " against " << expected.size();
}

INSTANTIATE_TEST_SUITE_P(Fixtures, DctRows,
                         ::testing::Values(RowCase{"rgb_420", "baseline-420.jpg", 0, true},
                                           RowCase{"grey", "gray.jpg", 0, true},
                                           RowCase{"progressive", "progressive.jpg", 0, true},
                                           RowCase{"restarts", "restart.jpg", 0, true},
                                           RowCase{"cut_short", "baseline-420.jpg", 700, true},
                                           RowCase{"cmyk_refused", "cmyk.jpg", 0, false}),
                         [](const ::testing::TestParamInfo<RowCase>& info) {
                             return info.param.name;
                         });

} // namespace

// A row is delivered only between rows: once a sample of it was taken, the caller reads on
// sample by sample.
TEST(DctStream, RowsOnlyBetweenRows)
{
    std::string data = jpegFixture("baseline-420.jpg");
    DCTStream s(memStreamOver(data), -1);
    s.reset();
    std::vector<unsigned char> row(size_t(s.deliveredWidth()) * 4);
    ASSERT_NE(s.getChar(), EOF);
    EXPECT_FALSE(s.getRGBARow(row.data()));
    s.close();
}
