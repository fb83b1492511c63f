// What the reader must do with inputs the fuzzers found; each input is also replayed by
// FuzzReplayTest from findings/<target>/.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "pdf/document/PDFDoc.h"
#include "pdf/document/base/GString.h"
#include "pdf/document/maps/CharCodeToUnicode.h"
#include "pdf/document/objects/Object.h"
#include "pdf/streams/MemStream.h"
#include "tests/pdf/document/ErrorCapture.h"

namespace {

std::vector<char> finding(const std::string& target, const std::string& name)
{
    std::ifstream in(std::string(VC_FUZZ_DIR) + "/findings/" + target + "/" + name,
                     std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

TEST(FuzzFindings, AesV3FilterInRevision4DictionaryIsRefused)
{
    // V 4 / R 4 keys (32 bytes, no OE or UE) with an AESV3 crypt filter: the AES-256 keys
    // were never checked and must not be read.
    std::vector<char> bytes = finding("pdfdoc", "aesv3-filter-with-revision4-keys.pdf");
    ASSERT_FALSE(bytes.empty());
    ErrorCapture capture;
    Object dict;
    dict.initNull();
    PDFDoc doc(new MemStream(bytes.data(), 0, static_cast<unsigned int>(bytes.size()), &dict),
               nullptr, nullptr, nullptr);
    EXPECT_FALSE(doc.isOk());
    EXPECT_EQ(doc.getErrorCode(), PDFDoc::kErrEncrypted);
    EXPECT_EQ(capture.count("Invalid encryption key length"), 1u);
}

std::vector<Unicode> unicodeOf(CharCodeToUnicode* ctu, CharCode c)
{
    Unicode u[8];
    int n = ctu->mapToUnicode(c, u, 8);
    return std::vector<Unicode>(u, u + n);
}

TEST(FuzzFindings, BfrangeOfStringsFillsItsWholeSpanOnce)
{
    // Found as a timeout: every code of a 65536-code range of two-character strings grew the
    // string table by a fixed step. A second such range finds the table full and is refused.
    GString text("2 beginbfrange\n"
                 "<0000> <FFFF> <00660069>\n"
                 "<0000> <00FF> <00410042>\n"
                 "endbfrange\n");
    ErrorCapture capture;
    CharCodeToUnicode* ctu = CharCodeToUnicode::parseCMap(&text, 16);
    ASSERT_NE(ctu, nullptr);
    EXPECT_EQ(unicodeOf(ctu, 0x0000), (std::vector<Unicode>{0x66, 0x69}));
    EXPECT_EQ(unicodeOf(ctu, 0x1234), (std::vector<Unicode>{0x66, 0x69 + 0x1234}));
    EXPECT_EQ(unicodeOf(ctu, 0xffff), (std::vector<Unicode>{0x66, 0x69 + 0xffff}));
    EXPECT_EQ(capture.count("Invalid entry in bfrange block in ToUnicode CMap"), 1u);
    ctu->decRefCnt();
}

} // namespace
