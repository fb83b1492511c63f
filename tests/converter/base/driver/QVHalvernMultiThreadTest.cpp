#include <gtest/gtest.h>

#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "converter/base/driver/QVHalvernMultiThread.h"
#include "converter/base/driver/QVHalvernMultiThreadDelegate.h"
#include "foundation/containers/QVArray.h"
#include "foundation/containers/QVNumber.h"
#include "foundation/core/QVAutoReleasePoolManager.h"
#include "foundation/text/QVString.h"
#include "pdf/document/PDFDoc.h"
#include "pdf/document/XPDFDocument.h"
#include "pdf/document/base/GString.h"
#include "tests/converter/ConverterTestSupport.h"
#include "tests/support/LogCapture.h"

using namespace convtest;

namespace {

using testsupport::LogCapture;

struct Event {
    std::string kind; // start, page, willSave, end
    bool ok = false;
    std::string message;
    int merged = 0;
    int total = 0;
    std::thread::id thread;
};

class RecordingListener : public QVHalvernMultiThreadDelegate {
public:
    void didStartConversion(QVHalvernMultiThread*, bool ok, char* message) override
    {
        add({"start", ok, message ? message : "", 0, 0, std::this_thread::get_id()});
    }
    void didEndConversion(QVHalvernMultiThread*, bool ok, char* message) override
    {
        add({"end", ok, message ? message : "", 0, 0, std::this_thread::get_id()});
    }
    void didEndPageIndex(QVHalvernMultiThread*, int merged, int total, bool ok,
                         char* message) override
    {
        add({"page", ok, message ? message : "", merged, total, std::this_thread::get_id()});
    }
    void willSaveDoc(QVHalvernMultiThread*) override
    {
        add({"willSave", true, "", 0, 0, std::this_thread::get_id()});
    }
    void catchException(QVHalvernMultiThread*, void*) override
    {
        add({"exception", false, "", 0, 0, std::this_thread::get_id()});
    }

    void add(Event e)
    {
        std::lock_guard<std::mutex> lock(mutex);
        events.push_back(std::move(e));
        changed.notify_all();
    }
    bool waitForEnd(int ms = 10000)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::milliseconds(ms),
                                [&] { return count("end") > 0; });
    }
    int count(const std::string& kind)
    {
        int n = 0;
        for (const Event& e : events) {
            n += e.kind == kind ? 1 : 0;
        }
        return n;
    }
    Event last()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return events.empty() ? Event() : events.back();
    }
    std::vector<Event> snapshot()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return events;
    }

    std::mutex mutex;
    std::condition_variable changed;
    std::vector<Event> events;
};

class DriverTest : public ::testing::Test {
protected:
    void SetUp() override { driver = std::make_unique<QVHalvernMultiThread>(&listener); }
    void TearDown() override
    {
        driver.reset();
        QVHalvernMultiThread::threadCreationFilter.store(nullptr);
        XPDFDocument::engineDocumentFactory = &XPDFDocument::makeEngineDocument;
    }

    // Runs a conversion of path over pages and waits for its end.
    void run(const std::string& path, const std::vector<int>& pages, int threadCount = 2,
             const char* password = nullptr, bool background = true)
    {
        QVAutoReleasePoolScope pool;
        options.threadCount = threadCount;
        QVString* p = new QVString(-1L, path.c_str());
        QVString* pw = password ? new QVString(-1L, password) : nullptr;
        QVString* format = new QVString(-1L, "xlsx");
        QVString* dest = new QVString(-1L, (dir.path() + "/out.xlsx").c_str());
        QVArray* array = new QVArray();
        for (int page : pages) {
            array->addObject(page);
        }
        const bool accepted =
            background ? driver->convertPDFAtPathInBackground(&exporter, p, pw, array, format, dest,
                                                              &options)
                       : driver->convertPDFAtPath(&exporter, p, pw, array, format, dest, &options);
        EXPECT_TRUE(accepted);
        QVReleaseAndClear(p);
        QVReleaseAndClear(pw);
        QVReleaseAndClear(format);
        QVReleaseAndClear(dest);
        QVReleaseAndClear(array);
        if (accepted) {
            ASSERT_TRUE(listener.waitForEnd());
        }
    }

    TempDir dir;
    RecordingListener listener;
    std::shared_ptr<Recorder> rec = std::make_shared<Recorder>();
    FakeExporter exporter{rec};
    QVPDFOptions options;
    std::unique_ptr<QVHalvernMultiThread> driver;
};

