/*
 * Feeds small handmade byte strings to the font identifier through memory, file and stream, and
 * expects the same kind from all three. The builders here put PFB, OpenType and CFF headers
 * together byte by byte, and identifyCases pairs the results with the expected kinds, often one
 * byte either side of a limit. Two further tests cover where the readers differ or refuse: a
 * stream cannot return to bytes it has passed, and requests beyond the data or the size limit
 * fail.
 */
#include "pdf/fonts/fofi/FoFiIdentifier.h"

#include <climits>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "tests/pdf/fonts/fofi/FontProgramTestSupport.h"

using namespace fofitest;

namespace {

// The answers are kept apart because a stream may rightly give a different one from memory and
// file.
struct Answers {
    FoFiFileType mem;
    FoFiFileType file;
    FoFiFileType stream;
};

// The same bytes through all three readers.
Answers identifyAll(const std::string& bytes)
{
    Answers a;
    a.mem = FoFiIdentifier::identifyMem(bytes.data(), int(bytes.size()));
    std::string path = processFolder() + "fofi-identify.bin";
    EXPECT_TRUE(writeBytes(path, bytes));
    a.file = FoFiIdentifier::identifyFile(path.c_str());
    CountingSource src{&bytes};
    a.stream = FoFiIdentifier::identifyStream(&CountingSource::getChar, &src);
    return a;
}

std::string le32(uint32_t v)
{
    // Each char() keeps the low 8 bits. PFB segment lengths are stored lowest byte first, so 30
    // becomes 1e 00 00 00.
    return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
}

std::string be32s(uint32_t v)
{
    // Highest byte first, as in an OpenType table directory.
    return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}

// An OpenType header with the given table entries (tag, offset) and nothing else.
std::string openType(const std::vector<std::pair<std::string, uint32_t>>& tables)
{
    // The tag, the count and six zero bytes for the search fields make 12 bytes, and each entry
    // adds 16. Data appended after one entry thus starts at 28, after two at 44, which are the
    // offsets the cases pass in.
    std::string out = "OTTO" + u16(unsigned(tables.size())) + std::string(6, '\0');
    for (const auto& [tag, offset] : tables) {
        // Checksum and length stay zero: the OpenType cases are recognised by tag and offset
        // alone.
        out += tag + be32s(0) + be32s(offset) + be32s(0);
    }
    return out;
}

CffSpec withHead(const std::string& head)
{
    // Only the start of the Top DICT changes; everything else keeps the defaults of CffSpec.
    CffSpec spec;
    spec.topDictHead = head;
    return spec;
}

std::string plainCff()
{
    return buildCff(CffSpec{});
}

struct IdentifyCase {
    const char* name;
    std::string bytes;
    FoFiFileType expected;
};

void PrintTo(const IdentifyCase& c, std::ostream* os)
{
    *os << c.name;
}

std::vector<IdentifyCase> identifyCases()
{
    std::string cff = plainCff();
    std::string cidCff = buildCff(withHead(rosHead()));
    // The braces make a two-byte string, 30 and 0x1f, not 30 copies of a character. In a DICT,
    // byte 30 opens a real number and the nibbles 1 and f spell "1" and the end. With a real as
    // the first operand the ROS operator does not mark the font as CID-keyed, so an 8-bit font is
    // expected.
    std::string realFirst =
        buildCff(withHead(std::string{30, 0x1f} + dictInt(2) + dictInt(0) + op(0x0c1e)));
    // The segment declares 10 bytes although more text follows: the declared length counts, and
    // "%!FontType1" needs 11.
    std::string pfbShort = std::string{char(0x80), 1} + le32(10) + "%!FontType1-1.0\n";
    std::vector<IdentifyCase> cases = {
        {"Empty", "", fofiFileUnknown},
        {"AdobeFontHeader", "%!PS-AdobeFont-1.0: Test 001\n", fofiFileType1Text},
        {"FontType1In11Bytes", "%!FontType1", fofiFileType1Text},
        {"TenBytesOfFontType1", "%!FontType", fofiFileUnknown},
        {"PfbAdobeFont", std::string{char(0x80), 1} + le32(30) + "%!PS-AdobeFont-1.0: X\n",
         fofiFileType1Segmented},
        {"PfbFontType1", std::string{char(0x80), 1} + le32(11) + "%!FontType1",
         fofiFileType1Segmented},
        {"PfbSegmentShorterThan11", pfbShort, fofiFileUnknown},
        {"PfbHeaderCutShort", std::string{char(0x80), 1, 30, 0}, fofiFileUnknown},
        {"TrueTypeVersion", std::string("\0\1\0\0", 4) + std::string(8, '\0'), fofiFileTrueType},
        {"TrueTypeTrue", "true", fofiFileTrueType},
        {"Collection", "ttcf", fofiFileTrueTypeCollection},
        {"OpenTypeWithoutCff", openType({{"glyf", 28}}), fofiFileUnknown},
        {"OpenTypeNoTables", openType({}), fofiFileUnknown},
        {"OpenTypeCffAtIntMax", openType({{"CFF ", uint32_t(INT_MAX)}}), fofiFileUnknown},
        {"OpenTypeCff", openType({{"head", 0}, {"CFF ", 44}}) + cff, fofiFileOpenTypeCFF8Bit},
        {"OpenTypeCidCff", openType({{"CFF ", 28}}) + cidCff, fofiFileOpenTypeCFFCID},
        {"OpenTypeCffCutShort", (openType({{"CFF ", 28}}) + cff).substr(0, 34), fofiFileUnknown},
        {"BareCff", cff, fofiFileCFF8Bit},
        {"BareCidCff", cidCff, fofiFileCFFCID},
        {"CidWithRealOperand", realFirst, fofiFileCFF8Bit},
        {"CffBehindStrayByte", "\x07" + cff, fofiFileCFF8Bit},
        {"CidCffBehindStrayByte", "\x07" + cidCff, fofiFileCFFCID},
        // Version bytes 1 0 but an offset size of 9: no second try with a stray byte.
        {"CffBadHeaderNotRetried", std::string{1, 0, 1, 9, 1, 0}, fofiFileUnknown},
        {"CffNameIndexCut", cff.substr(0, 8), fofiFileUnknown},
        {"CffEmptyTopDictIndex", std::string{1, 0, 4, 1, 0, 0, 0, 0}, fofiFileUnknown},
        {"Garbage", "garbage bytes", fofiFileUnknown},
    };
    return cases;
}

class FoFiIdentifierCases : public testing::TestWithParam<IdentifyCase> { };

TEST_P(FoFiIdentifierCases, AllThreeReadersAgree)
{
    Answers a = identifyAll(GetParam().bytes);
    EXPECT_EQ(a.mem, GetParam().expected);
    EXPECT_EQ(a.file, GetParam().expected);
    EXPECT_EQ(a.stream, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Edges, FoFiIdentifierCases, testing::ValuesIn(identifyCases()),
                         [](const testing::TestParamInfo<IdentifyCase>& info) {
                             return info.param.name;
                         });

TEST(FoFiIdentifier, MissingFileIsAnError)
{
    EXPECT_EQ(FoFiIdentifier::identifyFile("/nonexistent/font.pfb"), fofiFileError);
}

// A "CFF " entry past the 64th directory entry whose table lies before it: the stream reader
// has already passed those bytes, the other two readers seek back.
TEST(FoFiIdentifier, StreamReaderCannotGoBackBehindItsWindow)
{
    std::string cff = plainCff();
    // Seventy entries fill 12 + 16 * 70 = 1132 bytes, and the only "CFF " tag stands in the last,
    // at byte 1116. A window of at most 1024 bytes that reaches it can no longer hold the table's
    // start at byte 28.
    std::vector<std::pair<std::string, uint32_t>> tables(70, {"xxxx", 0});
    tables[69] = {"CFF ", 28};
    std::string font = openType(tables);
    // The table overlays entries 1 onwards, none of whose tags reads "CFF ".
    font.replace(28, cff.size(), cff);
    // Makes sure the overlaid table was short enough to leave the last entry's tag intact;
    // otherwise no reader could find the table.
    ASSERT_EQ(font.compare(12 + 16 * 69, 4, "CFF "), 0);
    Answers a = identifyAll(font);
    EXPECT_EQ(a.mem, fofiFileOpenTypeCFF8Bit);
    EXPECT_EQ(a.file, fofiFileOpenTypeCFF8Bit);
    EXPECT_EQ(a.stream, fofiFileUnknown);
}

TEST(FoFiIdentifier, ReadersRefuseRequestsOutsideTheirLimits)
{
    std::string bytes(3000, 'a');
    MemReader* mem = MemReader::make(bytes.data(), int(bytes.size()));
    // A marker value: it must still be 7 after the refused reads, which shows that they leave the
    // output alone.
    unsigned v = 7;
    EXPECT_EQ(mem->getByte(-1), -1);
    EXPECT_EQ(mem->getByte(3000), -1);
    EXPECT_FALSE(mem->getUVarBE(0, 0, &v));
    // Byte 2999 is the last one, so a two-byte value there runs one byte over the end.
    EXPECT_FALSE(mem->getUVarBE(2999, 2, &v));
    // Adding the length to this position would overflow an int, so the bound has to be checked
    // without that sum.
    EXPECT_FALSE(mem->cmp(INT_MAX, "a"));
    EXPECT_EQ(v, 7u);
    delete mem;

    CountingSource src{&bytes};
    StreamReader* stream = StreamReader::make(&CountingSource::getChar, &src);
    EXPECT_EQ(stream->getByte(2000), 'a');
    // Skipping ahead reads and drops the bytes before; the window then starts at 2000.
    EXPECT_EQ(src.pos, 2001u);
    EXPECT_EQ(stream->getByte(1999), -1);
    // The position is fine; the length of 1025 bytes is what gets refused.
    EXPECT_FALSE(stream->cmp(2000, std::string(1025, 'a').c_str()));
    EXPECT_TRUE(stream->getU32BE(2500, &v));
    // A position near INT_MAX has to be refused just like one past the end of the data.
    EXPECT_FALSE(stream->getU32BE(INT_MAX - 1024, &v));
    EXPECT_FALSE(stream->getU16BE(2999, reinterpret_cast<int*>(&v)));
    delete stream;
}

} // namespace
