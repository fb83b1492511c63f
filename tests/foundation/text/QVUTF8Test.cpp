/*
 * Checks the free UTF-8 functions: conversion to and from UTF-16, UTF-32 and wchar_t, validity,
 * categories, case mapping, normalization, stepping by character, and the table of composition
 * records. The converting functions take and return sizes in bytes, only measure when the target
 * is null, and report through an error value, where -3 means that the target was full. Malformed
 * input is replaced by U+FFFD and the conversion goes on. Parameterized tests hold the larger
 * tables, with expected bytes written as hex where they would not print well. The last test runs
 * the normalizer over the Unicode conformance data, which a Python process unpacks.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/text/QVUTF8.h"
#include "foundation/text/QVUnicodeTables.h"
#include "tests/support/RunProgram.h"

namespace {

// Takes an explicit size because UTF-16 and UTF-32 output is full of zero bytes.
std::string bytes(const void* data, size_t size)
{
    return std::string(static_cast<const char*>(data), size);
}

std::string hex(const std::string& s)
{
    std::string out;
    // Two digits, a space and the closing zero.
    char part[4];
    // The unsigned type matters: a negative char would widen to int and print as FFFFFFC3 instead
    // of C3.
    for (unsigned char c : s) {
        std::snprintf(part, sizeof part, "%02X ", c);
        out += part;
    }
    // Drops the space after the last byte; pop_back on an empty string is undefined, hence the
    // test.
    if (!out.empty()) {
        out.pop_back();
    }
    return out;
}

struct Utf8To16Case {
    const char* name;
    std::string input;
    // In bytes, not units: 32 is the full size of the 16-unit target.
    size_t targetSize;
    // The bytes as they lie in memory on a little-endian machine, so U+20AC reads "AC 20".
    const char* expectedHex;
    int32_t expectedError;
};

void PrintTo(const Utf8To16Case& c, std::ostream* os)
{
    *os << c.name;
}

class Utf8ToUtf16 : public ::testing::TestWithParam<Utf8To16Case> { };

TEST_P(Utf8ToUtf16, WritesUnitsAndError)
{
    const Utf8To16Case& c = GetParam();
    utf16_t target[16] = {};
    // No row expects 99, so a call that fails to set the error is noticed.
    int32_t error = 99;
    const size_t written =
        utf8toutf16(c.input.data(), c.input.size(), target, c.targetSize, &error);
    EXPECT_EQ(hex(bytes(target, written)), c.expectedHex);
    EXPECT_EQ(error, c.expectedError);
}

// With 7 bytes of room, "A" and "€" take 4, and the emoji's pair needs 4 more where 3 are left, so
// it is left out whole. A malformed sequence gives a single U+FFFD for all its bytes, even in the
// five-byte form, while 0xFF and 0xFE give one each. None of this sets the error. Literals are
// split where a following "a" or "b" would be read as a hex digit.
INSTANTIATE_TEST_SUITE_P(
    Cases, Utf8ToUtf16,
    ::testing::Values(Utf8To16Case{"AsciiEuroEmoji", "A\xE2\x82\xAC\xF0\x9F\x98\x80", 32,
                                   "41 00 AC 20 3D D8 00 DE", 0},
                      Utf8To16Case{"TargetTooSmall", "A\xE2\x82\xAC\xF0\x9F\x98\x80", 7,
                                   "41 00 AC 20", -3},
                      Utf8To16Case{"EmptyInput", "", 32, "FD FF", -1},
                      Utf8To16Case{"StrayContinuation",
                                   "\x80"
                                   "a",
                                   32, "FD FF 61 00", 0},
                      Utf8To16Case{"CutAtEnd", "a\xE4\xB8", 32, "61 00 FD FF", 0},
                      Utf8To16Case{"CutBeforeAscii",
                                   "\xE4\xB8"
                                   "a",
                                   32, "FD FF 61 00", 0},
                      Utf8To16Case{"CutBeforeLead", "\xE4\xB8\xC3\xA9", 32, "FD FF E9 00", 0},
                      Utf8To16Case{"Overlong", "\xC0\xAF", 32, "FD FF", 0},
                      Utf8To16Case{"OverlongThree", "\xE0\x80\xAF", 32, "FD FF", 0},
                      Utf8To16Case{"Surrogate", "\xED\xA0\x80", 32, "FD FF", 0},
                      Utf8To16Case{"AboveMax", "\xF4\x90\x80\x80", 32, "FD FF", 0},
                      Utf8To16Case{"FiveByteForm",
                                   "\xF8\x88\x80\x80\x80"
                                   "b",
                                   32, "FD FF 62 00", 0},
                      Utf8To16Case{"LeadFF", "\xFF\xFE", 32, "FD FF FD FF", 0}),
    [](const auto& info) { return info.param.name; });

TEST(QVUTF8, EmptyInputWithNullTargetAnswersReplacementSize)
{
    int32_t error = 0;
    // Empty input counts as an error and asks for one U+FFFD, which takes 2 bytes in UTF-16, 4 in
    // UTF-32 and 3 in UTF-8. With a null target only that size is returned.
    EXPECT_EQ(utf8toutf16("", 0, nullptr, 0, &error), 2u);
    EXPECT_EQ(error, -1);
    EXPECT_EQ(utf8toutf32("", 0, nullptr, 0, &error), 4u);
    EXPECT_EQ(utf8toupper("", 0, nullptr, 0, &error), 3u);
}

TEST(QVUTF8, NullInputAndOverlapAreRefused)
{
    int32_t error = 0;
    utf16_t target[4];
    EXPECT_EQ(utf8toutf16(nullptr, 3, target, sizeof target, &error), 0u);
    EXPECT_EQ(error, -1);
    char buffer[16] = "hello";
    // The target starts inside the five input bytes, so writing would destroy text not yet read;
    // the call refuses with -4 and writes nothing.
    EXPECT_EQ(utf8toupper(buffer, 5, buffer + 1, 10, &error), 0u);
    EXPECT_EQ(error, -4);
    // The same array, but the target begins at byte 8 and the input ends at byte 5, so the ranges
    // do not meet.
    EXPECT_EQ(utf8toupper(buffer, 5, buffer + 8, 8, &error), 5u);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(std::string(buffer + 8, 5), "HELLO");
}

TEST(QVUTF8, Utf8ToUtf32AndWide)
{
    // Three whole characters and a cut sequence: four units, hence 16 bytes in UTF-32.
    const std::string input = "a\xC3\xA9\xF0\x9F\x98\x80\xE4\xB8";
    utf32_t target[8] = {};
    int32_t error = 1;
    ASSERT_EQ(utf8toutf32(input.data(), input.size(), target, sizeof target, &error), 16u);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(target[0], 0x61u);
    EXPECT_EQ(target[1], 0xE9u);
    EXPECT_EQ(target[2], 0x1F600u);
    EXPECT_EQ(target[3], 0xFFFDu);
    wchar_t wide[8] = {};
    // Gives the same 16 bytes because wchar_t is taken to have four bytes, as on Linux.
    ASSERT_EQ(utf8towide(input.data(), input.size(), wide, sizeof wide, &error), 16u);
    EXPECT_EQ(std::wstring(wide, 4), std::wstring(L"a\u00E9\U0001F600\uFFFD"));
}

struct UnitsToUtf8Case {
    const char* name;
    // Held as 32-bit values so that the UTF-16 and the UTF-32 tests can share the struct.
    std::vector<uint32_t> units;
    size_t extraBytes; // bytes of a cut unit after the whole ones
    const char* expectedHex;
    int32_t expectedError;
};

void PrintTo(const UnitsToUtf8Case& c, std::ostream* os)
{
    *os << c.name;
}

class Utf16ToUtf8 : public ::testing::TestWithParam<UnitsToUtf8Case> { };

TEST_P(Utf16ToUtf8, WritesBytesAndError)
{
    const UnitsToUtf8Case& c = GetParam();
    // Narrows each value to 16 bits; the rows for this test hold only values that fit.
    std::vector<utf16_t> units(c.units.begin(), c.units.end());
    // Keeps the read of a cut unit inside the vector. Its bytes are 'B', so one taken for text
    // would show up as 42 in the output.
    units.push_back(0x4242); // source of the cut unit's byte
    char target[32];
    int32_t error = 99;
    // The source size is in bytes: one unit and one extra byte make 3, which must give "A" and one
    // U+FFFD.
    const size_t written =
        utf16toutf8(units.data(), c.units.size() * 2 + c.extraBytes, target, sizeof target, &error);
    EXPECT_EQ(hex(bytes(target, written)), c.expectedHex);
    EXPECT_EQ(error, c.expectedError);
}

// Unlike malformed UTF-8 in the tests above, a bad unit here sets the error to -1, though the rest
// is still converted: a lone high surrogate becomes U+FFFD and the "A" after it is kept.
INSTANTIATE_TEST_SUITE_P(
    Cases, Utf16ToUtf8,
    ::testing::Values(UnitsToUtf8Case{"Pair", {0x41, 0xD83D, 0xDE00}, 0, "41 F0 9F 98 80", 0},
                      UnitsToUtf8Case{"LoneHigh", {0xD800, 0x41}, 0, "EF BF BD 41", -1},
                      UnitsToUtf8Case{"LoneLow", {0xDC00}, 0, "EF BF BD", -1},
                      UnitsToUtf8Case{"HighAtEnd", {0x41, 0xD83D}, 0, "41 EF BF BD", -1},
                      UnitsToUtf8Case{"OddByte", {0x41}, 1, "41 EF BF BD", -1},
                      UnitsToUtf8Case{"Empty", {}, 0, "EF BF BD", -1}),
    [](const auto& info) { return info.param.name; });

class Utf32ToUtf8 : public ::testing::TestWithParam<UnitsToUtf8Case> { };

TEST_P(Utf32ToUtf8, WritesBytesAndError)
{
    const UnitsToUtf8Case& c = GetParam();
    std::vector<utf32_t> units(c.units.begin(), c.units.end());
    // Serves the cut unit as in the UTF-16 test; here up to three of its four bytes may be read.
    units.push_back(0x42424242);
    char target[32];
    int32_t error = 99;
    const size_t written =
        utf32toutf8(units.data(), c.units.size() * 4 + c.extraBytes, target, sizeof target, &error);
    EXPECT_EQ(hex(bytes(target, written)), c.expectedHex);
    EXPECT_EQ(error, c.expectedError);
}

// A surrogate pair stored as two UTF-32 units is joined into one character. A lone surrogate and a
// value above 0x10FFFF become U+FFFD with error -1.
INSTANTIATE_TEST_SUITE_P(
    Cases, Utf32ToUtf8,
    ::testing::Values(UnitsToUtf8Case{"Plain", {0x41, 0xE9, 0x1F600}, 0, "41 C3 A9 F0 9F 98 80", 0},
                      UnitsToUtf8Case{"StoredPair", {0xD83D, 0xDE00}, 0, "F0 9F 98 80", 0},
                      UnitsToUtf8Case{"LoneSurrogate", {0xDFFF}, 0, "EF BF BD", -1},
                      UnitsToUtf8Case{"AboveMax", {0x110000}, 0, "EF BF BD", -1},
                      UnitsToUtf8Case{"CutUnit", {0x41}, 3, "41 EF BF BD", -1}),
    [](const auto& info) { return info.param.name; });

TEST(QVUTF8, WideToUtf8MeasuresWithNullTarget)
{
    const wchar_t text[] = L"\u00E9\u20AC";
    int32_t error = 1;
    // The 8 bytes are two wide characters without the closing zero; measured they need 2 + 3 = 5
    // bytes.
    EXPECT_EQ(widetoutf8(text, 8, nullptr, 0, &error), 5u);
    EXPECT_EQ(error, 0);
    char target[3];
    // "é" takes two of the three bytes and "€" does not fit in the one left, so 2 bytes are
    // written and the error is -3.
    EXPECT_EQ(widetoutf8(text, 8, target, sizeof target, &error), 2u);
    EXPECT_EQ(error, -3);
}

TEST(QVUTF8, CodePointWrite)
{
    struct Case {
        unicode_t cp;
        const char* expectedHex;
    } cases[] = {{0x41, "41"},
                 {0xE9, "C3 A9"},
                 {0x20AC, "E2 82 AC"},
                 {0x10FFFF, "F4 8F BF BF"},
                 {0x110000, "EF BF BD"}};
    for (const Case& c : cases) {
        char buffer[8];
        char* out = buffer;
        size_t room = sizeof buffer;
        // Moves the pointer forward and lowers the room by the bytes written, so calls can follow
        // one another without bookkeeping by the caller.
        const size_t n = codepoint_write(c.cp, &out, &room);
        EXPECT_EQ(hex(bytes(buffer, n)), c.expectedHex) << std::hex << c.cp;
        EXPECT_EQ(out, buffer + n);
        EXPECT_EQ(room, sizeof buffer - n);
    }
    char small[2];
    char* out = small;
    size_t room = sizeof small;
    // The character needs 3 bytes and there are 2: nothing is written, the pointer stays, and 0 is
    // the only sign of it.
    EXPECT_EQ(codepoint_write(0x20AC, &out, &room), 0u);
    EXPECT_EQ(out, small);
}

struct ValidCase {
    const char* name;
    std::string input;
    // Covers the first sequence only and is 0 when that one is malformed or the input is empty. So
    // "GoodThenBad" has length 2 and is still not valid, and the mixed text has length 1.
    size_t firstLength; // utf8validlength of the whole input
    bool valid;         // utf8isvalid of the whole input
};

void PrintTo(const ValidCase& c, std::ostream* os)
{
    *os << c.name;
}

class Utf8Validity : public ::testing::TestWithParam<ValidCase> { };

TEST_P(Utf8Validity, FollowsTheTableOfWellFormedSequences)
{
    const ValidCase& c = GetParam();
    EXPECT_EQ(utf8validlength(c.input.data(), c.input.size()), c.firstLength) << hex(c.input);
    EXPECT_EQ(utf8isvalid(c.input.data(), c.input.size()), c.valid) << hex(c.input);
}

// The edges of every row of the table: the first and last allowed second byte and the bytes
// just outside them.
INSTANTIATE_TEST_SUITE_P(
    Cases, Utf8Validity,
    ::testing::Values(
        ValidCase{"Ascii", "A", 1, true}, ValidCase{"Nul", std::string(1, '\0'), 1, true},
        ValidCase{"Empty", "", 0, true}, ValidCase{"StrayContinuation", "\x80", 0, false},
        ValidCase{"OverlongTwoBytes", "\xC1\xBF", 0, false},
        ValidCase{"LowestTwoBytes", "\xC2\x80", 2, true},
        ValidCase{"HighestTwoBytes", "\xDF\xBF", 2, true},
        ValidCase{"OverlongThreeBytes", "\xE0\x9F\xBF", 0, false},
        ValidCase{"LowestThreeBytes", "\xE0\xA0\x80", 3, true},
        ValidCase{"BelowSurrogates", "\xED\x9F\xBF", 3, true},
        ValidCase{"Surrogate", "\xED\xA0\x80", 0, false},
        ValidCase{"NonCharacterIsWellFormed", "\xEF\xBF\xBF", 3, true},
        ValidCase{"OverlongFourBytes", "\xF0\x8F\xBF\xBF", 0, false},
        ValidCase{"LowestFourBytes", "\xF0\x90\x80\x80", 4, true},
        ValidCase{"HighestCodePoint", "\xF4\x8F\xBF\xBF", 4, true},
        ValidCase{"PastHighestCodePoint", "\xF4\x90\x80\x80", 0, false},
        ValidCase{"LeadF5", "\xF5\x80\x80\x80", 0, false}, ValidCase{"LeadFF", "\xFF", 0, false},
        ValidCase{"CutByTheSize", "\xE2\x82", 0, false},
        ValidCase{"CutByAnAsciiByte",
                  "\xE2\x82"
                  "A",
                  0, false},
        ValidCase{"GoodThenBad", "\xC3\xA9\xC3", 2, false},
        ValidCase{"MixedText", "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", 1, true}),
    [](const auto& info) { return info.param.name; });

TEST(QVUTF8, ValidityReadsNoFurtherThanTheGivenSize)
{
    const char euro[] = "\xE2\x82\xAC";
    EXPECT_EQ(utf8validlength(euro, 3), 3u);
    // The third byte is there in memory, but the size excludes it, so the sequence counts as cut.
    EXPECT_EQ(utf8validlength(euro, 2), 0u);
    EXPECT_EQ(utf8validlength(euro, 0), 0u);
    EXPECT_EQ(utf8validlength(nullptr, 3), 0u);
    // Null is not valid even with size 0, whereas the empty text in the table above is.
    EXPECT_FALSE(utf8isvalid(nullptr, 0));
}

TEST(QVUTF8, CodePointCategory)
{
    // Masked because a letter with case may carry further bits; the uncased letter in the next
    // line is compared exactly.
    EXPECT_EQ(codepoint_category('a') & UnicodeCategoryLetter, UnicodeCategoryLetter);
    EXPECT_EQ(codepoint_category(0x65E5), UnicodeCategoryLetter); // CJK, no case
    EXPECT_EQ(codepoint_category('7'), UnicodeCategoryNumber);
    EXPECT_EQ(codepoint_category(0x0301), UnicodeCategoryMark);
    EXPECT_EQ(codepoint_category(0x2192), UnicodeCategorySymbol);
    EXPECT_EQ(codepoint_category(0x202E), UnicodeCategoryOther);
    // Past the last code point there is no category bit at all.
    EXPECT_EQ(codepoint_category(0x110000), 0u);
}

struct TransformCase {
    const char* name;
    // The upper, lower and title functions share this signature, so one test body serves all
    // three.
    size_t (*function)(const char*, size_t, char*, size_t, int32_t*);
    std::string input;
    std::string expected;
};

void PrintTo(const TransformCase& c, std::ostream* os)
{
    *os << c.name;
}

class CaseMapping : public ::testing::TestWithParam<TransformCase> { };

TEST_P(CaseMapping, MapsWholeText)
{
    const TransformCase& c = GetParam();
    int32_t error = 99;
    // A first call with no target measures, and a second one writes; both must agree with the
    // expected size.
    const size_t needed = c.function(c.input.data(), c.input.size(), nullptr, 0, &error);
    EXPECT_EQ(needed, c.expected.size());
    // The spare bytes let output that is too long show up as a wrong text and not as a full
    // target.
    std::vector<char> target(needed + 4);
    const size_t written =
        c.function(c.input.data(), c.input.size(), target.data(), target.size(), &error);
    EXPECT_EQ(std::string(target.data(), written), c.expected);
    EXPECT_EQ(error, 0);
}

// Mappings may change the length: "İ" has 2 bytes and its lower case 3. A capital sigma becomes
// the final form only at the end of a word, so alone or before a letter it becomes the ordinary
// one. In title case a letter after an apostrophe or a digit starts a new word, while a combining
// mark does not, and "ǆ" gets its own title form and not the capital.
INSTANTIATE_TEST_SUITE_P(
    Cases, CaseMapping,
    ::testing::Values(
        TransformCase{"UpperSharpS", utf8toupper,
                      "stra\xC3\x9F"
                      "e",
                      "STRASSE"},
        TransformCase{"UpperLigature", utf8toupper, "\xEF\xAC\x81", "FI"},
        TransformCase{"UpperGreek", utf8toupper, "\xCE\xBF\xCE\xB4\xCF\x8C\xCF\x82",
                      "\xCE\x9F\xCE\x94\xCE\x8C\xCE\xA3"},
        TransformCase{"UpperInvalidByte", utf8toupper,
                      "a\x80"
                      "b",
                      "A\xEF\xBF\xBD"
                      "B"},
        TransformCase{"UpperUnmappedNewSign", utf8toupper, "\xE2\x82\xBF", "\xE2\x82\xBF"},
        TransformCase{"LowerFinalSigma", utf8tolower, "\xCE\x9F\xCE\x94\xCE\x9F\xCE\xA3",
                      "\xCE\xBF\xCE\xB4\xCE\xBF\xCF\x82"},
        TransformCase{"LowerLoneSigma", utf8tolower, "\xCE\xA3", "\xCF\x83"},
        TransformCase{"LowerSigmaBeforeLetter", utf8tolower, "\xCE\xA3\xCE\x91",
                      "\xCF\x83\xCE\xB1"},
        TransformCase{"LowerSigmaBeforeSpace", utf8tolower, "\xCE\x9F\xCE\xA3 \xCE\x9F\xCE\xA3",
                      "\xCE\xBF\xCF\x82 \xCE\xBF\xCF\x82"},
        TransformCase{"LowerDottedCapitalI", utf8tolower, "\xC4\xB0", "i\xCC\x87"},
        TransformCase{"LowerAscii", utf8tolower, "MiXeD 123", "mixed 123"},
        TransformCase{"TitleWords", utf8totitle, "hello world", "Hello World"},
        TransformCase{"TitleApostrophe", utf8totitle, "o'neil", "O'Neil"},
        TransformCase{"TitleAfterDigit", utf8totitle, "3rd", "3Rd"},
        TransformCase{"TitleLowersRest", utf8totitle, "HELLO", "Hello"},
        TransformCase{"TitleDigraph", utf8totitle,
                      "\xC7\x86"
                      "emal",
                      "\xC7\x85"
                      "emal"},
        TransformCase{"TitleSkipsMarks", utf8totitle, "e\xCC\x81tat", "E\xCC\x81tat"}),
    [](const auto& info) { return info.param.name; });

TEST(QVUTF8, CaseMappingStopsWhenTargetIsFull)
{
    const std::string input = "stra\xC3\x9F"
                              "e";
    // "STRA" takes four of the five bytes, so one is left, enough for half of "SS".
    char target[5];
    int32_t error = 0;
    // "SS" is one character's mapping: it goes in whole or not at all.
    EXPECT_EQ(utf8toupper(input.data(), input.size(), target, sizeof target, &error), 4u);
    EXPECT_EQ(error, -3);
    EXPECT_EQ(std::string(target, 4), "STRA");
}

struct NormalizeCase {
    const char* name;
    std::string input;
    // Selects the normalization form; the test passes it on unchanged.
    size_t flags;
    std::string expected;
};

void PrintTo(const NormalizeCase& c, std::ostream* os)
{
    *os << c.name;
}

class Normalization : public ::testing::TestWithParam<NormalizeCase> { };

TEST_P(Normalization, GivesForm)
{
    const NormalizeCase& c = GetParam();
    int32_t error = 99;
    // Measures first, as the case mapping test does, so that the counting path and the writing
    // path are both checked.
    const size_t needed =
        utf8normalize(c.input.data(), c.input.size(), nullptr, 0, c.flags, &error);
    EXPECT_EQ(needed, c.expected.size());
    std::vector<char> target(needed + 1);
    const size_t written = utf8normalize(c.input.data(), c.input.size(), target.data(),
                                         target.size(), c.flags, &error);
    EXPECT_EQ(hex(std::string(target.data(), written)), hex(c.expected));
    EXPECT_EQ(error, 0);
}

// Marks are sorted by combining class before composing. In "ComposeAcrossMark" the dot below (220)
// moves before the acute (230) and joins the "a", which leaves the acute on its own. A second
// acute has the same class as the first and cannot join. The ångström sign turns into "Å" even in
// NFC, and the excluded Devanagari letter stays in two parts.
INSTANTIATE_TEST_SUITE_P(
    Cases, Normalization,
    ::testing::Values(
        NormalizeCase{"ComposeAcute", "e\xCC\x81", UTF8_NORMALIZE_NFC, "\xC3\xA9"},
        NormalizeCase{"DecomposeAcute", "\xC3\xA9", UTF8_NORMALIZE_NFD, "e\xCC\x81"},
        NormalizeCase{"CompatLigature", "\xEF\xAC\x81", UTF8_NORMALIZE_NFKC, "fi"},
        NormalizeCase{"CanonicalKeepsLigature", "\xEF\xAC\x81", UTF8_NORMALIZE_NFC, "\xEF\xAC\x81"},
        NormalizeCase{"HangulDecompose", "\xEA\xB0\x80", UTF8_NORMALIZE_NFD,
                      "\xE1\x84\x80\xE1\x85\xA1"},
        NormalizeCase{"HangulDecomposeLvt", "\xEA\xB0\x81", UTF8_NORMALIZE_NFD,
                      "\xE1\x84\x80\xE1\x85\xA1\xE1\x86\xA8"},
        NormalizeCase{"HangulCompose", "\xE1\x84\x80\xE1\x85\xA1\xE1\x86\xA8", UTF8_NORMALIZE_NFC,
                      "\xEA\xB0\x81"},
        NormalizeCase{"CanonicalOrder", "a\xCC\x81\xCC\xA3", UTF8_NORMALIZE_NFD,
                      "a\xCC\xA3\xCC\x81"},
        NormalizeCase{"ComposeAcrossMark", "a\xCC\x81\xCC\xA3", UTF8_NORMALIZE_NFC,
                      "\xE1\xBA\xA1\xCC\x81"},
        NormalizeCase{"BlockedBySameClass", "a\xCC\x81\xCC\x81", UTF8_NORMALIZE_NFC,
                      "\xC3\xA1\xCC\x81"},
        NormalizeCase{"SingletonAngstrom", "\xE2\x84\xAB", UTF8_NORMALIZE_NFC, "\xC3\x85"},
        NormalizeCase{"ExcludedStaysDecomposed", "\xE0\xA5\x98", UTF8_NORMALIZE_NFC,
                      "\xE0\xA4\x95\xE0\xA4\xBC"},
        NormalizeCase{"TwoStartersCompose", "\xE0\xA7\x87\xE0\xA6\xBE", UTF8_NORMALIZE_NFC,
                      "\xE0\xA7\x8B"},
        NormalizeCase{"CompatFullWidth", "\xEF\xBC\xA1\xE2\x91\xA0", UTF8_NORMALIZE_NFKD, "A1"},
        NormalizeCase{"UnassignedInOldDataPasses", "\xE2\x82\xBF", UTF8_NORMALIZE_NFD,
                      "\xE2\x82\xBF"},
        NormalizeCase{"InvalidBecomesReplacement", "a\xFF", UTF8_NORMALIZE_NFC, "a\xEF\xBF\xBD"}),
    [](const auto& info) { return info.param.name; });

TEST(QVUTF8, NormalizeRejectsFlagsWithoutForm)
{
    int32_t error = 0;
    char target[8];
    // The compatibility flag only modifies a form. Alone it chooses neither composing nor
    // decomposing, so the call returns 0 with error -2.
    EXPECT_EQ(utf8normalize("a", 1, target, sizeof target, UTF8_NORMALIZE_COMPATIBILITY, &error),
              0u);
    EXPECT_EQ(error, -2);
}

TEST(QVUTF8, LongRunOfMarksGetsOneGraphemeJoiner)
{
    std::string input = "a";
    // Forty acute accents of two bytes each, which make 81 bytes with the letter.
    for (int i = 0; i < 40; ++i) {
        input += "\xCC\x81";
    }
    int32_t error = 1;
    std::vector<char> target(256);
    const size_t written = utf8normalize(input.data(), input.size(), target.data(), target.size(),
                                         UTF8_NORMALIZE_NFD, &error);
    const std::string out(target.data(), written);
    EXPECT_EQ(error, 0);
    // Two bytes more than the input: exactly one joiner, U+034F, was put in.
    EXPECT_EQ(written, input.size() + 2);
    const size_t joiner = out.find("\xCD\x8F");
    ASSERT_NE(joiner, std::string::npos);
    // The joiner follows the letter and 29 marks, at 1 + 58 = 59. Only 11 marks come after it, too
    // few for a second one.
    EXPECT_EQ(joiner, 1u + 29u * 2u);
    EXPECT_EQ(out.find("\xCD\x8F", joiner + 1), std::string::npos);
}

TEST(QVUTF8, NormalizeStopsWhenTargetIsFull)
{
    int32_t error = 0;
    // Holds exactly the first "é" in its decomposed form, one byte and two. The second finds no
    // room, and the output ends between characters.
    char target[3];
    EXPECT_EQ(
        utf8normalize("\xC3\xA9\xC3\xA9", 4, target, sizeof target, UTF8_NORMALIZE_NFD, &error),
        3u);
    EXPECT_EQ(error, -3);
    EXPECT_EQ(std::string(target, 3), "e\xCC\x81");
}

TEST(QVUTF8, IsNormalizedQuickCheck)
{
    struct Case {
        std::string input;
        size_t flags;
        // 0 means normalized, 1 that it cannot be told without normalizing, and 2 not normalized.
        uint8_t expected;
        // Where the check stopped: the size for text that passed, otherwise the start of the
        // character in question. An accent after "a" might compose in NFC, so the answer is 1 at
        // offset 1. In NFD the dot below after an acute is out of order, so the answer is 2 at
        // offset 3. Flags without a form also answer 0, but with offset 0.
        size_t expectedOffset;
    } cases[] = {
        {"abc", UTF8_NORMALIZE_NFC, 0, 3},
        {"a\xCC\x81", UTF8_NORMALIZE_NFC, 1, 1},
        {"x\xC3\xA9", UTF8_NORMALIZE_NFD, 2, 1},
        {"a\xCC\x81\xCC\xA3", UTF8_NORMALIZE_NFD, 2, 3},
        {"\xEF\xAC\x81", UTF8_NORMALIZE_NFC, 0, 3},
        {"\xEF\xAC\x81", UTF8_NORMALIZE_NFKC, 2, 0},
        {"abc", UTF8_NORMALIZE_COMPATIBILITY, 0, 0},
        {"", UTF8_NORMALIZE_NFC, 0, 0},
    };
    for (const Case& c : cases) {
        size_t offset = 99;
        EXPECT_EQ(utf8isnormalized(c.input.data(), c.input.size(), c.flags, &offset), c.expected)
            << hex(c.input);
        EXPECT_EQ(offset, c.expectedOffset) << hex(c.input);
    }
}

TEST(QVUTF8, Seek)
{
    // a (1 byte) é (2) € (3) 😀 (4): code points start at 0, 1, 3, 6; end at 10.
    const char text[] = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";
    // Leaves out the closing zero, so stepping to the end gives 10.
    const size_t size = 10;
    struct Case {
        size_t from;
        off_t offset;
        // 0 counts from the start of the text and ignores the current position, 1 counts from that
        // position, and 2 counts back from the end, where the sign makes no difference: 2 goes
        // from 10 over 6 to 3. Steps beyond either end stop there.
        int whence;
        size_t expected;
    } cases[] = {
        {0, 2, 0, 3},    {6, 1, 0, 1}, {0, 100, 0, 10}, {0, -1, 0, 0}, {1, 2, 1, 6}, {6, -2, 1, 1},
        {6, -100, 1, 0}, {3, 0, 1, 3}, {0, -1, 2, 6},   {0, -3, 2, 1}, {0, 2, 2, 3}, {0, -9, 2, 0},
    };
    for (const Case& c : cases) {
        // The size is that of the whole text, also when the current position lies further in.
        const char* result = utf8seek(text + c.from, size, text, c.offset, c.whence);
        EXPECT_EQ(result - text, static_cast<ptrdiff_t>(c.expected))
            << "from " << c.from << " offset " << c.offset << " whence " << c.whence;
    }
    // Without a position the answer is null; without a start the position comes back unmoved.
    EXPECT_EQ(utf8seek(nullptr, size, text, 1, 0), nullptr);
    EXPECT_EQ(utf8seek(text + 1, size, nullptr, 1, 0), text + 1);
    // Stray continuation bytes are one step each in both directions.
    const char stray[] = "a\x80\x80"
                         "b";
    // Offset 2 is the second stray byte, reached by two steps forward from 0 and by two steps back
    // from 4.
    EXPECT_EQ(utf8seek(stray, 4, stray, 2, 0) - stray, 2);
    EXPECT_EQ(utf8seek(stray, 4, stray, -2, 2) - stray, 2);
}

TEST(QVUTF8, TextLengthCountsCharacters)
{
    // A broken sequence counts as one character and does not swallow what follows, so 0xC3 before
    // "A" gives 2. Null counts as empty.
    struct Case {
        const char* text;
        int64_t expected;
    } cases[] = {{"a\xC3\xA9", 2},
                 {"\xC3"
                  "A",
                  2},
                 {"\x80\x80", 2},
                 {"a\xE4\xB8", 2},
                 {"\xF0\x9F\x98\x80!", 2},
                 {"", 0},
                 {nullptr, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(UTF8RewindTextLength(c.text), c.expected) << (c.text ? hex(c.text) : "null");
    }
}

TEST(QVUTF8, CompositionRecordsAreSortedWithoutExclusions)
{
    ASSERT_GT(UnicodeCompositionRecordCount, 900u);
    for (size_t i = 1; i < UnicodeCompositionRecordCount; ++i) {
        // Strictly rising keys also rule out duplicates. The assertion stops at the first bad
        // pair, which keeps one misplaced record from flooding the log.
        ASSERT_LT(UnicodeCompositionRecords[i - 1].key, UnicodeCompositionRecords[i].key) << i;
    }
    for (size_t i = 0; i < UnicodeCompositionRecordCount; ++i) {
        // These two must never be the result of a composition, which agrees with the NFC cases
        // above where U+0958 stays decomposed and U+212B turns into "Å".
        EXPECT_NE(UnicodeCompositionRecords[i].value, 0x0958u); // composition exclusion
        EXPECT_NE(UnicodeCompositionRecords[i].value, 0x212Bu); // singleton
    }
    // The exported pointer must lead to this very table and not to a copy.
    EXPECT_EQ(UnicodeCompositionRecordPtr, UnicodeCompositionRecords);
}

} // namespace

namespace {

// Turns a field such as "0044 0307" into UTF-8. An empty field gives an empty string, and text
// that is not hex makes std::stoul throw, which fails the test.
std::string encodeHexCodePoints(const std::string& field)
{
    std::string out;
    size_t pos = 0;
    while (pos < field.size()) {
        size_t used = 0;
        const unsigned long cp = std::stoul(field.substr(pos), &used, 16);
        char buffer[4];
        // Set anew for each code point, because codepoint_write moves the pointer and lowers the
        // room.
        char* target = buffer;
        size_t room = sizeof buffer;
        // The arguments are evaluated before append runs, so the buffer is already filled when it
        // is copied.
        out.append(buffer, codepoint_write(static_cast<unicode_t>(cp), &target, &room));
        // std::stoul stops at the space and reports how far it read; the loop below then skips to
        // the next number.
        pos += used;
        while (pos < field.size() && field[pos] == ' ') {
            ++pos;
        }
    }
    return out;
}

std::string normalized(const std::string& text, size_t flags)
{
    // Generous room, since a compatibility form can be many times longer than its source. The
    // added 16 bytes keep the target from being empty when the text is.
    std::vector<char> target(text.size() * 18 + 16);
    int32_t error = 0;
    // The error is not looked at: a result that was cut short would differ from the expected
    // column anyway.
    const size_t n =
        utf8normalize(text.data(), text.size(), target.data(), target.size(), flags, &error);
    return std::string(target.data(), n);
}

} // namespace

// The conformance file of the Unicode data that the tables come from: every line's five
// columns must satisfy the invariants of UAX #15.
TEST(QVUTF8, PassesUnicodeNormalizationConformanceData)
{
    // Python unpacks the file, so the test program needs no bzip2 code, and writes raw bytes to
    // its standard output.
    const testsupport::RunResult python = testsupport::runProgram(
        {"/usr/bin/python3", "-c",
         "import bz2,sys; sys.stdout.buffer.write(bz2.open('/usr/share/unicode/"
         "NormalizationTest.txt.bz2').read())"});
    // A machine without the interpreter or the data file fails here with Python's own message and
    // does not pass on empty input.
    ASSERT_EQ(python.status, 0) << python.err;
    const std::string& data = python.out;
    size_t lines = 0;
    int failures = 0;
    size_t start = 0;
    // Stops after ten bad lines, since one error in the tables could otherwise report thousands.
    while (start < data.size() && failures < 10) {
        size_t end = data.find('\n', start);
        // The last line may lack its newline.
        if (end == std::string::npos) {
            end = data.size();
        }
        const std::string line = data.substr(start, end - start);
        start = end + 1;
        // Skips empty lines, comments and the headings that divide the data into parts.
        if (line.empty() || line[0] == '#' || line[0] == '@') {
            continue;
        }
        // In order: the source, then its NFC, NFD, NFKC and NFKD forms.
        std::string c[5];
        size_t pos = 0;
        for (std::string& column : c) {
            // Each column ends with a semicolon, the fifth too; the remark after that is never
            // read.
            const size_t semicolon = line.find(';', pos);
            column = encodeHexCodePoints(line.substr(pos, semicolon - pos));
            pos = semicolon + 1;
        }
        ++lines;
        // Normalizing a form again must lead to the matching column too. For U+1E0A, NFD has to
        // give U+0044 U+0307, and NFC of that pair has to give U+1E0A back. The chain stops at the
        // first comparison that fails, so the message names the line but not the form.
        const bool ok = normalized(c[0], UTF8_NORMALIZE_NFC) == c[1] &&
                        normalized(c[2], UTF8_NORMALIZE_NFC) == c[1] &&
                        normalized(c[4], UTF8_NORMALIZE_NFC) == c[3] &&
                        normalized(c[0], UTF8_NORMALIZE_NFD) == c[2] &&
                        normalized(c[1], UTF8_NORMALIZE_NFD) == c[2] &&
                        normalized(c[3], UTF8_NORMALIZE_NFD) == c[4] &&
                        normalized(c[0], UTF8_NORMALIZE_NFKC) == c[3] &&
                        normalized(c[2], UTF8_NORMALIZE_NFKC) == c[3] &&
                        normalized(c[0], UTF8_NORMALIZE_NFKD) == c[4] &&
                        normalized(c[2], UTF8_NORMALIZE_NFKD) == c[4];
        if (!ok) {
            ADD_FAILURE() << line;
            ++failures;
        }
    }
    // Without this, data that was cut short or held no usable line would count as success, because
    // no line would have failed.
    EXPECT_GT(lines, 10000u);
}
