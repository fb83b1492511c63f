// The word-processing exporter driven by the real page driver over a small PDF, with a fake
// page parser standing in for the page analysis: six pages on four workers reach a DOCX or a
// text file in page order, which real readers open (unzip's check, xmllint, python-docx,
// LibreOffice); a page whose analysis fails is reported and the others are written; a cancelled
// run leaves nothing; the engine's own parser serves text requests, refuses OCR ones, and leaves
// a test's stand-in in its place.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "converter/base/driver/QVHalvernMultiThread.h"
#include "converter/base/driver/QVHalvernMultiThreadDelegate.h"
#include "converter/base/exporters/QVPDFExporterRegistry.h"
#include "converter/base/options/QVPDFOptions.h"
#include "docx/writers/exporter/QVDocxManager.h"
#include "docx/writers/exporter/QVDocxPDFExporter.h"
#include "foundation/core/QVAutoReleasePoolManager.h"
#include "tests/converter/ConverterTestSupport.h"
#include "tests/docx/writers/document/DocxPackageReader.h"
#include "tests/docx/writers/exporter/FakeDocxPageParser.h"
#include "tests/support/RunProgram.h"

using namespace docxtest;

namespace {

constexpr int kPages = 6;

using Listener = convtest::DriverRun;

class QVDocxPDFExporterRun : public ::testing::Test {
protected:
    // Converts the six-page PDF into tmp/name in format on four workers; the listener's view.
    Listener convert(const char* format, const std::string& name, FakeParserSettings* settings,
                     QVHalvernMultiThread** driverOut = nullptr,
                     const std::function<void(QVPDFOptions&)>& adjust = nullptr)
    {
        const std::string pdf = convtest::writePdf(tmp.path() + "/in.pdf", kPages);
        output = tmp.path() + "/" + name;
        FakeDocxPageParser::Registration registration(settings);
        Listener listener;
        QVPDFOptions options;
        options.threadCount = 4;
        if (adjust) {
            adjust(options);
        }
        QVDocxPDFExporter exporter;
        QVDocxPDFExporter::PrepareOptionsHolder(&options);
        EXPECT_TRUE(convtest::runDriver(&listener, &exporter, pdf, kPages, format, output, &options,
                                        [driverOut](QVHalvernMultiThread* driver) {
                                            if (driverOut != nullptr) {
                                                *driverOut = driver;
                                            }
                                        }));
        QVDocxManager::DestoryInstance();
        return listener;
    }

    testsupport::TempFolder tmp{"vc-docx-export"};
    std::string output;
};

std::vector<std::string> expectedLines()
{
    std::vector<std::string> lines;
    for (int page = 1; page <= kPages; ++page) {
        for (int line = 1; line <= 2; ++line) {
            lines.push_back("Page " + std::to_string(page) + " line " + std::to_string(line));
        }
    }
    return lines;
}

// The lines of text that are not empty.
std::vector<std::string> nonEmptyLines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        std::string line = text.substr(start, end - start);
        line.erase(std::remove(line.begin(), line.end(), '\r'), line.end());
        if (!line.empty()) {
            lines.push_back(line);
        }
        start = end + 1;
    }
    return lines;
}

} // namespace

TEST(QVDocxPDFExporter, TextRequestsAreServedOcrRequestsRefusedAndAStandInKeepsItsPlace)
{
    QVPDFOptions text;
    QVPDFOptions ocr;
    ocr.ocrEnabled = true;
    QVRegisterBuiltinPDFExporters();
    for (const char* code : {"docx", "txt"}) {
        const QVPDFExporterRegistration registration = QVFindPDFExporter(code);
        ASSERT_TRUE(registration.found) << code;
        ASSERT_TRUE(registration.accepts) << code;
        EXPECT_TRUE(registration.accepts(&text)) << code;
        // Scanned pages are not analysed for these outputs yet: refused, not written empty.
        EXPECT_FALSE(registration.accepts(&ocr)) << code;
    }

    FakeParserSettings settings;
    {
        FakeDocxPageParser::Registration registration(&settings);
        // A converter's start and a new exporter register the engine's parser again; the
        // stand-in, which serves OCR requests too, stays the one chosen.
        QVRegisterBuiltinPDFExporters();
        QVDocxPDFExporter exporter;
        EXPECT_TRUE(QVDocxPDFExporter::AcceptsOptions(&ocr));
    }
    EXPECT_FALSE(QVDocxPDFExporter::AcceptsOptions(&text));
    QVDocxPDFExporter exporter;
    EXPECT_TRUE(QVDocxPDFExporter::AcceptsOptions(&text));
    EXPECT_FALSE(QVDocxPDFExporter::AcceptsOptions(&ocr));
}