TEST_F(DriverTest, QueuesValidPagesInRequestOrderAndCountsOnlyThem)
{
    ::testing::internal::CaptureStderr();
    run(writePdf(dir.file("ten.pdf"), 10), {3, 0, 99, 3});
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "Pages 0, 99 are not in the document, which has 10 pages: left out.\n");
    EXPECT_EQ(rec->begins, 1);
    EXPECT_EQ(rec->beginPageCount, 2);
    std::multiset<std::pair<int, int>> pages(rec->pages.begin(), rec->pages.end());
    EXPECT_EQ(pages, (std::multiset<std::pair<int, int>>{{3, 1}, {3, 2}}));
    for (int total : rec->totals) {
        EXPECT_EQ(total, 2);
    }
    std::vector<Event> events = listener.snapshot();
    ASSERT_EQ(events.size(), 5u); // start, two pages, will-save, end
    EXPECT_EQ(events[0].kind, "start");
    EXPECT_EQ(events[1].kind, "page");
    EXPECT_EQ(events[1].total, 2);
    EXPECT_EQ(events[2].kind, "page");
    EXPECT_EQ(events[2].merged, 2);
    EXPECT_EQ(events[3].kind, "willSave");
    EXPECT_EQ(events[4].kind, "end");
    EXPECT_TRUE(events[4].ok);
    EXPECT_EQ(events[4].message, "");
    EXPECT_EQ(rec->ends, 1);
}

TEST_F(DriverTest, EventsComeFromTheCallerThenTheConversionThread)
{
    run(writePdf(dir.file("two.pdf"), 2), {1, 2});
    std::vector<Event> events = listener.snapshot();
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events.front().thread, std::this_thread::get_id());
    EXPECT_NE(events.back().thread, std::this_thread::get_id());
}

// A lone worker is the conversion thread itself; with more, pages end on threads of their own.
TEST_F(DriverTest, ALoneWorkerIsTheConversionThread)
{
    for (const int workers : {1, 2}) {
        listener.events.clear();
        run(writePdf(dir.file("three-" + std::to_string(workers) + ".pdf"), 3), {1, 2, 3}, workers);
        const std::vector<Event> events = listener.snapshot();
        ASSERT_EQ(events.back().kind, "end");
        EXPECT_TRUE(events.back().ok);
        int pages = 0, onConversionThread = 0;
        for (const Event& e : events) {
            if (e.kind == "page") {
                ++pages;
                onConversionThread += e.thread == events.back().thread ? 1 : 0;
            }
        }
        EXPECT_EQ(pages, 3) << workers << " workers";
        EXPECT_EQ(onConversionThread, workers == 1 ? 3 : 0) << workers << " workers";
    }
}

TEST_F(DriverTest, SynchronousFormEndsBeforeReturning)
{
    run(writePdf(dir.file("two.pdf"), 2), {1, 2}, 2, nullptr, false);
    std::vector<Event> events = listener.snapshot();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().kind, "end");
    EXPECT_EQ(events.back().thread, std::this_thread::get_id());
    EXPECT_FALSE(driver->isConverting());
}

struct WorkerCase {
    const char* name;
    int threadCount;
    int pages;
    int expectedWorkers;
};

class DriverWorkerCountTest : public DriverTest,
                              public ::testing::WithParamInterface<WorkerCase> { };

TEST_P(DriverWorkerCountTest, MostConcurrentPagesFollowTheWorkerRule)
{
    const WorkerCase& c = GetParam();
    rec->holdConcurrency = c.expectedWorkers;
    std::vector<int> pages;
    for (int i = 1; i <= c.pages; ++i) {
        pages.push_back(i);
    }
    run(writePdf(dir.file("doc.pdf"), c.pages), pages, c.threadCount);
    EXPECT_EQ(rec->maxInFlight, c.expectedWorkers);
    EXPECT_EQ(static_cast<int>(rec->pages.size()), c.pages);
    EXPECT_TRUE(listener.last().ok);
}

INSTANTIATE_TEST_SUITE_P(
    Counts, DriverWorkerCountTest,
    ::testing::Values(WorkerCase{"Zero", 0, 3, 1}, WorkerCase{"Negative", -4, 3, 1},
                      WorkerCase{"FiftyCappedAt16", 50, 200, 16},
                      WorkerCase{"FiveOnTwoPages", 5, 2, 2}, WorkerCase{"Three", 3, 9, 3}),
    [](const ::testing::TestParamInfo<WorkerCase>& info) { return std::string(info.param.name); });

