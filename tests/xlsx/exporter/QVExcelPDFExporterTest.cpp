/*
 * Exercises the spreadsheet exporter at three levels: whole conversions through the converter, a
 * request through the wrapper and its queue, and single exporter calls made by hand. A test builds
 * a small PDF or takes a fixture, converts it to a workbook or a CSV folder, then reads the result
 * back from disk and lists the folder to catch leftovers. The exporter calls follow one order:
 * begin, then pages, each followed by a merge where the order of sheets matters, then optionally
 * cancel, then end. The registry and the shared spreadsheet manager are process-wide, so the
 * fixture registers the exporter before each test and destroys the manager after it.
 */
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
#include <regex>
#include <string>
#include <vector>

#include "converter/base/exporters/QVPDFExporterRegistry.h"
#include "converter/base/parsers/QVPDFPageParserRegistry.h"
#include "facade/QVPDF2AllConverter.h"
#include "facade/QVPDF2AllConverterDelegate.h"
#include "facade/QVPDF2AllConverterWrapper.h"
#include "platform/mainqueue/QVMainQueue.h"
#include "tests/support/FolderNames.h"
#include "tests/support/ReadFile.h"
#include "tests/support/RunProgram.h"
#include "tests/tools/ToolRun.h"
#include "tests/xlsx/exporter/ExporterTestSupport.h"
#include "xlsx/exporter/QVExcelPDFExporter.h"
#include "xlsx/exporter/QVExcelPDFPageParserOCR.h"
#include "xlsx/options/QVExcelManager.h"

using namespace exportertest;

namespace {

using testsupport::namesIn;

// The text "Page N" at the top left of every page N.
std::string numberedPdf(int pages)
{
    std::vector<std::string> contents;
    // Counting from 1 keeps the printed number equal to the page number, so a test that asks for
    // page 9 can look for "Page 9" in the sheet it got.
    for (int i = 1; i <= pages; ++i) {
        contents.push_back("BT /F1 12 Tf 72 700 Td (Page " + std::to_string(i) + ") Tj ET");
    }
    return buildScanPdf(contents, fontResources(), fontObjects());
}

// Returns void because ASSERT_NE needs that. A failed assertion leaves only this helper, so the
// calling test goes on and meets the absent file by itself.
void writeBytes(const std::string& path, const std::string& bytes)
{
    // Binary mode keeps the bytes as built; a PDF's cross-reference table holds byte offsets that
    // a changed line end would shift.
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

// The ASCII text of a UTF-16LE file with byte order mark (other characters become '?').
std::string readUtf16(const std::string& path)
{
    const std::string raw = xlsxtest::readFile(path);
    std::string out;
    // Starts behind the two bytes of the mark and takes a low and a high byte per step: FF FE 50
    // 00 41 01 gives "P?", as 0x0050 has a zero high byte and 0x0141 has not. The bound i + 1 <
    // size skips an odd last byte and makes a file shorter than four bytes give an empty string.
    for (size_t i = 2; i + 1 < raw.size(); i += 2) {
        out += raw[i + 1] == 0 ? raw[i] : '?';
    }
    return out;
}

// Records what the converter reports so that a test can check it after the conversion. The
// callbacks may come from worker threads, hence the mutex around the recorded fields; the tests
// read them without it, which relies on the conversion having ended before convert returns.
class ConverterListener : public QVPDF2AllConverterDelegate {
public:
    void didStartConversion(QVPDF2AllConverter*, bool, char*) override { }
    void didEndConversion(QVPDF2AllConverter*, bool okA, char* m) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        ok = okA;
        // A null message is stored as an empty string, because std::string cannot be built from a
        // null pointer.
        message = m ? m : "";
        ended = true;
    }
    void didEndPageIndex(QVPDF2AllConverter* sender, int, int, bool pageOk, char*) override
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            // Holds one entry per page that ended, in the order of the callbacks, which with
            // several workers need not be the order of the pages.
            pages.push_back(pageOk);
        }
        // The inner scope has released the mutex by now. It is not recursive, so a cancel that led
        // back into this listener would block if it were still held. The flag stays set, so a page
        // that ends later asks for the cancel again.
        if (cancelAfterFirstPage) {
            sender->cancelConversion();
        }
    }
    void willSaveDoc(QVPDF2AllConverter*) override { }
    void catchException(QVPDF2AllConverter*, void*) override { }

    std::mutex mutex;
    bool ended = false;
    bool ok = false;
    std::string message;
    std::vector<bool> pages;
    // Set it before the conversion starts; the page callback reads it without the lock.
    bool cancelAfterFirstPage = false;
};

