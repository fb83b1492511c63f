#include <gtest/gtest.h>
#include <zlib.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "pdf/document/GString.h"
#include "pdf/streams/ASCII85Stream.h"
#include "pdf/streams/ASCIIHexStream.h"
#include "pdf/streams/EmbedStream.h"
#include "pdf/streams/FlateStream.h"
#include "pdf/streams/MemStream.h"
#include "tests/pdf/document/ErrorCapture.h"

namespace {

std::string readAll(Stream* s)
{
    s->reset();
    std::string out;
    int c;
    while ((c = s->getChar()) != EOF) {
        out.push_back(static_cast<char>(c));
    }
    return out;
}

std::string readBlocks(Stream* s, int blockSize)
{
    s->reset();
    std::string out;
    std::vector<char> buf(static_cast<size_t>(blockSize));
    int n;
    while ((n = s->getBlock(buf.data(), blockSize)) > 0) {
        out.append(buf.data(), static_cast<size_t>(n));
    }
    return out;
}

std::string fixture(const char* name)
{
    std::ifstream f(std::string(VC_FIXTURES_DIR) + "/streams/" + name, std::ios::binary);
    EXPECT_TRUE(f.good()) << name;
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

std::string zcompress(const std::string& in, int level)
{
    uLongf n = compressBound(static_cast<uLong>(in.size()));
    std::string out(n, '\0');
    EXPECT_EQ(compress2(reinterpret_cast<Bytef*>(out.data()), &n,
                        reinterpret_cast<const Bytef*>(in.data()), static_cast<uLong>(in.size()),
                        level),
              Z_OK);
    out.resize(n);
    return out;
}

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

struct Decoded {
    std::string bytes;
    std::vector<std::string> messages;
};

Decoded inflateWithFilter(std::string data)
{
    ErrorCapture capture;
    FlateStream fl(new MemStream(data.data(), 0, static_cast<unsigned>(data.size()), nullptr), 1, 1,
                   1, 8);
    Decoded d;
    d.bytes = readAll(&fl);
    for (const CapturedError& e : capture.all()) {
        d.messages.push_back(e.text);
    }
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

const std::string kHeader("\x78\x9c", 2);

struct ErrorCase {
    const char* name;
    std::string data;
    std::string expected;
    const char* message;  // the one report expected, or null
};

std::vector<ErrorCase> errorCases()
{
    std::vector<ErrorCase> cases;
    cases.push_back({"header only", kHeader, "", nullptr});
    cases.push_back({"one header byte", "\x78", "", nullptr});
    cases.push_back({"empty", "", "", nullptr});
    cases.push_back({"bad FCHECK", "\x78\x9d", "", "Bad FCHECK in flate stream"});
    cases.push_back({"unknown method", std::string("\x79\x9c") + zcompress("abc", 9).substr(2),
                     "", "Unknown compression method in flate stream"});
    cases.push_back({"preset dictionary", std::string("\x78\x20", 2) + "\x03\x00", "",
                     "FDICT bit set in flate stream"});
    {
        BitWriter w;
        w.bits(1, 1);
        w.bits(3, 2);  // block type 3 does not exist
        cases.push_back({"block type 3", kHeader + w.done(), "", "Bad block header in flate stream"});
    }
    {
        BitWriter w;
        w.bits(1, 1);
        w.bits(0, 2);
        w.bytes(std::string("\x03\x00\x00\x00", 4) + "abc");  // NLEN is not ~LEN
        cases.push_back({"stored block length mismatch", kHeader + w.done(), "",
                         "Bad uncompressed block length in flate stream"});
    }
    {
        BitWriter w;
        w.bits(1, 1);
        w.bits(2, 2);
        w.bits(0, 5);   // HLIT
        w.bits(30, 5);  // HDIST 30: 31 distance codes, one too many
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
        w.code(0x30 + 'A', 8);
        w.code(1, 7);  // symbol 257, length 3
        w.code(1, 5);  // distance code 1, distance 2
        w.code(0, 7);  // end of block
        cases.push_back({"distance before the first byte copies zeros", kHeader + w.done(),
                         std::string("A\0A\0", 4), nullptr});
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
        std::string full = zcompress(sampleText(3000), 9);
        cases.push_back({"end inside a compressed block", full.substr(0, full.size() / 2), "",
                         "Unexpected end of file in flate stream"});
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

class FlateErrorCases : public ::testing::TestWithParam<ErrorCase> {};

} // namespace

TEST_P(FlateErrorCases, EndsCleanlyWithItsMessage)
{
    const ErrorCase& tc = GetParam();
    Decoded d = inflateWithFilter(tc.data);
    if (tc.expected.empty() && tc.message &&
        std::string(tc.message) == "Unexpected end of file in flate stream") {
        // Some bytes come before the cut; only the message is fixed.
        EXPECT_FALSE(d.bytes.empty());
    } else {
        EXPECT_EQ(d.bytes, tc.expected);
    }
    if (tc.message) {
        ASSERT_EQ(d.messages.size(), 1u);
        EXPECT_EQ(d.messages[0], tc.message);
    } else {
        EXPECT_TRUE(d.messages.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Table, FlateErrorCases, ::testing::ValuesIn(errorCases()),
                         [](const ::testing::TestParamInfo<ErrorCase>& info) {
                             std::string n = info.param.name;
                             for (char& c : n) {
                                 c = isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             }
                             return n;
                         });

TEST(FlateStream, RoundTripsEveryCompressionLevelByCharAndBlock)
{
    std::string text = sampleText(200000);
    for (int level : {0, 1, 6, 9}) {
        SCOPED_TRACE(level);
        std::string enc = zcompress(text, level);
        FlateStream fl(new MemStream(enc.data(), 0, static_cast<unsigned>(enc.size()), nullptr), 1,
                       1, 1, 8);
        ErrorCapture capture;
        EXPECT_EQ(readAll(&fl), text);
        for (int bs : {1, 1000, 65536, 1 << 20}) {
            EXPECT_EQ(readBlocks(&fl, bs), text) << "block size " << bs;
        }
        EXPECT_EQ(capture.count(), 0u);
    }
}

TEST(FlateStream, LookCharDoesNotConsume)
{
    std::string enc = zcompress("xy", 9);
    FlateStream fl(new MemStream(enc.data(), 0, static_cast<unsigned>(enc.size()), nullptr), 1, 1,
                   1, 8);
    fl.reset();
    EXPECT_EQ(fl.lookChar(), 'x');
    EXPECT_EQ(fl.getChar(), 'x');
    EXPECT_EQ(fl.lookChar(), 'y');
    EXPECT_EQ(fl.getRawChar(), 'y');
    EXPECT_EQ(fl.lookChar(), EOF);
    EXPECT_EQ(fl.getChar(), EOF);
}

TEST(FlateStream, TruncatedDataGivesAPrefixAndEnds)
{
    std::string text = sampleText(20000);
    std::string enc = zcompress(text, 9);
    for (size_t cut = 0; cut < enc.size(); cut += 97) {
        SCOPED_TRACE(cut);
        Decoded d = inflateWithFilter(enc.substr(0, cut));
        EXPECT_EQ(d.bytes, text.substr(0, d.bytes.size()));
        EXPECT_LE(d.messages.size(), 1u);
        if (cut > 2) {
            ASSERT_EQ(d.messages.size(), 1u);
            EXPECT_EQ(d.messages[0], "Unexpected end of file in flate stream");
        }
    }
}

TEST(FlateStream, CorruptDataEndsWithoutFault)
{
    std::string enc = zcompress(sampleText(20000), 9);
    for (size_t pos = 2; pos < enc.size(); pos += 89) {
        std::string bad = enc;
        bad[pos] = static_cast<char>(bad[pos] ^ 0x5a);
        Decoded d = inflateWithFilter(bad);
        EXPECT_LE(d.messages.size(), 1u);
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
        int parms;  // 0: [null <<...>>], 1: <<...>> alone, 2: [<<...>>] for a single filter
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
        Stream* base = new MemStream(enc.data(), 0, static_cast<unsigned>(enc.size()), nullptr);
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
    Stream* base = new MemStream(enc.data(), 0, static_cast<unsigned>(enc.size()), nullptr);
    Stream* top = base->addFilters(&dict);
    EXPECT_EQ(readAll(top), inflated);
    delete top;
    dict.free();
}

// Inline image data: the filter takes no more from the content stream than the compressed
// data (and its checksum), so the bytes after it are still there to be read.
TEST(FlateStream, EmbeddedDataLeavesTheRestOfTheContent)
{
    std::string text = sampleText(5000);
    std::string content = zcompress(text, 9) + "\nEI Q\n";
    MemStream host(content.data(), 0, static_cast<unsigned>(content.size()), nullptr);
    host.reset();
    FlateStream fl(new EmbedStream(&host, nullptr, false, 0), 1, 1, 1, 8);
    EXPECT_EQ(readAll(&fl), text);
    std::string rest;
    int c;
    while ((c = host.getChar()) != EOF) {
        rest.push_back(static_cast<char>(c));
    }
    EXPECT_GE(rest.size(), 6u);
    EXPECT_LE(rest.size(), 10u);
    EXPECT_EQ(rest.substr(rest.size() - 6), "\nEI Q\n");
}

TEST(FlateStream, PostScriptFiltersOfTheDecoders)
{
    char data[] = "";
    struct {
        Stream* s;
        int level;
        const char* text;  // null: no PostScript form at that level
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
