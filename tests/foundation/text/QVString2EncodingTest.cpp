/*
 * Tests charset detection with uchardet and conversion to and from UTF-8, for whole files, open
 * streams and memory buffers. Fixture texts in known encodings are detected, mapped to a table
 * number, converted and compared with a stored expected text. Detection and the number table are
 * separate steps, so a file can convert correctly while its number is -1. Many functions return
 * malloc-style buffers that the tests free, and failures show up as null, -1, false or an empty
 * string depending on the function.
 */
#include <gtest/gtest.h>
#include <uchardet/uchardet.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "foundation/core/QVAutoReleasePoolManager.h"
#include "foundation/text/QVString2Encoding.h"
#include "tests/support/ReadFile.h"
#include "tests/support/TempFolder.h"

namespace {

std::string fixture(const std::string& name)
{
    return std::string(VC_FIXTURES_DIR) + "/encodings/" + name;
}

std::string readFile(const std::string& path)
{
    return testsupport::readFile(path);
}

// Changes ASCII letters only, independent of the locale, which is enough for charset names.
std::string upper(std::string s)
{
    for (char& c : s) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return s;
}

class QVString2EncodingTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes gtest skip the test body, so no test writes into a folder
    // that could not be created.
    void SetUp() override { ASSERT_TRUE(folder_.ok()); }
    std::string temp(const std::string& name) { return folder_.file(name); }
    QVAutoReleasePoolScope pool;
    testsupport::TempFolder folder_{"vc-enc"};
};

struct FileCase {
    const char* file;
    const char* detected; // uchardet's name, compared ignoring case
    // Both UTF-16 files share one number, because the detected name does not tell the byte orders
    // apart.
    int encoding;         // table number, -1 when the name is not in the table
};

// uchardet names EUC-KR text by its superset UHC, which iconv converts as well.
const FileCase kFiles[] = {
    {"utf8", "UTF-8", 0x8000100},
    {"utf8-bom", "UTF-8", 0x8000100},
    {"utf16le-bom", "UTF-16", 0x100},
    {"utf16be-bom", "UTF-16", 0x100},
    {"gb18030", "GB18030", 0x632},
    {"shift_jis", "SHIFT_JIS", 0xA01},
    {"euc-kr", "UHC", -1},
    {"windows-1252", "WINDOWS-1252", 0x500},
    {"iso-8859-5", "ISO-8859-5", 0x205},
};

TEST_F(QVString2EncodingTest, DetectsAndConvertsEachEncoding)
{
    for (const FileCase& c : kFiles) {
        SCOPED_TRACE(c.file);
        std::string in = fixture(std::string(c.file) + ".txt");
        const char* name = QVStringDetectEncodePath(in.c_str());
        // Has to stop the test when it fails, since building a std::string from a null name on the
        // next line would be undefined.
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(upper(name), c.detected);
        EXPECT_EQ(QVString2Encoding::FileEncodingAtPath(in.c_str()), c.encoding);

        std::string out = temp(std::string(c.file) + ".out");
        ASSERT_TRUE(QVStringConvert2UTF8File(in.c_str(), out.c_str()));
        std::string converted = readFile(out);
        EXPECT_EQ(converted, readFile(fixture(std::string(c.file) + ".expected")));
        EXPECT_NE(converted.compare(0, 3, "\xEF\xBB\xBF"), 0) << "byte order mark written";
    }
}

