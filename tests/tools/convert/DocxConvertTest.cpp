// PDFs of known text through `vellumcore-cli convert --format docx` and `--format txt`: the
// package passes unzip's test and xmllint, python-docx reads the words in order and every
// character once, each page's bands become sections of their column counts with the page's size
// and orientation (a page turned by /Rotate included), the plain text holds the same words in
// order, LibreOffice lays every DOCX out on as many pages as the PDF has, and the document.xml
// of two fixtures is byte for byte its golden (check_docx.py does the reading).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/tools/convert/ConvertTestSupport.h"

using namespace convert;

namespace {

const std::string kDocxChecker = std::string(VC_FIXTURES_DIR) + "/../tools/convert/check_docx.py";

struct DocxCase {
    const char* name;
    // Folder under tests/fixtures and the fixture's stem: STEM.pdf with STEM.txt beside it.
    const char* folder;
    const char* stem;
    // The pages LibreOffice lays the DOCX out on: the PDF's, for text in fonts it has; 0 for
    // a PDF whose embedded fonts it does not have (another face sets the text longer).
    int pages;
    // STEM.json lists the sections of every page.
    bool sections;
    // Characters set in text boxes (an oversized initial, turned text), which the readings in
    // order leave out; they are still written once.
    const char* leftOut;
};

const DocxCase kCases[] = {
    {"TwoColumnPage", "docx-e2e", "two-column", 1, true, ""},
    {"ThreePages", "docx-e2e", "three-pages", 3, true, ""},
    {"RotatedPage", "docx-e2e", "rotated", 1, true, ""},
    {"BlankMiddlePage", "docx-e2e", "blank-page", 3, true, ""},
    {"TypesetTwoColumns", "docx-columns", "two-column", 0, false, ""},
    {"ThreeUnequalColumns", "docx-columns", "three-columns", 1, false, ""},
    {"DropCapital", "docx-columns", "drop-cap", 1, false, "B"},
    // Text turned a quarter either way floats as text boxes in DOCX and TXT.
    {"SidewaysNotes", "docx-e2e", "sideways", 1, true,
     "Margin note reads upwardsOther side reads down"},
};

std::string pathOf(const DocxCase& c, const char* extension)
{
    return std::string(VC_FIXTURES_DIR) + "/" + c.folder + "/" + c.stem + extension;
}

const Conversion& converted(const DocxCase& c, const std::string& format)
{
    return convertOnce(pathOf(c, ".pdf"), format, std::string("docx-") + c.name + "." + format);
}

RunResult checkDocx(const std::vector<std::string>& args)
{
    std::vector<std::string> all = {kPython, kDocxChecker};
    all.insert(all.end(), args.begin(), args.end());
    return run(all);
}

class DocxConvert : public ::testing::TestWithParam<DocxCase> { };

TEST_P(DocxConvert, TheDocumentReadsInOrderWithItsSections)
{
    const DocxCase& c = GetParam();
    const Conversion& docx = converted(c, "docx");
    ASSERT_EQ(docx.run.status, 0) << docx.run.err;
    EXPECT_EQ(lastLine(docx.run.out), docx.output);
    const RunResult r = checkDocx(
        {"docx", docx.output, pathOf(c, ".txt"), c.sections ? pathOf(c, ".json") : "-", c.leftOut});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
}

TEST_P(DocxConvert, ThePlainTextReadsInOrder)
{
    const DocxCase& c = GetParam();
    const Conversion& txt = converted(c, "txt");
    ASSERT_EQ(txt.run.status, 0) << txt.run.err;
    const RunResult r = checkDocx({"txt", txt.output, pathOf(c, ".txt"), c.leftOut});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
}

INSTANTIATE_TEST_SUITE_P(Fixtures, DocxConvert, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<DocxCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(DocxConvertOffice, LibreOfficeLaysEveryDocumentOutPageForPage)
{
    std::vector<std::string> documents;
    for (const DocxCase& c : kCases) {
        const Conversion& docx = converted(c, "docx");
        ASSERT_EQ(docx.run.status, 0) << c.name << ": " << docx.run.err;
        documents.push_back(docx.output);
    }
    const std::string outDir = ProcessFolder::path() + "/lo-docx";
    for (const char* target : {"pdf", "txt:Text (encoded):UTF8"}) {
        std::vector<std::string> args = {
            "soffice",      "-env:UserInstallation=file://" + outDir + "/profile",
            "--headless",   "--norestore",
            "--convert-to", target,
            "--outdir",     outDir};
        args.insert(args.end(), documents.begin(), documents.end());
        run(args); // its status says nothing: the files it wrote are judged
    }
    for (const DocxCase& c : kCases) {
        const std::string stem = outDir + "/docx-" + c.name;
        const RunResult r =
            checkDocx({"office", converted(c, "docx").output, stem + ".pdf", stem + ".txt",
                       std::to_string(c.pages), pathOf(c, ".txt"), c.leftOut});
        EXPECT_EQ(r.status, 0) << c.name << ":\n" << r.out << r.err;
    }
}

TEST(DocxConvertGolden, DocumentPartsAreByteForByteTheGoldens)
{
    const RunResult r =
        checkDocx({"golden", "check", kCli, ProcessFolder::path() + "/golden-docx"});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
}

} // namespace
