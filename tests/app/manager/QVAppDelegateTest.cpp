/*
 * Checks QVAppDelegate in two ways: its static helpers with plain values, and its actions on a
 * real list, settings pane and manager joined to a fake engine and recording views. A Convert runs
 * from the delegate through the manager to the engine, which only stores the request. The test
 * then posts an end and drains the queue, and the result comes back to the row, the status bar,
 * the button and the launcher. Nothing moves on its own: the list's checks need the manual clock
 * advanced, and engine events need the queue drained. The output folder and the launcher are
 * reached through static calls, so the fixture sets them up around each test.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/defaults/QVSandBoxUtilities.h"
#include "app/items/QVSourceFileItem.h"
#include "app/list/QVManualDelayedCalls.h"
#include "app/manager/QVAppDelegate.h"
#include "app/settings/QVPreferencesWindowController.h"
#include "converter/base/options/QVPDFOptions.h"
#include "platform/launcher/QVRecordingLauncher.h"
#include "platform/mainqueue/QVMainQueue.h"
#include "platform/settings/QVSettingsStore.h"
#include "tests/app/manager/FakeConversionEngine.h"
#include "tests/app/manager/RecordingViews.h"
#include "tests/app/settings/SettingsTestSupport.h"
#include "tests/support/ReadFile.h"

namespace {

namespace fs = std::filesystem;
using managertest::FakeConversionEngine;

TEST(PaneGeometry, ShowClampsToTheMaximumHideToTheMinimum)
{
    // The starting numbers make both limits matter: 900 + 300 = 1200 overshoots the maximum of
    // 1000, and the later hide falls under the minimum of 720.
    QVWindowPanes hidden;
    hidden.windowWidth = 900;
    hidden.windowHeight = 600;
    hidden.minWidth = 720;
    hidden.maxWidth = 1000;
    hidden.leftWidth = 900;
    hidden.rightWidth = 300;
    hidden.rightHidden = true;
    const QVWindowPanes shown = QVAppDelegate::Toggled(hidden);
    EXPECT_EQ(shown.windowWidth, 1000); // 900 + 300 is past the maximum
    // The left pane gives up the right pane's width, 900 - 300 = 600, and the right pane begins
    // where it ends.
    EXPECT_EQ(shown.leftWidth, 600);
    EXPECT_EQ(shown.rightX, 600);
    EXPECT_EQ(shown.rightY, 42);
    EXPECT_EQ(shown.rightHeight, 600 - 42 - 23);
    EXPECT_FALSE(shown.rightHidden);

    QVWindowPanes narrow = shown;
    narrow.leftWidth = 500; // narrower than the minimum window
    const QVWindowPanes hiddenAgain = QVAppDelegate::Toggled(narrow);
    EXPECT_EQ(hiddenAgain.windowWidth, 720);
    // Hiding hands the 300 back to the left pane, 500 + 300 = 800. Only the window width is held
    // to the minimum, so the two widths differ here.
    EXPECT_EQ(hiddenAgain.leftWidth, 800);
    EXPECT_TRUE(hiddenAgain.rightHidden);

    // The start variant is given panes that are showing and follows the same arithmetic, 600 + 300
    // = 900 for the left pane.
    const QVWindowPanes atStart = QVAppDelegate::HiddenAtStart(shown);
    EXPECT_EQ(atStart.windowWidth, 720);
    EXPECT_EQ(atStart.leftWidth, 900);
    EXPECT_TRUE(atStart.rightHidden);
}

TEST(MailLinks, GoldenAddressesEscapeEveryFieldSeparator)
{
    // An unescaped &, =, ? or # inside a field would end it early or start another one, and a bare
    // % would read as an escape. Spaces become %20 rather than +, and the line feed becomes %0A.
    EXPECT_EQ(QVAppDelegate::MailtoURL("help@example.org", "A & B = C?", "x#y%z\n"),
              "mailto:help@example.org?SUBJECT=A%20%26%20B%20%3D%20C%3F&BODY=x%23y%25z%0A");
    // Text outside ASCII is escaped byte by byte in UTF-8, so ü gives %C3%BC and ß gives %C3%9F.
    // An empty address still leaves a valid link that starts with "mailto:?".
    EXPECT_EQ(
        QVAppDelegate::MailtoURL("", QVAppDelegate::TellAFriendSubject(), "Grüße"),
        "mailto:?SUBJECT=Try%20out%20%22Gridmason%22%20on%20the%20Linux&BODY=Gr%C3%BC%C3%9Fe");
    EXPECT_EQ(QVAppDelegate::TechnicalSupportSubject(), "Gridmason - 0.1: Technical Support");
    QVAppDelegate::DeviceDetails details{"Ann Lee", "X1", "12.0.0", "DE", "de"};
    EXPECT_EQ(QVAppDelegate::TechnicalSupportBody(details),
              "\n \n \n \n \nMy Device Short Info:\n User Name:Ann Lee\n Devie Model:X1\n "
              "System Version:12.0.0\n Country:DE\n Language:de\n ");
}

TEST(CommandLineFiles, NamesAreMadeAbsoluteAgainstTheWorkingFolder)
{
    // The rows cover a plain name, a leading "./" that is dropped, the root folder, which must not
    // produce "//a.pdf", and a path that is already absolute and ignores the folder.
    const struct {
        const char* path;
        const char* folder;
        const char* absolute;
    } cases[] = {{"a.pdf", "/home/me", "/home/me/a.pdf"},
                 {"./docs/a.pdf", "/home/me", "/home/me/docs/a.pdf"},
                 {"a.pdf", "/", "/a.pdf"},
                 {"/srv/a.pdf", "/home/me", "/srv/a.pdf"}};
    for (const auto& c : cases) {
        EXPECT_EQ(QVAppDelegate::AbsolutePath(c.path, c.folder), c.absolute) << c.path;
    }
}

// Members are built in declaration order and destroyed in reverse, so whatever is held by
// reference must stand above its user: listView_ and calls_ before list_, queue_ before engine_,
// and both before manager_. The delegate comes last because it uses nearly all of them.
class DelegateTest : public ::testing::Test {
protected:
    DelegateTest()
        : fixture_("delegate"), list_(listView_, calls_), engine_(queue_), manager_(engine_, queue_)
    {
        manager_.setPreferencesSource([] { return QVConversionPreferences{}; });
        QVLauncher::setCurrent(&launcher_);
        resources_ = fixture_.folder.path() + "/resources";
        fs::create_directories(resources_);
        // Filled by position, so the values must keep the order of the QVWindowPanes fields. They
        // describe a visible right pane: x 600, y 42, width 300 and height 600 - 42 - 23 = 535.
        window_.panes = {900, 600, 720, 1000, 600, 600, 42, 300, 535, false};
        delegate_ =
            std::make_unique<QVAppDelegate>(window_, list_, pane_.pane, manager_, resources_);
    }
    ~DelegateTest() override
    {
        // Released by hand so that the delegate goes while its launcher is still installed. The
        // launcher is then uninstalled, because launcher_ dies with the fixture and the static
        // pointer would dangle.
        delegate_.reset();
        QVLauncher::setCurrent(nullptr);
    }

    // Lists the fixtures as the program's arguments do, through the list's checks.
    void addFiles(const std::vector<std::string>& names)
    {
        std::vector<std::string> paths;
        for (const std::string& name : names) {
            paths.push_back(std::string(VC_FIXTURES_DIR) + "/items/" + name);
        }
        delegate_->openFiles(paths);
        // The list checks new files through delayed calls, which run only when the clock is
        // advanced. The limit of 100 steps turns a check that never finishes into a failure
        // instead of a hang.
        for (int step = 0; step < 100 && list_.isChecking(); ++step) {
            calls_.advance(1);
        }
        // A fatal assertion leaves only this helper, not the calling test, and it needs a void
        // function. Tests that index into the list therefore assert its size first.
        ASSERT_FALSE(list_.isChecking());
    }
    // Stores the folder beforehand so that Convert starts at once. Without it the delegate first
    // asks through the pane, as ConvertWithoutAFolderAsksOnceAndStartsAfterTheAnswer shows.
    void chooseOutputFolder()
    {
        QVSandBoxUtilities::SaveUserSelectedOutputURLBookmark("file://" + fixture_.folder.path());
    }

    settingstest::SettingsFixture fixture_;
    std::string resources_;
    managertest::RecordingListView listView_;
    QVManualDelayedCalls calls_;
    QVSourceFileViewController list_;
    settingstest::LoadedPane pane_;
    QVMainQueue queue_;
    FakeConversionEngine engine_;
    QVHalvernManager manager_;
    managertest::RecordingWindow window_;
    QVRecordingLauncher launcher_;
    std::unique_ptr<QVAppDelegate> delegate_;
};

TEST_F(DelegateTest, ToggleIsAnimatedAndKeptAndARestartStartsHiddenWithoutAnimation)
{
    delegate_->showOrHidenSettingView();
    EXPECT_TRUE(window_.panes.rightHidden);
    EXPECT_EQ(window_.animations, (std::vector<bool>{true}));
    EXPECT_EQ(settingstest::storedValue(QVAppDelegate::kHiddenSettingsKey), QVSettingsValue(true));

    managertest::RecordingWindow restarted;
    restarted.panes = {900, 600, 720, 1000, 600, 600, 42, 300, 535, false};
    // The first delegate goes before a second one takes over the same list, pane and manager. Only
    // the stored setting links the two runs, since the new window starts with its right pane
    // showing.
    delegate_.reset();
    QVAppDelegate again(restarted, list_, pane_.pane, manager_, resources_);
    again.applicationDidFinishLaunching();
    EXPECT_TRUE(restarted.panes.rightHidden);
    EXPECT_EQ(restarted.panes.windowWidth, 720);
    EXPECT_EQ(restarted.animations, (std::vector<bool>{false}));
    EXPECT_EQ(restarted.fronts, 1);
}

TEST_F(DelegateTest, ApplyToAllGivesEveryItemTheFormatAndAnOptionsCopyElseOnlyTheSelected)
{
    for (bool applyToAll : {true, false}) {
        SCOPED_TRACE(applyToAll);
        // Both passes share one fixture, so each starts from an emptied list and fresh items.
        list_.sourceFileRemoveAllFromQueue();
        addFiles({"plain.pdf", "ten-pages.pdf"});
        ASSERT_EQ(list_.sourceItems().size(), 2u);
        const QVSourceItemRef edited = list_.sourceItems()[0];
        const QVSourceItemRef other = list_.sourceItems()[1];
        // Makes the first item the selected one, whose settings the pane edits. The item is then
        // changed directly and the pane's notice is sent by hand, as if the user had made the
        // edit.
        pane_.pane.setSourceFileItem(edited.get());
        pane_.pane.setBtn_outputApplyToAll(applyToAll);
        edited->setSettings_outputFormat("Comma-Separated Values(.csv)");
        // A value other than the default 0, so that a copied options record can be told from an
        // untouched one.
        edited->convertOpts()->excelOptions->thousandSeparator = 3;
        delegate_->QVSettingsViewControllerDidUpdateSettings(pane_.pane);
        EXPECT_EQ(other->outputFileFormat(), applyToAll ? "csv" : "xlsx");
        EXPECT_EQ(other->convertOpts()->excelOptions->thousandSeparator, applyToAll ? 3 : 0);
        // A copy, not a shared record.
        EXPECT_NE(other->convertOpts(), edited->convertOpts());
        other->setSettings_outputFormat("Microsoft Excel(.xlsx)");
    }
}

TEST_F(DelegateTest, ConvertOnAnEmptyListOpensThePanel)
{
    delegate_->startOrStopConversion();
    EXPECT_EQ(listView_.openPanels, 1);
    EXPECT_TRUE(engine_.requests.empty());
    EXPECT_EQ(window_.button, QVAppDelegate::ConvertLook());
}

TEST_F(DelegateTest, ConvertWithoutAFolderAsksOnceAndStartsAfterTheAnswer)
{
    addFiles({"plain.pdf"});
    delegate_->startOrStopConversion();
    // The request waits for the answer: one folder question is out and the engine has received
    // nothing. Answering the panel resumes the same Convert without a second click.
    EXPECT_EQ(pane_.view.folderRequests.size(), 1u);
    EXPECT_TRUE(engine_.requests.empty());
    pane_.view.answerFolderPanel(true, "file://" + fixture_.folder.path());
    ASSERT_EQ(engine_.requests.size(), 1u);
    // Compares only the parent folder, which leaves the file name to the item.
    EXPECT_EQ(fs::path(engine_.last().dest).parent_path(), fs::path(fixture_.folder.path()));
    EXPECT_EQ(window_.button, QVAppDelegate::CancelLook());
    EXPECT_EQ(window_.button.normalImage, "btn-cancel");
    EXPECT_EQ(window_.button.titleLeftMargin, 40);

    // The folder is kept: the next Convert asks nothing.
    engine_.postEnd(true, "");
    queue_.drain();
    delegate_->startOrStopConversion();
    EXPECT_EQ(pane_.view.folderRequests.size(), 1u);
    EXPECT_EQ(engine_.requests.size(), 2u);
}

TEST_F(DelegateTest, ButtonAlwaysStopsARunningConversionAndShowsConvertAtOnce)
{
    chooseOutputFolder();
    addFiles({"plain.pdf"});
    delegate_->startOrStopConversion();
    ASSERT_EQ(engine_.requests.size(), 1u);
    // Even with the list emptied meanwhile, the button cancels instead of opening the panel.
    list_.sourceFileRemoveAllFromQueue();
    delegate_->startOrStopConversion();
    EXPECT_EQ(engine_.cancels, 1);
    EXPECT_EQ(listView_.openPanels, 0);
    // The engine has not reported an end yet, so the button must change on the cancel itself and
    // not on the completion.
    EXPECT_EQ(window_.button, QVAppDelegate::ConvertLook());
    EXPECT_EQ(window_.button.mouseInImage, "btn-convert-in");
}

TEST_F(DelegateTest, QuittingCancelsAndSettlesOnlyAfterTheEnd)
{
    chooseOutputFolder();
    addFiles({"plain.pdf"});
    delegate_->startOrStopConversion();
    // Taken after the start, so the comparison at the end counts only what happens while quitting.
    const int fronts = window_.fronts;
    delegate_->applicationWillTerminate();
    EXPECT_EQ(engine_.cancels, 1);
    // The cancel is only a request. The engine still holds the file until its completion runs in
    // the drain, and only then may the program treat the conversion as settled.
    EXPECT_FALSE(delegate_->conversionSettled());
    engine_.postEnd(false, "PDF conversion has been canceled.");
    queue_.drain();
    EXPECT_TRUE(delegate_->conversionSettled());
    EXPECT_EQ(engine_.requests.size(), 1u);
    EXPECT_EQ(window_.fronts, fronts); // the closed window is not brought back
}

TEST_F(DelegateTest, AFinishedOutputOpensAndOneThatDoesNotOpenIsRevealed)
{
    chooseOutputFolder();
    QVPreferencesWindowController::sharedInstance().setOpenFileAfterConversion(true);
    addFiles({"plain.pdf"});
    for (bool opens : {true, false}) {
        SCOPED_TRACE(opens);
        launcher_.opened.clear();
        launcher_.answer = opens;
        delegate_->startOrStopConversion();
        // The fake writes no file, so the requested path is handed back as the written one and the
        // launcher can be checked against it.
        const std::string output = engine_.last().dest;
        engine_.postEnd(true, "", output);
        queue_.drain();
        std::vector<std::string> expected{output};
        if (!opens) {
            // When the launcher answers false for the file, the folder holding it is opened next,
            // so both attempts are recorded in that order.
            expected.push_back(fixture_.folder.path());
        }
        EXPECT_EQ(launcher_.opened, expected);
    }
}

TEST_F(DelegateTest, AFailedRowSaysWhyInItsTooltipAndTheStatusBar)
{
    chooseOutputFolder();
    addFiles({"plain.pdf"});
    delegate_->startOrStopConversion();
    // Two lines on purpose: the tooltip keeps the whole message, while the status bar shows only
    // the text before the line feed.
    const std::string message = "A password is required.\nThe PDF document cannot be opened.";
    engine_.postEnd(false, message);
    queue_.drain();
    const QVSourceTableCellContent row = list_.rowContent(0);
    EXPECT_NE(row.conversionInfo.find(", Failed!"), std::string::npos) << row.conversionInfo;
    EXPECT_EQ(row.tooltip, message);
    EXPECT_EQ(window_.status, "A password is required.");
    EXPECT_TRUE(launcher_.opened.empty());
}

// A damaged settings file is told by the start that sets it aside, and by no later start; a
// malformed number costs that setting alone.
TEST_F(DelegateTest, DamagedSettingsAreToldOnceAtTheNextStart)
{
    // The fixture's delegate must be gone before the settings file is replaced underneath it and
    // other delegates are launched.
    delegate_.reset();
    const std::string path = QVSettingsStore::standardFilePath();
    const std::string malformed =
        testsupport::readFile(std::string(VC_FIXTURES_DIR) + "/settings/bad-number.settings");
    const struct {
        const char* name;
        std::string text;
        std::string told;
        // What window_frame holds after both starts. The malformed number leaves it readable,
        // while a file whose lines cannot be split loses it along with everything else.
        std::optional<QVSettingsValue> frameAfter;
    } cases[] = {
        {"malformed number", malformed,
         "The settings file was damaged and was kept as " + path +
             ".damaged; these settings are back to their defaults: "
             "Setting_Key_Halvern_Image_ImageDPI.",
         QVSettingsValue(std::string("0 0 764 600"))},
        {"lines that do not split", "gridmason-settings 1\nwindow_frame 0 0 764 600\n",
         "The settings file was damaged and was kept as " + path +
             ".damaged; the default settings are in use.",
         std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the copy kept by the previous case, since the expected notice names exactly
        // ".damaged".
        fs::remove(path + ".damaged");
        fs::create_directories(fs::path(path).parent_path());
        ASSERT_TRUE(testsupport::writeFile(path, c.text));
        std::vector<std::string> told;
        for (int start = 0; start < 2; ++start) {
            // Drops the loaded store so that each round reads the file again, as a new process
            // would. Without this the second start would not show whether the damage was really
            // set aside.
            QVSettingsStore::resetStandard();
            managertest::RecordingWindow window;
            window.panes = window_.panes;
            QVAppDelegate launched(window, list_, pane_.pane, manager_, resources_);
            launched.applicationDidFinishLaunching();
            told.push_back(window.status);
        }
        EXPECT_EQ(told, (std::vector<std::string>{c.told, ""}));
        // The kept copy must still match the damaged text exactly, even after the second start.
        EXPECT_EQ(testsupport::readFile(path + ".damaged"), c.text);
        EXPECT_EQ(settingstest::storedValue(QVAppDelegate::kHiddenSettingsKey),
                  QVSettingsValue(false));
        EXPECT_EQ(settingstest::storedValue("window_frame"), c.frameAfter);
    }
}

TEST(SettingsDamageNotice, NamesTheKeptFileAndAtMostThreeSettings)
{
    // An empty path means no file was set aside, so there is no notice even when names are passed.
    EXPECT_EQ(QVAppDelegate::SettingsDamageNotice("", {"a"}), "");
    EXPECT_EQ(QVAppDelegate::SettingsDamageNotice("/c/settings.damaged-2", {}),
              "The settings file was damaged and was kept as /c/settings.damaged-2; the default "
              "settings are in use.");
    // Five names show the cut: three are listed and 5 - 3 = 2 are counted.
    EXPECT_EQ(QVAppDelegate::SettingsDamageNotice("/c/settings.damaged", {"a", "b", "c", "d", "e"}),
              "The settings file was damaged and was kept as /c/settings.damaged; these settings "
              "are back to their defaults: a, b, c and 2 more.");
}

TEST_F(DelegateTest, MenuAddressesReachTheLauncherAndTheSampleTheList)
{
    delegate_->support_userManual();
    delegate_->checkUpdates();
    delegate_->support_tellAFriend();
    EXPECT_EQ(launcher_.opened,
              (std::vector<std::string>{
                  QVAppDelegate::kManualAddress, QVAppDelegate::kReleaseNotesAddress,
                  "mailto:?SUBJECT=Try%20out%20%22Gridmason%22%20on%20the%20Linux&BODY="}));

    delegate_->support_copySampleFiles(); // no sample: nothing
    EXPECT_TRUE(list_.sourceItems().empty());
    // Puts a real PDF where the delegate looks for the sample, so the same call that did nothing
    // before now adds one row.
    fs::copy_file(std::string(VC_FIXTURES_DIR) + "/items/plain.pdf",
                  resources_ + "/Getting Started.pdf");
    delegate_->support_copySampleFiles();
    for (int step = 0; step < 100 && list_.isChecking(); ++step) {
        calls_.advance(1);
    }
    ASSERT_EQ(list_.sourceItems().size(), 1u);
    // The row points at the file in the resources folder itself.
    EXPECT_EQ(list_.sourceItems()[0]->sourcePath(), resources_ + "/Getting Started.pdf");
}

} // namespace
