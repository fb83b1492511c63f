// The presentation exporter on the real page driver: slides are numbered by the request order,
// a page that fails leaves no slide and the others stay listed, a request with OCR is refused
// at start, a run in which every page failed writes nothing, and a cancelled run leaves no
// output and no work folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "converter/base/driver/QVHalvernMultiThread.h"
#include "converter/base/exporters/QVPDFExporterRegistry.h"
#include "converter/base/options/QVPDFOptions.h"
#include "converter/base/parsers/QVPDFPageParserRegistry.h"
#include "foundation/containers/QVArray.h"
#include "foundation/core/QVAutoReleasePoolManager.h"
#include "pptx/exporter/QVPPTXPDFExporter.h"
#include "pptx/package/QVPPTXDocument.h"
#include "pptx/parser/QVPPTXPDFPageParser.h"
#include "tests/converter/ConverterTestSupport.h"
#include "tests/pptx/PptxTestSupport.h"
#include "tests/pptx/package/PptxPackageSupport.h"
#include "tests/support/ZipEntries.h"

namespace {

using pptxtest::PageSpec;
using testsupport::zipNames;
using testsupport::zipPart;

// A parser that behaves as the real one, except that pages given to fail fail, and that the
// first text of the page given to cancel raises the driver's cancel.
struct Script {
    // Matched against the number the driver passes to convertPDFPage. The workers' parsers share
    // one script and only read it, so it has to be filled in before the run starts.
    std::vector<int> failOrdinals;
    // Zero stands for no cancel. convert() sets driver for every script, so this value alone keeps
    // a run that only scripts failures from being cancelled.
    int cancelOrdinal = 0;
    // Borrowed from convert(), where the driver is a local variable, so the pointer is good only
    // while that call runs.
    QVHalvernMultiThread* driver = nullptr;
};

class ScriptedParser : public QVPPTXPDFPageParser {
public:
    ScriptedParser(QVPPTXDocument* document, std::atomic<bool>* flag, Script* script)
        : QVPPTXPDFPageParser(document, flag), script_(script)
    { }
    bool convertPDFPage(Page* page, int number, bool first, bool last, bool skip) override
    {
        // The text callback below receives no page number, so it is kept here, before any text of
        // the page can arrive.
        number_ = number;
        const auto& fail = script_->failOrdinals;
        // A scripted failure returns before the real parser is called, so nothing of that page is
        // parsed.
        if (std::find(fail.begin(), fail.end(), number) != fail.end()) {
            return false;
        }
        return QVPPTXPDFPageParser::convertPDFPage(page, number, first, last, skip);
    }
    void XPDFScannerDelegate_didScanText(XPDFScanner* scanner, GfxState* state, QVString* text,
                                         QVSize advance) override
    {
        // The text still goes on to the real parser after the stop is requested. The page under
        // way is not cut short here, and the run has to notice the cancel by its own means.
        if (number_ == script_->cancelOrdinal && script_->driver != nullptr) {
            script_->driver->stopConversionIfNeed();
        }
        QVPPTXPDFPageParser::XPDFScannerDelegate_didScanText(scanner, state, text, advance);
    }

private:
    // Not owned. The script has to outlive every parser the registration makes.
    Script* script_;
    int number_ = 0;
};

// Puts the scripted parser before the family's own for the "pptx" code while it lives.
class ScriptedRegistration {
public:
    explicit ScriptedRegistration(Script* script)
    {
        // The lambda keeps the bare script pointer, so a test declares its Script before the
        // registration. Locals are destroyed in reverse order, and the registration then goes
        // first.
        QVRegisterPDFPageParser("pptx", "scripted",
                                {nullptr,
                                 [script](QVPDFExportDocument* document, std::atomic<bool>* flag,
                                          const QVPDFOptions*) -> QVPDFPageParserBase* {
                                     // A document of another type yields no parser instead of one
                                     // built on the wrong class.
                                     auto* presentation = dynamic_cast<QVPPTXDocument*>(document);
                                     return presentation
                                                ? new ScriptedParser(presentation, flag, script)
                                                : nullptr;
                                 }});
    }
    // Registers an empty entry under the same code and name, because the script the lambda points
    // to does not outlive the test.
    ~ScriptedRegistration() { QVRegisterPDFPageParser("pptx", "scripted", {}); }
};

class QVPPTXPDFExporterTest : public ::testing::Test {
protected:
    // Converts the given pages of a twelve-page PDF ("Page N" on page N) on four workers.
    convtest::DriverRun convert(const std::vector<int>& pages, Script* script = nullptr,
                                bool ocr = false, bool* taken = nullptr)
    {
        // The PDF has twelve pages whatever is requested, so a request can skip pages and a page
        // number can differ from its slide number.
        std::vector<PageSpec> specs;
        for (int i = 1; i <= 12; ++i) {
            PageSpec spec;
            spec.content = pptxtest::textAt(72, 700, "Page " + std::to_string(i));
            specs.push_back(spec);
        }
        const std::string pdf = convtest::writeText(tmp / "in.pdf", pptxtest::textPdf(specs));
        convtest::DriverRun run;
        QVPDFOptions options;
        options.threadCount = 4;
        options.ocrEnabled = ocr;
        QVPPTXPDFExporter exporter;
        QVHalvernMultiThread driver(&run);
        if (script != nullptr) {
            // Set before the conversion starts, since the parsers read it from then on.
            script->driver = &driver;
        }
        // Declared after the exporter and the driver, so the pool is drained first, while both
        // still exist.
        QVAutoReleasePoolScope pool;
        auto* list = new QVArray();
        for (int page : pages) {
            list->addObject(page);
        }
        QVString* path = pptxtest::stringOf(pdf);
        QVString* code = pptxtest::stringOf("pptx");
        QVString* dest = pptxtest::stringOf(output);
        // The return value tells only whether the request was taken. How the run ended is recorded
        // in run, which the driver was given above.
        const bool accepted =
            driver.convertPDFAtPath(&exporter, path, nullptr, list, code, dest, &options);
        if (taken != nullptr) {
            *taken = accepted;
        }
        // These four references belong to this function and are given up only after the conversion
        // has returned.
        for (QVObject* o : std::initializer_list<QVObject*>{path, code, dest, list}) {
            o->release();
        }
        return run;
    }

