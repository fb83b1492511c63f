/*
 * Reads the properties of one image per row and compares them with a table, then checks that paths
 * which are no image give no value at all.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/images/QVImageProperties.h"

namespace {

struct PropertiesCase {
    const char* file;
    uint64_t width, height;
    double dpi; // both axes
    int depth;
    const char* model;
    bool alpha;
    int orientation;
};

TEST(QVImagePropertiesTest, HeaderFactsPerKind)
{
    // The 96 in the row for the image without a resolution is the value used when the file states
    // none.
    const PropertiesCase cases[] = {
        {"wide-600x300.png", 600, 300, 200, 8, "RGB", false, 1},    // pHYs
        {"square-300-72dpi.jpg", 300, 300, 72, 8, "RGB", false, 1}, // JFIF
        {"jfif-150-exif6.jpg", 40, 20, 150, 8, "Gray", false, 6},   // JFIF and Exif
        {"cmyk-72dpi.tiff", 30, 20, 72, 8, "CMYK", false, 1},
        {"alpha-24x12.png", 24, 12, 96, 8, "RGB", true, 1},   // states no resolution
        {"indexed-16x8.bmp", 16, 8, 120, 8, "RGB", false, 1}, // pixels per metre
    };
    for (const PropertiesCase& c : cases) {
        SCOPED_TRACE(c.file);
        const auto properties =
            QVImagePropertiesAtPath(std::string(VC_FIXTURES_DIR) + "/items/images/" + c.file);
        // Stops here when there is no value, because the lines below dereference it.
        ASSERT_TRUE(properties.has_value());
        EXPECT_EQ(properties->pixelWidth, c.width);
        EXPECT_EQ(properties->pixelHeight, c.height);
        // PNG and BMP store whole pixels per metre, so the way back is not exact: 120 dpi is
        // 4724.4, stored as 4724, which reads as 119.99.
        EXPECT_NEAR(properties->dpiWidth, c.dpi, 0.05);
        EXPECT_NEAR(properties->dpiHeight, c.dpi, 0.05);
        EXPECT_EQ(properties->depth, c.depth);
        EXPECT_EQ(properties->colorModel, c.model);
        EXPECT_EQ(properties->hasAlpha, c.alpha);
        EXPECT_EQ(properties->orientation, c.orientation);
    }
}

TEST(QVImagePropertiesTest, NoneForWhatIsNoImage)
{
    // Besides files that are not images, the list holds a folder and a missing file, so the path
    // itself may be unusable too.
    for (const std::string& path : {std::string(VC_FIXTURES_DIR) + "/items/text-named.pdf",
                                    std::string(VC_FIXTURES_DIR) + "/items/truncated.pdf",
                                    std::string(VC_FIXTURES_DIR) + "/items/images",
                                    std::string(VC_FIXTURES_DIR) + "/none.png", std::string()}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(QVImagePropertiesAtPath(path).has_value());
    }
}

} // namespace