// The spreadsheet exporter registered for both codes, whatever a test before registered; it
// stays registered afterwards, as the engine's own registration leaves it.
void registerSpreadsheetExporter()
{
    for (const char* code : {"xlsx", "csv"}) {
        // The factory returns the base pointer the registry works with, and the two static
        // functions go with it: one points the shared manager at a request's options, the other
        // says whether the exporter takes a request.
        QVRegisterPDFExporter(
            code, [] { return static_cast<QVPDFExporter*>(new QVExcelPDFExporter()); },
            QVExcelPDFExporter::PrepareOptionsHolder, QVExcelPDFExporter::AcceptsOptions);
    }
}

// Gives each test its own folder, an autorelease pool and the path of the input PDF, which the
// test itself has to write. Members are destroyed in reverse order, so the pool goes before the
// folder.
class ExporterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setUpEngineConfiguration();
        registerSpreadsheetExporter();
        pdf = folder.path() + "/doc.pdf";
    }
    // The manager keeps a pointer to the options of a request, and those die with the test.
    // Destroying it here keeps the next test from starting with that pointer.
    void TearDown() override { QVExcelManager::DestoryInstance(); }

    // A synchronous conversion through the converter; the listener holds its end.
    bool convert(ConverterListener& listener, const std::vector<int>& pages, const char* format,
                 const std::string& dest, const QVPDFOptions* requestOptions = nullptr)
    {
        QVPDF2AllConverter converter(&listener);
        // The result says only that the conversion was run: a cancelled one returns true as well,
        // with listener.ok false. Tests therefore check both.
        return converter.convertPDFItem(pdf.c_str(), nullptr, pages.data(),
                                        static_cast<int>(pages.size()), format, dest.c_str(),
                                        requestOptions, false);
    }

    xlsxtest::TempFolder folder;
    QVAutoReleasePoolScope pool;
    std::string pdf;
};

TEST_F(ExporterTest, PdfPagesFiveNineAndTwelveBecomeSheetsOneToThree)
{
    writeBytes(pdf, numberedPdf(12));
    const std::string dest = folder.path() + "/out";
    ConverterListener listener;
    QVPDFOptions request;
    // As many workers as pages, so the three may finish in any order; the sheet numbers must still
    // follow the order of the request, with page 5 in Sheet 1 and page 12 in Sheet 3.
    request.threadCount = 3;
    ASSERT_TRUE(convert(listener, {5, 9, 12}, "csv", dest, &request));
    ASSERT_TRUE(listener.ended);
    EXPECT_TRUE(listener.ok) << listener.message;
    EXPECT_EQ(namesIn(dest),
              (std::vector<std::string>{"Sheet 1.csv", "Sheet 2.csv", "Sheet 3.csv"}));
    EXPECT_NE(readUtf16(dest + "/Sheet 1.csv").find("Page 5"), std::string::npos);
    EXPECT_NE(readUtf16(dest + "/Sheet 2.csv").find("Page 9"), std::string::npos);
    EXPECT_NE(readUtf16(dest + "/Sheet 3.csv").find("Page 12"), std::string::npos);
    // Only the output is left: no work folder, no media folder.
    EXPECT_EQ(namesIn(folder.path()), (std::vector<std::string>{"doc.pdf", "out"}));
}

// Every part of an output (the members of a workbook, the files of a CSV folder) by name, the
// times of the document properties replaced by a fixed one.
std::map<std::string, std::string> partsOf(const std::string& output, const std::string& scratch)
{
    // A CSV folder is read where it stands; a workbook is a ZIP archive and is first unpacked into
    // scratch. Scratch is emptied before each use, since a part left by an earlier workbook would
    // otherwise count as one of this workbook.
    std::string folder = output;
    if (!std::filesystem::is_directory(output)) {
        folder = scratch;
        std::filesystem::remove_all(folder);
        const testsupport::RunResult unzip =
            testsupport::runProgram({"/usr/bin/unzip", "-q", output, "-d", folder});
        // EXPECT rather than ASSERT, because a function that returns a value cannot use the fatal
        // form.
        EXPECT_EQ(unzip.status, 0) << unzip.err;
    }
    static const std::regex kTime("\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ");
    std::map<std::string, std::string> parts;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) {
            const std::string name = std::filesystem::relative(entry.path(), folder).string();
            std::string bytes = testsupport::readFile(entry.path().string());
            // Only this member has its times replaced, for example 2024-05-01T10:20:30Z. A time
            // written into another part would show up as a difference between two runs.
            if (name == "docProps/core.xml") {
                bytes = std::regex_replace(bytes, kTime, "2000-01-01T00:00:00Z");
            }
            // The key is the path relative to the folder, so outputs in different places compare
            // by part, and the map makes the order of the directory walk irrelevant.
            parts[name] = bytes;
        }
    }
    return parts;
}

