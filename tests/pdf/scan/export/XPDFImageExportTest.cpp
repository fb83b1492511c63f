// The export of image streams: decoded pixels, copied JPEG data, file names and size limits.
#include <gtest/gtest.h>

#include <regex>

#include "foundation/text/QVUTF8.h"
#include "pdf/scan/color/GfxColorSpace.h"
#include "pdf/scan/color/GfxImageColorMap.h"
#include "pdf/scan/export/XPDFImageExport.h"
#include "tests/pdf/scan/export/ExportTestSupport.h"
#include "tests/pdf/streams/StreamTestSupport.h"

using namespace exporttest;

namespace {

// A colour map over the space written in PDF syntax with the default Decode. Owned by the
// caller.
GfxImageColorMap* mapOf(int bits, const std::string& space, const std::string& decode = "null")
{
    Object cs, dec;
    scantest::parseObj(space, &cs);
    scantest::parseObj(decode, &dec);
    GfxImageColorMap* map = new GfxImageColorMap(bits, &dec, GfxColorSpace::parse(&cs));
    cs.free();
    dec.free();
    EXPECT_TRUE(map->isOk());
    return map;
}

struct PixelCase {
    std::string name;
    std::string dict;                       // the image dictionary
    std::string data;                       // its stream data
    std::vector<std::array<int, 3>> pixels; // expected R,G,B, row after row
};

void PrintTo(const PixelCase& c, std::ostream* os)
{
    *os << c.name;
}

class ExportPixels : public ExportTest, public ::testing::WithParamInterface<PixelCase> { };

TEST_P(ExportPixels, DecodesThroughTheColourMapIntoAnRgbPng)
{
    const PixelCase& c = GetParam();
    scantest::ScopedObject image;
    imageObject(c.dict, c.data, image.get());
    QVString* path = XPDFExportPDFStreamToImageXObject(image->getStream(), 0, "Im1", folder());
    ASSERT_NE(path, nullptr);
    EXPECT_TRUE(std::regex_match(nameOf(path), std::regex("IMG_Im1_[0-9A-Z]{16}\\.PNG")))
        << nameOf(path);
    EXPECT_EQ(dir.files().size(), 1u);
    EXPECT_EQ(pngColorType(path->UTF8String()), 2);
    Picture p = load(path->UTF8String());
    ASSERT_EQ(size_t(p.width) * size_t(p.height), c.pixels.size());
    for (size_t i = 0; i < c.pixels.size(); ++i) {
        const unsigned char* px = p.at(int(i % size_t(p.width)), int(i / size_t(p.width)));
        EXPECT_EQ((std::array<int, 3>{px[0], px[1], px[2]}), c.pixels[i]) << "pixel " << i;
        EXPECT_EQ(px[3], 255);
    }
}

const std::array<int, 3> kBlack = {0, 0, 0}, kWhite = {255, 255, 255};

INSTANTIATE_TEST_SUITE_P(
    Table, ExportPixels,
    ::testing::Values(
        PixelCase{"Gray1BitDefaultDecode",
                  "<< /Width 4 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 1 >>",
                  bytes({0x50}),
                  {kBlack, kWhite, kBlack, kWhite}},
        PixelCase{"Gray1BitDecodeInverted",
                  "<< /Width 4 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 1 "
                  "/Decode [1 0] >>",
                  bytes({0x50}),
                  {kWhite, kBlack, kWhite, kBlack}},
        // Two-colour palettes keep their colours (a gray reading would lose them).
        PixelCase{"Indexed1BitKeepsPalette",
                  "<< /Width 3 /Height 1 /BitsPerComponent 1 "
                  "/ColorSpace [/Indexed /DeviceRGB 1 <FF0000 00FF00>] >>",
                  bytes({0x40}),
                  {{255, 0, 0}, {0, 255, 0}, {255, 0, 0}}},
        PixelCase{"Gray4BitTwoRows",
                  "<< /Width 2 /Height 2 /ColorSpace /DeviceGray /BitsPerComponent 4 >>",
                  bytes({0x5A, 0xF0}),
                  {{85, 85, 85}, {170, 170, 170}, kWhite, kBlack}},
        PixelCase{"Gray16BitHighByte",
                  "<< /Width 1 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 16 >>",
                  bytes({0x80, 0xFF}),
                  {{128, 128, 128}}},
        PixelCase{"Rgb8Bit",
                  "<< /Width 2 /Height 1 /ColorSpace /DeviceRGB /BitsPerComponent 8 >>",
                  bytes({10, 20, 30, 250, 128, 0}),
                  {{10, 20, 30}, {250, 128, 0}}},
        PixelCase{"AbbreviatedKeys",
                  "<< /W 2 /H 1 /CS /DeviceGray /BPC 8 >>",
                  bytes({0x10, 0xF0}),
                  {{16, 16, 16}, {240, 240, 240}}},
        PixelCase{"HexEncodedGray",
                  "<< /Width 3 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8 "
                  "/Filter /ASCIIHexDecode >>",
                  "004DFF>",
                  {kBlack, {77, 77, 77}, kWhite}},
        // A colour key is not applied: the picture comes out whole and opaque.
        PixelCase{"ColourKeyArrayExportedUnmasked",
                  "<< /Width 2 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8 "
                  "/Mask [0 10] >>",
                  bytes({5, 200}),
                  {{5, 5, 5}, {200, 200, 200}}}),
    [](const ::testing::TestParamInfo<PixelCase>& info) { return info.param.name; });

struct StencilCase {
    std::string name;
    std::string decode;
    int sample0; // gray of sample 0
};

void PrintTo(const StencilCase& c, std::ostream* os)
{
    *os << c.name;
}

class ExportStencil : public ExportTest, public ::testing::WithParamInterface<StencilCase> { };

// Painted samples come out white, unpainted black, so the mask's luminance is its opacity.
TEST_P(ExportStencil, WritesGrayPngWithPaintedSamplesWhite)
{
    const StencilCase& c = GetParam();
    scantest::ScopedObject image;
    imageObject("<< /Width 2 /Height 1 /ImageMask true " + c.decode + " >>", bytes({0x40}),
                image.get());
    QVString* path = XPDFExportPDFStreamToImageXObject(image->getStream(), 0, "M", folder());
    ASSERT_NE(path, nullptr);
    EXPECT_TRUE(std::regex_match(nameOf(path), std::regex("IMG_M_Mask4_[0-9A-Za-z]{32}\\.PNG")))
        << nameOf(path);
    EXPECT_EQ(pngColorType(path->UTF8String()), 0);
    Picture p = load(path->UTF8String());
    ASSERT_EQ(p.width, 2);
    EXPECT_EQ(p.at(0, 0)[0], c.sample0);
    EXPECT_EQ(p.at(1, 0)[0], 255 - c.sample0);
}

INSTANTIATE_TEST_SUITE_P(Table, ExportStencil,
                         ::testing::Values(StencilCase{"DefaultDecode", "", 255},
                                           StencilCase{"DecodeZeroOne", "/Decode [0 1]", 255},
                                           StencilCase{"DecodeInverted", "/Decode [1 0]", 0}),
                         [](const ::testing::TestParamInfo<StencilCase>& info) {
                             return info.param.name;
                         });

TEST_F(ExportTest, StreamEndingEarlyLeavesTheRestBlack)
{
    scantest::ScopedObject image;
    imageObject("<< /Width 100 /Height 100 /ColorSpace /DeviceGray /BitsPerComponent 8 >>",
                std::string(100 * 40, char(200)), image.get());
    QVString* path = XPDFExportPDFStreamToImageXObject(image->getStream(), 0, "Short", folder());
    ASSERT_NE(path, nullptr);
    Picture p = load(path->UTF8String());
    ASSERT_EQ(p.height, 100);
    for (int y : {0, 39, 40, 99}) {
        EXPECT_EQ(p.at(50, y)[1], y < 40 ? 200 : 0) << "row " << y;
    }
}

// --- JPEG data -------------------------------------------------------------------------------

struct JpegCase {
    std::string name;
    std::string file;
    std::string dict; // entries besides the size and the filter
    int inlineImg;
    bool copied; // written as the stream's own JPEG bytes
};

void PrintTo(const JpegCase& c, std::ostream* os)
{
    *os << c.name;
}

class ExportJpeg : public ExportTest, public ::testing::WithParamInterface<JpegCase> { };

TEST_P(ExportJpeg, CopiesOnlyWhenTheCopyShowsTheSamePicture)
{
    const JpegCase& c = GetParam();
    std::string jpeg = exportFixture(c.file);
    scantest::ScopedObject image;
    imageObject("<< /Width 8 /Height 8 /BitsPerComponent 8 /Filter /DCTDecode " + c.dict + " >>",
                jpeg, image.get());
    QVString* path =
        XPDFExportPDFStreamToImageXObject(image->getStream(), c.inlineImg, "J", folder());
    ASSERT_NE(path, nullptr);
    if (c.copied) {
        EXPECT_TRUE(std::regex_match(nameOf(path), std::regex("IMG_J_[0-9A-Z]{16}\\.JPEG")))
            << nameOf(path);
        EXPECT_EQ(readFile(path->UTF8String()), jpeg);
    } else {
        EXPECT_TRUE(std::regex_match(nameOf(path), std::regex("IMG_J_[0-9A-Z]{16}\\.PNG")))
            << nameOf(path);
        EXPECT_EQ(load(path->UTF8String()).width, 8);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, ExportJpeg,
    ::testing::Values(
        JpegCase{"GrayCopied", "gray-8x8.jpg", "/ColorSpace /DeviceGray", 0, true},
        JpegCase{"RgbCopied", "rgb-16x8.jpg", "/ColorSpace /DeviceRGB", 0, true},
        JpegCase{"CalRgbCopied", "rgb-16x8.jpg",
                 "/ColorSpace [/CalRGB << "
                 "/WhitePoint [0.95 1 1.09] >>]",
                 0, true},
        JpegCase{"InlineDecoded", "rgb-16x8.jpg", "/ColorSpace /DeviceRGB", 1, false},
        JpegCase{"CmykDecoded", "cmyk-8x8.jpg", "/ColorSpace /DeviceCMYK", 0, false},
        JpegCase{"GrayDecodeInvertedDecoded", "gray-8x8.jpg",
                 "/ColorSpace /DeviceGray /Decode [1 0]", 0, false},
        // An explicit ColorTransform that a JPEG reader would not apply the same way (there is no
        // Adobe marker to tell it) would show other colours in the copy.
        JpegCase{"ColorTransformZeroOnJfifDecoded", "rgb-16x8.jpg",
                 "/ColorSpace /DeviceRGB /DecodeParms << /ColorTransform 0 >>", 0, false},
        JpegCase{"ColorTransformOneOnJfifCopied", "rgb-16x8.jpg",
                 "/ColorSpace /DeviceRGB /DecodeParms << /ColorTransform 1 >>", 0, true},
        JpegCase{"AdobeMarkerOverridesColorTransform", "rgb-adobe-8x8.jpg",
                 "/ColorSpace /DeviceRGB /DecodeParms << /ColorTransform 1 >>", 0, true},
        JpegCase{"SeparationDecoded", "gray-8x8.jpg",
                 "/ColorSpace [/Separation /Spot /DeviceRGB "
                 "<< /FunctionType 2 /Domain [0 1] /C0 [0 0 0] /C1 [1 0 0] /N 1 >>]",
                 0, false}),
    [](const ::testing::TestParamInfo<JpegCase>& info) { return info.param.name; });

TEST_F(ExportTest, DecodedJpegShowsTheColourMapsColours)
{
    scantest::ScopedObject image;
    imageObject("<< /Width 8 /Height 8 /BitsPerComponent 8 /Filter /DCTDecode "
                "/ColorSpace /DeviceGray /Decode [1 0] >>",
                exportFixture("gray-8x8.jpg"), image.get());
    QVString* path = XPDFExportPDFStreamToImageXObject(image->getStream(), 0, "J", folder());
    ASSERT_NE(path, nullptr);
    Picture p = load(path->UTF8String());
    ASSERT_EQ(p.width, 8);
    EXPECT_NEAR(p.at(3, 3)[0], 255 - 100, 2);
}

TEST_F(ExportTest, JpegBehindAnotherFilterIsCopiedDecodedOfThatFilter)
{
    std::string jpeg = exportFixture("gray-8x8.jpg");
    static const char hex[] = "0123456789ABCDEF";
    std::string encoded;
    for (unsigned char b : jpeg) {
        encoded += hex[b >> 4];
        encoded += hex[b & 15];
    }
    encoded += '>';
    scantest::ScopedObject image;
    imageObject("<< /Width 8 /Height 8 /BitsPerComponent 8 /ColorSpace /DeviceGray "
                "/Filter [/ASCIIHexDecode /DCTDecode] >>",
                encoded, image.get());
    QVString* path = XPDFExportPDFStreamToImageXObject(image->getStream(), 0, "J", folder());
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(readFile(path->UTF8String()), jpeg);
}

// --- Sizes and names -------------------------------------------------------------------------

TEST_F(ExportTest, HugeSizesAreRefusedBeforeAnythingIsAllocated)
{
    std::unique_ptr<GfxImageColorMap> rgb(mapOf(8, "/DeviceRGB"));
    MemStream data(const_cast<char*>("\x01\x02\x03"), 0, 3, nullptr);
    GfxRGB black = {0, 0, 0};
    QVString* out = folder();
    bool watching = watchAllocations();
    EXPECT_EQ(
        _ExportPDFStreamToImage_Source(&data, 60000, 60000, rgb.get(), nullptr, 0, "Big", out),
        nullptr);
    EXPECT_EQ(_ExportPDFStreamToImage_Mask(&data, 60000, 60000, nullptr, 0, 0, black, "Big", out),
              nullptr);
    // The product does not fit in 32 bits either way round.
    EXPECT_EQ(
        _ExportPDFStreamToImage_Source(&data, 0x7fffffff, 2, rgb.get(), nullptr, 0, "Big", out),
        nullptr);
    EXPECT_EQ(_ExportPDFStreamToImage_Source(&data, -5, 10, rgb.get(), nullptr, 0, "Neg", out),
              nullptr);
    if (watching) {
        EXPECT_LT(largestAllocation().load(), size_t(1) << 20);
    }
    EXPECT_TRUE(dir.files().empty());
}

struct NameCase {
    std::string name;
    const char* itemName;
    std::string stem; // what follows "IMG_" up to the random part's "_"
};

void PrintTo(const NameCase& c, std::ostream* os)
{
    *os << c.name;
}

class ExportNames : public ExportTest, public ::testing::WithParamInterface<NameCase> { };

TEST_P(ExportNames, NamesFromAPdfBecomeSafeFileNames)
{
    const NameCase& c = GetParam();
    std::unique_ptr<GfxImageColorMap> gray(mapOf(8, "/DeviceGray"));
    MemStream data(const_cast<char*>("\x40"), 0, 1, nullptr);
    QVString* path =
        _ExportPDFStreamToImage_Source(&data, 1, 1, gray.get(), nullptr, 0, c.itemName, folder());
    ASSERT_NE(path, nullptr);
    std::vector<std::string> files = dir.files();
    ASSERT_EQ(files.size(), 1u); // inside the folder, nowhere else
    EXPECT_EQ(files[0], nameOf(path));
    EXPECT_EQ(files[0].substr(0, files[0].size() - 21), "IMG_" + c.stem) << files[0];
}

INSTANTIATE_TEST_SUITE_P(
    Table, ExportNames,
    ::testing::Values(NameCase{"Plain", "Depth2_F-1.I", "Depth2_F-1.I"},
                      NameCase{"Null", nullptr, "Image"}, NameCase{"Empty", "", "Image"},
                      NameCase{"Slashes", "../a/b\\c", ".._a_b_c"}, NameCase{"DotDot", "..", "__"},
                      NameCase{"SpacesAndControls", "a b\tc:*", "a_b_c__"},
                      NameCase{"Utf8Kept", "Bild_\xc3\xa4\xe6\x97\xa5",
                               "Bild_\xc3\xa4\xe6\x97\xa5"},
                      NameCase{"Utf8SymbolReplaced", "a\xe2\x86\x92", "a___"},
                      NameCase{"BrokenUtf8Replaced", "x\xff\xc3(\xe2\x82", "x_____"}),
    [](const ::testing::TestParamInfo<NameCase>& info) { return info.param.name; });

// An item name of 1,023 bytes (the scanner's key buffer) must still give a file: the name is
// cut, on a character boundary, so that every file name fits in a directory entry.
TEST_F(ExportTest, LongNamesAreCutOnACharacterBoundary)
{
    std::string longName = "a";
    while (longName.size() + 2 <= 1023) {
        longName += "\xc3\xa9";
    }
    ASSERT_EQ(longName.size(), 1023u);
    scantest::ScopedObject smask, image;
    imageObject("<< /Width 1 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8 >>",
                bytes({128}), smask.get());
    Object smaskCopy;
    smask->copy(&smaskCopy);
    std::vector<std::pair<std::string, Object>> extra;
    extra.emplace_back("SMask", smaskCopy);
    imageObject("<< /Width 1 /Height 1 /ColorSpace /DeviceRGB /BitsPerComponent 8 >>",
                bytes({1, 2, 3}), image.get(), std::move(extra));
    QVString* path =
        XPDFExportPDFStreamToImageXObject(image->getStream(), 0, longName.c_str(), folder());
    ASSERT_NE(path, nullptr);
    std::vector<std::string> files = dir.files();
    EXPECT_EQ(files.size(), 3u);
    for (const std::string& f : files) {
        EXPECT_LE(f.size(), 255u);
        EXPECT_TRUE(utf8isvalid(f.data(), f.size())) << f;
        EXPECT_EQ(f.compare(0, 6, "IMG_a\xc3"), 0) << f;
    }
}

} // namespace
