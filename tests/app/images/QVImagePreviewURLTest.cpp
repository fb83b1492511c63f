/*
 * Copies a small image to a name with a space, previews it by path, and holds that picture against
 * what several spellings of its URL give.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "app/images/QVImagePreview.h"
#include "tests/support/TempFolder.h"

namespace {

// The URL form answers what the path form answers for the file it names, and nothing for
// whatever names no file.
TEST(QVImagePreviewURLTest, FileURLPreviewsTheFileItNames)
{
    testsupport::TempFolder folder("preview-url");
    ASSERT_TRUE(folder.ok());
    const std::string path = folder.path() + "/a b.png";
    // Both streams are temporaries, closed at the end of this statement, so the copy is complete
    // before it is previewed.
    std::ofstream(path, std::ios::binary)
        << std::ifstream(std::string(VC_FIXTURES_DIR) + "/images/gray8.png", std::ios::binary)
               .rdbuf();
    const QVRGBAPicture expected =
        QVImagePreview::imageWithPreviewOfFileAtPath(path, 400, 220, false, "");
    // Without this check an empty expected picture would equal an empty answer and the comparisons
    // below would prove nothing.
    ASSERT_EQ(expected.width, 7);

    const std::string escaped = folder.path() + "/a%20b.png";
    const struct {
        std::string url;
        bool previewed;
    } cases[] = {
        {"file://" + escaped, true},
        {"file://localhost" + escaped, true},
        {path, true},
        {"http://example.com/a.png", false},
        {"", false},
        {"a b.png", false},
        {"file://" + folder.path() + "/none.png", false},
    };
    for (const auto& c : cases) {
        const QVRGBAPicture picture =
            QVImagePreview::imageWithPreviewOfFileAtFileURL(c.url, 400, 220, false, "");
        if (c.previewed) {
            EXPECT_EQ(picture.rgba, expected.rgba) << c.url;
            EXPECT_EQ(picture.height, expected.height) << c.url;
        } else {
            EXPECT_TRUE(picture.isEmpty()) << c.url;
        }
    }
}

} // namespace
