#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/files/QVBase64.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempFolder.h"

namespace {

using testsupport::LogCapture;

std::string encode(const std::string& input, uint64_t lineLength)
{
    Base64EncoderState state;
    base64_init_encodestate(&state);
    state.lineLength = lineLength;
    std::string out(base64_encode_length(input.size(), &state), '?');
    size_t written = base64_encode_block(reinterpret_cast<const unsigned char*>(input.data()),
                                         input.size(), out.data(), &state);
    written += base64_encode_blockend(out.data() + written, &state);
    EXPECT_EQ(written, out.size())
        << "length function disagrees for '" << input << "' line " << lineLength;
    out.resize(written);
    return out;
}

TEST(QVBase64Test, EncodesEveryTailLength)
{
    struct Case {
        std::string input;
        uint64_t lineLength;
        const char* expected;
    } cases[] = {
        {"", 0, ""},
        {"a", 0, "YQ=="},
        {"ab", 0, "YWI="},
        {"abc", 0, "YWJj"},
        {"abcd", 0, "YWJjZA=="},
        {"abcde", 0, "YWJjZGU="},
        {"abcdef", 0, "YWJjZGVm"},
        {std::string("\x00\xFF\xFE", 3), 0, "AP/+"},
        {std::string("\xFB\xEF", 2), 0, "++8="},
        {"abcdef", 4, "YWJj\nZGVm\n"},
        {"abcd", 4, "YWJj\nZA==\n"},
        {"ab", 4, "YWI=\n"},
        {"abcde", 3, "YWJ\njZG\nU=\n"},
        {"", 4, ""},
        {"foobar", 76, "Zm9vYmFy\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(encode(c.input, c.lineLength), c.expected) << c.input << " line " << c.lineLength;
    }
}

TEST(QVBase64Test, GroupsContinueAcrossBlocks)
{
    const std::string input = "The quick brown fox jumps over the lazy dog";
    const std::string whole = encode(input, 10);
    for (size_t cut = 0; cut <= input.size(); ++cut) {
        Base64EncoderState state;
        base64_init_encodestate(&state);
        state.lineLength = 10;
        std::string out(base64_encode_length(input.size(), &state), '?');
        const auto* bytes = reinterpret_cast<const unsigned char*>(input.data());
        size_t written = base64_encode_block(bytes, cut, out.data(), &state);
        written +=
            base64_encode_block(bytes + cut, input.size() - cut, out.data() + written, &state);
        written += base64_encode_blockend(out.data() + written, &state);
        out.resize(written);
        EXPECT_EQ(out, whole) << cut;
    }
}

TEST(QVBase64Test, EncodeLength)
{
    Base64EncoderState state;
    base64_init_encodestate(&state);
    EXPECT_EQ(base64_encode_length(0, &state), 0u);
    EXPECT_EQ(base64_encode_length(4, &state), 8u);
    EXPECT_EQ(base64_encode_length(32768, &state), 43692u);
    EXPECT_EQ(base64_encode_length(SIZE_MAX, &state), 0u);
    state.lineLength = 4;
    EXPECT_EQ(base64_encode_length(4, &state), 10u);
    EXPECT_EQ(base64_encode_length(0, &state), 0u);
    EXPECT_EQ(base64_encode_length(SIZE_MAX / 4 * 3, &state), 0u);
}

TEST(QVBase64Test, EncodeValue)
{
    EXPECT_EQ(base64_encode_value(0), 'A');
    EXPECT_EQ(base64_encode_value(26), 'a');
    EXPECT_EQ(base64_encode_value(62), '+');
    EXPECT_EQ(base64_encode_value(63), '/');
    EXPECT_EQ(base64_encode_value(64), '=');
    EXPECT_EQ(base64_encode_value(static_cast<char>(0xC0)), '=');
}

TEST(QVBase64Test, MIMETypes)
{
    struct Case {
        const char* path;
        const char* mime;
    } cases[] = {
        {"a.png", "image/png"},       {"photo.JPEG", "image/jpeg"},
        {"x.jpg", "image/jpeg"},      {"x.Gif", "image/gif"},
        {"d/x.svg", "image/svg+xml"}, {"x.webp", "image/webp"},
        {"x.bmp", "image/bmp"},       {"x.ico", "image/x-icon"},
        {"x.jpeg2", nullptr},         {"dir.v2/file", nullptr},
        {"noext", nullptr},           {"x.", nullptr},
        {"x.pngpngpngpng", nullptr},  {"archive.tar.png", "image/png"},
    };
    for (const Case& c : cases) {
        const char* mime = QVBase64Converter::GetMIMEType(c.path);
        if (c.mime) {
            EXPECT_STREQ(mime, c.mime) << c.path;
        } else {
            EXPECT_EQ(mime, nullptr) << c.path;
        }
    }
    EXPECT_EQ(QVBase64Converter::GetMIMEType(nullptr), nullptr);
}

class QVBase64FileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(temp.ok());
        dir = temp.path();
    }

