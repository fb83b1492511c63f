#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "pdf/document/base/GString.h"
#include "pdf/streams/ASCII85Stream.h"
#include "pdf/streams/ASCIIHexStream.h"
#include "pdf/streams/EmbedStream.h"
#include "pdf/streams/FlateStream.h"
#include "pdf/streams/MemStream.h"
#include "tests/pdf/streams/StreamTestSupport.h"

namespace {

// Content-stream-like text, compressible but not trivially so.
std::string sampleText(size_t n)
{
    std::string s;
    unsigned x = 12345;
    while (s.size() < n) {
        x = x * 1103515245u + 12345u;
        s += "BT /F1 " + std::to_string((x >> 16) % 40) + " Tf " + std::to_string((x >> 8) % 600) +
             " 720 Td (Line " + std::to_string(s.size()) + ") Tj ET\n";
    }
    s.resize(n);
    return s;
}

// Deflate data of the given level and strategy with a zlib header and checksum.
std::string zdeflate(const std::string& in, int level, int strategy)
{
    z_stream zs{};
    EXPECT_EQ(deflateInit2(&zs, level, Z_DEFLATED, 15, 8, strategy), Z_OK);
    std::string out(deflateBound(&zs, static_cast<uLong>(in.size())), '\0');
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    zs.avail_in = static_cast<uInt>(in.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&zs, Z_FINISH), Z_STREAM_END);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

// Text, incompressible noise, long runs and binary records in turn: a compressor switches
// between block types (a stored block right after a dynamic one among them).
std::string variedData(size_t n)
{
    std::string s;
    unsigned x = 777;
    auto next = [&x]() {
        x = x * 1103515245u + 12345u;
        return x >> 8;
    };
    while (s.size() < n) {
        switch (next() % 4) {
        case 0:
            s += sampleText(1000 + next() % 20000);
            break;
        case 1:
            for (unsigned k = 0, m = 2000 + next() % 40000; k < m; ++k) {
                s.push_back(static_cast<char>(next()));
            }
            break;
        case 2:
            s.append(300 + next() % 5000, static_cast<char>(next()));
            break;
        default:
            for (unsigned k = 0, m = 500 + next() % 3000; k < m; ++k) {
                unsigned v = k * 7 + (next() & 3);
                s.push_back(static_cast<char>(v));
                s.push_back(static_cast<char>(v >> 8));
                s.push_back('\0');
                s.push_back(static_cast<char>(k & 0x0f));
            }
            break;
        }
    }
    s.resize(n);
    return s;
}

const char* const kFlateMessages[] = {
    "Unknown compression method in flate stream",
    "Bad FCHECK in flate stream",
    "FDICT bit set in flate stream",
    "Bad block header in flate stream",
    "Bad uncompressed block length in flate stream",
    "Bad dynamic code table in flate stream",
    "Unexpected end of file in flate stream",
};

bool isFlateMessage(const std::string& m)
{
    for (const char* k : kFlateMessages) {
        if (m == k) {
            return true;
        }
    }
    return false;
}

struct Decoded {
    std::string bytes;
    std::vector<std::string> messages;
    std::vector<CapturedError> reports;
};

Decoded inflateWithFilter(std::string data)
{
    ErrorCapture capture;
    FlateStream fl(memStreamOver(data), 1, 1, 1, 8);
    Decoded d;
    d.bytes = readAll(&fl);
    EXPECT_EQ(fl.getChar(), EOF);
    EXPECT_EQ(fl.lookChar(), EOF);
    for (const CapturedError& e : capture.all()) {
        d.messages.push_back(e.text);
    }
    d.reports = capture.all();
    return d;
}

// Deflate bits: fields least significant bit first, Huffman codes most significant first.
class BitWriter {
public:
    void bits(unsigned v, int n)
    {
        for (int i = 0; i < n; ++i) {
            put((v >> i) & 1);
        }
    }
    void code(unsigned v, int n)
    {
        for (int i = n - 1; i >= 0; --i) {
            put((v >> i) & 1);
        }
    }
    void bytes(const std::string& s)
    {
        flush();
        out += s;
    }
    std::string done()
    {
        flush();
        return out;
    }

private:
    void put(unsigned b)
    {
        cur |= b << nbits;
        if (++nbits == 8) {
            flush();
        }
    }
    void flush()
    {
        if (nbits) {
            out.push_back(static_cast<char>(cur));
        }
        cur = 0;
        nbits = 0;
    }
    std::string out;
    unsigned cur = 0;
    int nbits = 0;
};

// Canonical codes of a set of code lengths (RFC 1951, 3.2.2), for writing test data.
std::vector<unsigned> canonicalCodes(const std::vector<int>& lengths)
{
    int count[16] = {};
    for (int l : lengths) {
        ++count[l];
    }
    count[0] = 0;
    unsigned next[16] = {};
    unsigned code = 0;
    for (int b = 1; b < 16; ++b) {
        code = (code + static_cast<unsigned>(count[b - 1])) << 1;
        next[b] = code;
    }
    std::vector<unsigned> codes(lengths.size());
    for (size_t i = 0; i < lengths.size(); ++i) {
        if (lengths[i]) {
            codes[i] = next[lengths[i]]++;
        }
    }
    return codes;
}

// A dynamic block header whose 19 code-length codes all have 5 bits, so that code-length
// symbol s is written as the 5-bit code s. The code lengths themselves follow, written by the
// caller with writeLengthSymbol.
void dynamicHeader(BitWriter& w, int nLit, int nDist, bool final = true)
{
    w.bits(final ? 1 : 0, 1);
    w.bits(2, 2);
    w.bits(static_cast<unsigned>(nLit - 257), 5);
    w.bits(static_cast<unsigned>(nDist - 1), 5);
    w.bits(15, 4);
    for (int i = 0; i < 19; ++i) {
        w.bits(5, 3);
    }
}

void writeLengthSymbol(BitWriter& w, int sym)
{
    w.code(static_cast<unsigned>(sym), 5);
}

// A whole dynamic block header with plain lengths (no repeat codes).
void dynamicTables(BitWriter& w, const std::vector<int>& lit, const std::vector<int>& dist,
                   bool final = true)
{
    dynamicHeader(w, static_cast<int>(lit.size()), static_cast<int>(dist.size()), final);
    for (int l : lit) {
        writeLengthSymbol(w, l);
    }
    for (int l : dist) {
        writeLengthSymbol(w, l);
    }
}

const std::string kHeader("\x78\x9c", 2);

// A dynamic block "AO" whose end code takes 1 bit while its longest code takes 15: decoding
// the end code needs no more input than the byte that holds it. When thenStored, the block
// is not the last: a stored block "xyz" follows, whose LEN starts at the next byte.
std::string shortEndCodeStream(bool thenStored)
{
    std::vector<int> lit(257, 0);
    lit[256] = 1;
    for (int i = 0; i < 14; ++i) {
        lit[static_cast<size_t>('A' + i)] = i + 2;
    }
    lit['O'] = 15;
    std::vector<unsigned> codes = canonicalCodes(lit);
    BitWriter w;
    dynamicTables(w, lit, {1}, !thenStored);
    w.code(codes['A'], 2);
    w.code(codes['O'], 15);
    w.code(codes[256], 1);
    if (thenStored) {
        w.bits(1, 1);
        w.bits(0, 2);
        w.bytes(std::string("\x03\x00\xfc\xff", 4) + "xyz");
    }
    return kHeader + w.done();
}

// Fixed code of a literal/length symbol (RFC 1951, 3.2.6).
void fixedSymbol(BitWriter& w, int sym)
{
    if (sym < 144) {
        w.code(static_cast<unsigned>(0x30 + sym), 8);
    } else if (sym < 256) {
        w.code(static_cast<unsigned>(0x190 + sym - 144), 9);
    } else if (sym < 280) {
        w.code(static_cast<unsigned>(sym - 256), 7);
    } else {
        w.code(static_cast<unsigned>(0xc0 + sym - 280), 8);
    }
}

struct ErrorCase {
    const char* name;
    std::string data;
    std::string expected;
    const char* message; // the one report expected, or null
};

void PrintTo(const ErrorCase& c, std::ostream* os)
{
    *os << c.name;
}

std::vector<ErrorCase> errorCases()
{
    std::vector<ErrorCase> cases;
    cases.push_back({"header only", kHeader, "", nullptr});
    cases.push_back({"one header byte", "\x78", "", nullptr});
    cases.push_back({"empty", "", "", nullptr});
    cases.push_back({"bad FCHECK", "\x78\x9d", "", "Bad FCHECK in flate stream"});
    cases.push_back({"unknown method", std::string("\x79\x9c") + zcompress("abc", 9).substr(2), "",
                     "Unknown compression method in flate stream"});
    cases.push_back({"preset dictionary", std::string("\x78\x20", 2) + "\x03\x00", "",
                     "FDICT bit set in flate stream"});
    {
        BitWriter w;
        w.bits(1, 1);
        w.bits(3, 2); // block type 3 does not exist
        cases.push_back(
            {"block type 3", kHeader + w.done(), "", "Bad block header in flate stream"});
    }
    {
        BitWriter w;
        w.bits(1, 1);
        w.bits(0, 2);
        w.bytes(std::string("\x03\x00\x00\x00", 4) + "abcdef"); // NLEN is not ~LEN
        cases.push_back({"stored block length mismatch goes on with LEN", kHeader + w.done(), "abc",
                         "Bad uncompressed block length in flate stream"});
    }
    {
        BitWriter w;
        w.bits(1, 1);
        w.bits(0, 2);
        w.bytes(std::string("\x05\x00\xfa", 3));
        cases.push_back({"stored header cut short", kHeader + w.done(), "",
                         "Bad block header in flate stream"});
    }
    {
        BitWriter w;
        w.bits(1, 1);
        w.bits(0, 2);
        w.bytes(std::string("\x09\x00\xf6\xff", 4) + "abcd");
        cases.push_back(
            {"stored data cut short keeps what came", kHeader + w.done(), "abcd", nullptr});
    }
    {
        BitWriter w;
        w.bits(1, 1);
        w.bits(2, 2);
        w.bits(0, 5);  // HLIT
        w.bits(30, 5); // HDIST 30: 31 distance codes, one too many
        w.bits(0, 4);
        cases.push_back({"dynamic header with HDIST 30", kHeader + w.done(), "",
                         "Bad dynamic code table in flate stream"});
    }
    {
        // Fixed codes: 'A', then length 3 at distance 2, which reaches one byte before the
        // data: that byte reads as zero.
        BitWriter w;
        w.bits(1, 1);
        w.bits(1, 2);
        fixedSymbol(w, 'A');
        fixedSymbol(w, 257); // length 3
        w.code(1, 5);        // distance code 1, distance 2
        fixedSymbol(w, 256);
        cases.push_back({"distance before the first byte copies zeros", kHeader + w.done(),
                         std::string("A\0A\0", 4), nullptr});
    }
    for (int sym : {285, 286, 287}) {
        BitWriter w;
        w.bits(1, 1);
        w.bits(1, 2);
        fixedSymbol(w, 'q');
        fixedSymbol(w, sym); // length 258, no extra bits
        w.code(0, 5);        // distance 1
        fixedSymbol(w, 256);
        static const char* const names[] = {"length symbol 285 is 258", "length symbol 286 is 258",
                                            "length symbol 287 is 258"};
        cases.push_back({names[sym - 285], kHeader + w.done(), std::string(259, 'q'), nullptr});
    }
    {
        // Distance symbols 30 and 31 have fixed codes but no meaning.
        BitWriter w;
        w.bits(1, 1);
        w.bits(1, 2);
        fixedSymbol(w, 'q');
        fixedSymbol(w, 257);
        w.code(30, 5);
        fixedSymbol(w, 256);
        cases.push_back({"distance symbol 30 is refused", kHeader + w.done(), "q",
                         "Unexpected end of file in flate stream"});
    }
    {
        // A non-final stored block, then the data ends between blocks.
        BitWriter w;
        w.bits(0, 1);
        w.bits(0, 2);
        w.bytes(std::string("\x02\x00\xfd\xff", 4) + "ok");
        cases.push_back({"end between blocks", kHeader + w.done(), "ok", nullptr});
    }
    {
        // A non-final fixed block that stops after two literals, without its end code.
        BitWriter w;
        w.bits(0, 1);
        w.bits(1, 2);
        fixedSymbol(w, 'h');
        fixedSymbol(w, 'i');
        cases.push_back({"end inside a compressed block", kHeader + w.done(), "hi",
                         "Unexpected end of file in flate stream"});
    }
    {
        // Code lengths 1 to 15: 'A'..'N' take 1..14 bits, 'O' and the end code 15 bits each.
        std::vector<int> lit(257, 0);
        for (int i = 0; i < 14; ++i) {
            lit[static_cast<size_t>('A' + i)] = i + 1;
        }
        lit['O'] = 15;
        lit[256] = 15;
        std::vector<unsigned> codes = canonicalCodes(lit);
        BitWriter w;
        dynamicTables(w, lit, {1});
        for (char c : std::string("ONAB")) {
            w.code(codes[static_cast<unsigned char>(c)], lit[static_cast<unsigned char>(c)]);
        }
        w.code(codes[256], 15);
        cases.push_back({"dynamic codes of up to 15 bits", kHeader + w.done(), "ONAB", nullptr});
    }
    cases.push_back(
        {"stored block right after a short end code", shortEndCodeStream(true), "AOxyz", nullptr});
    {
        // No distance code at all: literals decode, a length symbol cannot.
        std::vector<int> lit(258, 0);
        lit['x'] = 1;
        lit[256] = 2;
        lit[257] = 2;
        std::vector<unsigned> codes = canonicalCodes(lit);
        BitWriter w;
        dynamicTables(w, lit, {0});
        w.code(codes['x'], 1);
        w.code(codes['x'], 1);
        w.code(codes[257], 2);
        w.code(0, 8);
        cases.push_back({"no distance codes", kHeader + w.done(), "xx",
                         "Unexpected end of file in flate stream"});
    }
    {
        // Repeat code 16 first repeats length 0; 'a' and the end code get one bit each.
        BitWriter w;
        dynamicHeader(w, 257, 1);
        writeLengthSymbol(w, 16);
        w.bits(0, 2); // 3 zeros: symbols 0..2
        writeLengthSymbol(w, 18);
        w.bits(94 - 11, 7);      // 3..96
        writeLengthSymbol(w, 1); // 'a'
        writeLengthSymbol(w, 18);
        w.bits(138 - 11, 7); // 98..235
        writeLengthSymbol(w, 18);
        w.bits(20 - 11, 7);      // 236..255
        writeLengthSymbol(w, 1); // end code
        writeLengthSymbol(w, 0); // the one distance code
        w.code(0, 1);
        w.code(0, 1);
        w.code(1, 1);
        cases.push_back(
            {"repeat before any length repeats zero", kHeader + w.done(), "aa", nullptr});
    }
    {
        BitWriter w;
        dynamicHeader(w, 257, 1);
        writeLengthSymbol(w, 18);
        w.bits(127, 7); // 138 zeros
        writeLengthSymbol(w, 18);
        w.bits(127, 7); // 138 more: past the 258 lengths
        cases.push_back({"repeat past the last length", kHeader + w.done(), "",
                         "Bad dynamic code table in flate stream"});
    }
    {
        BitWriter w;
        dynamicHeader(w, 257, 1);
        writeLengthSymbol(w, 8);
        writeLengthSymbol(w, 8);
        cases.push_back({"code lengths cut short", kHeader + w.done(), "",
                         "Bad dynamic code table in flate stream"});
    }
    {
        std::string full = zcompress("checksum is never read", 9);
        full[full.size() - 1] = static_cast<char>(full[full.size() - 1] ^ 0x55);
        cases.push_back({"bad checksum is ignored", full, "checksum is never read", nullptr});
        cases.push_back({"missing checksum is ignored", full.substr(0, full.size() - 4),
                         "checksum is never read", nullptr});
    }
    return cases;
}

class FlateErrorCases : public ::testing::TestWithParam<ErrorCase> { };

} // namespace

