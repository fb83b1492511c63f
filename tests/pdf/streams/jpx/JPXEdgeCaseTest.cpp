// Edge cases of the JPEG 2000 decoder on small codestreams and boxes built here: header errors,
// colour specifications, getImageParams, sample packing and refused component transforms.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pdf/streams/jpx/JPXStream.h"
#include "tests/pdf/document/ErrorCapture.h"
#include "tests/pdf/streams/StreamTestSupport.h"
#include "tests/pdf/streams/jpx/JPXTestSupport.h"

namespace {

std::string u16(unsigned v)
{
    return bytes({static_cast<int>((v >> 8) & 0xFF), static_cast<int>(v & 0xFF)});
}

std::string u32(uint32_t v)
{
    return u16(v >> 16) + u16(v & 0xFFFF);
}

std::string segment(int marker, const std::string& payload)
{
    return bytes({0xFF, marker}) + u16(static_cast<unsigned>(payload.size() + 2)) + payload;
}

struct SIZ {
    uint32_t w = 3, h = 2, xo = 0, yo = 0, tw = 3, th = 2, txo = 0, tyo = 0;
    std::vector<int> ssiz = {7};
    int sep = 1;
    std::string build() const
    {
        std::string p = u16(0) + u32(w) + u32(h) + u32(xo) + u32(yo) + u32(tw) + u32(th) +
                        u32(txo) + u32(tyo) + u16(static_cast<unsigned>(ssiz.size()));
        for (int s : ssiz) {
            p += bytes({s, sep, sep});
        }
        return segment(0x51, p);
    }
};

struct COD {
    int levels = 0, cbw = 4, cbh = 4, style = 0, wavelet = 1, mct = 0;
    std::string build() const
    {
        return segment(0x52,
                       bytes({0, 0}) + u16(1) + bytes({mct, levels, cbw, cbh, style, wavelet}));
    }
};

// Quantisation without steps: one exponent byte per band, two guard bits.
std::string qcd(int bands = 1)
{
    std::string p = bytes({0x40});
    for (int i = 0; i < bands; ++i) {
        p += bytes({10 << 3});
    }
    return segment(0x5C, p);
}

// One tile-part of tile 0 carrying packets (a 0 byte is an empty packet).
std::string tilePart(const std::string& packets, int tile = 0)
{
    return bytes({0xFF, 0x90}) + u16(10) + u16(static_cast<unsigned>(tile)) +
           u32(static_cast<uint32_t>(14 + packets.size())) + bytes({0, 1, 0xFF, 0x93}) + packets;
}

std::string codestream(const SIZ& siz, const COD& cod, const std::string& packets)
{
    return bytes({0xFF, 0x4F}) + siz.build() + cod.build() + qcd() + tilePart(packets) +
           bytes({0xFF, 0xD9});
}

std::string box(const std::string& type, const std::string& payload)
{
    return u32(static_cast<uint32_t>(payload.size() + 8)) + type + payload;
}

std::string ihdr(uint32_t w, uint32_t h, unsigned nc, int bpc, int compression = 7)
{
    return box("ihdr", u32(h) + u32(w) + u16(nc) + bytes({bpc, compression, 0, 0}));
}

std::string colrEnum(uint32_t cs, int prec = 0)
{
    return box("colr", bytes({1, prec, 0}) + u32(cs));
}

// The codestream inside a JP2 fixture.
std::string codestreamOf(const std::string& jp2)
{
    size_t pos = jp2.find("jp2c");
    return pos == std::string::npos ? std::string() : jp2.substr(pos + 4);
}

std::string jp2(const std::string& headerBoxes, const std::string& cs)
{
    return box("jP  ", bytes({0x0D, 0x0A, 0x87, 0x0A})) + box("jp2h", headerBoxes) +
           box("jp2c", cs);
}

TEST(JPXPacking, OneBitImageThreeWideFillsTopBitsOfOneByte)
{
    SIZ siz;
    siz.ssiz = {0}; // unsigned, 1 bit
    // No code-block data: every sample is the DC level, 1.
    EXPECT_EQ(jpxDecode(codestream(siz, COD(), bytes({0x00}))), bytes({0xE0, 0xE0}));
}

TEST(JPXPacking, SixteenBitSamplesMostSignificantByteFirst)
{
    SIZ siz;
    siz.w = siz.tw = 1;
    siz.h = siz.th = 1;
    siz.ssiz = {15};
    EXPECT_EQ(jpxDecode(codestream(siz, COD(), bytes({0x00}))), bytes({0x80, 0x00}));
}

TEST(JPXTransform, ReversibleTransformOverTwoComponentsIsRefused)
{
    SIZ siz;
    siz.ssiz = {7, 7};
    COD cod;
    cod.mct = 1;
    ErrorCapture errors;
    EXPECT_EQ(jpxDecode(codestream(siz, cod, bytes({0x00, 0x00}))), "");
    // Three components with the same parameters decode (to the DC level).
    siz.ssiz = {7, 7, 7};
    EXPECT_EQ(jpxDecode(codestream(siz, cod, bytes({0x00, 0x00, 0x00}))), std::string(18, '\x80'));
}

TEST(JPXQuantisation, TooFewStepsRepeatTheLastOne)
{
    // One decomposition level needs four step values; QCD gives one.
    SIZ siz;
    siz.w = siz.tw = 4;
    siz.h = siz.th = 4;
    COD cod;
    cod.levels = 1;
    ErrorCapture errors;
    EXPECT_EQ(jpxDecode(codestream(siz, cod, bytes({0x00, 0x00}))), std::string(16, '\x80'));
    for (const CapturedError& e : errors.all()) {
        EXPECT_EQ(e.text, "Naked JPEG 2000 codestream, missing JP2/JPX wrapper");
    }
}

struct HeaderCase {
    std::string name;
    std::string data;
    std::string message;
};

void PrintTo(const HeaderCase& c, std::ostream* os)
{
    *os << c.name;
}

std::vector<HeaderCase> headerCases()
{
    std::vector<HeaderCase> v;
    SIZ siz;
    COD cod;
    std::string empty = bytes({0x00});
    {
        SIZ s = siz;
        s.w = s.tw = 10;
        s.xo = 2;
        s.txo = 5;
        v.push_back({"tile_offset_past_image_offset", codestream(s, cod, empty),
                     "Error in JPX SIZ marker segment"});
    }
    {
        SIZ s = siz;
        s.w = s.h = 0x7FFFFFFF;
        s.tw = s.th = 1;
        v.push_back({"tile_count_0x7FFFFFFF", codestream(s, cod, empty),
                     "Bad tile count in JPX SIZ marker segment"});
    }
    {
        SIZ s = siz;
        s.ssiz = {24};
        v.push_back({"precision_25", codestream(s, cod, empty), "Error in JPX SIZ marker segment"});
    }
    {
        SIZ s = siz;
        s.sep = 0;
        v.push_back({"separation_0", codestream(s, cod, empty), "Error in JPX SIZ marker segment"});
    }
    {
        COD c = cod;
        c.levels = 33;
        v.push_back({"levels_33", codestream(siz, c, empty), "Error in JPX COD marker segment"});
    }
    {
        COD c = cod;
        c.cbw = 9;
        v.push_back({"exponent_9", codestream(siz, c, empty), "Error in JPX COD marker segment"});
    }
    v.push_back({"cod_before_siz",
                 bytes({0xFF, 0x4F}) + cod.build() + siz.build() + qcd() + tilePart(empty) +
                     bytes({0xFF, 0xD9}),
                 "JPX COD marker segment before SIZ segment"});
    v.push_back(
        {"missing_qcd",
         bytes({0xFF, 0x4F}) + siz.build() + cod.build() + tilePart(empty) + bytes({0xFF, 0xD9}),
         "Missing QCD marker segment in JPX stream"});
    v.push_back({"missing_eoc",
                 bytes({0xFF, 0x4F}) + siz.build() + cod.build() + qcd() + tilePart(empty),
                 "Error in JPX codestream"});
    v.push_back({"tile_index_out_of_range",
                 bytes({0xFF, 0x4F}) + siz.build() + cod.build() + qcd() + tilePart(empty, 1) +
                     bytes({0xFF, 0xD9}),
                 "Weird tile index in JPX stream"});
    v.push_back({"truncated_packet",
                 bytes({0xFF, 0x4F}) + siz.build() + cod.build() + qcd() + bytes({0xFF, 0x90}) +
                     u16(10) + u16(0) + u32(0) + bytes({0, 1, 0xFF, 0x93, 0xC0}),
                 "Error in JPX stream"});
    std::string gray = codestreamOf(jpxFixture("gray8.jp2"));
    v.push_back(
        {"colr_enum_19", jp2(ihdr(61, 45, 1, 7) + colrEnum(19), gray), "Error in JPX color spec"});
    v.push_back({"ihdr_compression_6", jp2(ihdr(61, 45, 1, 7, 6) + colrEnum(17), gray),
                 "Unknown compression type in JPX stream"});
    v.push_back(
        {"box_shorter_than_header", u32(4) + "jp2h" + gray, "Unexpected EOF in JPX stream"});
    v.push_back({"components_differ", jp2(ihdr(61, 45, 3, 7) + colrEnum(17), gray),
                 "Different number of components in JPX SIZ marker segment"});
    return v;
}

class JPXHeaderErrorTest : public ::testing::TestWithParam<HeaderCase> { };

TEST_P(JPXHeaderErrorTest, ReportsAndDeliversNothing)
{
    ErrorCapture errors;
    EXPECT_EQ(jpxDecode(GetParam().data), "");
    EXPECT_GE(errors.count(GetParam().message), 1u);
}

INSTANTIATE_TEST_SUITE_P(Headers, JPXHeaderErrorTest, ::testing::ValuesIn(headerCases()),
                         caseName<HeaderCase>);

TEST(JPXBoxes, ColourSpecWithMethod5IsSkippedWhole)
{
    std::string gray = codestreamOf(jpxFixture("gray8.jp2"));
    std::string expected = jpxDecode(jpxFixture("gray8.jp2"));
    ASSERT_EQ(expected.size(), 61u * 45u);
    std::string meth5 = box("colr", bytes({5, 0, 0, 0xFF, 0x4F, 0xFF, 0x51}));
    ErrorCapture errors;
    EXPECT_EQ(jpxDecode(jp2(ihdr(61, 45, 1, 7) + meth5 + colrEnum(17), gray)), expected);
    EXPECT_EQ(errors.count("JPX stream has no supported color spec"), 0u);
}

TEST(JPXBoxes, BareCodestreamWarnsAndDecodes)
{
    ErrorCapture errors;
    EXPECT_EQ(jpxDecode(codestreamOf(jpxFixture("gray8.jp2"))), jpxDecode(jpxFixture("gray8.jp2")));
    ASSERT_EQ(errors.count("Naked JPEG 2000 codestream, missing JP2/JPX wrapper"), 1u);
}

struct ParamsCase {
    std::string name;
    std::string data;
    int bpc;
    StreamColorSpaceMode mode;
};

void PrintTo(const ParamsCase& c, std::ostream* os)
{
    *os << c.name;
}

std::vector<ParamsCase> paramsCases()
{
    // The codestream after the headers is cut short: getImageParams must not decode it.
    std::string cut = codestreamOf(jpxFixture("rgb8.jp2")).substr(0, 60);
    std::vector<ParamsCase> v;
    v.push_back({"bpc7_enum16", jp2(ihdr(61, 45, 3, 7) + colrEnum(16), cut), 8, streamCSDeviceRGB});
    v.push_back({"greater_precedence_wins",
                 jp2(ihdr(61, 45, 3, 7) + colrEnum(17, 0) + colrEnum(16, 1), cut), 8,
                 streamCSDeviceRGB});
    v.push_back({"equal_precedence_first",
                 jp2(ihdr(61, 45, 3, 7) + colrEnum(17, 0) + colrEnum(16, 0), cut), 8,
                 streamCSDeviceGray});
    v.push_back(
        {"enum12_cmyk", jp2(ihdr(61, 45, 4, 7) + colrEnum(12), cut), 8, streamCSDeviceCMYK});
    v.push_back({"no_colr_uses_codestream", jp2(ihdr(61, 45, 3, 11), cut), 12, streamCSDeviceRGB});
    v.push_back({"bare_codestream", cut, 8, streamCSDeviceRGB});
    v.push_back({"gray16", jpxFixture("gray16.jp2"), 16, streamCSDeviceGray});
    v.push_back({"palette_maps_to_rgb", jpxFixture("palette.jp2"), 8, streamCSDeviceRGB});
    return v;
}

class JPXImageParamsTest : public ::testing::TestWithParam<ParamsCase> { };

TEST_P(JPXImageParamsTest, AnswersFromHeaders)
{
    std::string data = GetParam().data;
    Stream* base = memStreamOver(data);
    JPXStream s(base);
    int bpc = -1;
    StreamColorSpaceMode mode = streamCSNone;
    s.getImageParams(&bpc, &mode);
    EXPECT_EQ(bpc, GetParam().bpc);
    EXPECT_EQ(mode, GetParam().mode);
}

INSTANTIATE_TEST_SUITE_P(Params, JPXImageParamsTest, ::testing::ValuesIn(paramsCases()),
                         caseName<ParamsCase>);

TEST(JPXImageParams, WritesNothingWithoutHeaders)
{
    std::string data = "not an image at all";
    JPXStream s(memStreamOver(data));
    int bpc = 5;
    StreamColorSpaceMode mode = streamCSDeviceCMYK;
    s.getImageParams(&bpc, &mode);
    EXPECT_EQ(bpc, 5);
    EXPECT_EQ(mode, streamCSDeviceCMYK);
}

TEST(JPXMarkers, SopAndEphAreSkippedOnlyWhenTheCodingStyleSaysSo)
{
    std::string data = jpxFixture("sopeph.jp2");
    std::string source = parsePNM(jpxFixture("rgb8.ppm")).data;
    ASSERT_EQ(jpxDecode(data), source);
    // The same markers with Scod bits 1 and 2 clear are packet data: the image comes out wrong.
    size_t cod = data.find("\xff\x52");
    ASSERT_NE(cod, std::string::npos);
    ASSERT_EQ(data[cod + 4] & 6, 6);
    data[cod + 4] = static_cast<char>(data[cod + 4] & ~6);
    ErrorCapture errors;
    EXPECT_NE(jpxDecode(data), source);
}

TEST(JPXStreamReset, SecondResetGivesSameBytes)
{
    std::string data = jpxFixture("rgb8.jp2");
    JPXStream s(memStreamOver(data));
    std::string first = readAll(&s);
    s.close();
    std::string second = readBlocks(&s, 7);
    s.close();
    EXPECT_EQ(first.size(), 61u * 45u * 3u);
    EXPECT_EQ(first, second);
    EXPECT_EQ(s.getKind(), strJPX);
}

} // namespace