// Pages of other lengths, fonts, colours and number formats finish in any order on several
// workers; the workbook and the CSV files are the same bytes on 1, 2 and 8 of them.
TEST_F(ExporterTest, TheSameOutputOnAnyNumberOfWorkers)
{
    const std::string source = std::string(VC_FIXTURES_DIR) + "/tables/pages.pdf";
    for (const char* format : {"xlsx", "csv"}) {
        SCOPED_TRACE(format);
        std::map<std::string, std::string> first;
        // The run on one worker comes first and becomes the reference for the runs on 2 and 8.
        for (const int workers : {1, 2, 8}) {
            SCOPED_TRACE(workers);
            // One name in folders of their own: the workbook's title is the file's name.
            const std::string run = folder.path() + "/" + format + std::to_string(workers);
            std::filesystem::create_directory(run);
            const std::string dest = run + "/out." + format;
            ConverterListener listener;
            QVPDFOptions request;
            request.threadCount = workers;
            // Calls the converter directly because the source is a fixture file, while convert
            // always reads the PDF in the test's folder.
            QVPDF2AllConverter converter(&listener);
            const std::vector<int> pages = {1, 2, 3, 4, 5, 6};
            ASSERT_TRUE(converter.convertPDFItem(source.c_str(), nullptr, pages.data(), 6, format,
                                                 dest.c_str(), &request, false));
            ASSERT_TRUE(listener.ended);
            ASSERT_TRUE(listener.ok) << listener.message;
            const std::map<std::string, std::string> parts =
                partsOf(dest, folder.path() + "/parts");
            // Six pages give six CSV files, and a workbook holds its six sheets besides other
            // members. The bound also keeps an empty result from passing as equal to another empty
            // one.
            EXPECT_GE(parts.size(), 6u);
            if (first.empty()) {
                first = parts;
                continue;
            }
            // Equal counts together with every name of the first run being present mean that both
            // runs have the same set of parts, so the loop need not look the other way round.
            ASSERT_EQ(parts.size(), first.size());
            for (const auto& part : first) {
                // The count is tested before at(), which throws for a name that is not there.
                EXPECT_TRUE(parts.count(part.first) && parts.at(part.first) == part.second)
                    << part.first << " differs";
            }
        }
    }
}

TEST_F(ExporterTest, ACancelledConversionEndsCancelledAndLeavesNothingBehind)
{
    writeBytes(pdf, numberedPdf(6));
    for (const char* format : {"xlsx", "csv"}) {
        SCOPED_TRACE(format);
        const std::string dest = folder.path() + "/out." + format;
        ConverterListener listener;
        listener.cancelAfterFirstPage = true;
        QVPDFOptions request;
        // One worker takes the pages in turn, so the cancel sent at the end of the first finds
        // pages still to do. With six workers all six could end before it had an effect, and the
        // check for fewer than six would fail.
        request.threadCount = 1;
        ASSERT_TRUE(convert(listener, {1, 2, 3, 4, 5, 6}, format, dest, &request));
        ASSERT_TRUE(listener.ended);
        EXPECT_FALSE(listener.ok);
        EXPECT_EQ(listener.message, "PDF conversion has been canceled.");
        EXPECT_LT(listener.pages.size(), 6u);
        // Neither the output nor the work folder with the pages written before the cancel.
        EXPECT_EQ(namesIn(folder.path()), (std::vector<std::string>{"doc.pdf"}));
    }
}