    // The text of a slide part, its a:t elements joined.
    std::string slideText(int number)
    {
        // An absent part comes back as "<missing>", which holds no a:t element, so the result is
        // then an empty string.
        const std::string xml =
            zipPart(output, ("ppt/slides/slide" + std::to_string(number) + ".xml").c_str());
        std::string text;
        // Five is the length of the opening tag. For "<a:t>Page 5</a:t>" found at 0, the end is at
        // 11 and the six characters from 5 on are taken.
        for (size_t at = xml.find("<a:t>"); at != std::string::npos;
             at = xml.find("<a:t>", at + 1)) {
            const size_t end = xml.find("</a:t>", at);
            text += xml.substr(at + 5, end - at - 5);
        }
        return text;
    }

    testsupport::TempFolder tmp{"vc-pptx-export"};
    std::string output = tmp / "out.pptx";
};

// Pages 5, 9 and 12 become slides 1, 2 and 3. The default media box of 612 by 792 points gives
// 7772400 by 10058400 at 12700 units a point.
TEST_F(QVPPTXPDFExporterTest, SlidesAreNumberedInRequestOrder)
{
    const convtest::DriverRun run = convert({5, 9, 12});
    ASSERT_TRUE(run.endOk) << run.endMessage;
    EXPECT_EQ(slideText(1), "Page 5");
    EXPECT_EQ(slideText(2), "Page 9");
    EXPECT_EQ(slideText(3), "Page 12");
    EXPECT_EQ(zipPart(output, "ppt/slides/slide4.xml"), "<missing>");
    EXPECT_EQ(run.lastMerged, 3);
    // A letter page gives a letter-sized slide.
    EXPECT_NE(
        zipPart(output, "ppt/presentation.xml").find("<p:sldSz cx=\"7772400\" cy=\"10058400\""),
        std::string::npos);
    // A work folder left behind would be a third name.
    EXPECT_TRUE(pptxtest::namesIn(tmp.path()).size() == 2) << "the PDF and the output alone";
}

TEST_F(QVPPTXPDFExporterTest, AFailedPageLeavesNoSlideAndTheOthersStayListed)
{
    Script script;
    script.failOrdinals = {2};
    ScriptedRegistration registration(&script);
    const convtest::DriverRun run = convert({1, 2, 3}, &script);
    ASSERT_TRUE(run.endOk) << run.endMessage;
    EXPECT_EQ(slideText(1), "Page 1");
    // Slide 3 keeps the number of its place in the request and does not move up into the gap. The
    // ids in the slide list below do run on without one: 256, then 257.
    EXPECT_EQ(zipPart(output, "ppt/slides/slide2.xml"), "<missing>");
    EXPECT_EQ(slideText(3), "Page 3");
    const std::string presentation = zipPart(output, "ppt/presentation.xml");
    EXPECT_NE(presentation.find("<p:sldIdLst><p:sldId id=\"256\" r:id=\"rId6\"/><p:sldId "
                                "id=\"257\" r:id=\"rId7\"/></p:sldIdLst>"),
              std::string::npos)
        << presentation;
}

TEST_F(QVPPTXPDFExporterTest, ARunInWhichEveryPageFailedWritesNothing)
{
    Script script;
    script.failOrdinals = {1, 2};
    ScriptedRegistration registration(&script);
    const convtest::DriverRun run = convert({1, 2}, &script);
    EXPECT_FALSE(run.endOk);
    EXPECT_FALSE(pptxtest::exists(output));
    // Only the input remains, so neither a partial output nor a work folder was left.
    EXPECT_EQ(pptxtest::namesIn(tmp.path()), std::vector<std::string>{"in.pdf"});
}

TEST_F(QVPPTXPDFExporterTest, ACancelledRunLeavesNoOutputAndNoWorkFolder)
{
    Script script;
    // With four workers, other pages may be under way or already done when page 2 raises the
    // cancel, so the clean-up has to cover them too.
    script.cancelOrdinal = 2;
    ScriptedRegistration registration(&script);
    const convtest::DriverRun run = convert({1, 2, 3, 4, 5, 6}, &script);
    // A cancelled run must still report its end, only not as a success.
    EXPECT_TRUE(run.ended);
    EXPECT_FALSE(run.endOk);
    EXPECT_EQ(run.endMessage, "PDF conversion has been canceled.");
    EXPECT_FALSE(pptxtest::exists(output));
    EXPECT_EQ(pptxtest::namesIn(tmp.path()), std::vector<std::string>{"in.pdf"});
}

TEST_F(QVPPTXPDFExporterTest, ARequestWithOcrIsRefusedAtStart)
{
    // No driver runs in this test, so the registry is filled by hand before the lookups.
    QVRegisterBuiltinPDFExporters();
    QVPDFOptions ocr;
    ocr.ocrEnabled = true;
    QVPDFOptions text;
    EXPECT_FALSE(QVFindPDFExporter("pptx").serves(&ocr));
    EXPECT_TRUE(QVFindPDFExporter("pptx").serves(&text));
    EXPECT_TRUE(QVFindPDFExporter("pptx").serves(nullptr));
    EXPECT_FALSE(QVPPTXPDFExporter::AcceptsOptions(&ocr));
}

TEST_F(QVPPTXPDFExporterTest, CountsAreZeroWithoutADocument)
{
    // No conversion has started on this exporter, so each call has to cope with having no
    // document.
    QVPPTXPDFExporter exporter;
    EXPECT_EQ(exporter.getWritePagesCount(), 0);
    EXPECT_EQ(exporter.getMergePagesCount(), 0);
    EXPECT_FALSE(exporter.mergeDocumentPageTempFileInOrderIfReady());
    EXPECT_EQ(exporter.document(), nullptr);
}

} // namespace
