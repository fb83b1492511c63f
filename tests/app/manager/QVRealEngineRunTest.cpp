// The program's delegate, list and manager over the real engine, headless: what a user sees in
// the rows and what lands in the output folder.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/defaults/QVSandBoxUtilities.h"
#include "app/items/QVSourceFileItem.h"
#include "app/list/QVManualDelayedCalls.h"
#include "app/manager/QVAppDelegate.h"
#include "app/manager/QVConversionEngine.h"
#include "app/settings/QVPreferencesWindowController.h"
#include "converter/base/options/QVPDFOptions.h"
#include "platform/launcher/QVRecordingLauncher.h"
#include "platform/mainqueue/QVMainQueue.h"
#include "platform/settings/QVSettingsStore.h"
#include "tests/app/manager/RecordingViews.h"
#include "tests/app/settings/SettingsTestSupport.h"
#include "tests/support/RunProgram.h"

namespace {

namespace fs = std::filesystem;

// The delegate as the program has it, also keeping every row progress it shows, per file.
class ObservedDelegate : public QVAppDelegate {
public:
    using QVAppDelegate::QVAppDelegate;
    // The base class handles the start before the hook runs, so a test can press the button from
    // inside the hook and find the delegate already in its started state.
    void QVHalvernManagerDidStartConversion(QVHalvernManager& manager, const QVManagerItemRef& item,
                                            const std::optional<std::string>& error) override
    {
        QVAppDelegate::QVHalvernManagerDidStartConversion(manager, item, error);
        // An empty std::function throws when called, and just one test sets this hook.
        if (onStart) {
            onStart(item);
        }
    }
    void QVHalvernManagerDidConvertPage(QVHalvernManager& manager, const QVManagerItemRef& item,
                                        uint64_t done, uint64_t total) override
    {
        QVAppDelegate::QVHalvernManagerDidConvertPage(manager, item, done, total);
        // The key is the bare file name, so two rows listing the same file would add to one
        // series. The tests therefore read the progress of files they list once.
        progress[fs::path(item->sourcePath()).filename().string()].push_back(
            ProgressForPages(done, total));
    }
    void QVHalvernManagerDidEndConversion(QVHalvernManager& manager) override
    {
        QVAppDelegate::QVHalvernManagerDidEndConversion(manager);
        // Counted after the base class has returned, so whoever waits for this number sees the
        // delegate's own end handling finished.
        ++batchesEnded;
    }
    using QVAppDelegate::QVHalvernManagerDidEndConversion;

    std::map<std::string, std::vector<double>> progress;
    std::function<void(const QVManagerItemRef&)> onStart;
    int batchesEnded = 0;
};

class RealEngineRun : public ::testing::Test {
protected:
    // The initialiser list wires the list and the manager. The body then sets the output folder,
    // the open-after-conversion preference and the recording launcher, and builds the delegate
    // last, so that it starts with all of them in place.
    RealEngineRun()
        : fixture_("real-engine"), list_(listView_, calls_), engine_(&queue_),
          manager_(engine_, queue_)
    {
        out_ = fixture_.folder.path() + "/out";
        fs::create_directories(out_);
        QVSandBoxUtilities::SaveUserSelectedOutputURLBookmark("file://" + out_);
        QVPreferencesWindowController::sharedInstance().setOpenFileAfterConversion(true);
        // The launcher is reached through a program-wide pointer, here to a member of this
        // fixture, so the destructor has to clear it again before the member dies.
        QVLauncher::setCurrent(&launcher_);
        delegate_ = std::make_unique<ObservedDelegate>(window_, list_, pane_.pane, manager_,
                                                       fixture_.folder.path());
    }
    ~RealEngineRun() override
    {
        // The delegate goes first, while the window, list, pane and manager it was built over
        // still exist and the recording launcher is still the current one.
        delegate_.reset();
        QVLauncher::setCurrent(nullptr);
    }

