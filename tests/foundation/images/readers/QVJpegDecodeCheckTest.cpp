#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "foundation/images/QVJpegUtils.h"
#include "foundation/images/readers/QVJpegDecodeCheck.h"
#include "tests/foundation/images/ImageTestSupport.h"

namespace {

using Bytes = std::vector<unsigned char>;

Bytes photo(const std::string& path)
{
    std::vector<unsigned char> rgb(64 * 48 * 3);
    for (size_t i = 0; i < rgb.size(); ++i) {
        rgb[i] = static_cast<unsigned char>(i * 7 % 251);
    }
    EXPECT_EQ(jpeg_utils_save_buffer_rgb_to_jpeg(path.c_str(), rgb.data(), 64, 48, 90), 1);
    return imagetest::readFile(path);
}

} // namespace

TEST(QVJpegDecodeCheck, AWholeFileDecodesAndDamageIsNamedInLibjpegsWords)
{
    imagetest::TempDir dir;
    const Bytes good = photo(dir / "a.jpg");
    std::string reason;
    EXPECT_TRUE(QVJpegDecodes(good.data(), good.size(), &reason)) << reason;

    Bytes damaged = good;
    // Coded data replaced by a marker that may not stand there.
    damaged[damaged.size() / 2] = 0xFF;
    damaged[damaged.size() / 2 + 1] = 0xD0 + 5;
    const Bytes half(good.begin(), good.begin() + long(good.size() / 2));
    // A frame header of 65535 x 65535 pixels and nothing else.
    const Bytes headerOnly = {0xFF, 0xD8, 0xFF, 0xC0, 0x00, 0x11, 0x08, 0xFF,
                              0xFF, 0xFF, 0xFF, 0x03, 0x01, 0x11, 0x00, 0x02,
                              0x11, 0x00, 0x03, 0x11, 0x00, 0xFF, 0xD9};
    struct Case {
        const char* what;
        Bytes bytes;
        const char* reason;
    };
    const Case cases[] = {
        {"empty", {}, "the file is empty"},
        {"not a JPEG", {0x98, 0xBF, 0xAF, 0x16}, "Not a JPEG file: starts with 0x98 0xbf"},
        {"cut in half", half, "Premature end of JPEG file"},
        {"a header alone", headerOnly, "Invalid JPEG file structure: missing SOS marker"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(QVJpegDecodes(c.bytes.data(), c.bytes.size(), &reason));
        EXPECT_EQ(reason, c.reason);
    }
    EXPECT_FALSE(QVJpegDecodes(damaged.data(), damaged.size(), &reason));
    EXPECT_NE(reason.find("Corrupt JPEG data"), std::string::npos) << reason;
}

TEST(QVJpegDecodeCheck, AForgedProgressiveHeaderCannotAskForGigabytes)
{
    // Progressive, 60000 x 60000, three components: its coefficients alone would take some
    // 20 GB. A scan header follows with a little data.
    const Bytes forged = {0xFF, 0xD8, 0xFF, 0xC2, 0x00, 0x11, 0x08, 0xEA, 0x60, 0xEA, 0x60,
                          0x03, 0x01, 0x11, 0x00, 0x02, 0x11, 0x00, 0x03, 0x11, 0x00, 0xFF,
                          0xC4, 0x00, 0x14, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                          0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                          0xFF, 0xDA, 0x00, 0x0C, 0x03, 0x01, 0x00, 0x02, 0x00, 0x03, 0x00,
                          0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xD9};
    std::string reason;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(QVJpegDecodes(forged.data(), forged.size(), &reason));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_EQ(reason, "the picture needs more memory to decode than a JPEG is given");
}