TEST_P(FlateErrorCases, DeliversItsBytesAndReportsItsMessage)
{
    const ErrorCase& tc = GetParam();
    Decoded d = inflateWithFilter(tc.data);
    EXPECT_EQ(d.bytes, tc.expected);
    if (tc.message) {
        ASSERT_EQ(d.messages.size(), 1u);
        EXPECT_EQ(d.messages[0], tc.message);
        EXPECT_EQ(d.reports[0].category, errSyntaxError);
    } else {
        EXPECT_TRUE(d.messages.empty()) << d.messages[0];
    }
}

INSTANTIATE_TEST_SUITE_P(Table, FlateErrorCases, ::testing::ValuesIn(errorCases()),
                         caseName<ErrorCase>);

TEST(FlateStream, HeaderMessagesCarryTheSourcePosition)
{
    Decoded d = inflateWithFilter(std::string("\x78\x9d", 2) + "more");
    ASSERT_EQ(d.reports.size(), 1u);
    EXPECT_EQ(d.reports[0].pos, 2);
}

struct RoundTrip {
    const char* name;
    int level;
    int strategy;
};

static void PrintTo(const RoundTrip& c, std::ostream* os)
{
    *os << c.name;
}

const RoundTrip kRoundTrips[] = {
    {"level 0 stored", 0, Z_DEFAULT_STRATEGY},
    {"level 1", 1, Z_DEFAULT_STRATEGY},
    {"level 6", 6, Z_DEFAULT_STRATEGY},
    {"level 9", 9, Z_DEFAULT_STRATEGY},
    {"level 6 fixed codes", 6, Z_FIXED},
    {"level 9 Huffman only", 9, Z_HUFFMAN_ONLY},
    {"level 6 runs", 6, Z_RLE},
};