TEST_F(QVDocxPDFExporterRun, SixPagesOnFourWorkersOpenInRealReaders)
{
    FakeParserSettings settings;
    settings.slowestMilliseconds = 60;
    const Listener result = convert("docx", "report.final.docx", &settings);
    ASSERT_TRUE(result.endOk) << result.endMessage;
    EXPECT_EQ(result.lastMerged, kPages);
    EXPECT_EQ(namesIn(tmp.path()), (std::vector<std::string>{"in.pdf", "report.final.docx"}));

    EXPECT_EQ(testsupport::runProgram({"/usr/bin/unzip", "-tq", output}).status, 0);
    const std::string parts = tmp.path() + "/parts";
    ASSERT_EQ(testsupport::runProgram({"/usr/bin/unzip", "-q", output, "-d", parts}).status, 0);
    for (const char* part :
         {"[Content_Types].xml", "_rels/.rels", "docProps/app.xml", "docProps/core.xml",
          "word/document.xml", "word/_rels/document.xml.rels", "word/fontTable.xml",
          "word/settings.xml", "word/styles.xml", "word/theme/theme1.xml",
          "word/webSettings.xml"}) {
        const testsupport::RunResult lint =
            testsupport::runProgram({"/usr/bin/xmllint", "--noout", parts + "/" + part});
        EXPECT_EQ(lint.status, 0) << part << ": " << lint.err;
    }

    const char* script = "import sys, docx\n"
                         "d = docx.Document(sys.argv[1])\n"
                         "for p in d.paragraphs:\n"
                         "    if p.text: print(p.text)\n"
                         "s = d.sections[-1]\n"
                         "print('size', s.page_width.pt, s.page_height.pt, int(s.orientation))\n"
                         "print('title', d.core_properties.title)\n";
    const testsupport::RunResult read =
        testsupport::runProgram({"/usr/bin/python3", "-c", script, output});
    ASSERT_EQ(read.status, 0) << read.err;
    std::vector<std::string> lines = nonEmptyLines(read.out);
    ASSERT_EQ(lines.size(), expectedLines().size() + 2) << read.out;
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.end() - 2), expectedLines());
    // The page is turned on its side: landscape, 792 x 612 points.
    EXPECT_EQ(lines[lines.size() - 2], "size 792.0 612.0 1");
    EXPECT_EQ(lines.back(), "title report.final");
}

TEST_F(QVDocxPDFExporterRun, LibreOfficeReadsThePagesInOrder)
{
    FakeParserSettings settings;
    settings.slowestMilliseconds = 30;
    const Listener result = convert("docx", "office.docx", &settings);
    ASSERT_TRUE(result.endOk) << result.endMessage;
    const std::string profile = tmp.path() + "/profile";
    const std::string converted = tmp.path() + "/converted";
    const testsupport::RunResult office = testsupport::runProgram(
        {"/usr/bin/soffice", "-env:UserInstallation=file://" + profile, "--headless",
         "--convert-to", "txt:Text (encoded):UTF8", "--outdir", converted, output});
    // soffice answers 0 even when it could not load the file: the output decides.
    const std::string text = testsupport::readFile(converted + "/office.txt");
    std::vector<std::string> lines = nonEmptyLines(text);
    if (!lines.empty() && lines[0].rfind("\xEF\xBB\xBF", 0) == 0) {
        lines[0] = lines[0].substr(3);
    }
    EXPECT_EQ(lines, expectedLines()) << office.err;
}

