// PDFs to presentations through vellumcore-cli, opened by real readers: unzip's check,
// xmllint on every part, the package checker (every part typed and reached, every target
// present, every r:id a relationship of its part), LibreOffice Impress converting each to PDF
// (a page per slide) and to ODP that python3-odf reads, and each slide's text against its
// page's (pdftotext), beside LibreOffice's own PDF import on the same files. The fixtures are
// made by tests/fixtures/pptx-e2e/make_fixtures.py. A conversion interrupted mid-run leaves
// neither an output nor a work folder.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/pptx/PptxTestSupport.h"
#include "tests/pptx/package/PptxPackageSupport.h"
#include "tests/support/ReadFile.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempFolder.h"

namespace {

const std::string kCli = std::string(VC_BIN_DIR) + "/vellumcore-cli";
const std::string kFixtures = std::string(VC_FIXTURES_DIR) + "/pptx-e2e";
const std::string kChecker = std::string(VC_FIXTURES_DIR) + "/../support/check_package.py";
const std::string kTexts = std::string(VC_FIXTURES_DIR) + "/../pptx/integration/pptx_text.py";
const char* const kPython = "/usr/bin/python3";

struct Fixture {
    std::string name;
    int slides = 0;
};

std::vector<Fixture> fixtures()
{
    std::vector<Fixture> list;
    std::istringstream lines(testsupport::readFile(kFixtures + "/expected.txt"));
    Fixture f;
    while (lines >> f.name >> f.slides) {
        list.push_back(f);
    }
    return list;
}

// The number after "label " in text; -1 when it is not there.
double numberAfter(const std::string& text, const std::string& label)
{
    const size_t at = text.find(label + " ");
    return at == std::string::npos ? -1.0 : std::atof(text.c_str() + at + label.size() + 1);
}

// Runs LibreOffice with a profile of its own; it answers 0 even when it could not load the
// input, so the caller judges by the file it asked for.
testsupport::RunResult office(const std::string& profile, const std::vector<std::string>& args)
{
    std::vector<std::string> argv = {"/usr/bin/soffice", "-env:UserInstallation=file://" + profile,
                                     "--headless"};
    argv.insert(argv.end(), args.begin(), args.end());
    return testsupport::runProgram(argv);
}

int pdfPages(const std::string& pdf)
{
    const testsupport::RunResult info = testsupport::runProgram({"/usr/bin/pdfinfo", pdf});
    return static_cast<int>(numberAfter(info.out, "Pages:"));
}

TEST(QVPPTXRealReaderTest, ConvertedPresentationsOpenInRealReaders)
{
    const std::vector<Fixture> list = fixtures();
    ASSERT_EQ(list.size(), 3u);
    for (const Fixture& fixture : list) {
        SCOPED_TRACE(fixture.name);
        testsupport::TempFolder tmp("vc-pptx-e2e");
        const std::string pdf = kFixtures + "/" + fixture.name;
        const std::string out = tmp / "out.pptx";
        const testsupport::RunResult run =
            testsupport::runProgram({kCli, "convert", pdf, "--format", "pptx", "--out", out});
        ASSERT_EQ(run.status, 0) << run.err;
        ASSERT_TRUE(pptxtest::exists(out));

        const testsupport::RunResult unzip = testsupport::runProgram({"/usr/bin/unzip", "-t", out});
        EXPECT_EQ(unzip.status, 0) << unzip.out;
        const std::string parts = tmp / "parts";
        ASSERT_EQ(testsupport::runProgram({"/usr/bin/unzip", "-q", out, "-d", parts}).status, 0);
        const testsupport::RunResult list = testsupport::runProgram(
            {"/usr/bin/find", parts, "-name", "*.xml", "-o", "-name", "*.rels"});
        std::vector<std::string> xmllint = {"/usr/bin/xmllint", "--noout"};
        std::istringstream names(list.out);
        for (std::string name; std::getline(names, name);) {
            xmllint.push_back(name);
        }
        EXPECT_GT(xmllint.size(), 30u);
        const testsupport::RunResult lint = testsupport::runProgram(xmllint);
        EXPECT_EQ(lint.status, 0) << lint.err;

        const testsupport::RunResult check = testsupport::runProgram({kPython, kChecker, out});
        EXPECT_EQ(check.status, 0) << check.out << check.err;

        const testsupport::RunResult texts =
            testsupport::runProgram({kPython, kTexts, "match", pdf, out});
        EXPECT_EQ(texts.status, 0) << texts.err;
        EXPECT_GE(numberAfter(texts.out, "min:"), 0.99) << texts.out;
        EXPECT_NE(texts.out.find("slide " + std::to_string(fixture.slides) + ":"),
                  std::string::npos)
            << texts.out;

        const std::string profile = tmp / "profile";
        office(profile, {"--convert-to", "pdf", "--outdir", tmp / "pdf", out});
        EXPECT_EQ(pdfPages(tmp / "pdf/out.pdf"), fixture.slides);
        office(profile, {"--convert-to", "odp", "--outdir", tmp / "odp", out});
        const testsupport::RunResult odp =
            testsupport::runProgram({kPython, kTexts, "odp", tmp / "odp/out.odp"});
        EXPECT_EQ(numberAfter(odp.out, "slides"), fixture.slides) << odp.out << odp.err;
        // Every text box of the slides is a frame or a shape of the ODP.
        int boxes = 0;
        for (int k = 1; k <= fixture.slides; ++k) {
            const std::string slide =
                testsupport::readFile(parts + "/ppt/slides/slide" + std::to_string(k) + ".xml");
            for (size_t at = slide.find("<p:sp>"); at != std::string::npos;
                 at = slide.find("<p:sp>", at + 1)) {
                ++boxes;
            }
        }
        EXPECT_GT(boxes, 0);
        EXPECT_EQ(numberAfter(odp.out, "frames"), boxes) << odp.out;
        EXPECT_GT(numberAfter(odp.out, "chars"), 20) << odp.out;

        // The peer: LibreOffice's own import of the same PDF, measured the same way.
        office(profile, {"--infilter=impress_pdf_import", "--convert-to", "pptx", "--outdir",
                         tmp / "peer", pdf});
        const std::string peerFile =
            tmp / ("peer/" + fixture.name.substr(0, fixture.name.size() - 4) + ".pptx");
        const testsupport::RunResult peer =
            testsupport::runProgram({kPython, kTexts, "match", pdf, peerFile});
        const double ours = numberAfter(texts.out, "min:");
        const double theirs = numberAfter(peer.out, "min:");
        RecordProperty(fixture.name + " text match (ours, LibreOffice import)",
                       std::to_string(ours) + ", " + std::to_string(theirs));
        std::printf("%s: lowest slide text match %.4f, LibreOffice's import %.4f\n",
                    fixture.name.c_str(), ours, theirs);
    }
}

TEST(QVPPTXRealReaderTest, AnInterruptedConversionLeavesNothing)
{
    testsupport::TempFolder tmp("vc-pptx-interrupt");
    std::vector<pptxtest::PageSpec> pages;
    for (int i = 0; i < 400; ++i) {
        pptxtest::PageSpec page;
        for (int line = 0; line < 40; ++line) {
            page.content += pptxtest::textAt(72, 760 - 18 * line,
                                             "Line " + std::to_string(line) + " of a long page");
        }
        pages.push_back(page);
    }
    const std::string pdf = tmp / "long.pdf";
    std::ofstream(pdf, std::ios::binary) << pptxtest::textPdf(pages);
    const std::string out = tmp / "long.pptx";
    testsupport::RunningProgram cli(
        {kCli, "convert", pdf, "--format", "pptx", "--out", out, "--workers", "1"});
    ASSERT_TRUE(cli.started());
    // Interrupted once the first pages are written.
    std::string err;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (err.find("2/400") == std::string::npos && std::chrono::steady_clock::now() < deadline &&
           cli.readErrChunk(err)) {
    }
    ASSERT_NE(err.find("2/400"), std::string::npos) << err;
    cli.kill(SIGINT);
    const testsupport::RunResult result = cli.finish();
    EXPECT_EQ(result.status, 130) << err << result.err;
    EXPECT_EQ(pptxtest::namesIn(tmp.path()), std::vector<std::string>{"long.pdf"});
}

} // namespace