class FlateRoundTrips : public ::testing::TestWithParam<RoundTrip> { };

TEST_P(FlateRoundTrips, DeliversZlibDataByteForByte)
{
    static const std::string data = variedData(400000);
    std::string enc = zdeflate(data, GetParam().level, GetParam().strategy);
    FlateStream fl(memStreamOver(enc), 1, 1, 1, 8);
    ErrorCapture capture;
    ASSERT_EQ(readAll(&fl), data);
    for (int bs : {1, 777, 65536, 1 << 20}) {
        ASSERT_EQ(readBlocks(&fl, bs), data) << "block size " << bs;
    }
    EXPECT_EQ(capture.count(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Table, FlateRoundTrips, ::testing::ValuesIn(kRoundTrips),
                         caseName<RoundTrip>);

TEST(FlateStream, LookCharDoesNotConsume)
{
    std::string enc = zcompress("xy", 9);
    FlateStream fl(memStreamOver(enc), 1, 1, 1, 8);
    fl.reset();
    EXPECT_EQ(fl.lookChar(), 'x');
    EXPECT_EQ(fl.getChar(), 'x');
    EXPECT_EQ(fl.lookChar(), 'y');
    EXPECT_EQ(fl.getRawChar(), 'y');
    EXPECT_EQ(fl.lookChar(), EOF);
    EXPECT_EQ(fl.getChar(), EOF);
    char b[4];
    EXPECT_EQ(fl.getBlock(b, 4), 0);
    fl.reset();
    EXPECT_EQ(fl.getBlock(b, 0), 0);
    EXPECT_EQ(fl.getBlock(b, -1), 0);
    EXPECT_EQ(fl.getBlock(b, 4), 2);
}

// A second pass starts from a cleared window: a distance before the first byte reads zeros
// again, not the end of the first pass.
TEST(FlateStream, ReadTwiceGivesTheSameBytes)
{
    BitWriter w;
    w.bits(1, 1);
    w.bits(1, 2);
    fixedSymbol(w, 'A');
    fixedSymbol(w, 258); // length 4
    w.code(4, 5);        // distance 5 (code 4, one extra bit 0)
    w.bits(0, 1);
    fixedSymbol(w, 'B');
    for (int k = 0; k < 130; ++k) { // more than a window of 'B'
        fixedSymbol(w, 285);
        w.code(0, 5);
    }
    fixedSymbol(w, 256);
    std::string enc = kHeader + w.done();
    FlateStream fl(memStreamOver(enc), 1, 1, 1, 8);
    const std::string expected = std::string("A\0\0\0\0", 5) + std::string(1 + 130 * 258, 'B');
    EXPECT_EQ(readAll(&fl), expected);
    EXPECT_EQ(readAll(&fl), expected);
    EXPECT_EQ(readBlocks(&fl, 3), expected);
}

TEST(FlateStream, TruncatedDataGivesAPrefixAndEnds)
{
    std::string text = variedData(30000);
    for (int level : {0, 1, 9}) {
        std::string enc = zcompress(text, level);
        for (size_t cut = 0; cut < enc.size(); cut += level == 0 ? 1009 : 53) {
            SCOPED_TRACE(::testing::Message() << "level " << level << " cut " << cut);
            Decoded d = inflateWithFilter(enc.substr(0, cut));
            EXPECT_EQ(d.bytes, text.substr(0, d.bytes.size()));
            EXPECT_LE(d.messages.size(), 1u);
            for (const std::string& m : d.messages) {
                EXPECT_TRUE(isFlateMessage(m)) << m;
            }
        }
    }
}

// Flipped bytes anywhere: the stream ends, every message is one of the filter's own, and the
// same pass read by blocks gives the same bytes.
TEST(FlateStream, CorruptDataEndsCleanly)
{
    std::string text = variedData(20000);
    for (int level : {1, 6, 9}) {
        std::string enc = zcompress(text, level);
        for (size_t pos = 2; pos < enc.size(); pos += 37) {
            std::string bad = enc;
            bad[pos] = static_cast<char>(bad[pos] ^ (0x5a + static_cast<int>(pos % 7)));
            Decoded d = inflateWithFilter(bad);
            EXPECT_LE(d.messages.size(), 2u);
            for (const std::string& m : d.messages) {
                EXPECT_TRUE(isFlateMessage(m)) << m;
            }
            FlateStream fl(memStreamOver(bad), 1, 1, 1, 8);
            ErrorCapture quiet;
            EXPECT_EQ(readBlocks(&fl, 4093), d.bytes) << pos;
        }
    }
}

// Random bytes after a valid header: dynamic tables of every shape, codes that do not exist.
TEST(FlateStream, RandomDataEndsCleanly)
{
    unsigned x = 99;
    for (int round = 0; round < 400; ++round) {
        std::string data = kHeader;
        for (int k = 0; k < 300; ++k) {
            x = x * 1103515245u + 12345u;
            data.push_back(static_cast<char>(x >> 16));
        }
        if (round % 2) {
            data[2] = static_cast<char>((data[2] & ~6) | 4); // a dynamic block
        }
        Decoded d = inflateWithFilter(data);
        EXPECT_LE(d.messages.size(), 2u);
    }
}

// [/ASCII85Decode /FlateDecode] with DecodeParms [null << /Predictor 12 /Columns 5 >>]: the
// predictor reaches the Flate filter only.
TEST(FlateStream, FilterChainWithParameterArray)
{
    std::string enc = fixture("chain_a85_flate.a85");
    std::string raw = fixture("chain_a85_flate.raw");
    std::string inflated = fixture("chain_a85_flate.inflated");

    struct ParmsCase {
        const char* name;
        bool filterArray;
        int parms; // 0: [null <<...>>], 1: <<...>> alone, 2: [<<...>>] for a single filter
        std::string expected;
    } cases[] = {
        {"array of parameters", true, 0, raw},
        {"dictionary for a filter array gives defaults", true, 1, inflated},
    };
    for (const ParmsCase& c : cases) {
        SCOPED_TRACE(c.name);
        Object dict, v, arr, pred;
        dict.initDict(static_cast<XRef*>(nullptr));
        arr.initArray(nullptr);
        arr.arrayAdd(v.initName("A85"));
        arr.arrayAdd(v.initName("FlateDecode"));
        dict.dictAdd(copyString("Filter"), &arr);
        pred.initDict(static_cast<XRef*>(nullptr));
        pred.dictAdd(copyString("Predictor"), v.initInt(12));
        pred.dictAdd(copyString("Columns"), v.initInt(5));
        if (c.parms == 0) {
            Object parms;
            parms.initArray(nullptr);
            parms.arrayAdd(v.initNull());
            parms.arrayAdd(&pred);
            dict.dictAdd(copyString("DecodeParms"), &parms);
        } else {
            dict.dictAdd(copyString("DecodeParms"), &pred);
        }
        Stream* base = memStreamOver(enc);
        ErrorCapture capture;
        Stream* top = base->addFilters(&dict);
        ASSERT_EQ(top->getKind(), strFlate);
        ASSERT_EQ(top->getNextStream()->getKind(), strASCII85);
        EXPECT_EQ(top->getNextStream()->getNextStream(), base);
        EXPECT_EQ(readAll(top), c.expected);
        EXPECT_EQ(readAll(top), c.expected);
        EXPECT_EQ(capture.count(), 0u);
        delete top;
        dict.free();
    }
}

TEST(FlateStream, SingleFilterWithParameterArrayGetsDefaults)
{
    std::string inflated = fixture("chain_a85_flate.inflated");
    std::string enc = zcompress(inflated, 9);
    Object dict, v, parms, pred;
    dict.initDict(static_cast<XRef*>(nullptr));
    dict.dictAdd(copyString("Filter"), v.initName("Fl"));
    pred.initDict(static_cast<XRef*>(nullptr));
    pred.dictAdd(copyString("Predictor"), v.initInt(12));
    pred.dictAdd(copyString("Columns"), v.initInt(5));
    parms.initArray(nullptr);
    parms.arrayAdd(&pred);
    dict.dictAdd(copyString("DecodeParms"), &parms);
    Stream* base = memStreamOver(enc);
    Stream* top = base->addFilters(&dict);
    EXPECT_EQ(readAll(top), inflated);
    delete top;
    dict.free();
}

// Inline image data: its end is known only once it is decoded, so the filter takes no byte
// from the content stream that the deflate data does not need: what follows it (the checksum
// when there is one, then "EI") is still there to be read.
TEST(FlateStream, EmbeddedDataLeavesTheRestOfTheContent)
{
    std::string text = variedData(60000);
    for (const RoundTrip& rt : kRoundTrips) {
        std::string enc = zdeflate(text, rt.level, rt.strategy);
        for (bool checksum : {true, false}) {
            SCOPED_TRACE(::testing::Message() << rt.name << (checksum ? "" : " without checksum"));
            std::string data = checksum ? enc : enc.substr(0, enc.size() - 4);
            std::string after = (checksum ? enc.substr(enc.size() - 4) : "") + "\nEI Q\n";
            std::string content = data + "\nEI Q\n";
            MemStream host(content.data(), 0, static_cast<unsigned>(content.size()), nullptr);
            host.reset();
            FlateStream fl(new EmbedStream(&host, nullptr, false, 0), 1, 1, 1, 8);
            ErrorCapture capture;
            EXPECT_EQ(readBlocks(&fl, 1000), text);
            std::string rest;
            int c;
            while ((c = host.getChar()) != EOF) {
                rest.push_back(static_cast<char>(c));
            }
            EXPECT_EQ(rest, after);
            EXPECT_EQ(capture.count(), 0u);
        }
    }
    std::string content = shortEndCodeStream(false) + "EI";
    MemStream host(content.data(), 0, static_cast<unsigned>(content.size()), nullptr);
    host.reset();
    FlateStream fl(new EmbedStream(&host, nullptr, false, 0), 1, 1, 1, 8);
    EXPECT_EQ(readAll(&fl), "AO");
    EXPECT_EQ(host.getChar(), 'E');
}

TEST(FlateStream, PostScriptFiltersOfTheDecoders)
{
    char data[] = "";
    struct {
        Stream* s;
        int level;
        const char* text; // null: no PostScript form at that level
    } cases[] = {
        {new FlateStream(new MemStream(data, 0, 0, nullptr), 1, 1, 1, 8), 2, nullptr},
        {new FlateStream(new MemStream(data, 0, 0, nullptr), 1, 1, 1, 8), 3,
         "> << >> /FlateDecode filter\n"},
        {new FlateStream(new MemStream(data, 0, 0, nullptr), 12, 1, 1, 8), 3, nullptr},
        {new ASCII85Stream(new MemStream(data, 0, 0, nullptr)), 2, "> /ASCII85Decode filter\n"},
        {new ASCIIHexStream(new MemStream(data, 0, 0, nullptr)), 2, "> /ASCIIHexDecode filter\n"},
    };
    for (auto& c : cases) {
        GString* ps = c.s->getPSFilter(c.level, "> ");
        if (c.text) {
            ASSERT_NE(ps, nullptr);
            EXPECT_STREQ(ps->getCString(), c.text);
        } else {
            EXPECT_EQ(ps, nullptr);
        }
        delete ps;
        delete c.s;
    }
}

namespace {

// zlib's inflate of the deflate data after the two header bytes (raw, so that data written
// here needs no checksum): the peer the decoder is held to. *end is where the deflate data
// ends in data.
std::string zlibInflateRaw(const std::string& data, size_t* end)
{
    z_stream zs{};
    EXPECT_EQ(inflateInit2(&zs, -15), Z_OK);
    std::string in = data.substr(2);
    zs.next_in = reinterpret_cast<Bytef*>(in.data());
    zs.avail_in = static_cast<uInt>(in.size());
    std::string out;
    char chunk[16384];
    int ret;
    do {
        zs.next_out = reinterpret_cast<Bytef*>(chunk);
        zs.avail_out = sizeof(chunk);
        ret = inflate(&zs, Z_NO_FLUSH);
        out.append(chunk, sizeof(chunk) - zs.avail_out);
    } while (ret == Z_OK);
    EXPECT_EQ(ret, Z_STREAM_END) << (zs.msg ? zs.msg : "");
    *end = data.size() - zs.avail_in;
    inflateEnd(&zs);
    return out;
}

// Length and distance symbols of RFC 1951, 3.2.5: the base value of a symbol and its extra
// bits, and the symbol of a value with its extra bits.
struct Range {
    int base;
    int bits;
};

Range lengthRange(int sym)
{
    if (sym == 285) {
        return {258, 0};
    }
    Range r{3, 0};
    for (int i = 0; i <= sym - 257; ++i) {
        r.bits = i < 8 ? 0 : i / 4 - 1;
        if (i < sym - 257) {
            r.base += 1 << r.bits;
        }
    }
    return r;
}

Range distanceRange(int sym)
{
    Range r{1, 0};
    for (int i = 0; i <= sym; ++i) {
        r.bits = i < 4 ? 0 : i / 2 - 1;
        if (i < sym) {
            r.base += 1 << r.bits;
        }
    }
    return r;
}

struct SymbolCode {
    int sym;
    int extraBits;
    int extra;
};

SymbolCode lengthSymbol(int len)
{
    for (int sym = 285; sym >= 257; --sym) {
        Range r = lengthRange(sym);
        if (len >= r.base) {
            return {sym, r.bits, len - r.base};
        }
    }
    return {257, 0, 0};
}

SymbolCode distanceSymbol(int dist)
{
    for (int sym = 29; sym >= 0; --sym) {
        Range r = distanceRange(sym);
        if (dist >= r.base) {
            return {sym, r.bits, dist - r.base};
        }
    }
    return {0, 0, 0};
}

// Writes fixed-code blocks and keeps count of the bytes they decode to.
class FixedWriter {
public:
    explicit FixedWriter(unsigned seed) : x(seed) { }
    void begin(bool final)
    {
        w.bits(final ? 1 : 0, 1);
        w.bits(1, 2);
    }
    void end() { fixedSymbol(w, 256); }
    void literals(int n)
    {
        for (int k = 0; k < n; ++k) {
            fixedSymbol(w, static_cast<int>(next() % 256));
        }
        produced += n;
    }
    void match(int len, int dist)
    {
        SymbolCode l = lengthSymbol(len);
        fixedSymbol(w, l.sym);
        w.bits(static_cast<unsigned>(l.extra), l.extraBits);
        SymbolCode d = distanceSymbol(dist);
        w.code(static_cast<unsigned>(d.sym), 5);
        w.bits(static_cast<unsigned>(d.extra), d.extraBits);
        produced += len;
    }
    // Random matches, then literals, until exactly target bytes are decoded.
    void fillTo(long target)
    {
        while (target - produced > 258 + 3) {
            long reach = std::min<long>(produced, 32768);
            match(3 + static_cast<int>(next() % 256), 1 + static_cast<int>(next() % reach));
        }
        if (target - produced > 258) {
            match(128, 1 + static_cast<int>(next() % 100));
        }
        if (target - produced >= 3) {
            match(static_cast<int>(target - produced), 1 + static_cast<int>(next() % 100));
        }
        literals(static_cast<int>(target - produced));
    }
    unsigned next()
    {
        x = x * 1103515245u + 12345u;
        return x >> 8;
    }
    BitWriter w;
    long produced = 0;

private:
    unsigned x;
};

// Matches placed on the ring's edges: one whose bytes run over the end of the ring, then,
// just after it, sources that run over the end, lie wholly at its far end, or reach the
// whole window back.
std::string ringEdgeStream()
{
    FixedWriter f(5);
    f.begin(true);
    f.literals(1000);
    for (long edge : {65536L, 2 * 65536L}) {
        f.fillTo(edge - 3);
        f.match(200, 5000);  // writes across the end of the ring
        f.match(100, 250);   // reads across it
        f.match(258, 32768); // the whole window back, from the far end of the ring
        f.match(40, 7);
        f.match(258, 1);
        f.literals(3);
        f.match(17, 30000);
    }
    f.end();
    return kHeader + f.w.done();
}

// Periods of 1 to 20 bytes repeated by matches of many lengths.
std::string shortPeriodStream()
{
    FixedWriter f(9);
    f.begin(true);
    f.literals(20);
    for (int dist = 1; dist <= 20; ++dist) {
        for (int len : {3, 4, 15, 16, 17, 31, 33, 100, 258}) {
            f.literals(dist);
            f.match(len, dist);
        }
    }
    f.end();
    return kHeader + f.w.done();
}

// A stored block between two fixed blocks, small enough that the bit reader already holds
// its header and bytes when it begins; the last block copies from it.
std::string heldStoredStream()
{
    FixedWriter f(3);
    f.begin(false);
    f.literals(40);
    f.end();
    f.w.bits(0, 1);
    f.w.bits(0, 2);
    f.w.bytes(std::string("\x05\x00\xfa\xff", 4) + "hello");
    f.begin(true);
    f.literals(40);
    f.match(5, 45);
    f.match(30, 3);
    f.end();
    return kHeader + f.w.done();
}

// Lengths of a complete code of n symbols whose longest code has maxLen bits: a chain down to
// maxLen first, then leaves split at random.
std::vector<int> completeLengths(int n, int maxLen, unsigned seed)
{
    std::vector<int> leaves{0};
    unsigned x = seed;
    while (static_cast<int>(leaves.size()) < n) {
        x = x * 1103515245u + 12345u;
        size_t pick = 0;
        for (size_t i = 0; i < leaves.size(); ++i) {
            if (leaves[i] > leaves[pick]) {
                pick = i;
            }
        }
        if (leaves[pick] == maxLen) {
            do {
                x = x * 1103515245u + 12345u;
                pick = (x >> 8) % leaves.size();
            } while (leaves[pick] == maxLen);
        }
        int len = leaves[pick] + 1;
        leaves[pick] = len;
        leaves.push_back(len);
    }
    for (size_t i = leaves.size(); i > 1; --i) {
        x = x * 1103515245u + 12345u;
        std::swap(leaves[i - 1], leaves[(x >> 8) % i]);
    }
    return leaves;
}

// Two dynamic blocks whose literal/length and distance codes run up to litMax and distMax
// bits, every symbol as likely as another, so that the longest codes are used often.
std::string dynamicStream(int litMax, int distMax, unsigned seed)
{
    BitWriter w;
    unsigned x = seed;
    auto next = [&x]() {
        x = x * 1103515245u + 12345u;
        return x >> 8;
    };
    long produced = 0;
    for (int block = 0; block < 2; ++block) {
        std::vector<int> lit = completeLengths(286, litMax, seed + 11 * block);
        std::vector<int> dist = completeLengths(30, distMax, seed + 7 * block + 1);
        std::vector<unsigned> litCodes = canonicalCodes(lit);
        std::vector<unsigned> distCodes = canonicalCodes(dist);
        // Code-length codes: 4 bits for each of the lengths 0 to 15, none for the repeats.
        w.bits(block == 1 ? 1 : 0, 1);
        w.bits(2, 2);
        w.bits(286 - 257, 5);
        w.bits(30 - 1, 5);
        w.bits(15, 4);
        for (int i = 0; i < 19; ++i) {
            w.bits(i < 3 ? 0 : 4, 3);
        }
        for (int l : lit) {
            w.code(static_cast<unsigned>(l), 4);
        }
        for (int l : dist) {
            w.code(static_cast<unsigned>(l), 4);
        }
        for (int k = 0; k < 6000; ++k) {
            int sym = static_cast<int>(next() % 285);
            if (sym == 256 || (sym > 256 && produced == 0)) {
                sym = 'a';
            }
            w.code(litCodes[static_cast<size_t>(sym)], lit[static_cast<size_t>(sym)]);
            if (sym < 256) {
                ++produced;
                continue;
            }
            Range lr = lengthRange(sym);
            unsigned lx = next() & ((1u << lr.bits) - 1);
            w.bits(lx, lr.bits);
            int dsym;
            Range dr;
            do {
                dsym = static_cast<int>(next() % 30);
                dr = distanceRange(dsym);
            } while (dr.base > produced);
            long room = std::min<long>(produced - dr.base, (1L << dr.bits) - 1);
            unsigned dx = next() % static_cast<unsigned>(room + 1);
            w.code(distCodes[static_cast<size_t>(dsym)], dist[static_cast<size_t>(dsym)]);
            w.bits(dx, dr.bits);
            produced += lr.base + static_cast<long>(lx);
        }
        w.code(litCodes[256], lit[256]);
    }
    return kHeader + w.done();
}

std::string flushedStream()
{
    std::string text = variedData(150000);
    z_stream zs{};
    EXPECT_EQ(deflateInit(&zs, 6), Z_OK);
    std::string out(deflateBound(&zs, static_cast<uLong>(text.size())) + 4096, '\0');
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = static_cast<uInt>(out.size());
    size_t pos = 0;
    int k = 0;
    for (size_t piece : {1u, 7u, 5000u, 20000u, 3u, 60000u, 64000u}) {
        piece = std::min(piece, text.size() - pos);
        zs.next_in = reinterpret_cast<Bytef*>(text.data() + pos);
        zs.avail_in = static_cast<uInt>(piece);
        EXPECT_EQ(deflate(&zs, ++k % 2 ? Z_SYNC_FLUSH : Z_FULL_FLUSH), Z_OK);
        pos += piece;
    }
    zs.next_in = reinterpret_cast<Bytef*>(text.data() + pos);
    zs.avail_in = static_cast<uInt>(text.size() - pos);
    EXPECT_EQ(deflate(&zs, Z_FINISH), Z_STREAM_END);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

struct PeerCase {
    const char* name;
    std::string (*make)();
};

const PeerCase kPeerCases[] = {
    {"codes up to 15 bits", [] { return dynamicStream(15, 15, 1); }},
    {"codes one bit past the first level", [] { return dynamicStream(11, 9, 2); }},
    {"codes as long as the first level", [] { return dynamicStream(10, 8, 3); }},
    {"short literal codes and long distance codes", [] { return dynamicStream(9, 14, 4); }},
    {"matches on the edges of the ring", ringEdgeStream},
    {"short periods", shortPeriodStream},
    {"stored block the bit reader holds", heldStoredStream},
    {"sync and full flushes", flushedStream},
};

void PrintTo(const PeerCase& c, std::ostream* os)
{
    *os << c.name;
}

class FlateAgainstZlib : public ::testing::TestWithParam<PeerCase> { };

} // namespace

// Every way of reading gives zlib's bytes: one at a time, in blocks that split matches,
// mixed with lookChar, and as inline image data that leaves what follows it in place.
TEST_P(FlateAgainstZlib, DeliversZlibsBytes)
{
    std::string data = GetParam().make();
    size_t end = 0;
    std::string expected = zlibInflateRaw(data, &end);
    ASSERT_FALSE(expected.empty());
    ErrorCapture capture;
    FlateStream fl(memStreamOver(data), 1, 1, 1, 8);
    EXPECT_EQ(readAll(&fl), expected);
    for (int bs : {1, 3, 257, 4093, 65536}) {
        EXPECT_EQ(readBlocks(&fl, bs), expected) << "block size " << bs;
    }

    fl.reset();
    std::string mixed;
    std::vector<char> blk(300);
    for (int step = 0;; ++step) {
        if (step % 3 == 0) {
            int c = fl.lookChar();
            EXPECT_EQ(fl.getChar(), c);
            if (c == EOF) {
                break;
            }
            mixed.push_back(static_cast<char>(c));
        } else {
            int n = fl.getBlock(blk.data(), 1 + step % 300);
            if (n == 0) {
                break;
            }
            mixed.append(blk.data(), static_cast<size_t>(n));
        }
    }
    EXPECT_EQ(mixed, expected);

    std::string content = data + "EI";
    MemStream host(content.data(), 0, static_cast<unsigned>(content.size()), nullptr);
    host.reset();
    FlateStream embedded(new EmbedStream(&host, nullptr, false, 0), 1, 1, 1, 8);
    EXPECT_EQ(readBlocks(&embedded, 1000), expected);
    std::string rest;
    for (int c; (c = host.getChar()) != EOF;) {
        rest.push_back(static_cast<char>(c));
    }
    EXPECT_EQ(rest, content.substr(end));
    EXPECT_EQ(capture.count(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Table, FlateAgainstZlib, ::testing::ValuesIn(kPeerCases),
                         caseName<PeerCase>);
