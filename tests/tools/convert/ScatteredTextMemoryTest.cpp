// A page of scattered one-glyph strings, each its own run, line and paragraph, converts within
// a bounded address space on one worker through the real program: the page's objects cost a
// small, fixed amount each. Checked where the program is not sanitized only: the sanitizer
// reserves terabytes of address space and pads every allocation.
#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "tests/support/PdfBuilder.h"
#include "tests/support/ReadFile.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempFolder.h"
#include "tests/tools/convert/ConvertTestSupport.h"

using namespace convert;

namespace {

#if !defined(__SANITIZE_ADDRESS__)

// One Letter page of strings of one 3-point glyph at random places (a fixed seed): no two share
// a line, so every string stays a run, a line and a paragraph of its own. More strings than the
// page's text budget lets through, so the page is as large as a page can be.
std::string writeScatteredPage(const std::string& path, int strings)
{
    std::mt19937 random(5);
    std::uniform_real_distribution<double> x(5, 605);
    std::uniform_real_distribution<double> y(5, 785);
    std::string content = "BT /F1 3 Tf\n";
    char line[80];
    for (int i = 0; i < strings; ++i) {
        const double at = x(random);
        std::snprintf(line, sizeof line, "1 0 0 1 %.2f %.2f Tm (%c) Tj\n", at, y(random),
                      'A' + i % 26);
        content += line;
    }
    content += "ET";
    const std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] "
        "/Resources << /Font << /F1 5 0 R >> >> /Contents 4 0 R >>",
        "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"};
    testsupport::writeFile(path, testsupport::pdfFromObjects(objects));
    return path;
}

const std::string& scatteredPage()
{
    static const std::string path =
        writeScatteredPage(ProcessFolder::path() + "/scattered-99000.pdf", 99000);
    return path;
}

// Address space for the program, its libraries, threads' reservations and heap together. The
// page converts in some 360 to 400 megabytes of it (about 300 of them resident); at some 600,
// objects of half a kilobyte more each no longer fit.
const long kAddressSpaceMegabytes = 450;

struct FormatCase {
    const char* format;
    // The part that holds the page's text and its text element; empty for plain text.
    const char* part;
    const char* textElement;
};

void PrintTo(const FormatCase& c, std::ostream* os)
{
    *os << c.format;
}

// Capital letters in the text: all of it for plain text, else inside the elements named
// textElement ("w:t", "a:t") only, whose content runs to the next tag.
long capitalsInText(const std::string& text, const std::string& textElement)
{
    long count = 0;
    bool inside = textElement.empty();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '<') {
            inside = false;
            if (!textElement.empty() && text.compare(i + 1, textElement.size(), textElement) == 0) {
                const char next = i + 1 + textElement.size() < text.size()
                                      ? text[i + 1 + textElement.size()]
                                      : '\0';
                if (next == '>' || next == ' ') {
                    i = text.find('>', i);
                    if (i == std::string::npos) {
                        break;
                    }
                    inside = true;
                }
            }
        } else if (inside && text[i] >= 'A' && text[i] <= 'Z') {
            ++count;
        }
    }
    return count;
}

class ScatteredTextMemory : public ::testing::TestWithParam<FormatCase> { };

TEST_P(ScatteredTextMemory, ConvertsWithinTheAddressSpaceLimit)
{
    const FormatCase c = GetParam();
    testsupport::TempFolder dir("vc-scattered");
    const std::string output = dir.path() + "/o." + c.format;
    const RunResult run = testsupport::runProgram(
        {"prlimit", "--as=" + std::to_string(kAddressSpaceMegabytes * 1000000L), "--", kCli,
         "convert", scatteredPage(), "--format", c.format, "--workers", "1", "--out", output});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string text = c.part[0] == '\0'
                                 ? testsupport::readFile(output)
                                 : testsupport::runProgram({"unzip", "-p", output, c.part}).out;
    // Nearly every glyph the page's text budget lets through is in the output (a few fall to
    // the page's clean-up of overlapping text).
    EXPECT_GT(capitalsInText(text, c.textElement), 90000);
}

INSTANTIATE_TEST_SUITE_P(Formats, ScatteredTextMemory,
                         ::testing::Values(FormatCase{"docx", "word/document.xml", "w:t"},
                                           FormatCase{"txt", "", ""},
                                           FormatCase{"pptx", "ppt/slides/slide1.xml", "a:t"}),
                         [](const auto& info) { return std::string(info.param.format); });

#endif

} // namespace