TEST_F(DriverTest, EmptyPageListReportsStartAndSuccessWithoutTouchingTheExporter)
{
    run(writePdf(dir.file("two.pdf"), 2), {});
    EXPECT_EQ(rec->begins, 0);
    EXPECT_EQ(rec->ends, 0);
    std::vector<Event> events = listener.snapshot();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].kind, "start");
    EXPECT_EQ(events[1].kind, "end");
    EXPECT_TRUE(events[1].ok);
}

// The warning names what was left out as ranges: pages past the end of a three-page document
// asked as "1-10" leave a three-page output, not ten parts of which seven are empty.
struct LeftOutCase {
    const char* name;
    std::vector<int> pages;
    int beginPageCount;
    const char* warning;
};

class DriverLeftOutTest : public DriverTest, public ::testing::WithParamInterface<LeftOutCase> { };

TEST_P(DriverLeftOutTest, PagesTheDocumentLacksAreLeftOutWithAWarning)
{
    const LeftOutCase& c = GetParam();
    ::testing::internal::CaptureStderr();
    run(writePdf(dir.file("three.pdf"), 3), c.pages);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, c.warning);
    EXPECT_EQ(rec->beginPageCount, c.beginPageCount);
    EXPECT_EQ(static_cast<int>(rec->pages.size()), c.beginPageCount);
    EXPECT_TRUE(listener.last().ok);
}

INSTANTIATE_TEST_SUITE_P(
    Requests, DriverLeftOutTest,
    ::testing::Values(
        LeftOutCase{"OneToTen",
                    {1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
                    3,
                    "Pages 4-10 are not in the document, which has 3 pages: left out.\n"},
        LeftOutCase{"OneTwice",
                    {9, 2, 9},
                    1,
                    "Page 9 is not in the document, which has 3 pages: left out.\n"},
        LeftOutCase{"ManyRanges",
                    {1, 5, 7, 9, 11, 13, 15, 17, 19, 21, -2},
                    1,
                    "Pages -2, 5, 7, 9, 11, 13, 15, 17, ... are not in the document, which has 3 "
                    "pages: left out.\n"},
        LeftOutCase{"AllThere", {3, 1}, 2, ""}),
    [](const ::testing::TestParamInfo<LeftOutCase>& info) { return std::string(info.param.name); });

TEST_F(DriverTest, NoPageInTheDocumentFailsWithoutTouchingTheExporter)
{
    ::testing::internal::CaptureStderr();
    run(writePdf(dir.file("two.pdf"), 2), {0, 5, -1});
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "Pages -1, 0, 5 are not in the document, which has 2 pages: left out.\n");
    EXPECT_EQ(rec->begins, 0);
    EXPECT_EQ(rec->ends, 0);
    EXPECT_EQ(listener.count("willSave"), 0);
    EXPECT_FALSE(listener.last().ok);
    EXPECT_EQ(listener.last().message, "No requested page is in the document, which has 2 pages.");
}

// Whatever was asked, a page tree without a page fails with that reason, not as a success
// that wrote nothing.
TEST_F(DriverTest, ADocumentWithoutPagesFailsSayingSo)
{
    for (const std::vector<int>& pages : {std::vector<int>{}, std::vector<int>{1}}) {
        SCOPED_TRACE(pages.size());
        listener.events.clear();
        run(writePdf(dir.file("none.pdf"), 0), pages);
        EXPECT_FALSE(listener.last().ok);
        EXPECT_EQ(listener.last().message, "The document has no pages.");
        EXPECT_EQ(rec->begins, 0);
    }
}

TEST_F(DriverTest, FolderOrMissingFileDoesNotExist)
{
    run(dir.path(), {1});
    EXPECT_FALSE(listener.last().ok);
    EXPECT_EQ(listener.last().message, "The PDF file does not exist.");
    listener.events.clear();
    run(dir.file("missing.pdf"), {1});
    EXPECT_EQ(listener.last().message, "The PDF file does not exist.");
    EXPECT_EQ(rec->begins, 0);
}

