/*
 * Runs QVPDF2AllConverterWrapper against fake exporters and checks which callbacks it delivers, in
 * what order and on which thread. The fixture writes a four-page PDF, registers fakes for xlsx and
 * png that share one Recorder, and owns the queue handed to each wrapper. Callbacks wait in that
 * queue until the test pumps it with drain or runUntil, so a test starts a request, pumps, and
 * then reads what its handlers stored. The Recorder works both ways: tests set its switches to
 * make the fake block, fail or write output, and read its counters afterwards.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <thread>
#include <vector>

#include "converter/base/exporters/QVPDFExporterRegistry.h"
#include "converter/base/options/QVPDFOptions.h"
#include "facade/QVPDF2AllConverterWrapper.h"
#include "platform/mainqueue/QVMainQueue.h"
#include "tests/converter/ConverterTestSupport.h"

using namespace convtest;

namespace {

// One callback as it was seen. Only progress entries fill merged and total, and willSave carries
// no result, so its ok is simply recorded as true.
struct Call {
    std::string kind;
    bool ok = false;
    std::string message;
    long merged = 0;
    long total = 0;
    std::thread::id thread;
};

class WrapperTest : public ::testing::Test {
protected:
    // Registers the fakes before each test. The factories hold their own reference to the Recorder
    // instead of capturing the fixture, because the registry keeps them independently of the
    // fixture's lifetime.
    void SetUp() override
    {
        std::shared_ptr<Recorder> r = rec;
        for (const char* code : {"xlsx", "png"}) {
            QVRegisterPDFExporter(code, [r] { return new FakeExporter(r); });
        }
        pdf = writePdf(dir.file("doc.pdf"), 4);
    }
    // Registering a null factory takes the fake out again, so a later test in the same process
    // does not reach this test's Recorder. Tests that register other codes must remove them
    // themselves.
    void TearDown() override
    {
        QVRegisterPDFExporter("xlsx", nullptr);
        QVRegisterPDFExporter("png", nullptr);
    }

    // Starts a conversion whose callbacks append to calls.
    void start(QVPDF2AllConverterWrapper& wrapper, std::vector<Call>& calls,
               const std::string& format = "xlsx", std::vector<int> pages = {1, 2, 3, 4},
               bool background = true)
    {
        // The handlers keep a reference to calls, so the vector must outlive the run. The output
        // name follows the format, which lets a test tell from destPath() whose request the
        // wrapper holds: out.xlsx or out.png.
        wrapper.convertPDFAtPath(
            pdf, std::nullopt, pages, format, dir.file("out." + format), nullptr, background,
            [&calls](bool ok, const std::string& m) {
                calls.push_back({"start", ok, m, 0, 0, std::this_thread::get_id()});
            },
            [&calls](long merged, long total, bool ok, const std::string& m) {
                calls.push_back({"progress", ok, m, merged, total, std::this_thread::get_id()});
            },
            [&calls] {
                calls.push_back({"willSave", true, "", 0, 0, std::this_thread::get_id()});
            },
            [&calls](bool ok, const std::string& m) {
                calls.push_back({"finished", ok, m, 0, 0, std::this_thread::get_id()});
            });
    }

    static int count(const std::vector<Call>& calls, const std::string& kind)
    {
        int n = 0;
        for (const Call& c : calls) {
            n += c.kind == kind ? 1 : 0;
        }
        return n;
    }

    // Pumps the queue on the calling thread until enough finished entries exist, for at most ten
    // seconds. The handlers run inside this call, so the vector needs no lock.
    bool drainUntilFinished(const std::vector<Call>& calls, int finished = 1)
    {
        return queue.runUntil([&] { return count(calls, "finished") >= finished; },
                              std::chrono::seconds(10));
    }

    TempDir dir;
    std::string pdf;
    // Wrappers are locals of the test bodies, so they are destroyed before the queue whose address
    // they were given.
    QVMainQueue queue;
    std::shared_ptr<Recorder> rec = std::make_shared<Recorder>();
};

TEST_F(WrapperTest, EventsArriveInOrderOnTheDrainingThreadAfterTheRequestReturns)
{
    QVPDF2AllConverterWrapper wrapper(&queue);
    std::vector<Call> calls;
    start(wrapper, calls);
    // Even if the worker is already done, nothing may arrive here, because the queue has not been
    // pumped yet.
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(wrapper.isConverting());
    EXPECT_EQ(wrapper.destPath(), dir.file("out.xlsx"));
    ASSERT_TRUE(drainUntilFinished(calls));
    // Pumps once more after the finished event, so that a stray late callback would show up in the
    // size check.
    queue.drain();
    // One start, four progress events for the four pages, one willSave and one finished make
    // seven.
    ASSERT_EQ(calls.size(), 7u);
    EXPECT_EQ(calls[0].kind, "start");
    EXPECT_TRUE(calls[0].ok);
    EXPECT_EQ(calls[0].message, "");
    // The order of the merged values is left open: each must lie in 1..4 and the largest must
    // reach 4, but a smaller one may follow a larger one.
    long mostMerged = 0;
    for (int i = 1; i <= 4; ++i) {
        EXPECT_EQ(calls[i].kind, "progress");
        EXPECT_EQ(calls[i].total, 4);
        EXPECT_GE(calls[i].merged, 1);
        EXPECT_LE(calls[i].merged, 4);
        EXPECT_TRUE(calls[i].ok);
        mostMerged = std::max(mostMerged, calls[i].merged);
    }
    EXPECT_EQ(mostMerged, 4);
    EXPECT_EQ(calls[5].kind, "willSave");
    EXPECT_EQ(calls[6].kind, "finished");
    EXPECT_TRUE(calls[6].ok);
    EXPECT_EQ(calls[6].message, "");
    for (const Call& c : calls) {
        EXPECT_EQ(c.thread, std::this_thread::get_id());
    }
    EXPECT_FALSE(wrapper.isConverting());
}

TEST_F(WrapperTest, TheFinishedCallbackFindsThePathActuallyWritten)
{
    // Makes the fake leave a real file behind; the second run needs it, since a name collision
    // arises only when the first archive exists.
    rec->writeOutputAtEnd = true;
    std::shared_ptr<Recorder> r = rec;
    QVRegisterPDFExporter("csv", [r] { return new FakeExporter(r); });
    QVPDF2AllConverterWrapper wrapper(&queue);
    QVPDFOptions options;
    options.excelOptions->zipCSV = 1;
    const std::string dest = dir.file("sheets");
    // Each run: what writtenPath() says while its finished callback runs.
    auto runOnce = [&](bool background) {
        // An optional keeps "the callback has not run" apart from "the callback saw an empty
        // path", which is the expected answer for a failed run.
        std::optional<std::string> seen;
        wrapper.convertPDFAtPath(pdf, std::nullopt, {1, 2}, "csv", dest, &options, background,
                                 nullptr, nullptr, nullptr,
                                 [&](bool, const std::string&) { seen = wrapper.writtenPath(); });
        EXPECT_TRUE(queue.runUntil([&] { return seen.has_value(); }, std::chrono::seconds(10)));
        return seen.value_or("(no end)");
    };
    EXPECT_EQ(runOnce(true), dest + ".zip");
    EXPECT_EQ(readAll(dest + ".zip"), "output");
    // The archive of the first run is in the way: the second goes to a numbered name, and the
    // wrapper says which.
    const std::string numbered = runOnce(false);
    EXPECT_EQ(numbered, rec->beginDest);
    EXPECT_NE(numbered, dest + ".zip");
    // The replacement name must stay in the same directory and keep the .zip ending, so the number
    // may not go after the extension.
    EXPECT_EQ(numbered.rfind(dir.path() + "/", 0), 0u);
    EXPECT_EQ(numbered.substr(numbered.size() - 4), ".zip");
    EXPECT_EQ(readAll(numbered), "output");
    // destPath() still gives the path as requested, without .zip or number; writtenPath() is the
    // one that follows the real output.
    EXPECT_EQ(wrapper.destPath(), dest);
    // Nothing is claimed for a run that failed.
    rec->endResult = 1;
    EXPECT_EQ(runOnce(true), "");
    // TearDown restores just xlsx and png, so the csv fake has to be removed here.
    QVRegisterPDFExporter("csv", nullptr);
}

// With background off, one drain without any waiting must yield the complete sequence. That means
// all events are already queued when the request returns, yet none has been delivered inside the
// call.
TEST_F(WrapperTest, SynchronousModeStillDeliversEverythingThroughTheQueue)
{
    QVPDF2AllConverterWrapper wrapper(&queue);
    std::vector<Call> calls;
    start(wrapper, calls, "xlsx", {1, 2}, false);
    EXPECT_TRUE(calls.empty());
    queue.drain();
    ASSERT_EQ(count(calls, "finished"), 1);
    EXPECT_EQ(calls.front().kind, "start");
    EXPECT_EQ(calls.back().kind, "finished");
}

// The refused request gets a finished event and no start. It must also leave the wrapper's state
// alone: destPath() stays out.xlsx although the second request asked for out.png.
TEST_F(WrapperTest, ASecondRequestIsRefusedAndTheFirstIsUndisturbed)
{
    QVPDF2AllConverterWrapper wrapper(&queue);
    std::vector<Call> first;
    std::vector<Call> second;
    start(wrapper, first);
    start(wrapper, second, "png");
    ASSERT_TRUE(drainUntilFinished(first));
    queue.drain();
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].kind, "finished");
    EXPECT_FALSE(second[0].ok);
    EXPECT_EQ(second[0].message, "Another conversion is in progress");
    EXPECT_TRUE(first.back().ok);
    EXPECT_EQ(count(first, "progress"), 4);
    EXPECT_EQ(wrapper.destPath(), dir.file("out.xlsx"));
}

TEST_F(WrapperTest, CancelKeepsTheWrapperBusyUntilTheCancelledRunHasFinished)
{
    rec->blockUntilCancel = true;
    QVPDF2AllConverterWrapper wrapper(&queue);
    std::vector<Call> calls;
    start(wrapper, calls);
    // Waits until the fake is really inside a page, so the cancel hits a running conversion and
    // not one that has yet to begin.
    ASSERT_TRUE(rec->waitFor([&] { return rec->inFlight > 0; }));
    EXPECT_TRUE(wrapper.cancelConversion());
    std::vector<Call> refused;
    // The queue has not been pumped since the cancel, so the finished event of the first run is
    // still undelivered and the wrapper must count as busy.
    start(wrapper, refused);
    ASSERT_TRUE(drainUntilFinished(calls));
    EXPECT_FALSE(calls.back().ok);
    EXPECT_EQ(calls.back().message, "PDF conversion has been canceled.");
    // A cancelled run must not announce a save.
    EXPECT_EQ(count(calls, "willSave"), 0);
    queue.drain();
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0].message, "Another conversion is in progress");

    // Without this reset the next run would block in the fake, as nobody cancels it.
    rec->blockUntilCancel = false;
    std::vector<Call> again;
    start(wrapper, again);
    ASSERT_TRUE(drainUntilFinished(again));
    EXPECT_TRUE(again.back().ok);
}

// A request that cannot start reports one finished event and no start event, and the wrapper is
// idle once that event has been delivered.
TEST_F(WrapperTest, UnsupportedFormatFailsToStartAndClearsTheBusyFlag)
{
    QVPDF2AllConverterWrapper wrapper(&queue);
    std::vector<Call> calls;
    start(wrapper, calls, "rtf");
    queue.drain();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].kind, "finished");
    EXPECT_FALSE(calls[0].ok);
    EXPECT_EQ(calls[0].message, "Failed to start conversion");
    EXPECT_FALSE(wrapper.isConverting());
    // A format whose exporter has not landed yet is refused the same way.
    std::vector<Call> html;
    start(wrapper, html, "html");
    queue.drain();
    ASSERT_EQ(html.size(), 1u);
    EXPECT_EQ(html[0].message, "Failed to start conversion");
}

TEST_F(WrapperTest, OutputFormatsAreTheCodesWhoseExporterServesTheOptions)
{
    // The engine's own exporters (xlsx and png are this fixture's fakes): html has no exporter
    // at all; the word-processing codes and pptx refuse OCR.
    const std::vector<std::string> written = {"docx", "txt", "pptx", "element", "elements", "image",
                                              "tga",  "jp2", "jpg",  "jpeg",    "bmp",      "png",
                                              "gif",  "tif", "tiff", "xlsx",    "csv"};
    EXPECT_EQ(QVPDF2AllConverterWrapper::OutputFormats(), written);

    // An exporter that serves OCR requests only is offered to those alone, and refused at start
    // to the others, as the list said.
    std::shared_ptr<Recorder> r = rec;
    // The last argument decides from the options whether the exporter serves a request. It
    // dereferences them unchecked, so it relies on getting a real object even where the test
    // passes no options.
    QVRegisterPDFExporter(
        "html", [r] { return new FakeExporter(r); }, nullptr,
        [](const QVPDFOptions* options) { return options->ocrEnabled; });
    QVPDFOptions ocr;
    ocr.ocrEnabled = true;
    // (docx, txt and pptx are left out: they refuse OCR.)
    std::vector<std::string> withHtml(written.begin() + 3, written.end());
    withHtml.insert(withHtml.begin(), "html");
    EXPECT_EQ(QVPDF2AllConverterWrapper::OutputFormats(&ocr), withHtml);
    EXPECT_EQ(QVPDF2AllConverterWrapper::OutputFormats(), written);
    QVPDF2AllConverterWrapper wrapper(&queue);
    std::vector<Call> calls;
    start(wrapper, calls, "html");
    queue.drain();
    // Removed before the assertions, since a failing ASSERT leaves the test at once and would keep
    // html registered for later tests.
    QVRegisterPDFExporter("html", nullptr);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].message, "Failed to start conversion");
    // The refusal comes from the options check alone; the factory must not have been called.
    EXPECT_EQ(rec->exportersMade, 0);

    // A code whose exporter was removed comes back with the engine's own.
    QVRegisterPDFExporter("csv", nullptr);
    EXPECT_EQ(QVPDF2AllConverterWrapper::OutputFormats(), written);
}

TEST_F(WrapperTest, OnlyTheCompletionRunsWhenTheOtherHandlersAreMissing)
{
    QVPDF2AllConverterWrapper wrapper(&queue);
    int finished = 0;
    bool ok = false;
    wrapper.convertPDFAtPath(pdf, std::nullopt, {1, 2}, "xlsx", dir.file("o.xlsx"), nullptr, true,
                             nullptr, nullptr, nullptr, [&](bool result, const std::string&) {
                                 ++finished;
                                 ok = result;
                             });
    ASSERT_TRUE(queue.runUntil([&] { return finished > 0; }, std::chrono::seconds(10)));
    // A second completion, if one were queued, would be delivered here and raise the count to 2.
    queue.drain();
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(ok);
}

// An empty page list is not an error: the run finishes with success, but the exporter is never
// begun.
TEST_F(WrapperTest, NoPasswordAndNoPagesEndsWithSuccessAndWritesNothing)
{
    QVPDF2AllConverterWrapper wrapper(&queue);
    std::vector<Call> calls;
    start(wrapper, calls, "xlsx", {});
    ASSERT_TRUE(drainUntilFinished(calls));
    EXPECT_TRUE(calls.back().ok);
    EXPECT_EQ(rec->begins, 0);
}

// The wrapper must already be idle when it calls the completion; otherwise the nested request
// would be refused and never produce a start event. The nested run must also report to its own
// handlers, not to the null ones of the first.
TEST_F(WrapperTest, ARequestFromInsideTheCompletionIsAcceptedWithItsOwnHandlers)
{
    QVPDF2AllConverterWrapper wrapper(&queue);
    std::vector<Call> second;
    int firstFinished = 0;
    wrapper.convertPDFAtPath(pdf, std::nullopt, {1}, "xlsx", dir.file("a.xlsx"), nullptr, true,
                             nullptr, nullptr, nullptr, [&](bool, const std::string&) {
                                 ++firstFinished;
                                 start(wrapper, second, "png", {1, 2});
                             });
    ASSERT_TRUE(drainUntilFinished(second));
    queue.drain();
    EXPECT_EQ(firstFinished, 1);
    EXPECT_EQ(count(second, "start"), 1);
    EXPECT_EQ(count(second, "progress"), 2);
    EXPECT_TRUE(second.back().ok);
}

TEST_F(WrapperTest, WrongPasswordReportsTheEnginesMessage)
{
    QVPDF2AllConverterWrapper wrapper(&queue);
    std::optional<std::string> finished;
    wrapper.convertPDFAtPath(fixture("xref", "rc4-128.pdf"), std::string("nope"), {1}, "xlsx",
                             dir.file("o.xlsx"), nullptr, true, nullptr, nullptr, nullptr,
                             [&](bool, const std::string& m) { finished = m; });
    ASSERT_TRUE(queue.runUntil([&] { return finished.has_value(); }, std::chrono::seconds(10)));
    // The text holds two messages joined by a newline, the cause first and its consequence second.
    EXPECT_EQ(*finished, "The password is wrong.\nThe PDF document cannot be opened.");
}

TEST_F(WrapperTest, ToolRequestsWithMissingInputsFailAndLeaveTheWrapperIdle)
{
    QVPDF2AllConverterWrapper wrapper(&queue);
    std::vector<std::string> messages;
    auto record = [&](bool ok, const std::string& m) {
        EXPECT_FALSE(ok);
        messages.push_back(m);
    };
    wrapper.convertImagesToPDF({"a.jpg"}, dir.file("o.pdf"), true, 8.5, 11, 0.5, true, 0, false,
                               false, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                               std::nullopt, true, record);
    // Even a request whose input is missing keeps the wrapper busy until its failure has been
    // delivered through the queue.
    EXPECT_TRUE(wrapper.isConverting());
    queue.drain();
    EXPECT_FALSE(wrapper.isConverting());
    wrapper.convertTextToWordAtPath("a.txt", dir.file("o.docx"), true, 8.5, 11, 1, false,
                                    std::nullopt, 12, 1, false, record);
    queue.drain();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0], "The image is not exist: a.jpg");
    EXPECT_EQ(messages[1], "error, no input file");
    // The path comes from the latest request, even though that request failed.
    EXPECT_EQ(wrapper.destPath(), dir.file("o.docx"));
}

TEST_F(WrapperTest, DebugLogPathIsStable)
{
    EXPECT_EQ(QVPDF2AllConverterWrapper::DebugLogPath(), QVPDF2AllConverterWrapper::DebugLogPath());
}

TEST_F(WrapperTest, ManyShortConversionsWithRandomCancelsEachFinishOnce)
{
    // One page and one or two workers keep each run short; the point is the count of runs.
    const std::string onePage = writePdf(dir.file("one.pdf"), 1);
    QVPDF2AllConverterWrapper wrapper(&queue);
    // A fixed seed makes the choice of worker counts and cancels repeatable; how many cancels
    // arrive in time still depends on thread scheduling.
    std::mt19937 random(12345);
    const int runs = 200;
    int finished = 0;
    int cancelled = 0;
    for (int i = 0; i < runs; ++i) {
        int mine = 0;
        // Naming the single page twice gives two pages of work, so a second worker has something
        // to do.
        std::vector<int> pages = {1, 1};
        QVPDFOptions options;
        options.threadCount = 1 + static_cast<int>(random() % 2);
        wrapper.convertPDFAtPath(onePage, std::nullopt, pages, i % 2 ? "xlsx" : "png",
                                 dir.file("o"), &options, true, nullptr, nullptr, nullptr,
                                 [&](bool, const std::string& m) {
                                     ++mine;
                                     ++finished;
                                     // A cancel may come too late, and then the run ends normally.
                                     // Counting by message therefore counts the cancels that took
                                     // effect, and at least one of the 200 runs must have one.
                                     cancelled += m == "PDF conversion has been canceled." ? 1 : 0;
                                 });
        if (random() % 3 == 0) {
            wrapper.cancelConversion();
        }
        ASSERT_TRUE(queue.runUntil([&] { return mine > 0; }, std::chrono::seconds(10))) << i;
        // Gives a duplicate completion the chance to arrive while mine, which the handler holds by
        // reference, is still in scope.
        queue.drain();
        ASSERT_EQ(mine, 1) << i;
    }
    EXPECT_EQ(finished, runs);
    EXPECT_GT(cancelled, 0);
    EXPECT_FALSE(wrapper.isConverting());
}

} // namespace
