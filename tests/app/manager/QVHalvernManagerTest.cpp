/*
 * Checks how QVHalvernManager works through a batch, one file at a time, against an engine that
 * answers only when told to. A test sets the items and starts, which sends the first request. It
 * then posts engine events and drains the queue, and the manager turns them into delegate notices,
 * item state and the next request. The notices are logged as text lines, so one comparison covers
 * both their content and their order. Much of this turns on the gap between a cancel and the
 * engine's own end, during which the manager no longer counts as converting but the engine is
 * still busy.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/defaults/QVSandBoxUtilities.h"
#include "app/items/QVSourceFileItem.h"
#include "app/manager/QVAppDelegate.h"
#include "app/manager/QVHalvernManager.h"
#include "converter/base/options/QVPDFOptions.h"
#include "platform/mainqueue/QVMainQueue.h"
#include "tests/app/manager/FakeConversionEngine.h"
#include "tests/app/settings/SettingsTestSupport.h"

namespace {

using managertest::FakeConversionEngine;

std::string fileName(const std::string& path)
{
    // Without a slash, find_last_of gives npos, and npos + 1 wraps to 0, so the whole string is
    // returned.
    return path.substr(path.find_last_of('/') + 1);
}

// Writes every notice as one line, with the item's file name.
class RecordingManagerDelegate : public QVHalvernManagerDelegate {
public:
    void QVHalvernManagerWillStartConversion(QVHalvernManager&) override
    {
        log.push_back("will-start");
    }
    // Shares its name with the per-file notice below and differs only in its parameters: this one,
    // without an item, closes the batch.
    void QVHalvernManagerDidEndConversion(QVHalvernManager&) override
    {
        log.push_back("batch-end");
    }
    void QVHalvernManagerDidStartConversion(QVHalvernManager&, const QVManagerItemRef& item,
                                            const std::optional<std::string>& error) override
    {
        log.push_back("start " + fileName(item->sourcePath()) + (error ? " error" : ""));
    }
    void QVHalvernManagerDidEndConversion(QVHalvernManager&, const QVManagerItemRef& item,
                                          const std::optional<std::string>& error) override
    {
        // A file that ended well leaves a line without trailing text, so an unexpected error shows
        // up in the log comparison.
        log.push_back("end " + fileName(item->sourcePath()) + (error ? " " + *error : ""));
    }
    void QVHalvernManagerDidConvertPage(QVHalvernManager&, const QVManagerItemRef& item,
                                        uint64_t done, uint64_t total) override
    {
        log.push_back("page " + fileName(item->sourcePath()) + " " + std::to_string(done) + "/" +
                      std::to_string(total));
    }
    void QVHalvernManagerWillSaveDoc(QVHalvernManager&, const QVManagerItemRef& item) override
    {
        log.push_back("save " + fileName(item->sourcePath()));
    }
    std::vector<std::string> log;
};

class ManagerTest : public ::testing::Test {
protected:
    ManagerTest() : fixture_("manager"), engine_(queue_), manager_(engine_, queue_)
    {
        // The folder is stored before any start, because the manager has no pane to ask and the
        // requests must point into the fixture's folder.
        QVSandBoxUtilities::SaveUserSelectedOutputURLBookmark("file://" + fixture_.folder.path());
        manager_.setDelegate(&delegate_);
        // The values are annotations off and 1200 for the image DPI, which the request test finds
        // again in the engine's options.
        manager_.setPreferencesSource([] { return QVConversionPreferences{false, 1200}; });
    }

    QVManagerItemRef item(const std::string& fixture)
    {
        // Builds the item straight from the fixture's path, without the list and its checks.
        return QVManagerItemRef(
            QVSourceFileItem::initWithPath(std::string(VC_FIXTURES_DIR) + "/items/" + fixture));
    }
    void start(std::vector<QVManagerItemRef> items)
    {
        // The items must be in place before the start, which works on whatever the manager holds
        // at that moment.
        manager_.setSourceItems(std::move(items));
        manager_.startConversion();
    }

    settingstest::SettingsFixture fixture_;
    QVMainQueue queue_;
    FakeConversionEngine engine_;
    QVHalvernManager manager_;
    RecordingManagerDelegate delegate_;
};

TEST(ManagerWorkers, WorkerCountFollowsTheRequestedPages)
{
    // The values sit on both sides of each step: 5 pages still get 2 workers and 6 get 4, 99 still
    // get 4 and 100 get 5.
    const struct {
        size_t pages;
        int32_t workers;
    } cases[] = {{0, 2}, {5, 2}, {6, 4}, {99, 4}, {100, 5}};
    for (const auto& c : cases) {
        EXPECT_EQ(QVHalvernManager::WorkerCountForPages(c.pages), c.workers) << c.pages;
    }
}

TEST(ManagerProgress, RowProgressOfPagesWillSaveAndEnd)
{
    // The long literal is 0.1 as a float widened to double. The comparison is exact, so a plain
    // 0.1 would fail.
    EXPECT_EQ(QVAppDelegate::ProgressForPages(0, 10), 0.10000000149011612);
    // Pages fill the first 85 points of the bar: 5 of 10 gives 85 * 0.5 = 42.5, and all ten give
    // 85, not 100.
    EXPECT_EQ(QVAppDelegate::ProgressForPages(5, 10), 42.5);
    EXPECT_EQ(QVAppDelegate::ProgressForPages(10, 10), 85.0);
    // A page count of 0 (a broken engine event) stays at the floor instead of dividing by 0.
    EXPECT_EQ(QVAppDelegate::ProgressForPages(3, 0), 0.10000000149011612);
}

TEST_F(ManagerTest, RequestCarriesTheItemAndPreferencesAndTheItemKeepsThem)
{
    QVManagerItemRef ten = item("ten-pages.pdf");
    ten->setSettings_pageRangeType(1);
    ten->setSettings_customPageRange("3,1,7");
    std::vector<int> asked;
    // The item's own indexes are the reference, narrowed to the engine's int, so the request must
    // carry the same pages in the same order.
    for (int64_t page : ten->outputPDFPageIndexs()) {
        asked.push_back(static_cast<int>(page));
    }
    ASSERT_EQ(asked.size(), 3u);
    start({ten});
    ASSERT_EQ(engine_.requests.size(), 1u);
    const auto& request = engine_.last();
    EXPECT_EQ(request.source, ten->sourcePath());
    EXPECT_EQ(request.pages, asked);
    EXPECT_EQ(request.format, "xlsx");
    EXPECT_EQ(request.dest, ten->outputPath().value_or(""));
    // rfind with a start of 0 can match only at the front, so this asks whether the destination
    // begins with the output folder.
    EXPECT_EQ(request.dest.rfind(fixture_.folder.path() + "/", 0), 0u);
    EXPECT_EQ(request.options->annotationsEnabled, 0);
    EXPECT_EQ(request.options->imageDPI, 1200); // past the engine's own 600
    // Follows the three requested pages, not the ten in the document, which would give 4.
    EXPECT_EQ(request.options->threadCount, 2);
    // The item's own record keeps what was written for its last conversion.
    EXPECT_EQ(ten->convertOpts()->imageDPI, 1200);
    EXPECT_EQ(ten->convertOpts()->threadCount, 2);
}

TEST_F(ManagerTest, EventsBecomeNoticesAndASuccessStoresNoError)
{
    QVManagerItemRef plain = item("plain.pdf");
    start({plain});
    engine_.postStart();
    engine_.postProgress(1, 1);
    engine_.postWillSave();
    // Differs from the requested xlsx path on purpose, to show that the item takes over the path
    // the engine reports.
    const std::string written = fixture_.folder.path() + "/plain.zip";
    engine_.postEnd(true, "", written);
    queue_.drain();
    EXPECT_EQ(delegate_.log,
              (std::vector<std::string>{"will-start", "start plain.pdf", "page plain.pdf 1/1",
                                        "save plain.pdf", "end plain.pdf", "batch-end"}));
    EXPECT_FALSE(plain->conversionError());
    EXPECT_EQ(plain->outputPath(), written); // where the engine wrote, not only where asked
    EXPECT_FALSE(manager_.isConverting());
    EXPECT_FALSE(manager_.isFileInFlight());
}

// What pages tell with their progress stays with the item, line by line, until it converts again.
TEST_F(ManagerTest, PageMessagesAreKeptWithTheItem)
{
    QVManagerItemRef plain = item("plain.pdf");
    // Leftover notes from a previous run, which the start must clear before any page of the new
    // run reports.
    plain->setPageNotes("from an earlier run");
    start({plain});
    EXPECT_EQ(plain->pageNotes(), "");
    const std::string budget = "Page 1: stopped after 4 operators, the page's operator budget; the "
                               "rest of the page is left out.";
    engine_.postProgress(1, 3, budget);
    // Progress without a message must not add an empty line between the two notes.
    engine_.postProgress(2, 3);
    engine_.postProgress(3, 3, "Page 3: why it failed");
    engine_.postEnd(true, "", fixture_.folder.path() + "/plain.xlsx");
    queue_.drain();
    EXPECT_EQ(plain->pageNotes(), budget + "\nPage 3: why it failed");
    EXPECT_FALSE(plain->conversionError());
}

TEST_F(ManagerTest, ThreeFilesConvertStrictlyInTurn)
{
    start({item("plain.pdf"), item("ten-pages.pdf"), item("twelve-pages.pdf")});
    const char* names[] = {"plain.pdf", "ten-pages.pdf", "twelve-pages.pdf"};
    for (size_t i = 0; i < 3; ++i) {
        // Each round starts with exactly one more request than the last, so no file is sent before
        // the previous one has ended.
        ASSERT_EQ(engine_.requests.size(), i + 1);
        EXPECT_EQ(fileName(engine_.last().source), names[i]);
        // The middle file fails, which must neither stop the batch nor leave its error on the next
        // file.
        engine_.postEnd(i != 1, i == 1 ? "The PDF document cannot be opened." : "");
        // The finished callback runs in one turn; the next file starts in a later one.
        queue_.post([this, i] { EXPECT_EQ(engine_.requests.size(), i + 1); });
        // The drain also runs work posted while it is running, so the next file's start happens
        // here, behind the probe.
        queue_.drain();
    }
    EXPECT_EQ(engine_.refused, 0);
    EXPECT_EQ(delegate_.log,
              (std::vector<std::string>{"will-start", "end plain.pdf",
                                        "end ten-pages.pdf The PDF document cannot be opened.",
                                        "end twelve-pages.pdf", "batch-end"}));
}

TEST_F(ManagerTest, ConvertAfterCancelWaitsForTheCancelledEnd)
{
    QVManagerItemRef first = item("plain.pdf");
    start({first, item("ten-pages.pdf")});
    manager_.stopConversion();
    EXPECT_EQ(engine_.cancels, 1);
    // The manager stops counting as converting at the cancel, although the engine keeps the file
    // until its end arrives.
    EXPECT_FALSE(manager_.isConverting());

    // Convert again before the cancelled file has ended: announced at once, nothing sent.
    QVManagerItemRef fresh = item("twelve-pages.pdf");
    start({fresh});
    EXPECT_EQ(delegate_.log.back(), "will-start");
    // Sending the new file now would meet a busy engine and be refused, so the manager holds it
    // back until the old completion runs.
    EXPECT_EQ(engine_.requests.size(), 1u);

    engine_.postEnd(false, "PDF conversion has been canceled.");
    queue_.drain();
    EXPECT_EQ(engine_.refused, 0);
    ASSERT_EQ(engine_.requests.size(), 2u);
    EXPECT_EQ(engine_.last().source, fresh->sourcePath());
    // The old batch gets no batch-end of its own, because the new one has already replaced it. Its
    // unsent ten-pages.pdf never appears either.
    EXPECT_EQ(delegate_.log,
              (std::vector<std::string>{"will-start", "will-start",
                                        "end plain.pdf PDF conversion has been canceled."}));
    // The late end belongs to the file it was sent for, not to the newly set items.
    EXPECT_EQ(first->conversionError(), "PDF conversion has been canceled.");
}

TEST_F(ManagerTest, CancelWithTwoLeftEndsTheBatchAndLeavesThemAlone)
{
    QVManagerItemRef second = item("ten-pages.pdf");
    QVManagerItemRef third = item("twelve-pages.pdf");
    start({item("plain.pdf"), second, third});
    manager_.stopConversion();
    engine_.postEnd(false, "PDF conversion has been canceled.");
    queue_.drain();
    EXPECT_EQ(engine_.requests.size(), 1u);
    // No new batch is waiting this time, so the cancelled file's end also closes the batch.
    EXPECT_EQ(delegate_.log.back(), "batch-end");
    for (const QVManagerItemRef& left : {second, third}) {
        EXPECT_FALSE(left->outputPath());
        EXPECT_FALSE(left->conversionError());
    }
}

TEST_F(ManagerTest, RefusedFormatEndsTheFileAndTheNextStarts)
{
    QVManagerItemRef rtf = item("plain.pdf");
    rtf->setSettings_outputFormat("Rich Text File(.rtf)");
    start({rtf, item("ten-pages.pdf")});
    // The fake accepts every format, so the test plays the refusal itself: an end without a start
    // event before it.
    engine_.postEnd(false, "Failed to start conversion");
    queue_.drain();
    EXPECT_EQ(rtf->conversionError(), "Failed to start conversion");
    ASSERT_EQ(engine_.requests.size(), 2u);
    EXPECT_EQ(fileName(engine_.last().source), "ten-pages.pdf");
}

TEST_F(ManagerTest, ManagerGoneBeforeItsCallbacksIgnoresThem)
{
    // A separate manager on the same engine and queue, so it can be destroyed while the fixture's
    // own stays idle.
    auto manager = std::make_unique<QVHalvernManager>(engine_, queue_);
    manager->setPreferencesSource([] { return QVConversionPreferences{}; });
    manager->setSourceItems({item("plain.pdf")});
    manager->startConversion();
    engine_.postEnd(true, "");
    // The posted end holds its own copy of the completion handler, so it still runs in the drain
    // and must notice that its manager is gone.
    manager.reset();
    EXPECT_NO_FATAL_FAILURE(queue_.drain()); // the options copy still goes, once (ASan)
}

} // namespace
