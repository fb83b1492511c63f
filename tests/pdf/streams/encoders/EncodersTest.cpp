#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "pdf/streams/ASCII85Stream.h"
#include "pdf/streams/ASCIIHexStream.h"
#include "pdf/streams/RunLengthStream.h"
#include "pdf/streams/encoders/ASCII85Encoder.h"
#include "pdf/streams/encoders/ASCIIHexEncoder.h"
#include "pdf/streams/encoders/FixedLengthEncoder.h"
#include "pdf/streams/encoders/RunLengthEncoder.h"
#include "tests/pdf/streams/StreamTestSupport.h"
#include "tests/support/TempFolder.h"
#include "tests/tools/ToolRun.h"

namespace {

enum class Enc { Fixed3, FixedAll, Hex, A85, RL };

// An encoder of the given kind over src; the caller owns both.
Stream* makeEncoder(Enc kind, Stream* src)
{
    switch (kind) {
    case Enc::Fixed3:
        return new FixedLengthEncoder(src, 3);
    case Enc::FixedAll:
        return new FixedLengthEncoder(src, -1);
    case Enc::Hex:
        return new ASCIIHexEncoder(src);
    case Enc::A85:
        return new ASCII85Encoder(src);
    case Enc::RL:
        return new RunLengthEncoder(src);
    }
    return nullptr;
}

std::string encode(Enc kind, std::string data)
{
    std::unique_ptr<MemStream> src(memStreamOver(data));
    std::unique_ptr<Stream> enc(makeEncoder(kind, src.get()));
    return readAll(enc.get());
}

struct VectorCase {
    std::string name;
    Enc kind;
    std::string in;
    std::string out;
};

void PrintTo(const VectorCase& c, std::ostream* os)
{
    *os << c.name;
}

class EncoderVectors : public ::testing::TestWithParam<VectorCase> { };

TEST_P(EncoderVectors, DeliverTheKnownEncoding)
{
    const VectorCase& c = GetParam();
    EXPECT_EQ(encode(c.kind, c.in), c.out);
}

INSTANTIATE_TEST_SUITE_P(
    Encoders, EncoderVectors,
    ::testing::Values(VectorCase{"FixedLength3Of10", Enc::Fixed3, "0123456789", "012"},
                      VectorCase{"FixedLengthUnlimited", Enc::FixedAll, "0123456789", "0123456789"},
                      VectorCase{"HexLowerCaseThenEnd", Enc::Hex, bytes({0x00, 0xab}), "00ab>"},
                      VectorCase{"HexEmpty", Enc::Hex, "", ">"},
                      VectorCase{"HexBreaksAfter64Digits", Enc::Hex, std::string(33, '\x11'),
                                 std::string(64, '1') + "\n11>"},
                      VectorCase{"A85FourZerosAreZ", Enc::A85, std::string(4, '\0'), "z~>"},
                      VectorCase{"A85OneByteTwoDigits", Enc::A85, bytes({0xff}), "rr~>"},
                      VectorCase{"A85FullGroup", Enc::A85, "Man ", "9jqo^~>"},
                      VectorCase{"A85Empty", Enc::A85, "", "~>"},
                      VectorCase{"RunLengthFiveEqual", Enc::RL, "aaaaa", bytes({252, 'a'})},
                      VectorCase{"RunLengthLiteralThenPair", Enc::RL, bytes({1, 2, 3, 3}),
                                 bytes({1, 1, 2, 255, 3})},
                      VectorCase{"RunLengthSingleByte", Enc::RL, "x", bytes({0, 'x'})},
                      VectorCase{"RunLengthEmpty", Enc::RL, "", ""},
                      VectorCase{"RunLength129Equal", Enc::RL, std::string(129, 'q'),
                                 bytes({129, 'q', 0, 'q'})}),
    caseName<VectorCase>);

TEST(Encoders, A85BreaksLinesAt65Characters)
{
    std::string data(60, 'x'); // 15 groups of five digits
    std::string out = encode(Enc::A85, data);
    ASSERT_GT(out.size(), 66u);
    EXPECT_EQ(out[65], '\n');
    EXPECT_EQ(out.find('\n'), 65u);
}

// Random or repetitive data of each length comes back unchanged through the matching decoder.
struct RoundTripCase {
    Enc kind;
    size_t length;
    bool runs;
};

void PrintTo(const RoundTripCase& c, std::ostream* os)
{
    *os << c.length << (c.runs ? " bytes in runs" : " random bytes");
}

std::string roundTripName(const ::testing::TestParamInfo<RoundTripCase>& info)
{
    static const char* names[] = {"Fixed3", "FixedAll", "Hex", "A85", "RL"};
    return std::string(names[static_cast<int>(info.param.kind)]) + "_" +
           std::to_string(info.param.length) + (info.param.runs ? "_runs" : "_random");
}

class EncoderRoundTrip : public ::testing::TestWithParam<RoundTripCase> { };

TEST_P(EncoderRoundTrip, OurDecoderGivesTheDataBack)
{
    const RoundTripCase& c = GetParam();
    std::mt19937 rng(static_cast<unsigned>(c.length * 7 + (c.runs ? 1 : 0)));
    std::string data;
    while (data.size() < c.length) {
        char b = static_cast<char>(rng() & 0xff);
        size_t n = c.runs ? 1 + rng() % 300 : 1;
        data.append(std::min(n, c.length - data.size()), b);
    }
    std::string encoded = encode(c.kind, data);
    Stream* decoder;
    std::unique_ptr<MemStream> src(memStreamOver(encoded));
    switch (c.kind) {
    case Enc::Hex:
        decoder = new ASCIIHexStream(src.release());
        break;
    case Enc::A85:
        decoder = new ASCII85Stream(src.release());
        break;
    default:
        decoder = new RunLengthStream(src.release());
        break;
    }
    std::unique_ptr<Stream> owner(decoder);
    EXPECT_EQ(readAll(decoder), data);
}

std::vector<RoundTripCase> roundTripCases()
{
    std::vector<RoundTripCase> cases;
    for (Enc kind : {Enc::Hex, Enc::A85, Enc::RL}) {
        for (size_t length : {0, 1, 3, 4, 64, 65, 127, 128, 129, 5000}) {
            cases.push_back({kind, length, false});
        }
        cases.push_back({kind, 5000, true});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Encoders, EncoderRoundTrip, ::testing::ValuesIn(roundTripCases()),
                         roundTripName);

TEST(Encoders, AChainIsFreedFromItsTopAndLeavesTheSourceAlone)
{
    std::string data = "aaaabcdefffff";
    MemStream* src = memStreamOver(data);
    // Deleting the top deletes the encoders below it, never the source (ASan checks both).
    Stream* chain = new ASCIIHexEncoder(new RunLengthEncoder(src));
    EXPECT_EQ(readAll(chain), "fd610362636465fc66>");
    delete chain;
    EXPECT_EQ(readAll(src), data);
    delete src;
}

TEST(Encoders, LookCharDoesNotConsume)
{
    std::string data = "ab";
    std::unique_ptr<MemStream> src(memStreamOver(data));
    ASCIIHexEncoder enc(src.get());
    enc.reset();
    EXPECT_EQ(enc.lookChar(), '6');
    EXPECT_EQ(enc.lookChar(), '6');
    EXPECT_EQ(enc.getChar(), '6');
    EXPECT_EQ(enc.getChar(), '1');
    FixedLengthEncoder fixed(src.get(), 1);
    fixed.reset();
    EXPECT_EQ(fixed.getChar(), 'a');
    EXPECT_EQ(fixed.lookChar(), EOF); // the limit hides the next byte
}

// The encoded streams, written into a PDF, read back as the original with two other readers.
TEST(Encoders, OtherReadersDecodeOurOutput)
{
    std::mt19937 rng(5);
    std::string data;
    for (int i = 0; i < 3000; ++i) {
        data.push_back(static_cast<char>(i % 7 == 0 ? 'r' : rng() & 0xff));
    }
    struct Filter {
        Enc kind;
        const char* name;
    } filters[] = {{Enc::Hex, "ASCIIHexDecode"},
                   {Enc::A85, "ASCII85Decode"},
                   {Enc::RL, "RunLengthDecode"}};

    std::string pdf = "%PDF-1.4\n";
    std::vector<size_t> offsets;
    auto addObject = [&](const std::string& body) {
        offsets.push_back(pdf.size());
        pdf += std::to_string(offsets.size()) + " 0 obj\n" + body + "\nendobj\n";
    };
    addObject("<< /Type /Catalog /Pages 2 0 R >>");
    addObject("<< /Type /Pages /Kids [] /Count 0 >>");
    for (const Filter& f : filters) {
        std::string enc = encode(f.kind, data);
        addObject("<< /Length " + std::to_string(enc.size()) + " /Filter /" + f.name +
                  " >>\nstream\n" + enc + "\nendstream");
    }
    size_t xref = pdf.size();
    pdf += "xref\n0 " + std::to_string(offsets.size() + 1) + "\n0000000000 65535 f \n";
    for (size_t off : offsets) {
        char line[32];
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", off);
        pdf += line;
    }
    pdf += "trailer\n<< /Size " + std::to_string(offsets.size() + 1) +
           " /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";

    testsupport::TempFolder dir("vc-encoders");
    ASSERT_TRUE(dir.ok());
    std::string path = dir / "encoded.pdf";
    {
        std::ofstream out(path, std::ios::binary);
        out << pdf;
    }
    for (int obj = 3; obj <= 5; ++obj) {
        SCOPED_TRACE(filters[obj - 3].name);
        RunResult q =
            run({"qpdf", "--show-object=" + std::to_string(obj), "--filtered-stream-data", path});
        EXPECT_EQ(q.status, 0) << q.err;
        EXPECT_TRUE(q.out == data) << "qpdf gave " << q.out.size() << " bytes";
        RunResult m = run({"mutool", "show", "-b", path, std::to_string(obj)});
        EXPECT_EQ(m.status, 0) << m.err;
        EXPECT_TRUE(m.out == data) << "mutool gave " << m.out.size() << " bytes";
    }
}

} // namespace