TEST_F(ExporterTest, OcrRequestsStartThroughTheWrapperAndFailOnlyTheirPages)
{
    writeBytes(pdf, numberedPdf(1));
    QVMainQueue queue;
    // The wrapper is given a queue of the test's own, so the test decides when the queued
    // callbacks run.
    QVPDF2AllConverterWrapper wrapper(&queue);
    QVPDFOptions request;
    request.ocrEnabled = true;
    // No data for this language: the page fails fast, naming it, and nothing is written.
    std::snprintf(request.ocrOptions->language, sizeof request.ocrOptions->language, "zzmissing");
    std::vector<std::string> finished;
    bool started = false;
    wrapper.convertPDFAtPath(
        pdf, std::nullopt, {1}, "xlsx", folder.path() + "/out.xlsx", &request, false,
        [&started](bool, const std::string&) { started = true; },
        [](long, long, bool, const std::string&) {}, [] {},
        [&finished](bool ok, const std::string& m) { finished.push_back((ok ? "ok " : "") + m); });
    // Has to come before the checks, which read what the queued callbacks wrote into started and
    // finished.
    queue.drain();
    EXPECT_TRUE(started);
    // Exactly one finish is expected even though the only page failed; ASSERT guards the access to
    // element 0 below.
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_NE(finished[0].find("zzmissing"), std::string::npos) << finished[0];
    EXPECT_EQ(namesIn(folder.path()), (std::vector<std::string>{"doc.pdf"}));
    // Requests with OCR, without OCR and with no options at all must be accepted alike.
    EXPECT_TRUE(QVExcelPDFExporter::AcceptsOptions(&request));
    request.ocrEnabled = false;
    EXPECT_TRUE(QVExcelPDFExporter::AcceptsOptions(&request));
    EXPECT_TRUE(QVExcelPDFExporter::AcceptsOptions(nullptr));
}

TEST_F(ExporterTest, PreparingTheHolderPointsItAtTheRequestSpreadsheetOptions)
{
    QVPDFOptions request;
    request.excelOptions->thousandSeparator = 2;
    QVExcelPDFExporter::PrepareOptionsHolder(&request);
    // Compares pointers, not contents: the manager refers to the request's own options, so the
    // request has to outlive that use.
    EXPECT_EQ(QVExcelManager::SharedInstance()->options(), request.excelOptions);
    // The separator choice 2 has to arrive as the text ".", which shows that the derived text
    // follows the options and not just the pointer.
    EXPECT_STREQ(static_cast<const char*>(*QVExcelManager::SharedInstance()->thousandSeparatorText),
                 ".");
    // A null request must clear the pointer, or the manager would go on using the options of the
    // request before.
    QVExcelPDFExporter::PrepareOptionsHolder(nullptr);
    EXPECT_EQ(QVExcelManager::SharedInstance()->options(), nullptr);
}

// The exporter driven by hand over pages of an open document.
class ExporterByHand : public ExporterTest {
protected:
    // Starts an exporter the way a test needs it. The exporter gets a pointer to the fixture's
    // request, so a test can change the request after begin and the next page sees the change. The
    // two strings are released here once begin has returned.
    void begin(QVExcelPDFExporter& exporter, const char* format, const std::string& dest,
               int pageCount)
    {
        QVString* f = new QVString(-1, format);
        QVString* d = new QVString(-1, dest.c_str());
        exporter.options = &request;
        exporter.convertPDFBegin(f, d, pageCount);
        f->release();
        d->release();
    }
    // Lives in the fixture and so outlasts the exporters, which are locals of the tests and point
    // to it.
    QVPDFOptions request;
    // Handed by address to each page call; a test sets it to true to stop a page that is about to
    // be parsed.
    std::atomic<bool> cancel{false};
};

TEST_F(ExporterByHand, CancelWhileParsingWritesNoPageAndLeavesNoPackage)
{
    // The document is built from bytes in memory and no doc.pdf is written, so a clean end leaves
    // the folder completely empty.
    ScanDocument doc(numberedPdf(2));
    const std::string dest = folder.path() + "/out.xlsx";
    QVExcelPDFExporter exporter;
    begin(exporter, "xlsx", dest, 2);
    ASSERT_NE(exporter.document(), nullptr);
    EXPECT_TRUE(exporter.convertPDFPage(doc.page(1), 1, 1, 2, &cancel, false));
    exporter.mergeDocumentPageTempFileInOrderIfReady();
    // The interpreter polls the flag before every content object: the page stops at once.
    cancel.store(true);
    EXPECT_FALSE(exporter.convertPDFPage(doc.page(2), 2, 2, 2, &cancel, false));
    // Page 1 was written before the cancel and page 2 was not, so the count stays at 1.
    EXPECT_EQ(exporter.getWritePagesCount(), 1);
    // The one good page does not save the run: the end reports failure, gives up the document and
    // removes what was written.
    EXPECT_NE(exporter.convertPDFEnd(nullptr), 0);
    EXPECT_EQ(exporter.document(), nullptr);
    // Neither the package nor the work folder is left behind.
    EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{});
}