TEST_F(QVDocxPDFExporterRun, TextOutputInPageOrder)
{
    FakeParserSettings settings;
    settings.slowestMilliseconds = 40;
    const Listener result = convert("txt", "plain.txt", &settings);
    ASSERT_TRUE(result.endOk) << result.endMessage;
    const std::string text = testsupport::readFile(output);
    ASSERT_EQ(text.rfind("\xEF\xBB\xBF", 0), 0u);
    EXPECT_EQ(nonEmptyLines(text.substr(3)), expectedLines());
    EXPECT_EQ(namesIn(tmp.path()), (std::vector<std::string>{"in.pdf", "plain.txt"}));
}

TEST_F(QVDocxPDFExporterRun, CancelMidRunLeavesNothing)
{
    for (const char* format : {"docx", "txt"}) {
        SCOPED_TRACE(format);
        FakeParserSettings settings;
        QVHalvernMultiThread* driver = nullptr;
        settings.hookOrdinal = 3;
        settings.onPage = [&driver] { driver->stopConversionIfNeed(); };
        const Listener result =
            convert(format, std::string("cancelled.") + format, &settings, &driver);
        EXPECT_TRUE(result.ended);
        EXPECT_FALSE(result.endOk);
        EXPECT_EQ(result.endMessage, "PDF conversion has been canceled.");
        EXPECT_EQ(namesIn(tmp.path()), std::vector<std::string>{"in.pdf"});
    }
}

TEST_F(QVDocxPDFExporterRun, APageThatFailsIsReportedAndTheOthersAreWritten)
{
    std::vector<std::string> others = expectedLines();
    others.erase(others.begin() + 4, others.begin() + 6);
    for (const char* format : {"docx", "txt"}) {
        SCOPED_TRACE(format);
        FakeParserSettings settings;
        // The page analysis running out of memory on page 3, as a hostile page can make it.
        settings.hookOrdinal = 3;
        settings.onPage = [] { throw std::bad_alloc(); };
        const Listener result = convert(format, std::string("partly.") + format, &settings);
        ASSERT_TRUE(result.endOk) << result.endMessage;
        // The progress counts the pages written.
        EXPECT_EQ(result.lastMerged, kPages - 1);
        EXPECT_GE(result.failedPageEvents, 1);

        std::string text;
        if (std::string(format) == "docx") {
            const char* script = "import sys, docx\n"
                                 "for p in docx.Document(sys.argv[1]).paragraphs:\n"
                                 "    print(p.text)\n";
            const testsupport::RunResult read =
                testsupport::runProgram({"/usr/bin/python3", "-c", script, output});
            ASSERT_EQ(read.status, 0) << read.err;
            text = read.out;
        } else {
            text = testsupport::readFile(output).substr(3);
        }
        EXPECT_EQ(nonEmptyLines(text), others);
    }
}

TEST_F(QVDocxPDFExporterRun, TheWordOptionsReachThePagesAsTheRunBeganWithThem)
{
    FakeParserSettings settings;
    // While the first page is parsed the holder changes; the document keeps what it read.
    settings.hookOrdinal = 1;
    settings.onPage = [] { QVDocxManager::SharedInstance()->setOptions(nullptr); };
    const Listener result =
        convert("docx", "options.docx", &settings, nullptr,
                [](QVPDFOptions& o) { o.wordOptions->isMergeParagraphs = false; });
    ASSERT_TRUE(result.endOk) << result.endMessage;
    EXPECT_EQ(settings.built.load(), kPages);
    EXPECT_EQ(settings.mergeParagraphsSeen.load(), 2);
}

TEST_F(QVDocxPDFExporterRun, OutputThatCannotBeginFailsWithItsReason)
{
    FakeParserSettings settings;
    const Listener result = convert("docx", "missing-folder/out.docx", &settings);
    EXPECT_FALSE(result.endOk);
    EXPECT_EQ(
        result.endMessage.rfind("The work folder beside " + output + " could not be created", 0),
        0u)
        << result.endMessage;
    EXPECT_EQ(settings.built.load(), 0);
    EXPECT_EQ(namesIn(tmp.path()), std::vector<std::string>{"in.pdf"});
}