TEST_F(DriverTest, NonPdfCannotBeOpened)
{
    run(writeText(dir.file("notes.pdf"), "just some text, no PDF here\n"), {1});
    EXPECT_FALSE(listener.last().ok);
    EXPECT_EQ(listener.last().message,
              "The file is not a PDF.\nThe PDF document cannot be opened.");
    EXPECT_EQ(rec->begins, 0);
    EXPECT_EQ(rec->ends, 0);
}

TEST_F(DriverTest, WrongPasswordCannotBeOpenedAndTheRightOneConverts)
{
    run(fixture("xref", "aes-128.pdf"), {1}, 2, "not-the-password");
    EXPECT_EQ(listener.last().message,
              "The password is wrong.\nThe PDF document cannot be opened.");
    listener.events.clear();
    run(fixture("xref", "aes-128.pdf"), {1}, 2);
    EXPECT_EQ(listener.last().message,
              "A password is required.\nThe PDF document cannot be opened.");
    listener.events.clear();
    run(fixture("xref", "aes-128.pdf"), {1}, 2, "user-pw");
    EXPECT_TRUE(listener.last().ok);
    EXPECT_EQ(rec->pages.size(), 1u);
}

TEST_F(DriverTest, CancelWhilePagesRunSkipsSavingAndStillEndsTheExporter)
{
    rec->blockUntilCancel = true;
    std::vector<int> pages;
    for (int i = 1; i <= 10; ++i) {
        pages.push_back(i);
    }
    QVAutoReleasePoolScope pool;
    std::string path = writePdf(dir.file("ten.pdf"), 10);
    QVString* p = new QVString(-1L, path.c_str());
    QVArray* array = new QVArray();
    for (int page : pages) {
        array->addObject(page);
    }
    options.threadCount = 2;
    ASSERT_TRUE(driver->convertPDFAtPathInBackground(&exporter, p, nullptr, array, nullptr, nullptr,
                                                     &options));
    ASSERT_TRUE(rec->waitFor([&] { return rec->inFlight == 2; }));
    driver->stopConversionIfNeed();
    ASSERT_TRUE(listener.waitForEnd());
    QVReleaseAndClear(p);
    QVReleaseAndClear(array);

    EXPECT_EQ(listener.count("willSave"), 0);
    EXPECT_EQ(rec->ends, 1);
    // The cancel reaches the exporter through its flag alone; the call only tells of it.
    EXPECT_EQ(rec->cancels, 1);
    EXPECT_TRUE(rec->flagRaisedAtCancel);
    EXPECT_TRUE(rec->flagRaisedAtEnd);
    EXPECT_FALSE(rec->endRunFailed);
    EXPECT_EQ(listener.last().message, "PDF conversion has been canceled.");
    EXPECT_FALSE(listener.last().ok);
    // One progress event for every page that was started, and the queued rest dropped.
    EXPECT_EQ(listener.count("page"), static_cast<int>(rec->pages.size()));
    EXPECT_LT(rec->pages.size(), 10u);
}

// A signal that comes while the output is being placed: once the exporter's end has put the
// new output in place, the run is not told as cancelled (the earlier output is gone); a cancel
// that came before the end still is, and the exporter keeps nothing.
TEST_F(DriverTest, ACancelDuringTheLastStepDoesNotDisownAPlacedOutput)
{
    rec->writeOutputAtEnd = true;
    rec->atEnd = [&] { driver->stopConversionIfNeed(); };
    run(writePdf(dir.file("two.pdf"), 2), {1, 2});
    EXPECT_TRUE(listener.last().ok) << listener.last().message;
    EXPECT_EQ(readAll(dir.path() + "/out.xlsx"), "output");

    listener.events.clear();
    rec->atEnd = nullptr;
    rec->blockUntilCancel = true;
    rec->writeOutputAtEnd = false;
    std::thread canceller([&] {
        rec->waitFor([&] { return rec->inFlight > 0; });
        driver->stopConversionIfNeed();
    });
    run(writePdf(dir.file("two.pdf"), 2), {1, 2});
    canceller.join();
    EXPECT_FALSE(listener.last().ok);
    EXPECT_EQ(listener.last().message, "PDF conversion has been canceled.");
}

TEST_F(DriverTest, ANewRequestClearsAnEarlierCancel)
{
    driver->stopConversionIfNeed();
    run(writePdf(dir.file("two.pdf"), 2), {1, 2});
    EXPECT_TRUE(listener.last().ok);
    EXPECT_EQ(rec->pages.size(), 2u);
}