TEST_F(ExporterByHand, AFailedRunEndedThroughCancelKeepsNothing)
{
    ScanDocument doc(numberedPdf(1));
    const std::string dest = folder.path() + "/out.csv";
    QVExcelPDFExporter exporter;
    begin(exporter, "csv", dest, 1);
    EXPECT_TRUE(exporter.convertPDFPage(doc.page(1), 1, 1, 1, &cancel, false));
    // The driver ends a run that failed (no worker could open the document) this way.
    exporter.convertPDFCancel();
    // The page itself succeeded and the cancel flag was never set, so the failure comes from
    // convertPDFCancel alone.
    EXPECT_NE(exporter.convertPDFEnd(nullptr), 0);
    EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{});
}

TEST_F(ExporterByHand, AFailedPageIsSkippedAndLaterPagesStillArriveInOneSheet)
{
    ScanDocument doc(numberedPdf(3));
    const std::string dest = folder.path() + "/out.csv";
    request.excelOptions->allInOneSheet = true;
    // Driving the exporter by hand skips the converter, so the test has to point the shared
    // manager at the options itself for allInOneSheet to count.
    QVExcelPDFExporter::PrepareOptionsHolder(&request);
    QVExcelPDFExporter exporter;
    begin(exporter, "csv", dest, 3);
    // Sheet 1 never arrives (a page the exporter cannot use); 2 and 3 must still be merged.
    EXPECT_FALSE(exporter.convertPDFPage(nullptr, 1, 1, 3, &cancel, false));
    // Page 3 arrives before page 2, and the merge after it runs while page 2 is still outstanding.
    // Once page 2 has come, the second merge call has to bring both in, in page order.
    EXPECT_TRUE(exporter.convertPDFPage(doc.page(3), 3, 3, 3, &cancel, false));
    exporter.mergeDocumentPageTempFileInOrderIfReady();
    EXPECT_TRUE(exporter.convertPDFPage(doc.page(2), 2, 2, 3, &cancel, false));
    exporter.mergeDocumentPageTempFileInOrderIfReady();
    // Two of the three pages were merged; the failed first one is not counted and does not hold up
    // the others.
    EXPECT_EQ(exporter.getMergePagesCount(), 2);
    EXPECT_EQ(exporter.convertPDFEnd(nullptr), 0) << exporter.endFailureMessage();
    const std::vector<std::string> files = namesIn(dest);
    ASSERT_EQ(files.size(), 1u);
    const std::string text = readUtf16(dest + "/" + files[0]);
    const size_t two = text.find("Page 2");
    const size_t three = text.find("Page 3");
    ASSERT_NE(two, std::string::npos);
    ASSERT_NE(three, std::string::npos);
    // The position in the text shows the order in the sheet: page 2 stands before page 3 although
    // it was converted after it.
    EXPECT_LT(two, three);
}

TEST_F(ExporterByHand, APackageThatCannotBeWrittenFailsTheEndWithTheDocumentMessage)
{
    ScanDocument doc(numberedPdf(1));
    // The destination's folder does not exist: neither work folder nor package can be made.
    const std::string dest = folder.path() + "/missing/out.xlsx";
    QVExcelPDFExporter exporter;
    begin(exporter, "xlsx", dest, 1);
    // The result is not checked, as this test is about the end: wherever the missing folder is
    // first noticed, convertPDFEnd must report it.
    exporter.convertPDFPage(doc.page(1), 1, 1, 1, &cancel, false);
    EXPECT_NE(exporter.convertPDFEnd(nullptr), 0);
    // Needed before the next check, because EXPECT_STRNE counts a null pointer as different from
    // "" and would let a missing message pass.
    ASSERT_NE(exporter.endFailureMessage(), nullptr);
    EXPECT_STRNE(exporter.endFailureMessage(), "");
    EXPECT_FALSE(std::filesystem::exists(dest));
}

