// Widths on this machine's fonts against fontTools reading the same font file.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/core/QVAutoReleasePoolManager.h"
#include "foundation/text/QVString.h"
#include "pdf/fonts/fontbook/QVPDFFontUtilities.h"

namespace {

// Runs a program (no shell) and answers its standard output; empty when it could not run or
// failed.
std::string RunProgram(const std::vector<std::string>& args)
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return {};
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(pipeFds[1], STDOUT_FILENO);
        close(pipeFds[0]);
        close(pipeFds[1]);
        std::vector<char*> argv;
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(pipeFds[1]);
    std::string out;
    char buffer[4096];
    ssize_t n;
    while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0)
        out.append(buffer, static_cast<size_t>(n));
    close(pipeFds[0]);
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0)
        return {};
    return out;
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