    // Lists fixtures through the list's checks, typing the password a locked one asks for.
    void addFiles(const std::vector<std::string>& names)
    {
        std::vector<std::string> paths;
        for (const std::string& name : names) {
            paths.push_back(std::string(VC_FIXTURES_DIR) + "/items/" + name);
        }
        delegate_->openFiles(paths);
        // Delayed calls run on a hand-driven clock, so nothing moves unless this loop advances it.
        // Each pass either answers an open password sheet or advances by one, and the limit of 200
        // passes turns a check that never finishes into a failure instead of a hang.
        for (int step = 0; step < 200 && list_.isChecking(); ++step) {
            if (listView_.passwordSheetOpen) {
                list_.finishInputPassword("user");
            } else {
                calls_.advance(1);
            }
        }
        // A fatal assertion in a helper leaves just the helper, and the calling test carries on.
        // Most tests check the row count right after this call for that reason too.
        ASSERT_FALSE(list_.isChecking());
    }
    QVSourceItemRef listed(size_t row) { return list_.sourceItems().at(row); }
    // Presses Convert and runs the main queue until the batch has ended.
    void convert()
    {
        // Read before the button is pressed, so a batch that ends during the press itself is still
        // noticed. Comparing with the old count also lets one test convert more than once.
        const int ended = delegate_->batchesEnded;
        delegate_->startOrStopConversion();
        // The closures posted to the queue run inside this call, on the test's own thread. A batch
        // still going after three minutes fails the test.
        ASSERT_TRUE(queue_.runUntil([&] { return delegate_->batchesEnded > ended; },
                                    std::chrono::minutes(3)));
    }
    // Neighbours may be equal, but the whole series has to climb: 10, 10, 20 passes and 10, 10, 10
    // fails. The size check comes first because front and back need a non-empty vector.
    static void expectRising(const std::vector<double>& values)
    {
        ASSERT_GE(values.size(), 2u);
        for (size_t i = 1; i < values.size(); ++i) {
            EXPECT_GE(values[i], values[i - 1]);
        }
        EXPECT_GT(values.back(), values.front());
    }