class DriverPageThrowTest : public DriverTest, public ::testing::WithParamInterface<Throw> { };

TEST_P(DriverPageThrowTest, APageThatThrowsFailsAloneAndTheRunGoesOn)
{
    rec->throwPage = 2;
    rec->throwKind = GetParam();
    LogCapture capture;
    run(writePdf(dir.file("three.pdf"), 3), {1, 2, 3});
    int logged = 0;
    for (const std::string& line : capture.lines()) {
        logged += line.find("page 2") != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(logged, 1) << capture.log(); // one boundary, one line
    std::vector<Event> events = listener.snapshot();
    int failed = 0;
    int succeeded = 0;
    // Want of memory is named as the failed page's cause; other failures keep their silence.
    const std::string cause = GetParam() == Throw::Other ? "" : "Out of memory";
    for (const Event& e : events) {
        if (e.kind == "page") {
            (e.ok ? succeeded : failed)++;
            EXPECT_EQ(e.message, e.ok ? "" : cause);
        }
    }
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(succeeded, 2);
    EXPECT_EQ(rec->merges, 2);
    EXPECT_TRUE(listener.last().ok);
    EXPECT_EQ(listener.count("willSave"), 1);
}

INSTANTIATE_TEST_SUITE_P(Kinds, DriverPageThrowTest,
                         ::testing::Values(Throw::GMem, Throw::BadAlloc, Throw::Other),
                         [](const ::testing::TestParamInfo<Throw>& info) {
                             switch (info.param) {
                             case Throw::GMem:
                                 return std::string("GMemException");
                             case Throw::BadAlloc:
                                 return std::string("BadAlloc");
                             default:
                                 return std::string("AnythingElse");
                             }
                         });

TEST_F(DriverTest, AFailingPageIsReportedAndTheRunSucceeds)
{
    rec->failPages = {2};
    run(writePdf(dir.file("three.pdf"), 3), {1, 2, 3});
    EXPECT_EQ(rec->merges, 2);
    EXPECT_TRUE(listener.last().ok);
}

TEST_F(DriverTest, ARequestWhileConvertingIsIgnoredWithoutEvents)
{
    rec->blockUntilCancel = true;
    QVAutoReleasePoolScope pool;
    std::string path = writePdf(dir.file("two.pdf"), 2);
    QVString* p = new QVString(-1L, path.c_str());
    QVArray* array = new QVArray();
    array->addObject(1);
    ASSERT_TRUE(driver->convertPDFAtPathInBackground(&exporter, p, nullptr, array, nullptr, nullptr,
                                                     &options));
    ASSERT_TRUE(rec->waitFor([&] { return rec->inFlight == 1; }));
    FakeExporter other(std::make_shared<Recorder>());
    EXPECT_FALSE(driver->convertPDFAtPath(&other, p, nullptr, array, nullptr, nullptr, &options));
    EXPECT_EQ(listener.count("start"), 1);
    driver->stopConversionIfNeed();
    ASSERT_TRUE(listener.waitForEnd());
    EXPECT_EQ(other.r->begins, 0);
    QVReleaseAndClear(p);
    QVReleaseAndClear(array);
}

TEST_F(DriverTest, NullExporterOrPathStartsNothing)
{
    QVAutoReleasePoolScope pool;
    QVString* p = new QVString(-1L, "x.pdf");
    EXPECT_FALSE(driver->convertPDFAtPath(nullptr, p, nullptr, nullptr, nullptr, nullptr, nullptr));
    EXPECT_FALSE(
        driver->convertPDFAtPath(&exporter, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
    EXPECT_TRUE(listener.snapshot().empty());
    QVReleaseAndClear(p);
}

TEST_F(DriverTest, ARunThatSucceedsIsEndedAsNeitherFailedNorCancelled)
{
    run(writePdf(dir.file("two.pdf"), 2), {1, 2});
    EXPECT_TRUE(listener.last().ok);
    EXPECT_TRUE(rec->flagSetAtBegin);
    EXPECT_FALSE(rec->flagRaisedAtBegin);
    EXPECT_TRUE(rec->pageFlagsAreTheField);
    EXPECT_TRUE(rec->endInfoGiven);
    EXPECT_FALSE(rec->endRunFailed);
    EXPECT_FALSE(rec->flagRaisedAtEnd);
    EXPECT_EQ(rec->cancels, 0);
}

std::atomic<int> opens{0};

PDFDoc* openOnlyOnce(GString* path, GString* owner, GString* user)
{
    if (opens.fetch_add(1) == 0) {
        return XPDFDocument::makeEngineDocument(path, owner, user);
    }
    delete path;
    delete owner;
    delete user;
    return nullptr;
}

struct FailedRunCase {
    const char* name;
    void (*arrange)(Recorder& rec);
    const char* message;
};

class DriverFailedRunTest : public DriverTest,
                            public ::testing::WithParamInterface<FailedRunCase> { };

TEST_P(DriverFailedRunTest, AFailedRunIsToldThroughTheEndAndNotAsACancel)
{
    GetParam().arrange(*rec);
    run(writePdf(dir.file("three.pdf"), 3), {1, 2, 3}, 3);
    EXPECT_FALSE(listener.last().ok);
    EXPECT_EQ(listener.last().message, GetParam().message);
    EXPECT_EQ(listener.count("willSave"), 0);
    EXPECT_EQ(rec->ends, 1);
    EXPECT_TRUE(rec->endRunFailed);
    // Not the cancel channel: the flag stays down and the exporter is not told of a cancel.
    EXPECT_FALSE(rec->flagRaisedAtEnd);
    EXPECT_EQ(rec->cancels, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Causes, DriverFailedRunTest,
    ::testing::Values(FailedRunCase{"OutputCannotBegin",
                                    [](Recorder& rec) {
                                        rec.beginMessage = "The work folder cannot be made.";
                                    },
                                    "The work folder cannot be made."},
                      FailedRunCase{"BeginThrows",
                                    [](Recorder& rec) {
                                        rec.throwAt = ThrowAt::Begin;
                                        rec.throwKind = Throw::BadAlloc;
                                    },
                                    "Out of memory\nThe output file cannot be written."},
                      FailedRunCase{"NoWorkerStarts",
                                    [](Recorder&) {
                                        QVHalvernMultiThread::threadCreationFilter.store(
                                            [](bool conversion) { return conversion; });
                                    },
                                    "The conversion could not be started."},
                      FailedRunCase{"NoWorkerCopyOpens",
                                    [](Recorder&) {
                                        opens.store(0);
                                        XPDFDocument::engineDocumentFactory = &openOnlyOnce;
                                    },
                                    "The PDF document cannot be opened."}),
    [](const ::testing::TestParamInfo<FailedRunCase>& info) {
        return std::string(info.param.name);
    });

struct ThrowSiteCase {
    const char* name;
    ThrowAt at;
    Throw kind;
    int endResult;
    bool ok;
    const char* message;
};

class DriverThrowSiteTest : public DriverTest,
                            public ::testing::WithParamInterface<ThrowSiteCase> { };

TEST_P(DriverThrowSiteTest, WhatAnExporterThrowsStopsAtTheDriver)
{
    const ThrowSiteCase& c = GetParam();
    rec->throwAt = c.at;
    rec->throwKind = c.kind;
    rec->endResult = c.endResult;
    run(writePdf(dir.file("two.pdf"), 2), {1, 2});
    EXPECT_EQ(listener.count("end"), 1);
    EXPECT_EQ(listener.last().ok, c.ok);
    EXPECT_EQ(listener.last().message, c.message);
    EXPECT_EQ(rec->ends, 1);
    EXPECT_EQ(listener.count("page"), 2);
}

INSTANTIATE_TEST_SUITE_P(
    Sites, DriverThrowSiteTest,
    ::testing::Values(
        // A progress count that cannot be read reports nothing merged; the pages still count.
        ThrowSiteCase{"MergeCount", ThrowAt::MergeCount, Throw::GMem, 0, true, ""},
        ThrowSiteCase{"End", ThrowAt::End, Throw::Other, 0, false,
                      "The output file cannot be written."},
        // Unreadable failure messages: none after the begin, the generic one after the end.
        ThrowSiteCase{"FailureMessage", ThrowAt::FailureMessage, Throw::BadAlloc, 2, false,
                      "The output file cannot be written."}),
    [](const ::testing::TestParamInfo<ThrowSiteCase>& info) {
        return std::string(info.param.name);
    });

TEST_F(DriverTest, ACancelEndsCancelledEvenWhenTheExporterThrowsOnBeingTold)
{
    rec->blockUntilCancel = true;
    rec->throwAt = ThrowAt::Cancel;
    rec->throwKind = Throw::Other;
    QVAutoReleasePoolScope pool;
    QVString* p = new QVString(-1L, writePdf(dir.file("two.pdf"), 2).c_str());
    QVArray* array = new QVArray();
    array->addObject(1);
    array->addObject(2);
    ASSERT_TRUE(driver->convertPDFAtPathInBackground(&exporter, p, nullptr, array, nullptr, nullptr,
                                                     &options));
    ASSERT_TRUE(rec->waitFor([&] { return rec->inFlight > 0; }));
    EXPECT_TRUE(driver->stopConversionIfNeed());
    ASSERT_TRUE(listener.waitForEnd());
    EXPECT_EQ(listener.last().message, "PDF conversion has been canceled.");
    EXPECT_EQ(rec->cancels, 1);
    QVReleaseAndClear(p);
    QVReleaseAndClear(array);
}

TEST_F(DriverTest, ExporterEndFailureEndsTheRunAsAFailure)
{
    rec->endResult = 3;
    rec->endMessage = "The workbook could not be written.";
    run(writePdf(dir.file("one.pdf"), 1), {1});
    EXPECT_FALSE(listener.last().ok);
    EXPECT_EQ(listener.last().message, "The workbook could not be written.");
    listener.events.clear();
    rec->endMessage = nullptr;
    run(writePdf(dir.file("one.pdf"), 1), {1});
    EXPECT_EQ(listener.last().message, "The output file cannot be written.");
}

TEST_F(DriverTest, ConversionThreadThatCannotStartStillEndsOnce)
{
    QVHalvernMultiThread::threadCreationFilter.store([](bool conversion) { return !conversion; });
    run(writePdf(dir.file("one.pdf"), 1), {1});
    EXPECT_EQ(listener.count("start"), 1);
    EXPECT_EQ(listener.count("end"), 1);
    EXPECT_FALSE(listener.last().ok);
    EXPECT_EQ(listener.last().message, "The conversion could not be started.");
    EXPECT_FALSE(driver->isConverting());
}

TEST_F(DriverTest, NoWorkerStartedIsAFailure)
{
    QVHalvernMultiThread::threadCreationFilter.store([](bool conversion) { return conversion; });
    run(writePdf(dir.file("two.pdf"), 2), {1, 2});
    EXPECT_FALSE(listener.last().ok);
    EXPECT_EQ(listener.last().message, "The conversion could not be started.");
    EXPECT_EQ(listener.count("willSave"), 0);
    EXPECT_EQ(rec->ends, 1);
}

TEST_F(DriverTest, EveryWorkerCopyFailingIsAFailure)
{
    opens.store(0);
    XPDFDocument::engineDocumentFactory = &openOnlyOnce;
    run(writePdf(dir.file("three.pdf"), 3), {1, 2, 3}, 3);
    EXPECT_FALSE(listener.last().ok);
    EXPECT_EQ(listener.last().message, "The PDF document cannot be opened.");
    EXPECT_TRUE(rec->pages.empty());
}

TEST(DriverConfigurationTest, MissingConfigurationIsReportedAndRefusesRequests)
{
    QVAutoReleasePoolScope pool;
    RecordingListener listener;
    QVString* missing = new QVString(-1L, "/nonexistent/Resources.bundle/cmapfile");
    ::testing::internal::CaptureStderr();
    QVHalvernMultiThread driver(&listener, missing);
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("error, strMapFile isn't exist: /nonexistent/Resources.bundle/cmapfile"),
              std::string::npos);
    EXPECT_FALSE(driver.isConfigured());
    FakeExporter exporter(std::make_shared<Recorder>());
    QVString* p = new QVString(-1L, "x.pdf");
    EXPECT_FALSE(
        driver.convertPDFAtPath(&exporter, p, nullptr, nullptr, nullptr, nullptr, nullptr));
    EXPECT_TRUE(listener.snapshot().empty());
    QVReleaseAndClear(p);
    QVReleaseAndClear(missing);
}

TEST(DriverConfigurationTest, DefaultConstructorFindsTheBundledConfiguration)
{
    RecordingListener listener;
    QVHalvernMultiThread driver(&listener);
    EXPECT_TRUE(driver.isConfigured());
}

} // namespace