// The existing "keep" must survive both an empty and a missing source, so the output file may not
// be opened for writing before the conversion has succeeded.
TEST_F(QVString2EncodingTest, FailedConversionLeavesOutputUntouched)
{
    std::string empty = temp("empty.txt");
    FILE* f = fopen(empty.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fclose(f);
    std::string out = temp("kept.txt");
    f = fopen(out.c_str(), "wb");
    fputs("keep", f);
    fclose(f);
    EXPECT_FALSE(QVStringConvert2UTF8File(empty.c_str(), out.c_str()));
    EXPECT_FALSE(QVStringConvert2UTF8File(folder_.file("missing.txt").c_str(), out.c_str()));
    EXPECT_EQ(readFile(out), "keep");
    EXPECT_EQ(QVStringDetectEncodePath(empty.c_str()), nullptr);
    EXPECT_EQ(QVStringDetectEncodePath(folder_.file("missing.txt").c_str()), nullptr);
    EXPECT_EQ(QVString2Encoding::FileEncodingAtPath(empty.c_str()), -1);
}

// Builds texts of exactly n bytes: as many three-byte characters as fit, then 'a' as padding. For
// 512 that is 170 characters and two letters. For 513 it is 171 characters, so a cut after 512
// bytes falls inside the last one, which must not spoil the detection.
TEST_F(QVString2EncodingTest, ShortAndLongTextsStayInBounds)
{
    EXPECT_EQ(QVString2Encoding::FileEncodingOfChar("中文文本的编码是什么"), 0x8000100);
    EXPECT_EQ(QVString2Encoding::FileEncodingOfChar(""), -1);
    EXPECT_EQ(QVString2Encoding::FileEncodingOfChar(nullptr), -1);
    char empty[] = "";
    EXPECT_EQ(QVStringDetectEncodeData(empty), nullptr);
    // Lengths around the 512-byte window and far beyond the 2,048-byte one.
    for (size_t n : {1u, 2u, 255u, 256u, 511u, 512u, 513u, 700u, 5000u}) {
        std::string text;
        while (text.size() + 3 <= n) {
            text += "中";
        }
        while (text.size() < n) {
            text += 'a';
        }
        std::vector<char> buf(text.begin(), text.end());
        // QVStringDetectEncodeData gets no length, so the buffer has to end in a zero byte.
        buf.push_back(0);
        const char* name = QVStringDetectEncodeData(buf.data());
        ASSERT_NE(name, nullptr) << n;
        // At 1 and 2 bytes no three-byte character fits and the text is plain ASCII, so a name is
        // required but not UTF-8 itself.
        if (n >= 255) {
            EXPECT_EQ(upper(name), "UTF-8") << n;
        }
        size_t outLen = 0;
        unsigned* wide = echarReadChar(buf.data(), n, &outLen);
        if (n >= 255) {
            ASSERT_NE(wide, nullptr) << n;
            EXPECT_EQ(wide[0], 0x4E2Du);
        }
        // Runs for the short texts as well, where wide may be null; free accepts that.
        free(wide);
    }
}

// Ownership of the detector depends on the result: a match has already deleted it, while after -1
// the caller must do so. Hence the charset name is read before the call, and the second half
// creates a new detector.
TEST_F(QVString2EncodingTest, MatchEncodeIgnoresCase)
{
    std::string sjis = readFile(fixture("shift_jis.txt"));
    uchardet_t detector = uchardet_new();
    uchardet_handle_data(detector, sjis.data(), sjis.size());
    // Marks the end of the input so that uchardet settles on a charset; the name is asked for
    // after that.
    uchardet_data_end(detector);
    ASSERT_STREQ(uchardet_get_charset(detector), "SHIFT_JIS");
    EXPECT_EQ(matchEncode(detector), 0xA01); // deleted by matchEncode

    std::string korean = readFile(fixture("euc-kr.txt"));
    detector = uchardet_new();
    uchardet_handle_data(detector, korean.data(), korean.size());
    uchardet_data_end(detector);
    EXPECT_EQ(matchEncode(detector), -1); // not found: still ours
    uchardet_delete(detector);
}

TEST_F(QVString2EncodingTest, BufferConversions)
{
    char utf8[] = "A中\xF0\x9F\x98\x80";
    size_t outLen = 0;
    unsigned* wide = utf8conv2echar(utf8, strlen(utf8), &outLen);
    ASSERT_NE(wide, nullptr);
    // The length is in bytes: three code points of four bytes each, the last one stored whole and
    // not as a surrogate pair. The zero element behind them is not counted.
    EXPECT_EQ(outLen, 12u);
    EXPECT_EQ(wide[0], 0x41u);
    EXPECT_EQ(wide[1], 0x4E2Du);
    EXPECT_EQ(wide[2], 0x1F600u);
    EXPECT_EQ(wide[3], 0u);
    EXPECT_EQ(estrlen(wide), 3u);
    char* back = convert2UTF8(wide, &outLen);
    ASSERT_NE(back, nullptr);
    EXPECT_STREQ(back, utf8);
    EXPECT_EQ(outLen, strlen(utf8));
    // Takes the address of the pointer so that it can clear it after freeing, unlike the plain
    // free used for wide.
    free_str(reinterpret_cast<void**>(&back));
    EXPECT_EQ(back, nullptr);
    free(wide);

    EXPECT_EQ(UTFtoGBK("中文"), "\xD6\xD0\xCE\xC4");
    EXPECT_EQ(GBKToUTF8("\xD6\xD0\xCE\xC4"), "中文");
    // Bytes that are not valid GBK give an empty string, not a partial text.
    EXPECT_EQ(GBKToUTF8("\xFF\xFF"), "");
    char in[] = "中";
    char out[8];
    EXPECT_EQ(u2g(in, 3, out, sizeof out), 0);
    EXPECT_EQ(std::string(out), "\xD6\xD0");
    EXPECT_EQ(code_convert("no-such-charset", "utf-8", in, 3, out, sizeof out), -1);
    // In UTF-16 this character takes two bytes, so a single byte of room must be reported as
    // failure.
    EXPECT_EQ(code_convert("utf-8", "utf-16le", in, 3, out, 1), -1); // too little room

    char latin[] = "caf\xE9";
    char* converted = _convertData2UTF8(latin, 4, &outLen, "ISO-8859-1");
    ASSERT_NE(converted, nullptr);
    EXPECT_STREQ(converted, "café");
    free(converted);
    EXPECT_EQ(_convertData2UTF8(latin, 4, &outLen, "no-such-charset"), nullptr);
    // The first two bytes of a three-byte character: an incomplete sequence at the end fails the
    // conversion and does not return what came before.
    char bad[] = "\xE4\xB8";
    EXPECT_EQ(_convertData2UTF8(bad, 2, &outLen, "UTF-8"), nullptr);
}

TEST_F(QVString2EncodingTest, FileReading)
{
    FILE* f = fopen(fixture("gb18030.txt").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    // A position other than the start shows that getFileSize puts the stream back where it was.
    fseek(f, 10, SEEK_SET);
    long size = getFileSize(f);
    EXPECT_EQ(size, static_cast<long>(readFile(fixture("gb18030.txt")).size()));
    EXPECT_EQ(ftell(f), 10);
    size_t len = 0;
    char* all = charReadFile(f, &len);
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(len, static_cast<size_t>(size));
    // The buffer is one byte longer than the reported length, to hold a terminator.
    EXPECT_EQ(all[len], 0);
    // charReadFile reads from the start even though the stream stood at 10, and leaves it rewound,
    // so echarReadFile can use the same stream next.
    EXPECT_EQ(ftell(f), 0);
    free(all);
    unsigned* wide = echarReadFile(f, &len);
    ASSERT_NE(wide, nullptr);
    char* utf8 = convert2UTF8(wide, &len);
    ASSERT_NE(utf8, nullptr);
    EXPECT_EQ(std::string(utf8), readFile(fixture("gb18030.expected")));
    free(utf8);
    free(wide);
    fclose(f);
}

// These answers do not follow the file: a missing path and the Shift_JIS fixture both give
// 0x8000100, although FileEncodingAtPath reports 0xA01 for the latter. Callers that need the real
// encoding have to use the detecting functions.
TEST_F(QVString2EncodingTest, FixedAnswers)
{
    QVString missing("/nonexistent/file.txt");
    EXPECT_EQ(QVString2Encoding::ContentTextCharSet(&missing), 0);
    EXPECT_EQ(QVString2Encoding::ContentTextEncoding(&missing), 0x8000100);
    QVString real(fixture("shift_jis.txt").c_str());
    EXPECT_EQ(QVString2Encoding::ContentTextEncoding(&real), 0x8000100);
    EXPECT_EQ(CFStringConvertEncodingToQVString2Encoding(0x8000100), 4);
    EXPECT_EQ(CFStringConvertEncodingToQVString2Encoding(0), 4);
}

} // namespace
