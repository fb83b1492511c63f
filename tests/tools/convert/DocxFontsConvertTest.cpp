// Pages set by real typesetters (groff in the URW clones of Times, Helvetica and Courier;
// pdfLaTeX in Computer Modern, tests/fixtures/docx-fonts/make_fixtures.sh) through
// `vellumcore-cli convert --format docx`: every run names a family a reader resolves, the font
// table declares each of them with its class, and LibreOffice lays the document out on the
// page count of the PDF in a serif, a sans serif and a monospaced face, none of them its
// fallback for names it does not know.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>
#include <vector>

#include "tests/support/ReadFile.h"
#include "tests/support/ZipEntries.h"
#include "tests/tools/convert/ConvertTestSupport.h"

using namespace convert;

namespace {

struct FontsCase {
    const char* name;
    const char* stem;
    // The families the runs name, and the class of each as the font table gives it.
    std::set<std::pair<std::string, std::string>> families;
};

const FontsCase kCases[] = {
    {"Groff", "groff", {{"Times", "roman"}, {"Helvetica", "swiss"}, {"Courier New", "modern"}}},
    {"PdfTeX",
     "pdftex",
     {{"Latin Modern Roman", "roman"},
      {"Latin Modern Sans", "swiss"},
      {"Latin Modern Mono", "modern"},
      {"Latin Modern Math", "roman"}}},
};

std::string pdfOf(const FontsCase& c)
{
    return std::string(VC_FIXTURES_DIR) + "/docx-fonts/" + c.stem + ".pdf";
}

const Conversion& converted(const FontsCase& c)
{
    return convertOnce(pdfOf(c), "docx", std::string("fonts-") + c.stem + ".docx");
}

std::set<std::string> matches(const std::string& text, const std::regex& pattern)
{
    std::set<std::string> found;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern);
         it != std::sregex_iterator(); ++it) {
        found.insert((*it)[1].str());
    }
    return found;
}

class DocxFonts : public ::testing::TestWithParam<FontsCase> { };

TEST_P(DocxFonts, RunsNameResolvableFamiliesThatTheFontTableDeclares)
{
    const FontsCase& c = GetParam();
    const Conversion& docx = converted(c);
    ASSERT_EQ(docx.run.status, 0) << docx.run.err;
    const std::string document = testsupport::zipPart(docx.output, "word/document.xml");
    const std::string table = testsupport::zipPart(docx.output, "word/fontTable.xml");

    std::set<std::string> named = matches(document, std::regex("w:ascii=\"([^\"]*)\""));
    std::set<std::string> expected;
    for (const auto& [family, fontClass] : c.families) {
        expected.insert(family);
    }
    EXPECT_EQ(named, expected);

    std::set<std::pair<std::string, std::string>> declared;
    const std::regex font("<w:font w:name=\"([^\"]*)\">.*?<w:family w:val=\"([^\"]*)\"/>");
    for (auto it = std::sregex_iterator(table.begin(), table.end(), font);
         it != std::sregex_iterator(); ++it) {
        declared.emplace((*it)[1].str(), (*it)[2].str());
    }
    for (const auto& entry : c.families) {
        EXPECT_TRUE(declared.count(entry)) << entry.first << " as " << entry.second;
    }
}

INSTANTIATE_TEST_SUITE_P(Typesetters, DocxFonts, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<FontsCase>& info) {
                             return std::string(info.param.name);
                         });

// The faces LibreOffice embedded, without subset prefixes.
std::set<std::string> facesOf(const std::string& pdf)
{
    const RunResult r = run({"pdffonts", pdf});
    std::set<std::string> faces;
    const std::vector<std::string> rows = lines(r.out);
    for (size_t i = 2; i < rows.size(); ++i) {
        std::string face = rows[i].substr(0, rows[i].find(' '));
        const size_t plus = face.find('+');
        faces.insert(plus == std::string::npos ? face : face.substr(plus + 1));
    }
    return faces;
}

int pagesOf(const std::string& pdf)
{
    const RunResult r = run({"pdfinfo", pdf});
    std::smatch m;
    return std::regex_search(r.out, m, std::regex("Pages:\\s+(\\d+)")) ? std::stoi(m[1]) : -1;
}

TEST(DocxFontsOffice, LibreOfficeKeepsTheSerifSansAndMonospacedClasses)
{
    std::vector<std::string> documents;
    for (const FontsCase& c : kCases) {
        const Conversion& docx = converted(c);
        ASSERT_EQ(docx.run.status, 0) << c.name << ": " << docx.run.err;
        documents.push_back(docx.output);
    }
    const std::string outDir = ProcessFolder::path() + "/lo-fonts";
    libreOfficeConvert(documents, "pdf", outDir);
    const std::regex serif("Roman|Serif|Times|C059|P052");
    const std::regex sans("Sans|Helvetica|Arial");
    const std::regex mono("Mono|Courier");
    for (const FontsCase& c : kCases) {
        const std::string pdf = outDir + "/fonts-" + c.stem + ".pdf";
        EXPECT_EQ(pagesOf(pdf), pagesOf(pdfOf(c))) << c.name;
        bool hasSerif = false;
        bool hasSans = false;
        bool hasMono = false;
        for (const std::string& face : facesOf(pdf)) {
            const bool isMono = std::regex_search(face, mono);
            const bool isSans =
                !isMono && std::regex_search(face, sans) && face.find("Serif") == std::string::npos;
            const bool isSerif = !isMono && !isSans && std::regex_search(face, serif);
            hasSerif = hasSerif || isSerif;
            hasSans = hasSans || isSans;
            hasMono = hasMono || isMono;
            // DejaVu is the face LibreOffice falls back to for a name nothing resolves.
            EXPECT_EQ(face.find("DejaVu"), std::string::npos) << c.name << ": " << face;
            EXPECT_TRUE(isSerif || isSans || isMono || face.find("Math") != std::string::npos)
                << c.name << ": " << face;
        }
        EXPECT_TRUE(hasSerif) << c.name;
        EXPECT_TRUE(hasSans) << c.name;
        EXPECT_TRUE(hasMono) << c.name;
    }
}

} // namespace
