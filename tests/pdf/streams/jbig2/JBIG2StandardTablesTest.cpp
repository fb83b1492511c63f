// Every line of the fifteen standard Huffman tables, typed in again from T.88 Annex B in the
// test, decoded at its boundaries: a wrong prefix, range length, range start or line order in
// the decoder's tables shows up as a wrong value or as a wrong number of bits taken.
#include <gtest/gtest.h>

#include <algorithm>

#include "pdf/streams/jbig2/JBIG2HuffmanDecoder.h"
#include "tests/pdf/streams/StreamTestSupport.h"
#include "tests/pdf/streams/jbig2/HuffTestTables.h"

using namespace jbig2test;

namespace {

const JBIG2HuffmanTable* decoderTable(int n)
{
    static const JBIG2HuffmanTable* const tables[15] = {
        huffTableA, huffTableB, huffTableC, huffTableD, huffTableE,
        huffTableF, huffTableG, huffTableH, huffTableI, huffTableJ,
        huffTableK, huffTableL, huffTableM, huffTableN, huffTableO};
    return tables[n - 1];
}

struct LineCase {
    std::string name;
    int table;        // 1 to 15
    std::string bits; // prefix and range bits
    bool oob;
    int value;
};
void PrintTo(const LineCase& c, std::ostream* os)
{
    *os << c.name << " " << c.bits;
}

std::vector<LineCase> lineCases()
{
    std::vector<LineCase> cases;
    for (int n = 1; n <= 15; ++n) {
        const HuffTableDef& t = stdTable(n);
        for (size_t i = 0; i < t.lines.size(); ++i) {
            const HuffLine& l = t.lines[i];
            std::string base = t.name + "_Line" + std::to_string(i + 1);
            auto add = [&](const std::string& what, uint64_t rangeBits, int64_t value) {
                BitWriter w;
                w.put(t.codes[i], l.prefLen);
                w.put(rangeBits, l.rangeLen);
                cases.push_back({base + what, n, w.str(), false, static_cast<int>(value)});
            };
            switch (l.kind) {
            case LineKind::Range:
                add("_Low", 0, l.low);
                add("_High", (uint64_t(1) << l.rangeLen) - 1, l.high);
                break;
            case LineKind::Lower:
                add("_LowerTop", 0, l.high);
                add("_LowerFar", 1000, l.high - 1000);
                break;
            case LineKind::Upper:
                add("_UpperStart", 0, l.low);
                add("_UpperFar", 1000, l.low + 1000);
                break;
            case LineKind::Oob: {
                BitWriter w;
                w.put(t.codes[i], l.prefLen);
                cases.push_back({base + "_Oob", n, w.str(), true, 0});
                break;
            }
            }
        }
    }
    return cases;
}

class StandardTableLines : public ::testing::TestWithParam<LineCase> { };

TEST_P(StandardTableLines, DecodesBoundaryAndTakesExactlyItsBits)
{
    const LineCase& c = GetParam();
    // A marker after the code shows how many bits the decode took.
    BitWriter w;
    for (char b : c.bits) {
        w.put(static_cast<uint64_t>(b - '0'), 1);
    }
    w.put(0xB, 4);
    std::string data = w.bytes();
    MemStream* s = memStreamOver(data);
    s->reset();
    JBIG2HuffmanDecoder dec;
    dec.setStream(s);
    int v = -77777;
    bool got = dec.decodeInt(&v, decoderTable(c.table));
    if (c.oob) {
        EXPECT_FALSE(got);
        EXPECT_EQ(v, -77777);
    } else {
        EXPECT_TRUE(got);
        EXPECT_EQ(v, c.value);
    }
    EXPECT_EQ(dec.readBits(4), 0xBu);
    delete s;
}

INSTANTIATE_TEST_SUITE_P(AnnexB, StandardTableLines, ::testing::ValuesIn(lineCases()),
                         [](const auto& info) {
                             std::string n = info.param.name;
                             for (char& ch : n) {
                                 if (ch == '-') {
                                     ch = 'm';
                                 }
                             }
                             return n;
                         });

// The typed-in tables are complete prefix codes over gap-free ranges, so a slip in the typing
// (a wrong range end or prefix length) cannot hide behind an agreeing decoder table.
TEST(StandardTableLines, TranscriptionIsCompleteAndGapFree)
{
    for (const HuffTableDef& t : standardTables()) {
        double kraft = 0;
        std::vector<const HuffLine*> ranges;
        for (const HuffLine& l : t.lines) {
            kraft += 1.0 / static_cast<double>(uint64_t(1) << l.prefLen);
            if (l.kind == LineKind::Range) {
                EXPECT_EQ(l.high - l.low + 1, int64_t(1) << l.rangeLen) << t.name;
                ranges.push_back(&l);
            }
        }
        EXPECT_DOUBLE_EQ(kraft, 1.0) << t.name;
        std::sort(ranges.begin(), ranges.end(),
                  [](const HuffLine* a, const HuffLine* b) { return a->low < b->low; });
        for (size_t i = 1; i < ranges.size(); ++i) {
            EXPECT_EQ(ranges[i - 1]->high + 1, ranges[i]->low) << t.name;
        }
        for (const HuffLine& l : t.lines) {
            if (l.kind == LineKind::Lower) {
                EXPECT_EQ(l.high + 1, ranges.front()->low) << t.name;
            }
            if (l.kind == LineKind::Upper) {
                EXPECT_EQ(l.low, ranges.back()->high + 1) << t.name;
            }
        }
    }
}

} // namespace
