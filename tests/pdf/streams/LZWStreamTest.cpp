#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "pdf/document/base/GString.h"
#include "pdf/streams/LZWStream.h"
#include "pdf/streams/MemStream.h"
#include "tests/pdf/streams/StreamTestSupport.h"

namespace {

// Packs codes most significant bit first, each as wide as a decoder reads it: 9 bits after a
// clear (also one the decoder makes itself when the table is full), wider once the decoder's next free code plus early reaches 512, 1024, 2048.
std::string packCodes(const std::vector<int>& codes, int early)
{
    std::string out;
    unsigned long long acc = 0;
    int nacc = 0;
    int next = 258;
    bool first = true;
    for (int code : codes) {
        int n = next + early;
        int width = n < 512 ? 9 : n < 1024 ? 10 : n < 2048 ? 11 : 12;
        acc = (acc << width) | static_cast<unsigned>(code);
        nacc += width;
        while (nacc >= 8) {
            out.push_back(static_cast<char>((acc >> (nacc - 8)) & 0xff));
            nacc -= 8;
        }
        if (code == 256) {
            next = 258;
            first = true;
        } else if (code != 257) {
            if (next >= 4097) {
                // The decoder clears a full table by itself (and reports it).
                next = 258;
                first = true;
            }
            if (first) {
                first = false;
            } else {
                ++next;
            }
        }
    }
    if (nacc) {
        out.push_back(static_cast<char>((acc << (8 - nacc)) & 0xff));
    }
    return out;
}

struct Decoded {
    std::string bytes;
    std::vector<std::string> messages;
};

Decoded decode(std::string data, int early = 1)
{
    ErrorCapture capture;
    LZWStream lzw(memStreamOver(data), 1, 1, 1, 8, early);
    Decoded d;
    d.bytes = readAll(&lzw);
    for (const CapturedError& e : capture.all()) {
        d.messages.push_back(e.text);
    }
    return d;
}

struct CodeCase {
    const char* name;
    std::vector<int> codes;
    std::string expected;
    const char* message; // the one report expected, or null
};

// Failure messages show the case by its name, not as raw bytes.
void PrintTo(const CodeCase& c, std::ostream* os)
{
    *os << c.name;
}

const CodeCase kCodeCases[] = {
    {"code being defined repeats the previous sequence", {256, 65, 258, 257}, "AAA", nullptr},
    {"codes from the table", {256, 65, 66, 258, 259, 257}, "ABABBA", nullptr},
    {"no leading clear", {72, 105, 257}, "Hi", nullptr},
    {"clear in the middle", {256, 65, 66, 256, 67, 258, 257}, "ABCCC", nullptr},
    {"code beyond the table ends the data",
     {256, 65, 259, 66},
     "A",
     "Bad LZW stream - unexpected code"},
    {"end code stops before later codes", {256, 65, 257, 66}, "A", nullptr},
    {"end of source without end code", {256, 65, 66}, "AB", nullptr},
};

class LZWCodeCases : public ::testing::TestWithParam<CodeCase> { };

} // namespace

