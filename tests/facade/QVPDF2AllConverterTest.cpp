/*
 * Drives the converter facade and the document class from outside, with fake exporters registered
 * for the format codes in place of real ones. The fakes share one recorder and a listener gathers
 * the delegate events, so what the exporter received can be compared with what the caller was
 * told. Foreground requests are checked as soon as they return. Background requests are held
 * inside the fake until cancelled: the tests wait for work in flight, cancel, then wait for the
 * end event before reading results. The format table and the opening and closing of documents are
 * checked on their own.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include <mutex>
#include <string>
#include <vector>

#include "converter/base/driver/QVPDFDocument.h"
#include "converter/base/exporters/QVPDFExporterRegistry.h"
#include "facade/QVPDF2AllConverter.h"
#include "facade/QVPDF2AllConverterDelegate.h"
#include "facade/QVPDF2AllConverterImpl.h"
#include "foundation/files/QVFileManager.h"
#include "tests/converter/ConverterTestSupport.h"

using namespace convtest;

namespace {

// Collects delegate events. A background conversion may report from another thread, so each
// recorded event goes through add, which takes the lock. The tests read the fields without it,
// which holds only after a foreground or refused call or waitForEnds has returned.
class ConverterListener : public QVPDF2AllConverterDelegate {
public:
    void didStartConversion(QVPDF2AllConverter* s, bool, char*) override
    {
        add("start", s, true, "");
    }
    void didEndConversion(QVPDF2AllConverter* s, bool ok, char* m) override
    {
        add("end", s, ok, m ? m : "");
    }
    void didEndPageIndex(QVPDF2AllConverter* s, int, int, bool ok, char*) override
    {
        add("page", s, ok, "");
    }
    void willSaveDoc(QVPDF2AllConverter* s) override { add("willSave", s, true, ""); }
    void catchException(QVPDF2AllConverter*, void*) override { }

    // kinds and senders grow in step, one entry each per event. The result and message are kept
    // for end events alone, so they describe the request that finished last.
    void add(const std::string& kind, QVPDF2AllConverter* sender, bool ok, const std::string& m)
    {
        std::lock_guard<std::mutex> lock(mutex);
        kinds.push_back(kind);
        senders.push_back(sender);
        if (kind == "end") {
            endOk = ok;
            endMessage = m;
            ++endCount;
        }
        changed.notify_all();
    }
    // n counts the ends since the listener was made, not those after this call, so an end that
    // came earlier satisfies it at once. The limit of ten seconds turns a lost event into a failed
    // check instead of a hang.
    bool waitForEnds(int n)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(10), [&] { return endCount >= n; });
    }

    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> kinds;
    std::vector<QVPDF2AllConverter*> senders;
    int endCount = 0;
    bool endOk = false;
    std::string endMessage;
};

// Serves both as the list of registrations and as the codes looked up in the format table, so a
// new format has to be added here to be covered by either.
const char* const kAllCodes[] = {"docx",  "txt", "html", "pptx", "element", "elements",
                                 "image", "tga", "jp2",  "jpg",  "jpeg",    "bmp",
                                 "png",   "gif", "tif",  "tiff", "xlsx",    "csv"};

// Registers the fake for every code of the table and removes it again afterwards.
class ConverterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* code : kAllCodes) {
            std::shared_ptr<Recorder> r = rec;
            // A plain pointer into the fixture, unlike the shared recorder that the factory keeps
            // alive by itself. It is valid only while the fixture lives.
            int* prepared = &holderPrepared;
            QVRegisterPDFExporter(
                code, [r] { return new FakeExporter(r); },
                [prepared](QVPDFOptions*) { ++*prepared; });
        }
        pdf = writePdf(dir.file("doc.pdf"), 3);
    }
    void TearDown() override
    {
        // A null factory removes the registration. The registry outlives the fixture, so an entry
        // left behind would hold a pointer to a counter that is gone.
        for (const char* code : kAllCodes) {
            QVRegisterPDFExporter(code, nullptr);
        }
    }

    // Runs in the foreground over all three pages of the document unless told otherwise. pages is
    // a by-value parameter, so the array passed on ends with this call even when the conversion
    // continues in the background.
    bool convert(QVPDF2AllConverter& converter, const char* format, const std::string& dest,
                 const QVPDFOptions* options, bool background = false,
                 std::vector<int> pages = {1, 2, 3})
    {
        return converter.convertPDFItem(pdf.c_str(), nullptr, pages.data(),
                                        static_cast<int>(pages.size()), format, dest.c_str(),
                                        options, background);
    }

    TempDir dir;
    std::string pdf;
    std::shared_ptr<Recorder> rec = std::make_shared<Recorder>();
    // Counts calls of the prepare callback, which shows whether a request got as far as preparing
    // its options holder.
    int holderPrepared = 0;
    ConverterListener listener;
};

TEST_F(ConverterTest, ConvertsThroughTheRegisteredExporterAndForwardsEveryEvent)
{
    QVPDF2AllConverter converter(&listener);
    ASSERT_TRUE(convert(converter, "xlsx", dir.file("out.xlsx"), nullptr));
    // No wait is needed: a foreground request has delivered its events by the time it returns.
    EXPECT_EQ(listener.endCount, 1);
    EXPECT_TRUE(listener.endOk);
    EXPECT_EQ(rec->beginFormat, "xlsx");
    EXPECT_EQ(rec->beginDest, dir.file("out.xlsx"));
    EXPECT_EQ(rec->pages.size(), 3u);
    EXPECT_EQ(listener.kinds.front(), "start");
    EXPECT_EQ(listener.kinds.back(), "end");
    for (QVPDF2AllConverter* sender : listener.senders) {
        EXPECT_EQ(sender, &converter);
    }
    EXPECT_EQ(holderPrepared, 1);
}

TEST_F(ConverterTest, OptionsTheExporterCannotServeAreRefusedBeforeAnyEvent)
{
    std::shared_ptr<Recorder> r = rec;
    const QVPDFOptions* seen = nullptr;
    // Replaces the registration made by SetUp. The last callback is asked whether the options can
    // be served, and this one says no when OCR is on.
    QVRegisterPDFExporter(
        "csv", [r] { return new FakeExporter(r); }, nullptr,
        [&seen](const QVPDFOptions* o) {
            seen = o;
            return !o->ocrEnabled;
        });
    QVPDF2AllConverter converter(&listener);
    QVPDFOptions options(nullptr);
    options.ocrEnabled = true;
    EXPECT_FALSE(convert(converter, "csv", dir.file("out.csv"), &options));
    // Shows that the refusal came after the callback was asked and not from an earlier error.
    EXPECT_NE(seen, nullptr);
    EXPECT_TRUE(listener.kinds.empty());
    EXPECT_TRUE(rec->beginFormat.empty());
    // The holder was not taken by the refused request: the next one runs.
    options.ocrEnabled = false;
    ASSERT_TRUE(convert(converter, "csv", dir.file("out.csv"), &options));
    EXPECT_TRUE(listener.waitForEnds(1));
    EXPECT_TRUE(listener.endOk);
}

TEST(FormatTableTest, EveryCodeHasOneRowAndNothingElseHasAny)
{
    for (const char* code : kAllCodes) {
        const QVPDFOutputFormat* row = QVFindPDFOutputFormat(code);
        ASSERT_NE(row, nullptr) << code;
        EXPECT_STREQ(row->code, code);
        EXPECT_TRUE(QVIsPDFOutputFormatCode(code));
    }
    // Codes match exactly: upper case, a shortened code, an empty string and unrelated names find
    // nothing.
    for (const char* code : {"XLSX", "xls", "", "zip", "pdf"}) {
        EXPECT_EQ(QVFindPDFOutputFormat(code), nullptr) << code;
        EXPECT_FALSE(QVIsPDFOutputFormatCode(code)) << code;
    }
    EXPECT_EQ(QVFindPDFOutputFormat(nullptr), nullptr);
    EXPECT_FALSE(QVIsPDFOutputFormatCode(nullptr));
}

TEST_F(ConverterTest, CodesOutsideTheTableOrWithoutAnExporterAreRefusedWithoutEvents)
{
    QVPDF2AllConverter converter(&listener);
    EXPECT_FALSE(convert(converter, "XLSX", dir.file("a"), nullptr));
    EXPECT_FALSE(convert(converter, "rtf", dir.file("a"), nullptr));
    EXPECT_FALSE(converter.convertPDFItem(pdf.c_str(), nullptr, nullptr, 0, nullptr, nullptr,
                                          nullptr, false));
    // docx stays in the format table but loses its exporter, so this reaches the second reason for
    // a refusal.
    QVRegisterPDFExporter("docx", nullptr);
    EXPECT_FALSE(convert(converter, "docx", dir.file("a"), nullptr));
    EXPECT_TRUE(listener.kinds.empty());
    EXPECT_STREQ(converter.outputPath(), "");
    EXPECT_EQ(rec->exportersMade, 0);
    // Registration follows the same table: a code without a row cannot be added.
    EXPECT_FALSE(QVRegisterPDFExporter("rtf", [] { return nullptr; }));
}

// In the rows below docx and txt clear the mark, html, elements, png and csv set it, and pptx
// passes the caller's value through, which is why pptx appears with both.
struct MarkCase {
    const char* code;
    bool sourceMark;
    bool expected;
};

class FormatMarkTest : public ConverterTest, public ::testing::WithParamInterface<MarkCase> { };

TEST_P(FormatMarkTest, FormatMarkFollowsTheDispatchTable)
{
    QVPDF2AllConverter converter(&listener);
    QVPDFOptions options;
    options.formatMark = GetParam().sourceMark;
    ASSERT_TRUE(convert(converter, GetParam().code, dir.file("out"), &options));
    // Makes sure the fake received options at all; otherwise the recorded mark would say nothing
    // about the conversion.
    ASSERT_TRUE(rec->sawOptions);
    EXPECT_EQ(rec->formatMark, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, FormatMarkTest,
    ::testing::Values(MarkCase{"docx", true, false}, MarkCase{"txt", true, false},
                      MarkCase{"html", false, true}, MarkCase{"pptx", true, true},
                      MarkCase{"pptx", false, false}, MarkCase{"elements", false, true},
                      MarkCase{"png", false, true}, MarkCase{"csv", false, true}),
    [](const ::testing::TestParamInfo<MarkCase>& info) {
        return std::string(info.param.code) +
               (info.param.sourceMark ? "_from_true" : "_from_false");
    });

TEST_F(ConverterTest, ZippedCsvGoesToAFreeZipPathAndClearsTheMark)
{
    QVPDF2AllConverter converter(&listener);
    QVPDFOptions options;
    options.excelOptions->zipCSV = 1;
    const std::string dest = dir.file("sheets");
    ASSERT_TRUE(convert(converter, "csv", dest, &options));
    EXPECT_EQ(rec->beginDest, dest + ".zip");
    EXPECT_EQ(converter.outputPath(), dest + ".zip");
    // A plain csv sets the mark, as the format mark rows expect; zipping clears it.
    EXPECT_FALSE(rec->formatMark);

    // The plain ".zip" name is taken: a numbered variant that does not exist yet, which the
    // converter answers as where the output goes.
    writeText(dest + ".zip", "taken");
    rec->sawOptions = false;
    ASSERT_TRUE(convert(converter, "csv", dest, &options));
    EXPECT_NE(rec->beginDest, dest + ".zip");
    EXPECT_NE(rec->beginDest.find(".zip"), std::string::npos);
    // Searching backwards from position 0 tests for a prefix: the numbered file stays in the same
    // directory.
    EXPECT_EQ(rec->beginDest.rfind(dir.path(), 0), 0u);
    EXPECT_EQ(converter.outputPath(), rec->beginDest);

    // A refused request leaves no path behind.
    EXPECT_FALSE(convert(converter, "rtf", dest, &options));
    EXPECT_STREQ(converter.outputPath(), "");
}

struct ZipCase {
    const char* name;
    const char* code;
    // Not a plain flag: 1 asks for a zip and 2 does not.
    int htmlPackage;
    int imageZip;
    int elementZip;
    int zipCSV;
    bool zipped;
};

class ZipRuleTest : public ConverterTest, public ::testing::WithParamInterface<ZipCase> { };

TEST_P(ZipRuleTest, DestinationGetsZipOnlyWhenTheFormatAsks)
{
    const ZipCase& c = GetParam();
    QVPDF2AllConverter converter(&listener);
    QVPDFOptions options;
    options.wordOptions->htmlPackage = c.htmlPackage;
    options.imageOptions->zipOutput = c.imageZip;
    options.elementOptions->zipOutput = c.elementZip;
    options.excelOptions->zipCSV = c.zipCSV;
    const std::string dest = dir.file("out");
    ASSERT_TRUE(convert(converter, c.code, dest, &options));
    EXPECT_EQ(rec->beginDest, c.zipped ? dest + ".zip" : dest);
    EXPECT_EQ(converter.outputPath(), rec->beginDest);
}

// The rows with options of other formats matter as much as the positive ones: CsvIgnoresImageZip
// turns on the image and element options and still expects the plain path, and pptx stays unzipped
// with all four set.
INSTANTIATE_TEST_SUITE_P(Rules, ZipRuleTest,
                         ::testing::Values(ZipCase{"HtmlPackage1", "html", 1, 0, 0, 0, true},
                                           ZipCase{"HtmlPackage2", "html", 2, 0, 0, 0, false},
                                           ZipCase{"DocxIgnoresPackage", "docx", 1, 0, 0, 0, false},
                                           ZipCase{"ImageZip", "jpg", 0, 1, 0, 0, true},
                                           ZipCase{"ImageNoZip", "png", 0, 0, 0, 0, false},
                                           ZipCase{"ElementZip", "element", 0, 0, 1, 0, true},
                                           ZipCase{"XlsxIgnoresZipCsv", "xlsx", 0, 0, 0, 1, false},
                                           ZipCase{"CsvZip", "csv", 0, 0, 0, 1, true},
                                           ZipCase{"CsvIgnoresImageZip", "csv", 0, 1, 1, 0, false},
                                           ZipCase{"PptxNever", "pptx", 1, 1, 1, 1, false}),
                         [](const ::testing::TestParamInfo<ZipCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(ConverterTest, NullOptionsConvertWithTheDefaults)
{
    QVPDF2AllConverter converter(&listener);
    ASSERT_TRUE(convert(converter, "xlsx", dir.file("out.xlsx"), nullptr));
    ASSERT_TRUE(rec->sawOptions);
    EXPECT_EQ(rec->threadCount, 2);
}

TEST_F(ConverterTest, TheCallerMayFreeItsOptionsAtOnce)
{
    // The fake holds the conversion until it is cancelled, so the options are deleted while it is
    // still running.
    rec->blockUntilCancel = true;
    QVPDF2AllConverter converter(&listener);
    auto* options = new QVPDFOptions();
    // Differs from the default of 2 seen with null options, so falling back to the defaults would
    // be noticed.
    options->threadCount = 3;
    ASSERT_TRUE(convert(converter, "xlsx", dir.file("out.xlsx"), options, true));
    delete options;
    ASSERT_TRUE(rec->waitFor([&] { return rec->inFlight > 0; }));
    converter.cancelConversion();
    ASSERT_TRUE(listener.waitForEnds(1));
    EXPECT_EQ(rec->threadCount, 3);
}

TEST_F(ConverterTest, ASecondRequestWhileConvertingIsRefusedAndTheFirstGoesOn)
{
    rec->blockUntilCancel = true;
    QVPDF2AllConverter converter(&listener);
    ASSERT_TRUE(convert(converter, "xlsx", dir.file("out.xlsx"), nullptr, true));
    // The second request must meet a conversion at work; without this wait it could arrive before
    // the exporter has anything in flight.
    ASSERT_TRUE(rec->waitFor([&] { return rec->inFlight > 0; }));
    EXPECT_FALSE(convert(converter, "png", dir.file("out.png"), nullptr, true));
    // One exporter made and none deleted: the refusal comes before the factory is called, and the
    // running exporter is left in place.
    EXPECT_EQ(rec->exportersMade, 1);
    EXPECT_EQ(rec->exportersDeleted, 0);
    converter.cancelConversion();
    ASSERT_TRUE(listener.waitForEnds(1));
    EXPECT_EQ(listener.endCount, 1);
    EXPECT_EQ(listener.endMessage, "PDF conversion has been canceled.");
}

TEST_F(ConverterTest, CancelWhenIdleDoesNotTouchTheNextRequest)
{
    QVPDF2AllConverter converter(&listener);
    // With nothing running, cancelling reports success and must not leave a state behind that
    // would stop the next request.
    EXPECT_TRUE(converter.cancelConversion());
    ASSERT_TRUE(convert(converter, "xlsx", dir.file("out.xlsx"), nullptr));
    EXPECT_TRUE(listener.endOk);
    EXPECT_EQ(rec->pages.size(), 3u);
}

TEST_F(ConverterTest, TheNextRequestReplacesTheExporterAndDestructionFreesTheLast)
{
    {
        QVPDF2AllConverter converter(&listener);
        ASSERT_TRUE(convert(converter, "xlsx", dir.file("a.xlsx"), nullptr));
        // The exporter is kept after its conversion ends and freed when the next request replaces
        // it; the last one goes with the converter at the end of the inner scope.
        EXPECT_EQ(rec->exportersDeleted, 0);
        ASSERT_TRUE(convert(converter, "png", dir.file("b"), nullptr));
        EXPECT_EQ(rec->exportersDeleted, 1);
    }
    EXPECT_EQ(rec->exportersMade, 2);
    EXPECT_EQ(rec->exportersDeleted, 2);
}

TEST_F(ConverterTest, DefaultConstructedConverterRefusesEverything)
{
    QVPDF2AllConverter converter;
    // Without a delegate a conversion is refused, while cancelling still answers true.
    EXPECT_FALSE(convert(converter, "xlsx", dir.file("out.xlsx"), nullptr));
    EXPECT_TRUE(converter.cancelConversion());
}

TEST_F(ConverterTest, ToolsRunOnTheCallingThreadAndReportTheirFailure)
{
    // Missing inputs: each tool runs, starts and ends once with its own failure text.
    QVPDF2AllConverter converter(&listener);
    const char* images[] = {"a.jpg"};
    // True means that the tool ran, not that it succeeded; the failure is reported through the end
    // event.
    EXPECT_TRUE(converter.convertImages2PDF(images, 1, dir.file("o.pdf").c_str(), true, 8.5, 11,
                                            0.5, 1, 0, false, false, nullptr, nullptr, nullptr,
                                            nullptr, nullptr, false));
    EXPECT_EQ(listener.kinds, (std::vector<std::string>{"start", "end"}));
    EXPECT_FALSE(listener.endOk);
    EXPECT_FALSE(listener.endMessage.empty());
    // The last argument is true here and false above, yet in both places the events are checked
    // without waiting: the tool has finished when the call returns.
    EXPECT_TRUE(converter.convertText2Word("a.txt", dir.file("o.docx").c_str(), true, 8.5, 11, 1,
                                           false, nullptr, 12, 1, true));
    EXPECT_EQ(listener.kinds, (std::vector<std::string>{"start", "end", "start", "end"}));
    EXPECT_FALSE(listener.endOk);
    EXPECT_EQ(listener.endMessage, "error, no input file");
    EXPECT_FALSE(std::filesystem::exists(dir.file("o.pdf")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("o.docx")));
}

TEST_F(ConverterTest, AnotherConverterCannotReplaceAnOptionsHolderInUse)
{
    rec->blockUntilCancel = true;
    ConverterListener otherListener;
    QVPDF2AllConverter first(&listener);
    QVPDF2AllConverter second(&otherListener);
    ASSERT_TRUE(convert(first, "xlsx", dir.file("a.xlsx"), nullptr, true));
    ASSERT_TRUE(rec->waitFor([&] { return rec->inFlight > 0; }));
    // xlsx and csv share the Excel options holder. While the first conversion uses it, the csv
    // request of another converter is refused, and the prepare count stays at 1, so the holder in
    // use was not prepared again.
    EXPECT_EQ(QVPDFOptionsHolderUsers(QVPDFOptionsHolderKind::Excel), 1);
    EXPECT_FALSE(convert(second, "csv", dir.file("b.csv"), nullptr, true));
    EXPECT_EQ(holderPrepared, 1);
    first.cancelConversion();
    ASSERT_TRUE(listener.waitForEnds(1));
    // The holder has to be free by the time the end event is seen, because the next request
    // follows without any other wait. That request runs in the foreground, so the fake must no
    // longer block or nothing could cancel it.
    rec->blockUntilCancel = false;
    ASSERT_TRUE(convert(second, "csv", dir.file("b.csv"), nullptr, false));
    EXPECT_EQ(holderPrepared, 2);
    EXPECT_EQ(QVPDFOptionsHolderUsers(QVPDFOptionsHolderKind::Excel), 0);
}

TEST_F(ConverterTest, FormatsWithoutAHolderRunBesideOneInUse)
{
    rec->blockUntilCancel = true;
    ConverterListener otherListener;
    QVPDF2AllConverter first(&listener);
    QVPDF2AllConverter second(&otherListener);
    ASSERT_TRUE(convert(first, "docx", dir.file("a.docx"), nullptr, true));
    ASSERT_TRUE(rec->waitFor([&] { return rec->inFlight > 0; }));
    // html is refused beside docx while pptx is accepted: what counts is the holder a format
    // needs, not whether another converter is busy.
    EXPECT_FALSE(convert(second, "html", dir.file("b.html"), nullptr, true));
    ASSERT_TRUE(convert(second, "pptx", dir.file("b.pptx"), nullptr, true));
    first.cancelConversion();
    second.cancelConversion();
    ASSERT_TRUE(listener.waitForEnds(1));
    ASSERT_TRUE(otherListener.waitForEnds(1));
}

// --- The document facade ---

class EncryptedDocumentTest : public ::testing::TestWithParam<const char*> { };

TEST_P(EncryptedDocumentTest, OpensOnlyWithTheUserPassword)
{
    const std::string path = fixture("xref", GetParam());
    QVPDFDocument locked(path.c_str(), nullptr, nullptr);
    EXPECT_FALSE(locked.isOpenSuccess());
    EXPECT_EQ(locked.pageCount(), 0);
    QVPDFDocument open(path.c_str(), nullptr, "user-pw");
    EXPECT_TRUE(open.isOpenSuccess());
    EXPECT_TRUE(open.isHavePassword());
    // Once the password has opened the file isEncrypted answers false, while isHavePassword still
    // answers true.
    EXPECT_FALSE(open.isEncrypted());
    EXPECT_GT(open.pageCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, EncryptedDocumentTest,
                         ::testing::Values("rc4-40.pdf", "rc4-128.pdf", "aes-128.pdf",
                                           "aes-256-r5.pdf", "aes-256-r6.pdf"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             // Drops the four characters of the extension and turns hyphens into
                             // underscores, because gtest allows only letters, digits and
                             // underscores in these names: aes-256-r5.pdf becomes aes_256_r5.
                             name = name.substr(0, name.size() - 4);
                             for (char& c : name) {
                                 c = (c == '-') ? '_' : c;
                             }
                             return name;
                         });

TEST(QVPDFDocumentTest, AnswersForAPlainFileAndAfterClosing)
{
    TempDir dir;
    const std::string path = writePdf(dir.file("five.pdf"), 5);
    QVPDFDocument document(path.c_str(), nullptr, nullptr);
    EXPECT_TRUE(document.isOpenSuccess());
    EXPECT_FALSE(document.isHavePassword());
    EXPECT_EQ(document.pageCount(), 5);
    document.deletePDFDocument();
    EXPECT_FALSE(document.isOpenSuccess());
    EXPECT_EQ(document.pageCount(), 0);
    // Closing a second time must be harmless, and the destructor still follows.
    document.deletePDFDocument();
}

TEST(QVPDFDocumentTest, WideTextsAndMissingFiles)
{
    TempDir dir;
    const std::string path = writePdf(dir.file("two.pdf"), 2);
    // Widens byte by byte, which gives the right path as long as it is plain ASCII.
    std::wstring wide(path.begin(), path.end());
    QVPDFDocument document(wide.c_str(), nullptr, nullptr);
    EXPECT_EQ(document.pageCount(), 2);
    QVPDFDocument missing(dir.file("none.pdf").c_str(), nullptr, nullptr);
    EXPECT_FALSE(missing.isOpenSuccess());
    EXPECT_EQ(missing.pageCount(), 0);
    // The cast picks the narrow overload; a bare nullptr would fit the char and wchar_t
    // constructors equally and not compile.
    QVPDFDocument null(static_cast<const char*>(nullptr), nullptr, nullptr);
    EXPECT_FALSE(null.isOpenSuccess());
}

} // namespace
