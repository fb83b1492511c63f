/*
 * Exercises free functions that turn code points, UTF-16 units and raw buffers into UTF-8, and
 * helpers that tidy control characters and Unicode maps. The converters return the number of bytes
 * written, with 0 standing for bad arguments, unencodable input or too little room. Since output
 * is counted and not null-terminated text, the tests render it through hex() and compare digits.
 * Several functions work in place or change their arguments by reference, so tests pass writable
 * copies and check the arguments afterwards.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/text/QVScanUnicode.h"

namespace {

// The cast to unsigned char matters: where char is signed, 0xE4 would otherwise widen to FFFFFFE4
// and be cut off by the four-byte buffer, which has room for two digits and the terminator.
std::string hex(const char* p, int n)
{
    std::string s;
    char buf[4];
    for (int i = 0; i < n; i++) {
        snprintf(buf, sizeof buf, "%02X", static_cast<unsigned char>(p[i]));
        s += buf;
    }
    return s;
}

// Room is all or nothing: U+0041 and U+4E2D need 1 + 3 = 4 bytes, so a size of 3 gives 0 and not
// the first letter alone. Size 4 is enough for four bytes, so no terminator is counted. An
// unpaired high surrogate also voids the whole result, even with a normal letter after it, whereas
// dropped units such as U+FEFF leave their neighbours intact.
TEST(QVScanUnicodeTest, UnitsToUTF8)
{
    struct Case {
        std::vector<unsigned> units;
        int outSize;
        int result;
        const char* bytes; // hex of the output
    } cases[] = {
        {{0xFEFF, 0x41, 0x42}, 16, 2, "4142"},
        {{0x41, 0x2F08}, 16, 1, "41"}, // Kangxi radical beside another unit is dropped
        {{0x2F08}, 16, 3, "E2BC88"},   // a glyph of one radical keeps it
        {{0x41, 0xF900, 0xFE30, 0x2E80}, 16, 1, "41"},
        {{0xD83D, 0xDE00}, 16, 4, "F09F9880"},
        {{0xD83D, 0x41}, 16, 0, ""}, // high surrogate without its low one
        {{0xD83D}, 16, 0, ""},
        {{0xDC00}, 16, 0, ""},         // lone low surrogate
        {{0xFFFD, 0x41}, 16, 1, "41"}, // U+FFF0-U+FFFF are dropped
        {{0x4E2D}, 2, 0, ""},          // no room for 3 bytes
        {{0x41, 0x4E2D}, 3, 0, ""},
        {{0x4E2D, 0x41}, 4, 4, "E4B8AD41"},
        {{0x7FF}, 2, 2, "DFBF"},
        {{0x1F600}, 8, 4, "F09F9880"}, // a word above 0xFFFF is a code point
        {{0x110000}, 8, 0, ""},
    };
    for (const auto& c : cases) {
        char out[16];
        memset(out, 0, sizeof out);
        // The row is const, so the copy supplies the writable array whose pointer is passed on.
        std::vector<unsigned> units = c.units;
        int n = XPDFUTF162UTF8(units.data(), static_cast<int>(units.size()), out, c.outSize);
        EXPECT_EQ(n, c.result) << c.bytes;
        EXPECT_EQ(hex(out, n), c.bytes);
    }
}

// Each call spoils one argument in turn: input pointer, unit count, output pointer, output size.
TEST(QVScanUnicodeTest, UnitsToUTF8RejectsBadArguments)
{
    unsigned units[] = {0x41};
    char out[4];
    EXPECT_EQ(XPDFUTF162UTF8(nullptr, 1, out, 4), 0);
    EXPECT_EQ(XPDFUTF162UTF8(units, 0, out, 4), 0);
    EXPECT_EQ(XPDFUTF162UTF8(units, 1, nullptr, 4), 0);
    EXPECT_EQ(XPDFUTF162UTF8(units, 1, out, 0), 0);
}

// Tab, CR and LF each become one blank, so CR LF yields two; other bytes below 0x20 are removed,
// while 0x7F and 0xFF stay. A lead byte lacking its continuation bytes is removed alone, leaving
// any bytes behind it.
TEST(QVScanUnicodeTest, CleansControlCharacters)
{
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"a\tb\x01"
         "c",
         "a bc"},
        {"\xE4"
         "A",
         "A"}, // lead byte without continuation is removed
        {"\xE4\xB8\xAD", "\xE4\xB8\xAD"},
        {"\x80", "\x80"}, // stray continuation byte kept
        {"x\r\ny\x1F", "x  y"},
        {"\x7F\xFF", "\x7F\xFF"},
        {"\xF0\x9F\x98", "\x9F\x98"}, // cut 4-byte sequence: lead goes, the rest stays
        {"ab\xC3", "ab"},             // lead byte at the very end
        {"", ""},
    };
    for (const auto& c : cases) {
        // The cleaning happens in place and string literals must not be written to, so the text is
        // copied together with its terminator.
        std::vector<char> buf(c.in, c.in + strlen(c.in) + 1);
        XPDFReplaceAndCleanControlChars_UTF8(buf.data());
        EXPECT_STREQ(buf.data(), c.out) << hex(c.in, static_cast<int>(strlen(c.in)));
    }
    XPDFReplaceAndCleanControlChars_UTF8(nullptr);
}

// Two exact lists are collapsed to one entry: the four blanks to U+0020, the three hyphens to
// U+2010. The count is updated through the pointer, and entries past it no longer belong to the
// map. A list missing one member, like the two-entry one, stays as it was.
TEST(QVScanUnicodeTest, FixesTheTwoUnusualMaps)
{
    unsigned spaces[] = {0x0009, 0x000D, 0x0020, 0x00A0};
    int count = 4;
    EXPECT_TRUE(IsUnusualUnicodeMap(spaces, count));
    FixUnusualUnicodeMap(spaces, &count);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(spaces[0], 0x20u);

    unsigned hyphens[] = {0x002D, 0x00AD, 0x2010};
    count = 3;
    FixUnusualUnicodeMap(hyphens, &count);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(hyphens[0], 0x2010u);

    unsigned partial[] = {0x002D, 0x00AD};
    count = 2;
    EXPECT_FALSE(IsUnusualUnicodeMap(partial, count));
    FixUnusualUnicodeMap(partial, &count);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(partial[0], 0x2Du);
    EXPECT_EQ(partial[1], 0xADu);
}

// The variants differ in '%' and in range. XPDFUnicode2UTF8 and the Full form double '%' and so
// need two bytes for it; XPDFUnicode2UTF82 writes it once. The first stops at U+10FFFF, while Full
// goes on to 0x7FFFFFFF in six bytes.
TEST(QVScanUnicodeTest, SingleCodePointForms)
{
    char out[8];
    EXPECT_EQ(XPDFUnicode2UTF8('%', out, 8), 2);
    EXPECT_EQ(std::string(out, 2), "%%");
    EXPECT_EQ(XPDFUnicode2UTF8('%', out, 1), 0);
    EXPECT_EQ(XPDFUnicode2UTF8(0x20AC, out, 8), 3);
    EXPECT_EQ(hex(out, 3), "E282AC");
    EXPECT_EQ(XPDFUnicode2UTF8(0x20AC, out, 2), 0);
    EXPECT_EQ(XPDFUnicode2UTF8(0x10FFFF, out, 8), 4);
    EXPECT_EQ(hex(out, 4), "F48FBFBF");
    EXPECT_EQ(XPDFUnicode2UTF8(0x110000, out, 8), 0);
    EXPECT_EQ(XPDFUnicode2UTF8(0x41, nullptr, 8), 0);

    EXPECT_EQ(XPDFUnicode2UTF8Full(0x7FFFFFFF, out, 8), 6);
    EXPECT_EQ(hex(out, 6), "FDBFBFBFBFBF");
    EXPECT_EQ(XPDFUnicode2UTF8Full(0x80000000ULL, out, 8), 0);
    EXPECT_EQ(XPDFUnicode2UTF8Full('%', out, 8), 2);
    EXPECT_EQ(XPDFUnicode2UTF82('%', out, 8), 1);
    EXPECT_EQ(out[0], '%');
    // 0x200000 is 2 to the power 21, the first value too large for four bytes, so it takes the
    // five-byte form.
    EXPECT_EQ(XPDFUnicode2UTF82(0x200000, out, 8), 5);
    EXPECT_EQ(hex(out, 5), "F888808080");

    // The high byte is written first, whatever the host order. Two bytes hold nothing above
    // 0xFFFF, and no surrogate pair is made instead.
    EXPECT_EQ(XPDFUnicode2UCS2(0x4E2D, out, 2), 2);
    EXPECT_EQ(hex(out, 2), "4E2D");
    EXPECT_EQ(XPDFUnicode2UCS2(0x10000, out, 2), 0);
    EXPECT_EQ(XPDFUnicode2UCS2(0x41, out, 1), 0);
}

TEST(QVScanUnicodeTest, SurrogatePairs)
{
    unsigned high = 0, low = 0;
    // 0x1F600 - 0x10000 is 0xF600. Its upper ten bits, 0x3D, are added to 0xD800 and its lower
    // ten, 0x200, to 0xDC00.
    EnCode(0x1F600, high, low);
    EXPECT_EQ(high, 0xD83Du);
    EXPECT_EQ(low, 0xDE00u);
    unsigned long long cp = 0;
    DeCode(cp, high, low);
    EXPECT_EQ(cp, 0x1F600ull);
    // DeCode strips the surrogate bases from its own arguments, so high and low are no longer a
    // valid pair and cannot be decoded again.
    EXPECT_EQ(high, 0x3Du);
    EXPECT_EQ(low, 0x200u);
}

TEST(QVScanUnicodeTest, UTF16BufferToUTF8)
{
    const uint16_t units[] = {0x41, 0x07FF, 0x4E2D};
    char src[7];
    memcpy(src, units, 6);
    src[6] = 'x';
    // Nine bytes cover the worst case of three per unit. The three units here need 1 + 2 + 3 = 6.
    char dst[9];
    int srcBytes = 7; // the odd last byte is not used
    int dstBytes = -1;
    EXPECT_EQ(convertUTF16UTF8(src, srcBytes, dst, dstBytes), 6);
    // Both lengths are passed by reference: the source length comes back as the bytes used, and
    // the output length replaces the -1.
    EXPECT_EQ(srcBytes, 6);
    EXPECT_EQ(dstBytes, 6);
    EXPECT_EQ(hex(dst, 6), "41DFBFE4B8AD");
}

// The table pins this function's own list: U+2005 and U+2008 are not white, though U+2004 and
// U+2009 on either side are. A library's Unicode test would not be a drop-in replacement.
TEST(QVScanUnicodeTest, WhiteSpaceAndValidity)
{
    struct Case {
        unsigned short u;
        bool white;
    } cases[] = {{0x09, true},    {0x0D, true},   {0x20, true},   {0x85, true},    {0xA0, true},
                 {0x1680, true},  {0x180E, true}, {0x2000, true}, {0x2004, true},  {0x2005, false},
                 {0x2008, false}, {0x2009, true}, {0x200A, true}, {0x200B, false}, {0x2028, true},
                 {0x2029, true},  {0x202F, true}, {0x205F, true}, {0x3000, true},  {0x41, false},
                 {0x08, false},   {0x0E, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(IsWhiteSpace(c.u), c.white) << std::hex << c.u;
    }
    EXPECT_TRUE(IsUTF8ValidChars("a\xE4\xB8\xAD"));
    EXPECT_FALSE(IsUTF8ValidChars("\xE4"
                                  "A"));
    EXPECT_FALSE(IsUTF8ValidChars(nullptr));
}

} // namespace
