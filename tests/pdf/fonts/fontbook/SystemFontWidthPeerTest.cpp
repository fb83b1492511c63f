// Widths on this machine's fonts against fontTools reading the same font file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/core/QVAutoReleasePoolManager.h"
#include "foundation/text/QVString.h"
#include "pdf/fonts/fontbook/QVPDFFontUtilities.h"
#include "tests/support/RunProgram.h"

namespace {

// Runs a program (no shell) and answers its standard output; empty when it could not run or
// failed.
std::string RunProgram(const std::vector<std::string>& args)
{
    testsupport::ProgramIo io;
    io.err = "/dev/null";
    const testsupport::RunResult result = testsupport::runProgram(args, io);
    return result.status == 0 ? result.out : std::string();
}

TEST(SystemFontWidthPeer, DejaVuSansWidthsEqualFontToolsAdvances)
{
    QVAutoReleasePoolScope pool;
    QVPDFFontUtilities::SystemFont_SetCatalog(nullptr);
    QVPDFMeasureFont font;
    ASSERT_TRUE(CreateCTFontWithBold("DejaVu Sans", false, 10.0, &font));
    ASSERT_NE(font.face.path.find("DejaVuSans.ttf"), std::string::npos) << font.face.path;

    const std::vector<std::string> samples = {"Hello, World",
                                              "AVAWAY 0123456789",
                                              "Ünïcödé ßtraße",
                                              "αβγδ Ωμέγα",
                                              "Привет",
                                              "A\xF0\x9D\x90\x80",
                                              "中文"};
    std::vector<std::string> args = {"/usr/bin/python3",
                                     VC_FIXTURES_DIR "/fontbook/font_advances.py", font.face.path};
    args.insert(args.end(), samples.begin(), samples.end());
    std::istringstream peer(RunProgram(args));
    int unitsPerEm = 0;
    ASSERT_TRUE(peer >> unitsPerEm) << "fontTools did not answer";
    ASSERT_GT(unitsPerEm, 0);
    for (const std::string& sample : samples) {
        std::string sum;
        ASSERT_TRUE(peer >> sum);
        const float size = 11.5f;
        const float width = QVPDFFontUtilities::SystemFont_GetFontWidthForString(
            _QVStringFromChar("DejaVu Sans"), size, false, _QVStringFromChar(sample.c_str()));
        if (sum == "missing") {
            EXPECT_EQ(width, 0.0f) << sample;
        } else {
            const double expected = size * std::atof(sum.c_str()) / unitsPerEm;
            EXPECT_NEAR(width, expected, 1e-3) << sample;
        }
    }
}

TEST(SystemFontWidthPeer, BoldPicksTheHeavierFace)
{
    QVPDFFontUtilities::SystemFont_SetCatalog(nullptr);
    QVPDFMeasureFont font;
    ASSERT_TRUE(CreateCTFontWithBold("DejaVu Sans", true, 10.0, &font));
    EXPECT_NE(font.face.path.find("DejaVuSans-Bold.ttf"), std::string::npos) << font.face.path;
    // An unknown family falls back to the interface font, which exists on this machine.
    ASSERT_TRUE(CreateCTFontWithBold("No Such Family Anywhere", false, 10.0, &font));
    EXPECT_FALSE(font.face.path.empty());
}

} // namespace