TEST_P(LZWCodeCases, DecodesAsDocumented)
{
    const CodeCase& tc = GetParam();
    Decoded d = decode(packCodes(tc.codes, 1));
    EXPECT_EQ(d.bytes, tc.expected);
    if (tc.message) {
        ASSERT_EQ(d.messages.size(), 1u);
        EXPECT_EQ(d.messages[0], tc.message);
    } else {
        EXPECT_TRUE(d.messages.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Table, LZWCodeCases, ::testing::ValuesIn(kCodeCases), caseName<CodeCase>);

// Data from an independent encoder, widening codes at 512, 1024 and 2048 and clearing a full
// table; each file decodes only with its own EarlyChange.
TEST(LZWStream, EarlyChangeZeroAndOne)
{
    std::string raw = fixture("lzw_text.raw");
    struct {
        const char* file;
        int early;
    } cases[] = {{"lzw_early1.lzw", 1}, {"lzw_early0.lzw", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        std::string enc = fixture(c.file);
        Decoded right = decode(enc, c.early);
        EXPECT_EQ(right.bytes, raw);
        EXPECT_TRUE(right.messages.empty());
        Decoded wrong = decode(enc, 1 - c.early);
        EXPECT_NE(wrong.bytes, raw);
    }
}

TEST(LZWStream, WidthGrowsOneCodeEarlyOnlyWithEarlyChange)
{
    // 256 clear, then the byte 'A' 254 more times: after the code that makes the next free
    // code 511 the early decoder reads 10 bits, the other one still 9.
    for (int early : {0, 1}) {
        SCOPED_TRACE(early);
        std::vector<int> codes = {256};
        for (int i = 0; i < 260; ++i) {
            codes.push_back('A' + (i % 3));
        }
        codes.push_back(257);
        Decoded d = decode(packCodes(codes, early), early);
        std::string expected;
        for (int i = 0; i < 260; ++i) {
            expected.push_back(static_cast<char>('A' + (i % 3)));
        }
        EXPECT_EQ(d.bytes, expected);
    }
}

TEST(LZWStream, FullTableWithoutClearReportsAndGoesOn)
{
    // After a clear the first code adds no entry; the 3841st code finds all 4097 slots taken.
    std::vector<int> codes = {256};
    for (int i = 0; i < 3845; ++i) {
        codes.push_back('A');
    }
    codes.push_back(257);
    std::string packed = packCodes(codes, 1);
    Decoded d = decode(packed);
    EXPECT_EQ(d.bytes, std::string(3845, 'A'));
    ASSERT_EQ(d.messages.size(), 1u);
    EXPECT_EQ(d.messages[0], "Bad LZW stream - expected clear-table code");
}

TEST(LZWStream, TruncatedDataGivesAPrefixAndEnds)
{
    std::string raw = fixture("lzw_text.raw");
    std::string enc = fixture("lzw_early1.lzw");
    for (size_t cut = 0; cut < enc.size(); cut += 211) {
        SCOPED_TRACE(cut);
        Decoded d = decode(enc.substr(0, cut));
        EXPECT_LE(d.bytes.size(), raw.size());
        EXPECT_EQ(d.bytes, raw.substr(0, d.bytes.size()));
    }
}

TEST(LZWStream, CorruptDataEndsWithoutFault)
{
    std::string enc = fixture("lzw_early1.lzw");
    for (size_t pos = 3; pos < enc.size(); pos += 397) {
        for (unsigned char flip : {0x01, 0x80, 0xff}) {
            std::string bad = enc;
            bad[pos] = static_cast<char>(bad[pos] ^ flip);
            Decoded d = decode(bad);
            // Each code yields at most one table entry's length: the output stays bounded.
            EXPECT_LE(d.bytes.size(), enc.size() * 8 / 9 * 4097);
        }
    }
}

TEST(LZWStream, ReadTwiceGivesTheSameBytesByCharAndBlock)
{
    std::string raw = fixture("lzw_text.raw");
    std::string enc = fixture("lzw_early1.lzw");
    LZWStream lzw(memStreamOver(enc), 1, 1, 1, 8, 1);
    EXPECT_EQ(readAll(&lzw), raw);
    EXPECT_EQ(readBlocks(&lzw, 4096), raw);
    EXPECT_EQ(readBlocks(&lzw, 7), raw);
    EXPECT_EQ(readAll(&lzw), raw);
}

TEST(LZWStream, PredictorThroughTheFilterChain)
{
    std::string raw = fixture("lzw_png.raw");
    std::string enc = fixture("lzw_png.lzw");
    Object dict, v;
    dict.initDict(static_cast<XRef*>(nullptr));
    dict.dictAdd(copyString("Filter"), v.initName("LZW"));
    Object parms;
    parms.initDict(static_cast<XRef*>(nullptr));
    parms.dictAdd(copyString("Predictor"), v.initInt(12));
    parms.dictAdd(copyString("Columns"), v.initInt(4));
    parms.dictAdd(copyString("Colors"), v.initInt(3));
    dict.dictAdd(copyString("DecodeParms"), &parms);
    Object dictCopy;
    dict.copy(&dictCopy);
    Stream* base = new MemStream(enc.data(), 0, static_cast<unsigned>(enc.size()), &dictCopy);
    ErrorCapture capture;
    Stream* top = base->addFilters(&dict);
    ASSERT_EQ(top->getKind(), strLZW);
    EXPECT_EQ(readAll(top), raw);
    EXPECT_EQ(readAll(top), raw);
    EXPECT_EQ(readBlocks(top, 5), raw);
    EXPECT_EQ(capture.count(), 0u);
    GString* ps = top->getPSFilter(2, "");
    EXPECT_EQ(ps, nullptr); // a predictor cannot be expressed in PostScript
    delete top;
    dict.free();
}

TEST(LZWStream, PostScriptFilterNamesEarlyChangeZero)
{
    char data[] = "";
    for (int early : {0, 1}) {
        LZWStream lzw(new MemStream(data, 0, 0, nullptr), 1, 1, 1, 8, early);
        EXPECT_EQ(lzw.getKind(), strLZW);
        GString* ps = lzw.getPSFilter(2, "  ");
        ASSERT_NE(ps, nullptr);
        EXPECT_STREQ(ps->getCString(), early ? "  << >> /LZWDecode filter\n"
                                             : "  << /EarlyChange 0 >> /LZWDecode filter\n");
        delete ps;
    }
}

TEST(LZWStream, HugeEarlyChangeIsHarmless)
{
    Decoded d = decode(packCodes({256, 65, 66, 258, 257}, 1), 2147483647);
    EXPECT_EQ(d.bytes, "ABAB");
}

// Predictor parameters out of bounds (Columns 0, Colors 40, BitsPerComponent 32): the decoded
// bytes come as they are, without a message.
TEST(LZWStream, BadPredictorParametersDecodeWithoutPredictor)
{
    const struct {
        int columns, colors, bits;
    } cases[] = {{0, 1, 8}, {1, 40, 8}, {1, 1, 32}, {2147483647, 1, 1}};
    std::string enc = packCodes({256, 2, 1, 1, 1, 2, 1, 1, 1, 257}, 1);
    const std::string inflated("\2\1\1\1\2\1\1\1", 8);
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.columns << " " << c.colors << " " << c.bits);
        ErrorCapture capture;
        LZWStream lzw(memStreamOver(enc), 12, c.columns, c.colors, c.bits, 1);
        EXPECT_EQ(readAll(&lzw), inflated);
        EXPECT_EQ(readBlocks(&lzw, 3), inflated);
        EXPECT_EQ(capture.count(), 0u);
    }
}
