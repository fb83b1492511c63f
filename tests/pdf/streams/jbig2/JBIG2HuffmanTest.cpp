// Raw bit reads, the standard tables and user tables of the Huffman decoder.
#include <gtest/gtest.h>

#include "pdf/streams/jbig2/JBIG2HuffmanDecoder.h"
#include "tests/pdf/document/ErrorCapture.h"
#include "tests/pdf/streams/StreamTestSupport.h"
#include "tests/pdf/streams/jbig2/Jbig2TestSupport.h"

namespace {

TEST(JBIG2HuffmanDecoder, ReadBitsZeroAndThirtyTwoAcrossBytes)
{
    std::string data = bytes({0xA5, 0x12, 0x34, 0x56, 0x78, 0x9A});
    MemStream* s = memStreamOver(data);
    s->reset();
    JBIG2HuffmanDecoder dec;
    dec.setStream(s);
    EXPECT_EQ(dec.readBits(0), 0u);
    EXPECT_EQ(dec.getByteCounter(), 0u);
    EXPECT_EQ(dec.readBits(5), 0x14u); // 10100
    // 3 buffered bits (101) then 29 new ones.
    EXPECT_EQ(dec.readBits(32), (0x5u << 29) | (0x12345678u >> 3));
    EXPECT_EQ(dec.readBits(3), 0x0u); // the low 3 bits of 0x78
    EXPECT_EQ(dec.getByteCounter(), 5u);
    delete s;
}

struct TableCase {
    std::string name;
    const JBIG2HuffmanTable* table;
    std::string bits;
    bool ok;
    int value;
};
void PrintTo(const TableCase& c, std::ostream* os)
{
    *os << c.name;
}
class StandardTables : public ::testing::TestWithParam<TableCase> { };

std::string packBits(const std::string& bits)
{
    std::string out;
    for (size_t i = 0; i < bits.size(); i += 8) {
        int v = 0;
        for (size_t k = 0; k < 8; ++k) {
            v = (v << 1) | (i + k < bits.size() ? bits[i + k] - '0' : 0);
        }
        out.push_back(static_cast<char>(v));
    }
    return out;
}

TEST_P(StandardTables, DecodesValue)
{
    std::string data = packBits(GetParam().bits);
    MemStream* s = memStreamOver(data);
    s->reset();
    JBIG2HuffmanDecoder dec;
    dec.setStream(s);
    int v = 12345;
    EXPECT_EQ(dec.decodeInt(&v, GetParam().table), GetParam().ok);
    EXPECT_EQ(v, GetParam().ok ? GetParam().value : 12345);
    delete s;
}

INSTANTIATE_TEST_SUITE_P(
    Lines, StandardTables,
    ::testing::Values(
        TableCase{"B_Range", huffTableB, "1110101", true, 8},
        TableCase{"B_OOB", huffTableB, "111111", false, 0},
        TableCase{"A_Small", huffTableA, "01111", true, 15},
        TableCase{"A_Upper", huffTableA, "111" + std::string(31, '0') + "1", true, 65809},
        TableCase{"C_LowerRange", huffTableC, "11111111" + std::string(31, '0') + "1", true, -258},
        TableCase{"H_MinusThree", huffTableH, "111111101", true, -3},
        TableCase{"J_TwoRange", huffTableJ, "0011", true, 1},
        TableCase{"N_MinusTwo", huffTableN, "100", true, -2},
        TableCase{"O_Upper", huffTableO, "1111111" + std::string(32, '0'), true, 25},
        TableCase{"K_Upper", huffTableK, "1111111" + std::string(31, '0') + "1", true, 142}),
    [](const auto& info) { return info.param.name; });

// T.88 B.2-style user table: lines 0-7 and 8-15 (prefix lengths 1, 2), lower range unused,
// upper range prefix length 3: prefixes 0, 10, 110.
TEST(JBIG2HuffmanDecoder, BuildTableAssignsCanonicalPrefixesAndDropsUnused)
{
    JBIG2HuffmanTable t[5] = {{0, 1, 3, 0},
                              {8, 2, 3, 0},
                              {-1, 0, jbig2HuffmanLOW, 0},
                              {10, 3, 32, 0},
                              {0, 0, jbig2HuffmanEOT, 0}};
    JBIG2HuffmanDecoder::buildTable(t, 4);
    EXPECT_EQ(t[0].prefix, 0u);
    EXPECT_EQ(t[1].prefix, 2u);
    EXPECT_EQ(t[2].rangeLow, 10);
    EXPECT_EQ(t[2].prefix, 6u);
    EXPECT_EQ(t[3].rangeLen, jbig2HuffmanEOT);

    JBIG2HuffmanTable none[3] = {{0, 0, 2, 0}, {4, 0, 2, 0}, {0, 0, jbig2HuffmanEOT, 0}};
    JBIG2HuffmanDecoder::buildTable(none, 2);
    std::string data = bytes({0x00, 0xff});
    MemStream* s = memStreamOver(data);
    s->reset();
    JBIG2HuffmanDecoder dec;
    dec.setStream(s);
    int v = 7;
    EXPECT_FALSE(dec.decodeInt(&v, none));
    EXPECT_EQ(v, 7);
    delete s;
}

} // namespace

namespace {

// A code table over the whole 32-bit range with 1-value lines would have 2^32 lines: reading
// stops where the segment's data ends, or at the line limit when the data is that long.
TEST(JBIG2CodeTableSegment, EndlessLineRunsAreRefused)
{
    struct Case {
        int flags; // 0: one prefix bit and one range bit per line; 0x0e: eight prefix bits
        size_t dataBytes;
        const char* message;
    };
    for (const Case& c : {Case{0x0e, 100, "Unexpected EOF in JBIG2 stream"},
                          Case{0, 2000, "Too many lines in JBIG2 code table"}}) {
        std::string d;
        d.push_back(static_cast<char>(c.flags));
        d += std::string("\x80\x00\x00\x00\x7f\xff\xff\xff", 8);
        d += std::string(c.dataBytes, '\0');
        ErrorCapture errors;
        jbig2test::decodeOurs(jbig2test::segment(0, 48, jbig2test::pageInfo(8, 8)) +
                              jbig2test::segment(1, 53, d));
        EXPECT_EQ(errors.count(c.message), 1u) << c.dataBytes;
    }
}

} // namespace