    // Members are built in this order whatever the initialiser list says. The list view and the
    // delayed calls have to precede the list, and the queue has to precede the engine and the
    // manager, since each is handed to the later one.
    settingstest::SettingsFixture fixture_;
    std::string out_;
    managertest::RecordingListView listView_;
    QVManualDelayedCalls calls_;
    QVSourceFileViewController list_;
    settingstest::LoadedPane pane_;
    QVMainQueue queue_;
    QVWrapperConversionEngine engine_;
    QVHalvernManager manager_;
    managertest::RecordingWindow window_;
    QVRecordingLauncher launcher_;
    // A pointer, so that it can be built at the end of the constructor body and dropped at the
    // start of the destructor.
    std::unique_ptr<ObservedDelegate> delegate_;
};

// Three rows run in one batch with different settings, to show that a row's range, format and
// sheet choice do not leak into its neighbours.
TEST_F(RealEngineRun, ThreeFilesConvertWithTheirOwnSettingsAndOpen)
{
    addFiles({"user-password.pdf", "ten-pages.pdf", "twelve-pages.pdf"});
    ASSERT_EQ(list_.sourceItems().size(), 3u);
    listed(1)->setSettings_pageRangeType(1);
    // The range is typed backwards, and the row is still expected to succeed.
    listed(1)->setSettings_customPageRange("2-1");
    listed(1)->setSettings_outputFormat("Comma-Separated Values(.csv)");
    // Set on the last row's own options; the sheet count of 1 read back below depends on it.
    listed(2)->convertOpts()->excelOptions->allInOneSheet = 1;
    convert();

    std::vector<std::string> outputs;
    for (size_t row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        const QVSourceItemRef item = listed(row);
        EXPECT_FALSE(item->conversionError());
        // Fatal, because the lines below dereference the path.
        ASSERT_TRUE(item->outputPath());
        EXPECT_TRUE(fs::exists(*item->outputPath()));
        outputs.push_back(*item->outputPath());
        const std::string info = list_.rowContent(row).conversionInfo;
        // Only the middle row was switched to CSV; the other two keep the XLSX they were listed
        // with.
        EXPECT_NE(info.find(row == 1 ? ", CSV, Success!" : ", XLSX, Success!"), std::string::npos)
            << info;
    }
    // Compares order as well as content: each output is opened once, in row order.
    EXPECT_EQ(launcher_.opened, outputs);
    expectRising(delegate_->progress["twelve-pages.pdf"]);
    // Page progress stops at 85 even when the twelfth of twelve pages is done, so a finished batch
    // does not leave 100 in this series.
    EXPECT_EQ(delegate_->progress["twelve-pages.pdf"].back(), 85.0);

    // The cells as a real reader finds them: the locked file's text, all twelve pages in one
    // sheet.
    const std::string script =
        "import openpyxl, sys\n"
        "a = openpyxl.load_workbook(sys.argv[1])\n"
        "b = openpyxl.load_workbook(sys.argv[2])\n"
        "cells = lambda wb: [str(c.value) for ws in wb for row in ws.iter_rows() for c in row "
        "if c.value is not None]\n"
        "print(len(b.sheetnames), 'Plain' in cells(a), 'P1' in cells(b), 'P12' in cells(b))\n";
    // Only the first and last outputs are handed over, as the middle one is a CSV file and not a
    // workbook.
    const auto result =
        testsupport::runProgram({"/usr/bin/python3", "-c", script, outputs[0], outputs[2]});
    // The 1 is the number of sheets. The tests for P1 and P12 compare whole cells, so a cell
    // holding P12 cannot pass for P1.
    EXPECT_EQ(result.out, "1 True True True\n") << result.err;
}

// The refused row sits between two good ones, so the batch has to get past it to reach the third.
// The same file is listed twice and must give two separate rows.
TEST_F(RealEngineRun, ImageRowRisesAndARefusedFormatLetsTheNextStart)
{
    addFiles({"ten-pages.pdf", "plain.pdf", "plain.pdf"});
    ASSERT_EQ(list_.sourceItems().size(), 3u);
    listed(0)->setSettings_outputFormat("PNG Image File(.png)");
    listed(1)->setSettings_outputFormat("Rich Text File(.rtf)");
    convert();
    const std::vector<double>& images = delegate_->progress["ten-pages.pdf"];
    expectRising(images);
    EXPECT_EQ(images.back(), 85.0);
    // The error is optional, and a missing one compares unequal to the text, so this also proves
    // that an error was set.
    EXPECT_EQ(listed(1)->conversionError(), "Failed to start conversion");
    EXPECT_NE(list_.rowContent(1).conversionInfo.find("Failed!"), std::string::npos);
    EXPECT_EQ(list_.rowContent(1).tooltip, "Failed to start conversion"); // the row says why
    EXPECT_FALSE(listed(2)->conversionError());
    EXPECT_TRUE(fs::exists(listed(2)->outputPath().value_or("")));
}

// A page-image resolution of -300 in a hand-edited settings file made every page refuse, for
// ever; it is read as the lowest resolution offered, and the pages are written.
TEST_F(RealEngineRun, OutOfRangeResolutionInTheSettingsStillConverts)
{
    // The copy has to land where the settings store looks for its file, inside the fixture's
    // folder.
    const fs::path settings = fixture_.folder.path() + "/config/gridmason/settings";
    fs::create_directories(settings.parent_path());
    fs::copy_file(std::string(VC_FIXTURES_DIR) + "/settings/dpi-negative.settings", settings,
                  fs::copy_options::overwrite_existing);
    QVSettingsStore::resetStandard(); // a restart over that file
    // The constructor saved the output folder before the settings file was replaced, so it has to
    // be saved again in the new store.
    QVSandBoxUtilities::SaveUserSelectedOutputURLBookmark("file://" + out_);
    addFiles({"plain.pdf"});
    ASSERT_EQ(list_.sourceItems().size(), 1u);
    // The test itself sets no format, so both the PNG format and the corrected resolution reach
    // the row from the settings file.
    EXPECT_EQ(listed(0)->outputFileFormat(), "png");
    EXPECT_EQ(listed(0)->convertOpts()->imageOptions->dpi, 36);
    convert();
    EXPECT_EQ(listed(0)->conversionError(), std::nullopt);
    EXPECT_NE(list_.rowContent(0).conversionInfo.find(", PNG, Success!"), std::string::npos)
        << list_.rowContent(0).conversionInfo;
    EXPECT_TRUE(fs::exists(listed(0)->outputPath().value_or("")));
}

// One button both starts and cancels, so the press made by convert() starts the batch and the
// press made by the hook stops it.
TEST_F(RealEngineRun, CancelledFileLeavesNoOutputOrWorkFolder)
{
    addFiles({"twelve-pages.pdf"});
    // The hook runs from within the start notification, so the cancel arrives while the file is
    // under way.
    delegate_->onStart = [this](const QVManagerItemRef&) { delegate_->startOrStopConversion(); };
    convert();
    EXPECT_EQ(listed(0)->conversionError(), "PDF conversion has been canceled.");
    EXPECT_EQ(window_.button, QVAppDelegate::ConvertLook());
    // The message after the check is evaluated only on failure, when the folder has a first entry
    // to name.
    EXPECT_TRUE(fs::is_empty(out_))
        << "the output folder holds " << fs::directory_iterator(out_)->path();
    // Opening after conversion is switched on in the constructor, so a cancelled file that counted
    // as finished would show up here.
    EXPECT_TRUE(launcher_.opened.empty());
}

} // namespace