    std::string makeFile(const char* name, size_t size)
    {
        const std::string path = dir + "/" + name;
        std::ofstream out(path, std::ios::binary);
        for (size_t i = 0; i < size; ++i) {
            out.put(static_cast<char>(i * 7));
        }
        return path;
    }

    testsupport::TempFolder temp{"qvbase64"};
    std::string dir;
};

TEST_F(QVBase64FileTest, DataURLAtTheSizeLimit)
{
    const std::string path = makeFile("limit.png", 32768);
    size_t length = 0;
    char* url = QVBase64Converter::ReadFileToBase64EncodedDataURL(path.c_str(), length, false);
    ASSERT_NE(url, nullptr);
    const std::string header = "data:image/png;base64,";
    EXPECT_EQ(std::string(url, header.size()), header);
    EXPECT_EQ(length, 43692u);
    EXPECT_EQ(std::strlen(url), header.size() + 43692);
    // 32,768 = 3 x 10,922 + 2: the last group carries one '='.
    EXPECT_EQ(url[header.size() + length - 1], '=');
    EXPECT_NE(url[header.size() + length - 2], '=');
    delete[] url;
}

TEST_F(QVBase64FileTest, OverTheLimitRefusedUnlessForced)
{
    const std::string path = makeFile("big.png", 32769);
    size_t length = 12345;
    {
        LogCapture capture;
        EXPECT_EQ(QVBase64Converter::ReadFileToBase64EncodedDataURL(path.c_str(), length, false),
                  nullptr);
        EXPECT_EQ(QVBase64Converter::ReadFileToBase64EncodedBuffer(path.c_str(), length, false),
                  nullptr);
        const std::string message = "文件大小超过限制（最大支持32KB）\n";
        EXPECT_EQ(capture.finish(), message + message);
    }
    EXPECT_EQ(length, 12345u);

    char* forced = QVBase64Converter::ReadFileToBase64EncodedBuffer(path.c_str(), length, true);
    ASSERT_NE(forced, nullptr);
    EXPECT_EQ(length, 43692u);
    EXPECT_EQ(std::strlen(forced), length);
    EXPECT_EQ(std::string(forced + length - 4), "8vkA"); // F2 F9 00
    delete[] forced;
}

TEST_F(QVBase64FileTest, DataURLHeaders)
{
    struct Case {
        const char* name;
        const char* header;
    } cases[] = {{"photo.JPEG", "data:image/jpeg;base64,"},
                 {"x.jpeg2", "data:application/octet-stream;base64,"},
                 {"noext", "data:application/octet-stream;base64,"}};
    for (const Case& c : cases) {
        const std::string path = makeFile(c.name, 2);
        size_t length = 0;
        char* url = QVBase64Converter::ReadFileToBase64EncodedDataURL(path.c_str(), length, false);
        ASSERT_NE(url, nullptr);
        EXPECT_EQ(std::string(url), std::string(c.header) + "AAc=") << c.name;
        EXPECT_EQ(length, 4u);
        delete[] url;
    }
    const std::string empty = makeFile("empty.gif", 0);
    size_t length = 99;
    char* url = QVBase64Converter::ReadFileToBase64EncodedDataURL(empty.c_str(), length, false);
    ASSERT_NE(url, nullptr);
    EXPECT_STREQ(url, "data:image/gif;base64,");
    EXPECT_EQ(length, 0u);
    delete[] url;
}

TEST_F(QVBase64FileTest, UnreadableFiles)
{
    size_t length = 7;
    const std::string missing = dir + "/missing.png";
    EXPECT_EQ(QVBase64Converter::ReadFileToBase64EncodedDataURL(missing.c_str(), length, true),
              nullptr);
    EXPECT_EQ(QVBase64Converter::ReadFileToBase64EncodedBuffer(missing.c_str(), length, false),
              nullptr);
    EXPECT_EQ(QVBase64Converter::ReadFileToBase64EncodedBuffer(nullptr, length, false), nullptr);
    // A folder opens but cannot be read completely.
    EXPECT_EQ(QVBase64Converter::ReadFileToBase64EncodedBuffer(dir.c_str(), length, true), nullptr);
    EXPECT_EQ(length, 7u);
}

TEST_F(QVBase64FileTest, SizeTestsByPath)
{
    const std::string path = makeFile("s.bin", 100);
    EXPECT_TRUE(QVBase64Converter::IsFileSizeAcceptable(path.c_str(), 100));
    {
        LogCapture capture;
        EXPECT_FALSE(QVBase64Converter::IsFileSizeAcceptable(path.c_str(), 99));
        EXPECT_EQ(capture.finish(), "文件大小超过限制（最大支持32KB）\n");
    }
    LogCapture capture;
    errno = 0;
    EXPECT_FALSE(QVBase64Converter::IsFileSizeAcceptable((dir + "/none").c_str(), 100));
    EXPECT_EQ(capture.finish(), "无法打开文件: No such file or directory\n");
    // Without a log handler the refusal is silent.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(QVBase64Converter::IsFileSizeAcceptable(path.c_str(), 99));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

} // namespace
