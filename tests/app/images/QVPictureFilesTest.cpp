/*
 * Saves small grey pictures in several formats and reads the files back: the JPEG's header bytes
 * must show the resolution, and the other formats must produce some content. The failure test
 * checks the message on stderr and that no file is left at the path.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <limits>
#include <string>

#include "app/images/QVPictureFiles.h"
#include "tests/support/ReadFile.h"
#include "tests/support/TempFolder.h"

namespace {

using testsupport::TempFolder;

QVRGBAPicture grey(int width, int height)
{
    QVRGBAPicture picture;
    picture.width = width;
    picture.height = height;
    // All four bytes are 0x80, alpha included, so the picture is half transparent.
    picture.rgba.assign(size_t(width) * size_t(height) * 4, 0x80);
    return picture;
}

int be16(const std::string& bytes, size_t at)
{
    // The casts stop a negative char from spreading its sign: bytes 00 96 give 150, where a signed
    // 0x96 would give -106.
    return (uint8_t(bytes[at]) << 8) | uint8_t(bytes[at + 1]);
}

TEST(QVPictureFilesTest, ResolutionIsTruncatedIntoTheFile)
{
    TempFolder folder("items-save");
    ASSERT_TRUE(folder.ok());
    const std::string path = folder / "a.jpg";
    ASSERT_TRUE(QVPictureFiles::saveCGImage(grey(8, 4), path, 150.9, 96.2, "jpeg", 0.9f));
    const std::string bytes = testsupport::readFile(path);
    // JFIF APP0: "JFIF\0", version, units (1 = dots per inch), X and Y density.
    ASSERT_GT(bytes.size(), 18u);
    // The text starts at 6, after two bytes each for the start marker, the APP0 marker and the
    // segment length. The explicit length 5 keeps the zero byte in the comparison.
    ASSERT_EQ(bytes.substr(6, 5), std::string("JFIF\0", 5));
    EXPECT_EQ(bytes[13], 1);
    // 150.9 has to come out as 150; rounding would give 151.
    EXPECT_EQ(be16(bytes, 14), 150);
    EXPECT_EQ(be16(bytes, 16), 96);
    for (const char* type : {"png", "tiff", "bmp"}) {
        const std::string file = folder / (std::string("b.") + type);
        EXPECT_TRUE(QVPictureFiles::saveCGImage(grey(8, 4), file, 72, 72, type, 1)) << type;
        EXPECT_GT(testsupport::readFile(file).size(), 0u) << type;
    }
}

TEST(QVPictureFilesTest, FailuresSayWhy)
{
    TempFolder folder("items-save-fail");
    ASSERT_TRUE(folder.ok());
    // The first four rows fail before anything is written; the last has usable input and fails at
    // the missing folder, hence its different message.
    const struct {
        QVRGBAPicture picture;
        std::string path;
        double dpi;
        const char* type;
        const char* message;
    } cases[] = {
        {QVRGBAPicture(), folder / "a.png", 72, "png", "Couldn't create image destination!\n"},
        {grey(4, 4), folder / "a.xyz", 72, "xyz", "Couldn't create image destination!\n"},
        {grey(4, 4), folder / "a.png", 0, "png", "Couldn't create image destination!\n"},
        {grey(4, 4), folder / "a.png", std::numeric_limits<double>::quiet_NaN(), "png",
         "Couldn't create image destination!\n"},
        {grey(4, 4), folder / "missing/a.png", 72, "png", "Couldn't write image to file!\n"},
    };
    for (const auto& c : cases) {
        // The capture is restarted in each round, so every case is compared with its own message
        // alone.
        testing::internal::CaptureStderr();
        EXPECT_FALSE(QVPictureFiles::saveCGImage(c.picture, c.path, c.dpi, c.dpi, c.type, 1));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message) << c.path;
        struct stat st;
        EXPECT_NE(stat(c.path.c_str(), &st), 0) << c.path;
    }
}

} // namespace
