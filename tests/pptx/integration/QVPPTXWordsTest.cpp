// The presentation and the word-processing document of one page hold the same words. The page
// is set by pdfTeX at test time: its words are separate strings with no blank code between them,
// its justified lines break words with hyphens, and its mathematics parts a comma from a minus
// by a thin space. Each is converted through vellumcore-cli to PPTX and DOCX and the words are
// compared: the slide keeps the page's lines, so its line-end breaks are joined by the same
// rule the document's paragraphs follow before comparing.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/RunProgram.h"
#include "tests/support/TempFolder.h"
#include "tests/support/ZipEntries.h"

namespace {

const std::string kCli = std::string(VC_BIN_DIR) + "/vellumcore-cli";

// Justified text in a narrow box, so that TeX breaks words at line ends, and a formula.
const char* const kPage = R"(\documentclass{article}
\pagestyle{empty}
\begin{document}
\parbox{1.6in}{This is distributed in the hope that it will be useful, but every warranty is
disclaimed; see the licence of the bank for the details. Warehouses and ligatures and
everything else are here to be split across lines at a line end, which is what the
hyphenation does for every word of considerable extraordinary length, e-mail and well-known
and X-ray and 64-bit and Unicode-Aware.}

The value is $3.14159, -42$ and $x, -y$.
\end{document}
)";

// The text of each paragraph of an XML part: the texts of its text elements joined, a tab
// element read as a blank.
std::vector<std::string> paragraphsOf(const std::string& xml, const std::string& paragraphTag,
                                      const std::string& textTag, const std::string& tabTag)
{
    std::vector<std::string> paragraphs;
    const std::regex paragraph("<" + paragraphTag + "[ >](.*?)</" + paragraphTag + ">");
    const std::regex piece("<" + textTag + "(?: [^>]*)?>([^<]*)</" + textTag + ">|<" + tabTag +
                           "/>");
    for (auto p = std::sregex_iterator(xml.begin(), xml.end(), paragraph);
         p != std::sregex_iterator(); ++p) {
        const std::string body = (*p)[1].str();
        std::string text;
        for (auto t = std::sregex_iterator(body.begin(), body.end(), piece);
             t != std::sregex_iterator(); ++t) {
            text += (*t)[1].matched ? (*t)[1].str() : " ";
        }
        paragraphs.push_back(text);
    }
    return paragraphs;
}

std::vector<std::string> wordsOf(const std::string& text)
{
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string word; in >> word;) {
        words.push_back(word);
    }
    return words;
}

bool isAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isAsciiLetterOrDigit(char c)
{
    return isAsciiLetter(c) || (c >= '0' && c <= '9');
}

// The slide's lines read as one text, by the rule the document's paragraphs follow: a line
// ending in a hyphen after a letter, before a lower-case letter, joins without the hyphen; a
// hyphen between letters or digits otherwise stays, without a blank; other lines are joined by
// a blank. Counts the joins made without the hyphen.
std::string joinLines(const std::vector<std::string>& lines, int* broken)
{
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string line = lines[i];
        while (!line.empty() && line.back() == ' ') {
            line.pop_back();
        }
        const std::string next = i + 1 < lines.size() ? lines[i + 1] : std::string();
        const char first = next.empty() ? '\0' : next[0];
        const size_t n = line.size();
        if (n >= 2 && line[n - 1] == '-' && isAsciiLetter(line[n - 2]) && first >= 'a' &&
            first <= 'z') {
            text += line.substr(0, n - 1);
            ++*broken;
        } else if (n >= 2 && line[n - 1] == '-' && isAsciiLetterOrDigit(line[n - 2]) &&
                   isAsciiLetterOrDigit(first)) {
            text += line;
        } else {
            text += line + " ";
        }
    }
    return text;
}

TEST(QVPPTXWordsTest, SlideAndDocumentOfOnePageHoldTheSameWords)
{
    testsupport::TempFolder tmp("vc-pptx-words");
    const std::string tex = tmp / "page.tex";
    std::ofstream(tex) << kPage;
    const testsupport::RunResult latex = testsupport::runProgram(
        {"/usr/bin/pdflatex", "-interaction=batchmode", "-output-directory", tmp.path(), tex});
    const std::string pdf = tmp / "page.pdf";
    ASSERT_EQ(latex.status, 0) << latex.out << latex.err;
    for (const char* format : {"pptx", "docx"}) {
        const testsupport::RunResult run =
            testsupport::runProgram({kCli, "convert", pdf, "--format", format, "--out",
                                     tmp / (std::string("page.") + format)});
        ASSERT_EQ(run.status, 0) << format << ": " << run.err;
    }
    const std::vector<std::string> slideLines = paragraphsOf(
        testsupport::zipPart(tmp / "page.pptx", "ppt/slides/slide1.xml"), "a:p", "a:t", "a:tab");
    const std::vector<std::string> documentParagraphs = paragraphsOf(
        testsupport::zipPart(tmp / "page.docx", "word/document.xml"), "w:p", "w:t", "w:tab");
    int broken = 0;
    const std::string slide = joinLines(slideLines, &broken);
    std::string document;
    for (const std::string& paragraph : documentParagraphs) {
        document += paragraph + " ";
    }
    // The page breaks several words at line ends; the slide's lines hold them whole.
    EXPECT_EQ(broken, 0) << slide;
    EXPECT_EQ(wordsOf(slide), wordsOf(document))
        << "slide: " << slide << "\ndocument: " << document;
    for (const std::string& text : {slide, document}) {
        EXPECT_NE(text.find("This is distributed in the hope"), std::string::npos) << text;
        EXPECT_NE(text.find("3.14159, \u221242"), std::string::npos) << text;
        EXPECT_NE(text.find("x, \u2212y"), std::string::npos) << text;
        EXPECT_NE(text.find("64-bit"), std::string::npos) << text;
        EXPECT_EQ(text.find("- "), std::string::npos) << text;
    }
}

} // namespace
