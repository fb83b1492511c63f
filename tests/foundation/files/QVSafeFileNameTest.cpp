// The one rule for names from a PDF in file and part names: letters, digits, '-', '_' and '.'
// survive, every other byte becomes '_', and the result is never "." or "..".
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "foundation/files/QVSafeFileName.h"

namespace {

// One input with its expected name. outSize is the size told to the function, terminator included,
// and may be smaller than the real buffer.
struct SafeNameCase {
    const char* name;
    const char* input; // null: no name at all
    const char* fallback;
    size_t outSize;
    std::string expected;
};

// GoogleTest finds this by argument lookup and prints the case's name in messages instead of its
// raw bytes.
void PrintTo(const SafeNameCase& c, std::ostream* os)
{
    *os << c.name;
}

class SafeFileName : public ::testing::TestWithParam<SafeNameCase> { };

TEST_P(SafeFileName, KeepsLettersDigitsDashUnderscoreAndDot)
{
    const SafeNameCase& c = GetParam();
    char out[64];
    // Leaves no zero byte in the buffer, so the terminator that ends the string below must come
    // from the call.
    std::memset(out, 'Z', sizeof out);
    // Keeps a row from announcing more room than out really has.
    ASSERT_LE(c.outSize, sizeof out);
    const size_t written = QVMakeSafeFileName(c.input, c.fallback, out, c.outSize);
    EXPECT_EQ(std::string(out), c.expected);
    // The returned length leaves out the terminator.
    EXPECT_EQ(written, c.expected.size());
}

// The short buffers show the order of work. With size 4, "abcdef" keeps three bytes and the
// terminator. In "ab\xC3\xA4" the two-byte character would need a fifth byte, so it is dropped
// whole. With size 3, "..x" is cut to "..", which then becomes "__", so the check for dots has to
// hold for the cut name. The case names become part of the test names and must be unique and
// alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Rule, SafeFileName,
    ::testing::Values(SafeNameCase{"Plain", "Im1", "x", 64, "Im1"},
                      SafeNameCase{"KeptPunctuation", "Depth2_F-1.I", "x", 64, "Depth2_F-1.I"},
                      SafeNameCase{"PathSeparators", "../a/b\\c", "x", 64, ".._a_b_c"},
                      SafeNameCase{"Dot", ".", "x", 64, "_"},
                      SafeNameCase{"DotDot", "..", "x", 64, "__"},
                      SafeNameCase{"ThreeDotsAreAName", "...", "x", 64, "..."},
                      SafeNameCase{"SpacesControlsAndSigns", "a b\tc:*?<>|\"", "x", 64,
                                   "a_b_c_______"},
                      SafeNameCase{"LettersOfOtherScripts", "Bild_\xC3\xA4\xC3\x9F\xE6\x97\xA5",
                                   "x", 64, "Bild_\xC3\xA4\xC3\x9F\xE6\x97\xA5"},
                      SafeNameCase{"DigitsOfOtherScripts", "p\xD9\xA3", "x", 64, "p\xD9\xA3"},
                      SafeNameCase{"CombiningMark", "e\xCC\x81", "x", 64, "e\xCC\x81"},
                      // A character that is no letter or digit gives one '_' per byte.
                      SafeNameCase{"Arrow",
                                   "a\xE2\x86\x92"
                                   "b",
                                   "x", 64, "a___b"},
                      SafeNameCase{"DirectionOverride", "\xE2\x80\xAEgpj", "x", 64, "___gpj"},
                      SafeNameCase{"NoBreakSpace",
                                   "a\xC2\xA0"
                                   "b",
                                   "x", 64, "a__b"},
                      SafeNameCase{"FullwidthSolidus",
                                   "a\xEF\xBC\x8F"
                                   "b",
                                   "x", 64, "a___b"},
                      SafeNameCase{"BrokenUtf8", "x\xFF\xC3(\xE2\x82", "x", 64, "x_____"},
                      SafeNameCase{"OverlongSlash", "a\xC0\xAF", "x", 64, "a__"},
                      SafeNameCase{"EncodedSurrogate", "\xED\xA0\x80", "x", 64, "___"},
                      SafeNameCase{"EmptyTakesFallback", "", "Image", 64, "Image"},
                      SafeNameCase{"NullTakesFallback", nullptr, "Image", 64, "Image"},
                      SafeNameCase{"FallbackMadeSafeToo", "", "a/..", 64, "a_.."},
                      SafeNameCase{"NoFallback", nullptr, nullptr, 64, ""},
                      SafeNameCase{"CutByTheBuffer", "abcdef", "x", 4, "abc"},
                      SafeNameCase{"CutBeforeACharacter", "ab\xC3\xA4", "x", 4, "ab"},
                      SafeNameCase{"CutToDotDot", "..x", "x", 3, "__"},
                      SafeNameCase{"RoomForTheTerminatorOnly", "abc", "x", 1, ""}),
    [](const ::testing::TestParamInfo<SafeNameCase>& info) { return info.param.name; });

TEST(SafeFileName, WritesNothingWithoutABuffer)
{
    // A null buffer gives 0 even with a size of 8.
    EXPECT_EQ(QVMakeSafeFileName("abc", nullptr, nullptr, 8), 0u);
    char out[2] = {'Z', 'Z'};
    // With size 0 there is no room even for the terminator, so the 'Z' must survive.
    EXPECT_EQ(QVMakeSafeFileName("abc", nullptr, out, 0), 0u);
    EXPECT_EQ(out[0], 'Z');
}

// Whatever the bytes, the result is a name of one folder entry: no separator, no NUL inside,
// never "." or "..", and only kept ASCII bytes or whole characters beyond ASCII.
TEST(SafeFileName, EveryByteGivesAnEntryName)
{
    // Starts at 1, because a zero first byte would make the input empty and bring in the fallback.
    for (int first = 1; first < 256; ++first) {
        // A second byte of 0 tests the first one alone. '.' can form "..", '/' is a separator, and
        // the last three are UTF-8 continuation bytes that complete a character after a fitting
        // lead byte: 0xC3 0xA9 is a letter, 0xC2 0xA9 a sign.
        for (int second : {0, int('.'), int('/'), 0x80, 0xA9, 0xBF}) {
            const char input[3] = {static_cast<char>(first), static_cast<char>(second), 0};
            // Two input bytes and the terminator fit easily, so no cutting takes part here.
            char out[8];
            QVMakeSafeFileName(input, "f", out, sizeof out);
            const std::string name(out);
            EXPECT_EQ(name.find('/'), std::string::npos) << first << " " << second;
            EXPECT_EQ(name.find('\\'), std::string::npos) << first << " " << second;
            EXPECT_NE(name, ".");
            EXPECT_NE(name, "..");
            EXPECT_FALSE(name.empty());
        }
    }
}

} // namespace
