/*
 * Checks an image helper class through what it gives back: pixels, sizes, encoded bytes and files
 * on disk. Solid pictures are made in memory, so a sampled pixel tells at once whether it was
 * drawn on, left transparent or filtered. Encoded results are read back by a second decoder,
 * either Qt's own image loader or Python's Pillow, instead of being compared byte by byte. Tests
 * that write files do so below a temporary folder. Refused input shows up as a null image, empty
 * data or false.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>

#include <cstdint>
#include <string>

#include "app/qt/QVQtImageUtilities.h"
#include "tests/support/ReadFile.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempFolder.h"

namespace {

using testsupport::TempFolder;

// The format carries an alpha channel, so a result made from this picture can show transparent
// padding next to opaque colour.
QImage solid(int width, int height, QColor color)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

// Gives the encoded bytes that scaleAndSaveAsJPEG takes as its input; it reads image data, not a
// QImage.
QByteArray pngOf(const QImage& image)
{
    return QVQtImageUtilities::QVPNGDataFromImage(image);
}

TEST(QVQtImageUtilitiesTest, DrawInRectKeepsAspectCentred)
{
    QImage target = solid(100, 100, Qt::white);
    {
        // The inner block ends the painter before the pixels of target are read.
        QPainter painter(&target);
        QVQtImageUtilities::drawInRect(painter, solid(200, 100, Qt::red), QRectF(0, 0, 100, 100),
                                       QPainter::CompositionMode_SourceOver, 1.0);
    }
    // Drawn at (0, 25) with size 100 x 50.
    EXPECT_EQ(target.pixelColor(50, 24), QColor(Qt::white));
    // The scale is the smaller of 100/200 and 100/100, so 0.5. Rows 25 to 74 are red; rows 24 and
    // 75 are the first ones outside on either side.
    EXPECT_EQ(target.pixelColor(50, 25), QColor(Qt::red));
    EXPECT_EQ(target.pixelColor(50, 74), QColor(Qt::red));
    EXPECT_EQ(target.pixelColor(50, 75), QColor(Qt::white));
    EXPECT_EQ(target.pixelColor(0, 50), QColor(Qt::red));
    EXPECT_EQ(target.pixelColor(99, 50), QColor(Qt::red));

    // The result has the full size asked for, not the fitted one: 200 x 100 scales by 0.2 to 40 x
    // 20, which sits in rows 10 to 29. Row 5 is therefore transparent padding.
    const QImage fitted = QVQtImageUtilities::imageToFitSize(solid(200, 100, Qt::blue), {40, 40});
    EXPECT_EQ(fitted.size(), QSize(40, 40));
    EXPECT_EQ(fitted.pixelColor(20, 5).alpha(), 0);
    EXPECT_EQ(fitted.pixelColor(20, 20), QColor(Qt::blue));
}

TEST(QVQtImageUtilitiesTest, ScaleAndSaveAsJPEGGivesExactlyTheMaximumSize)
{
    TempFolder folder("items-jpeg");
    ASSERT_TRUE(folder.ok());
    // Wide, tall, square, smaller than the limit and odd-sized sources. Whatever the source's
    // shape, the file must measure exactly the maximum width and height.
    const struct {
        int width, height, maxWidth, maxHeight;
    } cases[] = {{400, 100, 100, 100},
                 {100, 400, 120, 80},
                 {300, 300, 100, 50},
                 {40, 30, 100, 100},
                 {333, 77, 64, 64}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        // The cases share one path, and neighbouring cases ask for different sizes, so a save that
        // left the previous file in place would fail the size check.
        const QString path = QString::fromStdString(folder / "out.jpg");
        ASSERT_TRUE(QVQtImageUtilities::scaleAndSaveAsJPEG(
            pngOf(solid(c.width, c.height, Qt::green)), c.maxWidth, c.maxHeight, 0, path));
        QImage written(path);
        EXPECT_EQ(written.size(), QSize(c.maxWidth, c.maxHeight));
    }
    // No call may create this file: the two bad sizes and the undecodable data must be refused
    // before anything is written. The fourth call fails for another reason, as its folder does not
    // exist.
    const QString path = QString::fromStdString(folder / "none.jpg");
    const QByteArray data = pngOf(solid(10, 10, Qt::green));
    EXPECT_FALSE(QVQtImageUtilities::scaleAndSaveAsJPEG(data, 0, 10, 1, path));
    EXPECT_FALSE(QVQtImageUtilities::scaleAndSaveAsJPEG(data, 10, -3, 1, path));
    EXPECT_FALSE(QVQtImageUtilities::scaleAndSaveAsJPEG("not an image", 10, 10, 1, path));
    EXPECT_FALSE(QVQtImageUtilities::scaleAndSaveAsJPEG(
        data, 10, 10, 1, QString::fromStdString(folder / "missing/x.jpg")));
    EXPECT_FALSE(QFile::exists(path));
}

TEST(QVQtImageUtilitiesTest, GreyFilterAndFilterNames)
{
    QImage image(2, 1, QImage::Format_ARGB32);
    image.setPixelColor(0, 0, QColor(255, 0, 0, 255));
    image.setPixelColor(1, 0, QColor(10, 200, 30, 77));
    const QImage grey = QVQtImageUtilities::filterGrayImage(image);
    // 0.2125 x 255 = 54.2; 0.2125 x 10 + 0.7154 x 200 + 0.0721 x 30 = 147.4.
    EXPECT_EQ(grey.pixelColor(0, 0), QColor(54, 54, 54, 255));
    EXPECT_EQ(grey.pixelColor(1, 0).red(), 147);
    EXPECT_EQ(grey.pixelColor(1, 0).blue(), 147);
    EXPECT_EQ(grey.pixelColor(1, 0).alpha(), 77);
    // "Original" hands the picture back unchanged, while a filter name that is not supported gives
    // a null image and not a copy of the input.
    EXPECT_EQ(QVQtImageUtilities::filterImageWithFilterName(image, "Original"), image);
    EXPECT_TRUE(QVQtImageUtilities::filterImageWithFilterName(image, "CISepiaTone").isNull());
}

TEST(QVQtImageUtilitiesTest, IconFileHasOneElementOfTheWidth)
{
    const QImage image = solid(300, 150, Qt::red);
    // Widths without an icon type here are refused with empty data. They are not rounded to a
    // neighbour: 127 does not become 128.
    for (int width : {0, 64, 127, 1024}) {
        EXPECT_TRUE(QVQtImageUtilities::icnsDataWithWidth(image, width).isEmpty()) << width;
    }
    const struct {
        int width;
        const char* type;
    } cases[] = {{128, "ic07"}, {256, "ic08"}, {512, "ic09"}};
    for (const auto& c : cases) {
        const QByteArray data = QVQtImageUtilities::icnsDataWithWidth(image, c.width);
        // Stops the test before the fixed offsets below are read: 8 bytes of file header and 8 of
        // element header come before the PNG data.
        ASSERT_GT(data.size(), 16) << c.width;
        // Lengths are stored with the highest byte first. Each byte goes through uint8_t because
        // char may be signed: 0xFF would otherwise widen to 0xFFFFFFFF and spoil the upper bits.
        auto be32 = [&](int at) {
            return (uint32_t(uint8_t(data[at])) << 24) | (uint32_t(uint8_t(data[at + 1])) << 16) |
                   (uint32_t(uint8_t(data[at + 2])) << 8) | uint32_t(uint8_t(data[at + 3]));
        };
        EXPECT_EQ(data.left(4), QByteArray("icns"));
        EXPECT_EQ(be32(4), uint32_t(data.size()));
        EXPECT_EQ(data.mid(8, 4), QByteArray(c.type));
        // An element's length counts its own 8 header bytes but not the file's 8, so with a single
        // element it is the file size less 8.
        EXPECT_EQ(be32(12), uint32_t(data.size() - 8));
        QImage element;
        ASSERT_TRUE(element.loadFromData(data.mid(16), "PNG"));
        EXPECT_EQ(element.size(), QSize(c.width, c.width));
        // 300 x 150 fitted: transparent above, red in the middle.
        EXPECT_EQ(element.pixelColor(c.width / 2, 2).alpha(), 0);
        // At width 128 the picture becomes 128 x 64 in rows 32 to 95, so row 64 is red and row 2
        // lies above it.
        EXPECT_EQ(element.pixelColor(c.width / 2, c.width / 2), QColor(Qt::red));
    }
}

// A decoder that shares no code with Qt must accept the file. This needs /usr/bin/python3 with
// Pillow installed.
TEST(QVQtImageUtilitiesTest, IconFileOpensInPillow)
{
    TempFolder folder("items-icns");
    ASSERT_TRUE(folder.ok());
    const QByteArray data = QVQtImageUtilities::icnsDataWithWidth(solid(64, 64, Qt::blue), 128);
    const std::string path = folder / "icon.icns";
    {
        // The block closes the file, so its bytes are flushed before the other program opens it.
        QFile file(QString::fromStdString(path));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(data), data.size());
    }
    // Image.open reads little more than the header; im.load() forces the pixels to be decoded, so
    // damaged element data fails here.
    const auto run = testsupport::runProgram(
        {"/usr/bin/python3", "-c",
         "import sys; from PIL import Image; im = Image.open(sys.argv[1]); im.load(); "
         "print(im.format, im.size[0], im.size[1], im.convert('RGBA').getpixel((64, 64)))",
         path});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "ICNS 128 128 (0, 0, 255, 255)\n");
}

TEST(QVQtImageUtilitiesTest, PictureRoundTripAndShapes)
{
    QVRGBAPicture picture;
    picture.width = 2;
    picture.height = 1;
    // Four bytes for each pixel in the order red, green, blue, alpha. The alpha is straight: the
    // second pixel keeps blue at 255 although its alpha is 128.
    picture.rgba = {255, 0, 0, 255, 0, 0, 255, 128};
    const QImage image = QVQtImageUtilities::imageWithPicture(picture);
    EXPECT_EQ(image.pixelColor(0, 0), QColor(255, 0, 0, 255));
    EXPECT_EQ(image.pixelColor(1, 0), QColor(0, 0, 255, 128));
    EXPECT_TRUE(QVQtImageUtilities::imageWithPicture(QVRGBAPicture()).isNull());

    const QImage rounded = QVQtImageUtilities::roundedCornersImage(solid(40, 40, Qt::red), 10);
    EXPECT_EQ(rounded.pixelColor(0, 0).alpha(), 0);
    EXPECT_EQ(rounded.pixelColor(20, 20), QColor(Qt::red));
    EXPECT_TRUE(QVQtImageUtilities::roundedCornersImage(QImage(), 10).isNull());
    // A 2:1 picture fills the square thumbnail up to its corner, unlike imageToFitSize, which
    // would leave transparent bands.
    const QImage thumb = QVQtImageUtilities::thumbnailImage(solid(80, 40, Qt::red), 16);
    EXPECT_EQ(thumb.size(), QSize(16, 16));
    EXPECT_EQ(thumb.pixelColor(0, 0), QColor(Qt::red));
    EXPECT_TRUE(QVQtImageUtilities::thumbnailImage(solid(8, 8, Qt::red), 0).isNull());

    TempFolder folder("items-png");
    const QString path = QString::fromStdString(folder / "a.png");
    ASSERT_TRUE(QVQtImageUtilities::saveAtPath(solid(3, 2, Qt::green), path, 0.5f));
    EXPECT_EQ(QImage(path).size(), QSize(3, 2));
    EXPECT_FALSE(QVQtImageUtilities::saveAtPath(QImage(), path, 0.5f));
    // Picture and size are the same in both calls, so the difference in length can come only from
    // the quality factor.
    const QByteArray low =
        QVQtImageUtilities::QVJPEGDataFromImage(solid(64, 64, Qt::darkCyan), 0.1f);
    const QByteArray high =
        QVQtImageUtilities::QVJPEGDataFromImage(solid(64, 64, Qt::darkCyan), 1.0f);
    EXPECT_FALSE(low.isEmpty());
    EXPECT_LT(low.size(), high.size());
}

} // namespace