TEST_F(ExporterByHand, AnOcrPageThatCannotBeRecognisedFailsAndWritesNothing)
{
    ScanDocument doc(numberedPdf(1));
    request.ocrEnabled = true;
    std::snprintf(request.ocrOptions->language, sizeof request.ocrOptions->language, "zzmissing");
    QVExcelPDFExporter exporter;
    begin(exporter, "csv", folder.path() + "/out.csv", 1);
    EXPECT_FALSE(exporter.convertPDFPage(doc.page(1), 1, 1, 1, &cancel, false));
    EXPECT_EQ(exporter.getWritePagesCount(), 0);
    // Without OCR the page reports its size to the document.
    request.ocrEnabled = false;
    // The same exporter takes the page after it failed once, so a failed page does not spoil the
    // run.
    EXPECT_TRUE(exporter.convertPDFPage(doc.page(1), 1, 1, 1, &cancel, false));
    // 612 points are 8.5 inches at 72 points to the inch.
    EXPECT_FLOAT_EQ(exporter.document()->getDocumentPageSize().width, 612.0f);
    exporter.convertPDFCancel();
    exporter.convertPDFEnd(nullptr);
}

TEST_F(ExporterByHand, TheTextParserServesATextRequestAndTheOcrParserAnOcrRequest)
{
    ScanDocument doc(numberedPdf(1));
    QVExcelPDFExporter exporter;
    begin(exporter, "csv", folder.path() + "/out.csv", 1);
    ASSERT_NE(exporter.document(), nullptr);
    // No options and options with OCR off must lead to the same parser. The casts give both
    // elements one type, which the braced list needs.
    for (const QVPDFOptions* text :
         {static_cast<const QVPDFOptions*>(nullptr), static_cast<const QVPDFOptions*>(&request)}) {
        const QVPDFPageParserFactory factory =
            QVFindPDFPageParser("csv", QVExcelPDFExporter::kPageParserFamily, text);
        ASSERT_TRUE(factory.make);
        EXPECT_TRUE(QVExcelPDFExporter::AcceptsOptions(text));
        // The caller owns the parser that the factory makes and deletes it at the end of each
        // round.
        QVPDFPageParserBase* parser = factory.make(exporter.document(), &cancel, text);
        auto* textParser = dynamic_cast<QVExcelPDFPageParser*>(parser);
        ASSERT_NE(textParser, nullptr);
        EXPECT_EQ(textParser->document, exporter.document());
        EXPECT_EQ(parser->cancelFlag, &cancel);
        // What it makes parses through the base alone into a sheet of the page's text.
        EXPECT_TRUE(parser->convertPDFPage(doc.page(1), 1, true, true, true));
        auto* sheet = dynamic_cast<QVExcelPage*>(parser->pageModel());
        ASSERT_NE(sheet, nullptr);
        // ASSERT, because the next check reads element 0 of this array.
        ASSERT_EQ(sheet->allRunTextArray->count(), 1);
        EXPECT_EQ(bytes(sheet->allRunTextArray->objectAtIndexAs<QVExcelRunText>(0)->text),
                  "Page 1");
        EXPECT_FLOAT_EQ(parser->pageSize().height, 792.0f);
        delete parser;
    }
    // The same request with only this flag changed now has to find the other parser, so the choice
    // depends on the options and not on the format.
    request.ocrEnabled = true;
    const QVPDFPageParserFactory makeOcr =
        QVFindPDFPageParser("csv", QVExcelPDFExporter::kPageParserFamily, &request);
    ASSERT_TRUE(makeOcr.make);
    EXPECT_TRUE(QVExcelPDFExporter::AcceptsOptions(&request));
    QVPDFPageParserBase* ocrParser = makeOcr.make(exporter.document(), &cancel, &request);
    EXPECT_NE(dynamic_cast<QVExcelPDFPageParserOCR*>(ocrParser), nullptr);
    delete ocrParser;
    exporter.convertPDFCancel();
    exporter.convertPDFEnd(nullptr);
}

