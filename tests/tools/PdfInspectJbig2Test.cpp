// pdf-inspect image on JBIG2 image XObjects (generic, MMR, text with JBIG2Globals), checked bit for
// bit against poppler's pdfimages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/ReadFile.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempFolder.h"

namespace {

using testsupport::readFile;

// Runs a program by argument vector (no shell) with stdout into outPath and stderr discarded;
// the exit status, or -1 when it could not be run or did not exit.
int runTo(const std::vector<std::string>& args, const std::string& outPath)
{
    testsupport::ProgramIo io;
    io.out = outPath;
    io.err = "/dev/null";
    return testsupport::runProgram(args, io).status;
}

struct Jbig2Case {
    std::string name;
    std::string file;
    int w, h;
};

void PrintTo(const Jbig2Case& c, std::ostream* os)
{
    *os << c.name;
}

class PdfInspectJbig2 : public ::testing::TestWithParam<Jbig2Case> { };

// JBIG2 decodes 1 = black into inverted samples (1 = white in DeviceGray); pdf-inspect's PBM
// inverts them back, and pdfimages writes black as 1 too, so the rows agree without a flip.
TEST_P(PdfInspectJbig2, MatchesPdfimages)
{
    const Jbig2Case& c = GetParam();
    std::string pdf = std::string(VC_FIXTURES_DIR) + "/jbig2/" + c.file;
    testsupport::TempFolder tmp("pdf-inspect-jbig2");
    ASSERT_TRUE(tmp.ok());
    const std::string dir = tmp.path();
    int oursStatus =
        runTo({std::string(VC_BIN_DIR) + "/pdf-inspect", "image", pdf, "4"}, dir + "/ours.pbm");
    int peerStatus = runTo({"pdfimages", "-f", "1", "-l", "1", pdf, dir + "/im"}, "/dev/null");
    std::string ours = readFile(dir + "/ours.pbm"), theirs = readFile(dir + "/im-000.pbm");
    ASSERT_EQ(oursStatus, 0);
    ASSERT_EQ(peerStatus, 0);
    const std::string header = "P4\n" + std::to_string(c.w) + " " + std::to_string(c.h) + "\n";
    ASSERT_EQ(ours.substr(0, header.size()), header);
    ASSERT_EQ(theirs.substr(0, header.size()), header);
    ours.erase(0, header.size());
    theirs.erase(0, header.size());
    size_t line = static_cast<size_t>((c.w + 7) / 8);
    ASSERT_EQ(ours.size(), line * static_cast<size_t>(c.h));
    ASSERT_EQ(theirs.size(), ours.size());
    // Padding bits at the end of each row are left to the writer.
    unsigned char lastMask = static_cast<unsigned char>(0xff00u >> ((c.w & 7) ? (c.w & 7) : 8));
    size_t black = 0;
    for (size_t i = 0; i < ours.size(); ++i) {
        unsigned char mask = (i % line == line - 1) ? lastMask : 0xff;
        unsigned char a = static_cast<unsigned char>(ours[i]) & mask;
        ASSERT_EQ(a, static_cast<unsigned char>(theirs[i]) & mask) << "byte " << i;
        black += static_cast<size_t>(__builtin_popcount(a));
    }
    // A blank page on both sides would prove nothing.
    EXPECT_GT(black, 0u);
    EXPECT_LT(black, ours.size() * 8 / 2);
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, PdfInspectJbig2,
    ::testing::Values(Jbig2Case{"generic", "generic.pdf", 61, 40},
                      Jbig2Case{"mmr", "mmr.pdf", 77, 30},
                      Jbig2Case{"text_with_globals", "text-globals.pdf", 64, 40}),
    [](const ::testing::TestParamInfo<Jbig2Case>& info) { return info.param.name; });

} // namespace
