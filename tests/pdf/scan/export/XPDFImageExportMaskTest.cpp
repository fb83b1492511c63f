// The export of images with explicit and soft masks, and the dictionary checks of image
// XObjects.
#include <gtest/gtest.h>

#include <regex>

#include "pdf/scan/export/XPDFImageExport.h"
#include "tests/pdf/scan/export/ExportTestSupport.h"
#include "tests/pdf/streams/StreamTestSupport.h"

using namespace exporttest;

namespace {

// An image whose dictionary also holds the mask stream under key.
void maskedImage(const std::string& imageDict, const std::string& imageData, const std::string& key,
                 const std::string& maskDict, const std::string& maskData, Object* out)
{
    Object mask;
    imageObject(maskDict, maskData, &mask);
    std::vector<std::pair<std::string, Object>> extra;
    extra.emplace_back(key, mask);
    imageObject(imageDict, imageData, out, std::move(extra));
}

// Four pixels of distinct colours, 2 x 2.
const char* const kRgb2x2 = "<< /Width 2 /Height 2 /ColorSpace /DeviceRGB /BitsPerComponent 8 >>";
std::string rgb2x2()
{
    return bytes({255, 0, 0, 0, 255, 0, 0, 0, 255, 9, 9, 9});
}

TEST_F(ExportTest, ExplicitMaskLeavesImageMaskAndMergedFiles)
{
    scantest::ScopedObject image;
    // Mask samples 0 1 / 1 0: painted where 0.
    maskedImage(kRgb2x2, rgb2x2(), "Mask",
                "<< /Width 2 /Height 2 /ImageMask true /BitsPerComponent 1 >>", bytes({0x40, 0x80}),
                image.get());
    QVString* path = XPDFExportPDFStreamToImageXObject(image->getStream(), 0, "Im", folder());
    ASSERT_NE(path, nullptr);
    EXPECT_TRUE(std::regex_match(nameOf(path), std::regex("IMG_Im_Masked_[0-9A-Za-z]{32}\\.PNG")));
    EXPECT_EQ(dir.files().size(), 3u);
    EXPECT_EQ(matching("IMG_Im_Mask_Mask4_[0-9A-Za-z]{32}\\.PNG"), 1);
    EXPECT_EQ(matching("IMG_Im_Masked_[0-9A-Za-z]{32}\\.PNG"), 1);
    EXPECT_EQ(matching("IMG_Im_[0-9A-Z]{16}\\.PNG"), 1);
    EXPECT_EQ(pngColorType(path->UTF8String()), 6);
    Picture p = load(path->UTF8String());
    ASSERT_EQ(p.width, 2);
    const int expected[4][4] = {{255, 0, 0, 255}, {0, 255, 0, 0}, {0, 0, 255, 0}, {9, 9, 9, 255}};
    for (int i = 0; i < 4; ++i) {
        const unsigned char* px = p.at(i % 2, i / 2);
        EXPECT_EQ(
            (std::array<int, 4>{px[0], px[1], px[2], px[3]}),
            (std::array<int, 4>{expected[i][0], expected[i][1], expected[i][2], expected[i][3]}))
            << "pixel " << i;
    }
}

TEST_F(ExportTest, ExplicitMaskDecodeInvertedPaintsOnes)
{
    scantest::ScopedObject image;
    maskedImage(kRgb2x2, rgb2x2(), "Mask", "<< /W 2 /H 2 /IM true /BPC 1 /D [1 0] >>",
                bytes({0x40, 0x80}), image.get());
    QVString* path = XPDFExportPDFStreamToImageXObject(image->getStream(), 0, "Im", folder());
    ASSERT_NE(path, nullptr);
    Picture p = load(path->UTF8String());
    ASSERT_EQ(p.width, 2);
    EXPECT_EQ(p.at(0, 0)[3], 0);
    EXPECT_EQ(p.at(1, 0)[3], 255);
}

struct ResampleCase {
    std::string name;
    std::string key; // "Mask" or "SMask"
    std::string maskDict;
    std::string maskData;
    int imageSize;             // square image of imageSize x imageSize gray pixels
    int alphaLeft, alphaRight; // expected opacity of the image's left and right halves
};

void PrintTo(const ResampleCase& c, std::ostream* os)
{
    *os << c.name;
}

class ExportMaskResample : public ExportTest,
                           public ::testing::WithParamInterface<ResampleCase> { };

// A mask covers the whole image whatever its resolution: it is scaled to the image's size
// before the merge, never cropped or left short.
TEST_P(ExportMaskResample, MaskOfAnotherSizeCoversTheWholeImage)
{
    const ResampleCase& c = GetParam();
    const int n = c.imageSize;
    scantest::ScopedObject image;
    maskedImage("<< /Width " + std::to_string(n) + " /Height " + std::to_string(n) +
                    " /ColorSpace /DeviceGray /BitsPerComponent 8 >>",
                std::string(size_t(n) * size_t(n), char(77)), c.key, c.maskDict, c.maskData,
                image.get());
    QVString* path = XPDFExportPDFStreamToImageXObject(image->getStream(), 0, "R", folder());
    ASSERT_NE(path, nullptr);
    Picture p = load(path->UTF8String());
    ASSERT_EQ(p.width, n);
    ASSERT_EQ(p.height, n);
    for (int y : {0, n / 2, n - 1}) {
        for (int x : {0, n / 2 - 1, n / 2, n - 1}) {
            EXPECT_EQ(p.at(x, y)[0], 77);
            EXPECT_EQ(p.at(x, y)[3], x < n / 2 ? c.alphaLeft : c.alphaRight)
                << "x " << x << " y " << y;
        }
    }
}

std::string softMask50()
{
    // 50 x 50 gray: the left half opaque, the right half clear.
    std::string row = std::string(25, char(255)) + std::string(25, char(0));
    std::string data;
    for (int y = 0; y < 50; ++y) {
        data += row;
    }
    return data;
}

INSTANTIATE_TEST_SUITE_P(
    Table, ExportMaskResample,
    ::testing::Values(
        ResampleCase{"SoftMaskHalfSize", "SMask",
                     "<< /Width 50 /Height 50 /ColorSpace /DeviceGray /BitsPerComponent 8 >>",
                     softMask50(), 100, 255, 0},
        ResampleCase{"SoftMaskLargerThanImage", "SMask",
                     "<< /Width 50 /Height 50 /ColorSpace /DeviceGray /BitsPerComponent 8 >>",
                     softMask50(), 10, 255, 0},
        // 2 x 1 stencil: left painted (0), right not (1).
        ResampleCase{"ExplicitMaskQuarterSize", "Mask",
                     "<< /Width 2 /Height 1 /ImageMask true /BitsPerComponent 1 >>", bytes({0x40}),
                     8, 255, 0},
        ResampleCase{"SoftMaskDecodeInverted", "SMask",
                     "<< /Width 2 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8 "
                     "/Decode [1 0] >>",
                     bytes({0, 255}), 6, 255, 0}),
    [](const ::testing::TestParamInfo<ResampleCase>& info) { return info.param.name; });

TEST_F(ExportTest, SoftMaskLeavesItsOwnFileNamedAfterTheImage)
{
    scantest::ScopedObject image;
    maskedImage(kRgb2x2, rgb2x2(), "SMask",
                "<< /Width 2 /Height 2 /ColorSpace /DeviceGray /BitsPerComponent 8 "
                "/Matte [0 0] >>",
                bytes({255, 128, 0, 255}), image.get());
    QVString* path = XPDFExportPDFStreamToImageXObject(image->getStream(), 0, "S", folder());
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(dir.files().size(), 3u);
    EXPECT_EQ(matching("IMG_S_Masked_[0-9A-Za-z]{32}\\.PNG"), 1);
    EXPECT_EQ(matching("IMG_S_SMask_[0-9A-Z]{16}\\.PNG"), 1);
    EXPECT_EQ(matching("IMG_S_[0-9A-Z]{16}\\.PNG"), 1);
    Picture p = load(path->UTF8String());
    ASSERT_EQ(p.width, 2);
    EXPECT_EQ(p.at(0, 0)[3], 255);
    EXPECT_NEAR(p.at(1, 0)[3], 128, 1);
    EXPECT_EQ(p.at(0, 1)[3], 0);
    EXPECT_EQ(p.at(0, 0)[0], 255);
}

// --- Dictionary checks -----------------------------------------------------------------------

struct RefusedCase {
    std::string name;
    std::string dict;
    std::string maskKey = ""; // "" for none
    std::string maskDict = "";
    int inlineImg = 0;
};

void PrintTo(const RefusedCase& c, std::ostream* os)
{
    *os << c.name;
}

class ExportRefused : public ExportTest, public ::testing::WithParamInterface<RefusedCase> { };

TEST_P(ExportRefused, GivesNoPathAndNoFile)
{
    const RefusedCase& c = GetParam();
    scantest::ScopedObject image;
    std::string data(64, char(0x55));
    if (c.maskKey.empty()) {
        imageObject(c.dict, data, image.get());
    } else {
        maskedImage(c.dict, data, c.maskKey, c.maskDict, data, image.get());
    }
    QVString* out = folder();
    bool watching = watchAllocations();
    EXPECT_EQ(XPDFExportPDFStreamToImageXObject(image->getStream(), c.inlineImg, "X", out),
              nullptr);
    if (watching) {
        EXPECT_LT(largestAllocation().load(), size_t(1) << 20); // nothing sized by the image
    }
    EXPECT_TRUE(dir.files().empty());
}

const char* const kGray4 = "<< /Width 4 /Height 4 /ColorSpace /DeviceGray /BitsPerComponent 8 >>";

INSTANTIATE_TEST_SUITE_P(
    Table, ExportRefused,
    ::testing::Values(
        RefusedCase{"WidthZero", "<< /Width 0 /Height 4 /ColorSpace /DeviceGray /BPC 8 >>"},
        RefusedCase{"HeightNegative", "<< /W 4 /H -1 /ColorSpace /DeviceGray /BPC 8 >>"},
        RefusedCase{"WidthNotInteger", "<< /Width 4.5 /Height 4 /ColorSpace /DeviceGray /BPC 8 >>"},
        RefusedCase{"WidthMissing", "<< /Height 4 /ColorSpace /DeviceGray /BPC 8 >>"},
        RefusedCase{"ImageMaskNotBoolean", "<< /Width 4 /Height 4 /ImageMask 1 /BPC 1 >>"},
        RefusedCase{"ImageWithoutBits", "<< /Width 4 /Height 4 /ColorSpace /DeviceGray >>"},
        RefusedCase{"StencilOfEightBits", "<< /Width 4 /Height 4 /ImageMask true /BPC 8 >>"},
        RefusedCase{"NoColourSpace", "<< /Width 4 /Height 4 /BitsPerComponent 8 >>"},
        RefusedCase{"UnknownColourSpace", "<< /W 4 /H 4 /CS /NoSuchSpace /BPC 8 >>"},
        RefusedCase{"BadDecode", "<< /W 4 /H 4 /CS /DeviceGray /BPC 8 /Decode 5 >>"},
        RefusedCase{"BitsOutOfRange", "<< /W 4 /H 4 /CS /DeviceGray /BPC 32 >>"},
        RefusedCase{"HugeImage", "<< /Width 60000 /Height 60000 /ColorSpace /DeviceGray /BPC 8 >>"},
        RefusedCase{"HugeStencil", "<< /Width 60000 /Height 60000 /ImageMask true >>"},
        RefusedCase{"SoftMaskNotGray", kGray4, "SMask",
                    "<< /Width 4 /Height 4 /ColorSpace /DeviceRGB /BitsPerComponent 8 >>"},
        RefusedCase{"SoftMaskWithoutBits", kGray4, "SMask",
                    "<< /Width 4 /Height 4 /ColorSpace /DeviceGray >>"},
        RefusedCase{"SoftMaskOnInlineImage", kGray4, "SMask",
                    "<< /Width 4 /Height 4 /ColorSpace /DeviceGray /BitsPerComponent 8 >>", 1},
        RefusedCase{"ExplicitMaskOnInlineImage", kGray4, "Mask",
                    "<< /Width 4 /Height 4 /ImageMask true /BitsPerComponent 1 >>", 1},
        RefusedCase{"ExplicitMaskNotAStencil", kGray4, "Mask",
                    "<< /Width 4 /Height 4 /BitsPerComponent 1 >>"}),
    [](const ::testing::TestParamInfo<RefusedCase>& info) { return info.param.name; });

// Once the image is written, a mask too large to export leaves the image but gives no merge.
TEST_F(ExportTest, HugeMaskGivesNoMergedImage)
{
    scantest::ScopedObject image;
    maskedImage(kGray4, std::string(16, char(1)), "Mask",
                "<< /Width 60000 /Height 60000 /ImageMask true /BitsPerComponent 1 >>", bytes({0}),
                image.get());
    EXPECT_EQ(XPDFExportPDFStreamToImageXObject(image->getStream(), 0, "H", folder()), nullptr);
    std::vector<std::string> files = dir.files();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_TRUE(std::regex_match(files[0], std::regex("IMG_H_[0-9A-Z]{16}\\.PNG")));
}

TEST_F(ExportTest, InlineImageWithColourKeyIsExported)
{
    scantest::ScopedObject image;
    imageObject("<< /W 2 /H 1 /CS /DeviceGray /BPC 8 /Mask [0 10] >>", bytes({5, 200}),
                image.get());
    QVString* path = XPDFExportPDFStreamToImageXObject(image->getStream(), 1, "Inline", folder());
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(load(path->UTF8String()).at(1, 0)[0], 200);
}

TEST_F(ExportTest, MissingInputsGiveNoPath)
{
    GfxRGB black = {0, 0, 0};
    EXPECT_EQ(XPDFExportPDFStreamToImageXObject(nullptr, 0, "X", folder()), nullptr);
    EXPECT_EQ(_ExportPDFStreamToImage_Source(nullptr, 4, 4, nullptr, nullptr, 0, "X", folder()),
              nullptr);
    EXPECT_EQ(_ExportPDFStreamToImage_Mask(nullptr, 4, 4, nullptr, 0, 0, black, "X", folder()),
              nullptr);
    QVString* missing = folder()->stringByAppendingFormat("/none.png");
    EXPECT_EQ(_CreateImageWithMaskImagePath(missing, missing, QVTransformIdentity, "X", folder()),
              nullptr);
    EXPECT_TRUE(dir.files().empty());
}

} // namespace
