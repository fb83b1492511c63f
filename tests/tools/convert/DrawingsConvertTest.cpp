// PDFs of photos, clipped and soft-masked images, shadings, a tiling pattern, shapes over and
// under text, a square annotation and a page gradient (tests/fixtures/docx-drawings, each with
// its expected counts in NAME.json) through `vellumcore-cli convert --format docx` and
// `--format pptx`: both packages pass unzip, xmllint and the package checker; every picture id
// of the DOCX names an image part, each page holds its pictures (a merged group once) and
// shapes, text under an opaque photo is gone and other text stays, a rendered fill matches
// mutool's render of the page; LibreOffice prints both to PDF with every picture, and its ODP
// of the PPTX lists each slide's pictures and shapes (check_drawings.py does the reading).
// Every case here needs the drawings written; filter them with *DrawingsEndToEnd*.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "tests/tools/convert/ConvertTestSupport.h"

using namespace convert;

namespace {

const std::string kDrawingsChecker =
    std::string(VC_FIXTURES_DIR) + "/../tools/convert/check_drawings.py";

// Stems of tests/fixtures/docx-drawings: STEM.pdf with STEM.json beside it.
const char* const kStems[] = {"photos", "shadings", "shapes", "raw", "writer"};

std::string fixtureOf(const std::string& stem, const char* extension)
{
    return std::string(VC_FIXTURES_DIR) + "/docx-drawings/" + stem + extension;
}

std::string outName(const std::string& stem, const std::string& format)
{
    return "drawings-" + stem + "." + format;
}

const Conversion& converted(const std::string& stem, const std::string& format)
{
    return convertOnce(fixtureOf(stem, ".pdf"), format, outName(stem, format));
}

RunResult checkDrawings(const std::vector<std::string>& args)
{
    std::vector<std::string> all = {kPython, kDrawingsChecker};
    all.insert(all.end(), args.begin(), args.end());
    return run(all);
}

class DrawingsEndToEnd : public ::testing::TestWithParam<const char*> { };

TEST_P(DrawingsEndToEnd, DocxAndPptxPassEveryPackageReader)
{
    for (const char* format : {"docx", "pptx"}) {
        const Conversion& c = converted(GetParam(), format);
        ASSERT_EQ(c.run.status, 0) << format << ": " << c.run.err;
        EXPECT_EQ(lastLine(c.run.out), c.output);
        const RunResult r = checkDrawings({"package", c.output});
        EXPECT_EQ(r.status, 0) << format << ":\n" << r.out << r.err;
    }
}

TEST_P(DrawingsEndToEnd, DocxPagesHoldTheirPicturesShapesAndText)
{
    const Conversion& c = converted(GetParam(), "docx");
    ASSERT_EQ(c.run.status, 0) << c.run.err;
    const RunResult r = checkDrawings({"docx", c.output, fixtureOf(GetParam(), ".json"),
                                       ProcessFolder::path() + "/drawings-render-" + GetParam()});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
}

INSTANTIATE_TEST_SUITE_P(Fixtures, DrawingsEndToEnd, ::testing::ValuesIn(kStems),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param);
                         });

TEST(DrawingsEndToEndOffice, LibreOfficeConvertsEveryDocxAndPptxWithItsPictures)
{
    std::vector<std::string> documents;
    std::vector<std::string> presentations;
    for (const char* stem : kStems) {
        const Conversion& docx = converted(stem, "docx");
        const Conversion& pptx = converted(stem, "pptx");
        ASSERT_EQ(docx.run.status, 0) << stem << ": " << docx.run.err;
        ASSERT_EQ(pptx.run.status, 0) << stem << ": " << pptx.run.err;
        documents.push_back(docx.output);
        presentations.push_back(pptx.output);
    }
    // Three folders, each with its own profile, so that the three calls run at once (most of a
    // call is LibreOffice starting); a DOCX and a PPTX of one stem both print to "<stem>.pdf".
    const std::string docxDir = ProcessFolder::path() + "/lo-drawings-docx";
    const std::string pptxDir = ProcessFolder::path() + "/lo-drawings-pptx";
    const std::string odpDir = ProcessFolder::path() + "/lo-drawings-odp";
    std::vector<std::thread> calls;
    calls.emplace_back([&] { libreOfficeConvert(documents, "pdf", docxDir); });
    calls.emplace_back([&] { libreOfficeConvert(presentations, "pdf", pptxDir); });
    calls.emplace_back([&] { libreOfficeConvert(presentations, "odp", odpDir); });
    for (std::thread& call : calls) {
        call.join();
    }
    for (const char* stem : kStems) {
        const std::string base = "/drawings-" + std::string(stem);
        const std::string json = fixtureOf(stem, ".json");
        const RunResult d = checkDrawings({"office-docx", docxDir + base + ".pdf", json});
        EXPECT_EQ(d.status, 0) << stem << " (DOCX):\n" << d.out << d.err;
        const RunResult p =
            checkDrawings({"office-pptx", pptxDir + base + ".pdf", odpDir + base + ".odp", json});
        EXPECT_EQ(p.status, 0) << stem << " (PPTX):\n" << p.out << p.err;
    }
}

} // namespace