TEST_F(ExporterByHand, WithoutABeginNothingIsConvertedOrWritten)
{
    ScanDocument doc(numberedPdf(1));
    QVExcelPDFExporter exporter;
    EXPECT_EQ(exporter.getWritePagesCount(), 0);
    EXPECT_EQ(exporter.getMergePagesCount(), 0);
    EXPECT_FALSE(exporter.mergeDocumentPageTempFileInOrderIfReady());
    EXPECT_FALSE(exporter.convertPDFPage(doc.page(1), 1, 1, 1, &cancel, false));
    // Without a begin there is no document to write to, and each call has to answer with zero or
    // false instead of using one.
    EXPECT_EQ(exporter.convertPDFAllPages(), 0);
    EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{});
}

// Cells of every sheet as "sheet!A1=value(type)" lines, read by openpyxl.
const char* const kReadCells = "import sys, openpyxl\n"
                               "wb = openpyxl.load_workbook(sys.argv[1])\n"
                               "for ws in wb.worksheets:\n"
                               "    for row in ws.iter_rows():\n"
                               "        for c in row:\n"
                               "            if c.value is not None:\n"
                               "                print('%s!%s=%s(%s)' % (ws.title, c.coordinate, "
                               "c.value, type(c.value).__name__))\n";

TEST_F(ExporterTest, TwoPagesBecomeAWorkbookThatOpenpyxlReads)
{
    // Td moves relative to the start of the current line: Name stands at (72, 700), Total at (272,
    // 700), Apples at (72, 680) and 12 at (272, 680). That makes a grid of two rows and two
    // columns, A1 to B2.
    writeBytes(pdf, buildScanPdf({"BT /F1 12 Tf 72 700 Td (Name) Tj 200 0 Td (Total) Tj "
                                  "-200 -20 Td (Apples) Tj 200 0 Td (12) Tj ET",
                                  "BT /F1 12 Tf 72 700 Td (Second) Tj ET"},
                                 fontResources(), fontObjects()));
    const std::string dest = folder.path() + "/book.xlsx";
    ConverterListener listener;
    ASSERT_TRUE(convert(listener, {1, 2}, "xlsx", dest));
    EXPECT_TRUE(listener.ok) << listener.message;
    EXPECT_EQ(listener.pages, (std::vector<bool>{true, true}));
    const RunResult py = run({"/usr/bin/python3", "-c", kReadCells, dest});
    ASSERT_EQ(py.status, 0) << py.err;
    // The searches begin at "!", so they do not depend on the titles of the sheets.
    EXPECT_NE(py.out.find("!A1=Name(str)"), std::string::npos) << py.out;
    EXPECT_NE(py.out.find("!B1=Total(str)"), std::string::npos) << py.out;
    EXPECT_NE(py.out.find("!A2=Apples(str)"), std::string::npos) << py.out;
    // The type matters here: 12 has to be stored as a number, as a text cell would print (str).
    EXPECT_NE(py.out.find("!B2=12(int)"), std::string::npos) << py.out;
    EXPECT_NE(py.out.find("!A1=Second(str)"), std::string::npos) << py.out;
    // Two sheets, one per page, and nothing but the workbook beside the PDF.
    const RunResult names = run(
        {"/usr/bin/python3", "-c",
         "import sys, openpyxl\nprint(len(openpyxl.load_workbook(sys.argv[1]).worksheets))", dest});
    EXPECT_EQ(names.out, "2\n");
    EXPECT_EQ(namesIn(folder.path()), (std::vector<std::string>{"book.xlsx", "doc.pdf"}));
}

TEST_F(ExporterTest, TwoPagesBecomeACsvFolderWithTabSeparatedCells)
{
    writeBytes(pdf, buildScanPdf({"BT /F1 12 Tf 72 700 Td (Name) Tj 200 0 Td (Total) Tj ET",
                                  "BT /F1 12 Tf 72 700 Td (Second) Tj ET"},
                                 fontResources(), fontObjects()));
    const std::string dest = folder.path() + "/tables";
    ConverterListener listener;
    ASSERT_TRUE(convert(listener, {1, 2}, "csv", dest));
    EXPECT_TRUE(listener.ok) << listener.message;
    EXPECT_EQ(namesIn(dest), (std::vector<std::string>{"Sheet 1.csv", "Sheet 2.csv"}));
    // Name at x 72 and Total at x 272 fall into two columns, and a tab separates them in the file.
    EXPECT_NE(readUtf16(dest + "/Sheet 1.csv").find("Name\tTotal"), std::string::npos);
    EXPECT_NE(readUtf16(dest + "/Sheet 2.csv").find("Second"), std::string::npos);
}

} // namespace
