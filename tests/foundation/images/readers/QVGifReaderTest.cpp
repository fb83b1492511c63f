#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/images/readers/QVGifReader.h"
#include "tests/foundation/images/readers/ReaderTestSupport.h"

using readertest::fixture;
using readertest::Pictures;

namespace {

using Bytes = std::vector<unsigned char>;

// The R,G,B of pixel (x, y) of an indexed or RGB picture.
Bytes rgbAt(const QVRasterImage& image, uint32_t x, uint32_t y)
{
    const size_t i = size_t(y) * image.width + x;
    if (image.colour == QVRasterColour::Indexed) {
        const unsigned char index = image.samples[i];
        return Bytes(image.palette.begin() + index * 3, image.palette.begin() + index * 3 + 3);
    }
    return Bytes(image.samples.begin() + long(i * 3), image.samples.begin() + long(i * 3 + 3));
}

} // namespace

TEST(QVGifReader, EveryFrameIsAPageDrawnOverTheOnesBefore)
{
    const Bytes file = fixture("frames.gif");
    Pictures pictures;
    std::string reason;
    ASSERT_TRUE(QVReadGif(file.data(), file.size(), true, pictures.sink(), &reason)) << reason;
    ASSERT_EQ(pictures.pages.size(), 2u);
    for (int page = 0; page < 2; ++page) {
        const QVRasterImage& image = pictures.pages[size_t(page)];
        SCOPED_TRACE(page);
        EXPECT_EQ(image.width, 8u);
        EXPECT_EQ(image.height, 4u);
        EXPECT_EQ(image.colour, QVRasterColour::Indexed);
        EXPECT_TRUE(image.alpha.empty());
        EXPECT_EQ(image.horizontalDpi, 0);
        for (uint32_t y = 0; y < 4; ++y) {
            for (uint32_t x = 0; x < 8; ++x) {
                const bool blue = page == 1 && x >= 2 && x <= 4 && y >= 1 && y <= 2;
                EXPECT_EQ(rgbAt(image, x, y), blue ? (Bytes{0, 0, 255}) : (Bytes{255, 0, 0}))
                    << x << "," << y;
            }
        }
    }
}

TEST(QVGifReader, TheTransparentIndexBecomesAlpha)
{
    const Bytes file = fixture("clear.gif");
    Pictures pictures;
    std::string reason;
    ASSERT_TRUE(QVReadGif(file.data(), file.size(), true, pictures.sink(), &reason)) << reason;
    ASSERT_EQ(pictures.pages.size(), 1u);
    const QVRasterImage& image = pictures.pages[0];
    EXPECT_EQ(image.alpha, (Bytes{0, 0, 255, 255, 0, 0, 255, 255}));
    EXPECT_EQ(rgbAt(image, 3, 1), (Bytes{0, 200, 0}));
}

TEST(QVGifReader, TheHeaderGivesTheScreenAndDamageGivesTheReason)
{
    const Bytes file = fixture("frames.gif");
    Pictures pictures;
    std::string reason;
    ASSERT_TRUE(QVReadGif(file.data(), file.size(), false, pictures.sink(), &reason));
    ASSERT_EQ(pictures.pages.size(), 1u);
    EXPECT_EQ(pictures.pages[0].width, 8u);
    EXPECT_TRUE(pictures.pages[0].samples.empty());

    struct Case {
        const char* what;
        Bytes bytes;
        const char* reason;
    };
    const Bytes cut(file.begin(), file.begin() + long(file.size() / 2));
    // The logical screen is 0 pixels wide.
    Bytes noScreen = file;
    noScreen[6] = noScreen[7] = 0;
    // A screen of 30000 x 2000 pixels over a file of some 1,600 bytes.
    Bytes hugeScreen = file;
    hugeScreen[6] = 0x30;
    hugeScreen[7] = 0x75;
    hugeScreen[8] = 0xD0;
    hugeScreen[9] = 0x07;
    const Case cases[] = {
        {"empty", {}, "the file is empty"},
        {"a screen the file cannot fill", hugeScreen,
         "the picture is larger than its file can hold"},
        {"not a GIF", {'G', 'I', 'F', '9', '9', 'a'}, "not a GIF file"},
        {"cut in half", cut, "Failed to read from given file"},
        {"no screen", noScreen, "the picture has no size or is too large"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Pictures none;
        EXPECT_FALSE(QVReadGif(c.bytes.data(), c.bytes.size(), true, none.sink(), &reason));
        EXPECT_EQ(reason, c.reason);
        EXPECT_TRUE(none.pages.empty());
    }
}