namespace {

TEST(QVPPTXRealReaderTest, TheOutputNamesAPresentation)
{
    struct Case {
        const char* out;
        int status;
        const char* written;
    };
    const Case cases[] = {
        {"deck.pptx", 0, "deck.pptx"},
        // A missing extension is added; one naming another kind is refused before any work.
        {"deck", 0, "deck.pptx"},
        {"deck.docx", 2, nullptr},
    };
    for (const Case& c : cases) {
        testsupport::TempFolder tmp("vc-pptx-out");
        const testsupport::RunResult run =
            testsupport::runProgram({kCli, "convert", kFixtures + "/damaged.pdf", "--format",
                                     "pptx", "--out", tmp / c.out});
        EXPECT_EQ(run.status, c.status) << c.out << ": " << run.err;
        EXPECT_EQ(pptxtest::namesIn(tmp.path()),
                  c.written ? std::vector<std::string>{c.written} : std::vector<std::string>{})
            << c.out;
    }
    // OCR is not offered for presentations yet: refused at start, nothing written.
    testsupport::TempFolder tmp("vc-pptx-ocr");
    const testsupport::RunResult ocr =
        testsupport::runProgram({kCli, "convert", kFixtures + "/damaged.pdf", "--format", "pptx",
                                 "--ocr", "--out", tmp / "deck.pptx"});
    EXPECT_NE(ocr.status, 0);
    EXPECT_TRUE(pptxtest::namesIn(tmp.path()).empty());
}

} // namespace
