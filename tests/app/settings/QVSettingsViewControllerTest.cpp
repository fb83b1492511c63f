/*
 * Drives the settings pane, its format panels and its OCR panel as a user would, and checks where
 * each change lands. A choice in a recording view calls the controller, which updates the selected
 * file item, the settings store or both, and reports item changes to the delegate. Showing another
 * item sends data the other way, from the item into the controls. The output folder takes a
 * separate path: a folder panel is requested, the test answers it later, and the result is kept in
 * the store. Stored values and item fields that a test wants to see at load must be set before the
 * pane is first asked for.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>

#include "app/defaults/QVDefaultsKeys.h"
#include "app/defaults/QVSandBoxUtilities.h"
#include "app/settings/QVElementSettings.h"
#include "app/settings/QVExcelSettings.h"
#include "app/settings/QVHTMLSettings.h"
#include "app/settings/QVImageSettings.h"
#include "app/settings/QVWordSettings.h"
#include "app/utilities/QVCUtilities.h"
#include "converter/base/options/QVPDFOptions.h"
#include "platform/launcher/QVRecordingLauncher.h"
#include "tests/app/settings/SettingsTestSupport.h"

namespace {

using settingstest::LoadedPane;
using settingstest::SettingsFixture;
using settingstest::storedValue;
using Pane = QVSettingsViewController;

// Gives the popup row of a title, so that tests need not depend on the order of the formats. A
// title that is not offered gives the number of titles, one past the last row.
int formatIndex(const std::string& title)
{
    const std::vector<std::string> titles = QVPDFConversionSettings::OfferedFormatTitles();
    return static_cast<int>(std::find(titles.begin(), titles.end(), title) - titles.begin());
}

bool isFolder(const std::string& path)
{
    // A path that does not exist makes stat fail and counts as no folder.
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Member order matters: the pane is destroyed first, then the item it was given by raw pointer,
// and the fixture last.
class PaneTest : public ::testing::Test {
protected:
    PaneTest() : fixture_("settings-pane"), item_(fixture_.newItem()) { }

    // Builds the pane on the first call and returns the same one afterwards. The delay lets a test
    // change the store or the item before the controls are filled.
    LoadedPane& loaded()
    {
        if (!loaded_) {
            loaded_ = std::make_unique<LoadedPane>();
        }
        return *loaded_;
    }
    // A loaded pane showing the item.
    LoadedPane& showing()
    {
        loaded().pane.setSourceFileItem(item_.get());
        return *loaded_;
    }

    SettingsFixture fixture_;
    std::unique_ptr<QVSourceFileItem> item_;
    std::unique_ptr<LoadedPane> loaded_;
};

TEST_F(PaneTest, ShownFileTurnsApplyToAllOnAndShowsItsSettings)
{
    item_->setSettings_outputFormat("Microsoft Word(.docx)");
    item_->setSettings_pageRangeType(1);
    item_->setSettings_customPageRange("2-3");
    LoadedPane& p = loaded();
    // Set directly and not through choose(), so the controller is not told; showing the file has
    // to turn the box on by itself.
    p.view.at(Pane::kApplyToAll).selected = 0;
    p.pane.setSourceFileItem(item_.get());

    EXPECT_TRUE(p.pane.btn_outputApplyToAll());
    EXPECT_TRUE(p.view.at(Pane::kApplyToAll).enabled);
    EXPECT_EQ(p.view.selectedTitle(Pane::kOutputFormat), "Microsoft Word(.docx)");
    EXPECT_EQ(p.view.at(Pane::kPageRangeMatrix).selected, 1);
    EXPECT_EQ(p.view.text(Pane::kPageRangeField), "2-3");
    EXPECT_EQ(p.view.text(Pane::kPreviewTitle), "plain.pdf");
    EXPECT_EQ(p.view.at(Pane::kPreviewIcon).toolTip, "plain.pdf");
    EXPECT_EQ(p.view.at(Pane::kEnableOCR).selected, 0);
    // The item has OCR off, and the language popup is usable only while OCR is on.
    EXPECT_FALSE(p.view.at(Pane::kLanguagePrimary).enabled);
}

// Every change of the pane but the range text writes the item and is reported once.
TEST_F(PaneTest, EveryChangeButTheRangeTextWritesTheItemAndReports)
{
    LoadedPane& p = showing();
    // The rows run in order on one pane, so the language row acts with OCR already switched on by
    // the row before it. Row 1 of the language popup is French, written to the item as "fra".
    const struct {
        const char* what;
        std::function<void()> act;
        std::function<bool()> written;
    } cases[] = {
        {"format",
         [&] { p.view.choose(Pane::kOutputFormat, formatIndex("Microsoft Word(.docx)")); },
         [&] { return item_->settings_outputFormat() == "Microsoft Word(.docx)"; }},
        {"page range row", [&] { p.view.choose(Pane::kPageRangeMatrix, 1); },
         [&] { return item_->settings_pageRangeType() == 1; }},
        {"OCR switch", [&] { p.view.choose(Pane::kEnableOCR, 1); },
         [&] { return item_->convertOpts()->ocrEnabled; }},
        {"primary language", [&] { p.view.choose(Pane::kLanguagePrimary, 1); },
         [&] { return std::string(item_->convertOpts()->ocrOptions->language) == "fra"; }},
    };
    for (const auto& c : cases) {
        // Taken anew for each row, so that a missing report and a double one both fail on the row
        // that caused them.
        const int before = p.delegate.updates;
        c.act();
        EXPECT_TRUE(c.written()) << c.what;
        EXPECT_EQ(p.delegate.updates, before + 1) << c.what;
    }

    const int before = p.delegate.updates;
    p.view.type(Pane::kPageRangeField, "1,5,3-12");
    EXPECT_EQ(item_->settings_customPageRange(), "1,5,3-12");
    // Changes the text without an action, as when typing has not been reported yet; the end of
    // editing alone must carry it to the item.
    p.view.at(Pane::kPageRangeField).text = "4";
    p.view.endEditing(Pane::kPageRangeField);
    EXPECT_EQ(item_->settings_customPageRange(), "4");
    // Neither the typed text nor the end of editing was reported.
    EXPECT_EQ(p.delegate.updates, before);
}

// The custom range text stays with its file: showing another file shows that file's text.
TEST_F(PaneTest, RangeFieldIsEnabledOnlyOnCustomAndKeptPerFile)
{
    LoadedPane& p = showing();
    EXPECT_FALSE(p.view.at(Pane::kPageRangeField).enabled);
    p.view.choose(Pane::kPageRangeMatrix, 1);
    EXPECT_TRUE(p.view.at(Pane::kPageRangeField).enabled);
    p.view.type(Pane::kPageRangeField, "7-9");

    // A new item has the custom range off, so showing it must also disable the field that was
    // enabled for the first file.
    std::unique_ptr<QVSourceFileItem> other = fixture_.newItem();
    p.pane.setSourceFileItem(other.get());
    EXPECT_EQ(p.view.text(Pane::kPageRangeField), other->settings_customPageRange());
    EXPECT_FALSE(p.view.at(Pane::kPageRangeField).enabled);
    // The first item still has its custom row chosen, and its text comes back from the item, since
    // the field held the other file's text in between.
    p.pane.setSourceFileItem(item_.get());
    EXPECT_EQ(p.view.text(Pane::kPageRangeField), "7-9");
    p.view.choose(Pane::kPageRangeMatrix, 0);
    EXPECT_FALSE(p.view.at(Pane::kPageRangeField).enabled);
}

TEST_F(PaneTest, FormatDecidesWhichPanelTheMoreSettingsButtonOpens)
{
    // Only the plural image entry has a panel: a single image format such as PNG opens nothing,
    // and neither does plain text.
    const struct {
        const char* title;
        const char* panel; // null: the button is disabled and opens nothing
    } cases[] = {
        {"PNG Image File(.png)", nullptr},
        {"Image Files(JPEG, PNG, etc.)", "QVImageSettings"},
        {"Comma-Separated Values(.csv)", "QVExcelSettings"},
        {"Microsoft Excel(.xlsx)", "QVExcelSettings"},
        {"Microsoft Word(.docx)", "QVWordSettings"},
        {"Web Source File(.html)", "QVHTMLSettings"},
        {"Element Resources(Image, Shape, etc.)", "QVElementSettings"},
        {"UTF-8 Plain Text(.txt)", nullptr},
    };
    LoadedPane& p = showing();
    for (const auto& c : cases) {
        // The view keeps the name of the last panel placed; left in place, it would make a row
        // without a panel fail on the name from an earlier row.
        p.view.sheetPanel.clear();
        p.view.choose(Pane::kOutputFormat, formatIndex(c.title));
        EXPECT_EQ(p.view.at(Pane::kMoreSettings).enabled, c.panel != nullptr) << c.title;
        // The recording view passes on a press even when the button is disabled, so for rows
        // without a panel the controller itself has to refuse.
        p.view.press(Pane::kMoreSettings);
        EXPECT_EQ(p.view.sheetPanel, c.panel ? c.panel : "") << c.title;
        EXPECT_EQ(p.view.sheetOpen, c.panel != nullptr) << c.title;
        // The sheet is not closed through Done here, so the flag is reset by hand for the next
        // row.
        p.view.sheetOpen = false;
    }
}

TEST_F(PaneTest, NoSelectionTurnsOCROffAndStoresNo)
{
    item_->convertOpts()->ocrEnabled = true;
    LoadedPane& p = showing();
    EXPECT_EQ(p.view.at(Pane::kEnableOCR).selected, 1);
    EXPECT_TRUE(p.view.at(Pane::kLanguagePrimary).enabled);
    // Starting from true makes the false checked below proof that clearing the selection wrote the
    // store.
    QVSettingsStore::standard().setValue(kQVKeyOCREnabled, true);

    // A null item means no selection: the controls that need a file are disabled and the preview
    // falls back to a placeholder picture and title.
    p.pane.setSourceFileItem(nullptr);
    EXPECT_EQ(p.view.at(Pane::kEnableOCR).selected, 0);
    for (std::string_view control :
         {Pane::kApplyToAll, Pane::kOutputFormat, Pane::kPageRangeMatrix, Pane::kPageRangeField,
          Pane::kMoreSettings, Pane::kEnableOCR, Pane::kMoreSettingsOCR, Pane::kLanguagePrimary}) {
        EXPECT_FALSE(p.view.at(control).enabled) << control;
    }
    EXPECT_EQ(storedValue(kQVKeyOCREnabled), QVSettingsValue(false));
    EXPECT_EQ(p.view.previewImageName, "default-eye");
    EXPECT_EQ(p.view.text(Pane::kPreviewTitle), "No File Selected");

    // Without a file the sheets and the sync do nothing.
    const int before = p.delegate.updates;
    // These presses reach the controller although both buttons are disabled, so the checks below
    // cover its own test for a missing file.
    p.view.press(Pane::kMoreSettings);
    p.view.press(Pane::kMoreSettingsOCR);
    p.pane.doSyncSettingsToAllFilesIfNeed();
    EXPECT_FALSE(p.view.sheetOpen);
    EXPECT_EQ(p.delegate.updates, before);
}

TEST_F(PaneTest, StoredTitleThePopupLacksBecomesExcelAtLoad)
{
    // Must be stored before loaded() builds the pane, because the title is compared with the
    // popup's entries at load.
    QVSettingsStore::standard().setValue(kQVKeyOutputFormat, std::string("Rich Text File(.rtf)"));
    LoadedPane& p = loaded();
    EXPECT_EQ(p.view.selectedTitle(Pane::kOutputFormat), "Microsoft Excel(.xlsx)");
    // The replacement is written back, so the store no longer holds a title that the popup cannot
    // show.
    EXPECT_EQ(storedValue(kQVKeyOutputFormat),
              QVSettingsValue(std::string("Microsoft Excel(.xlsx)")));
    ASSERT_EQ(p.view.at(Pane::kOutputFormat).items.size(), 15u);
}

// The language text written into the item is cut to 127 bytes whatever the saved codes hold.
TEST_F(PaneTest, PrimaryLanguageReachesTheItemWithinItsField)
{
    // The combined text would be "deu+" and 300 letters, 304 bytes. Cut to 127 it keeps "deu+" and
    // 123 letters, and the terminator is the 128th byte.
    QVSettingsStore::standard().setValue(kQVKeyOCRLanguageSecondary, std::string(300, 'x'));
    LoadedPane& p = showing();
    p.view.choose(Pane::kEnableOCR, 1);
    p.view.choose(Pane::kLanguagePrimary, 2); // German
    const char* language = item_->convertOpts()->ocrOptions->language;
    EXPECT_EQ(std::strlen(language), 127u);
    EXPECT_EQ(std::string(language, 5), "deu+x");
    // The cut applies only to the text in the item; the primary code is stored separately and
    // whole.
    EXPECT_EQ(storedValue(kQVKeyOCRLanguagePrimary), QVSettingsValue(std::string("deu")));
}

// The OCR panel's primary popup follows the pane only once the panel has been loaded; Done in
// the OCR panel copies its primary choice back into the pane.
TEST_F(PaneTest, PrimaryLanguageMirrorsTheOCRPanelOnceLoaded)
{
    LoadedPane& p = showing();
    p.view.choose(Pane::kEnableOCR, 1);
    p.view.choose(Pane::kLanguagePrimary, 3);
    // Choosing a language in the pane must not load the panel. When the panel is opened later, it
    // picks up the current choice, row 3, during its load.
    EXPECT_FALSE(p.pane.settings_OCRTesseract().isViewLoadedOnce());

    p.view.press(Pane::kMoreSettingsOCR);
    ASSERT_TRUE(p.pane.settings_OCRTesseract().isViewLoadedOnce());
    // The reference stays good after the sheet closes, because the pane's view keeps each panel
    // view it has made.
    settingstest::RecordingPanelView& ocr = p.view.panelView("QVOCRTesseractSettings");
    EXPECT_EQ(ocr.at(QVOCRTesseractSettings::kLanguagePrimary).selected, 3);

    p.view.choose(Pane::kLanguagePrimary, 5);
    EXPECT_EQ(ocr.at(QVOCRTesseractSettings::kLanguagePrimary).selected, 5);

    // Row 7 stays inside the panel until Done; the pane's popup still shows row 5 from the last
    // choice made there.
    ocr.choose(QVOCRTesseractSettings::kLanguagePrimary, 7);
    EXPECT_EQ(p.view.at(Pane::kLanguagePrimary).selected, 5);
    ocr.press(QVPDFConversionSettings::kDoneButton);
    EXPECT_EQ(p.view.at(Pane::kLanguagePrimary).selected, 7);
    EXPECT_FALSE(p.view.sheetOpen);
    EXPECT_EQ(p.view.endedPanels, std::vector<std::string>{"QVOCRTesseractSettings"});
}

// One row per field the pane writes from a panel: the panel, its control, the choice, and the
// field of the item's options it must reach.
TEST_F(PaneTest, PanelChangesReachTheirFieldsOfTheSelectedItem)
{
    // The predicate looks at the item's options and not at the panel, so a row passes only if the
    // choice travelled from the panel through the pane into the item.
    struct Row {
        const char* format; // null: the OCR panel
        std::string_view control;
        int choice;
        std::function<bool(const QVPDFOptions&)> written;
    };
    // Choices are rows, not values: resolution row 8 is 600 and quality row 1 is 0.6. Add-to-row
    // is inverted, its row 1 storing false, and it follows the each-page row because it is enabled
    // only while that one is at 1. The HTML panel writes into the Word options. In the last group
    // the secondary language is unset and leaves no gap, so English with Korean gives "eng+kor".
    const Row rows[] = {
        {"Microsoft Excel(.xlsx)", QVExcelSettings::kDataStruct, 2,
         [](const QVPDFOptions& o) { return o.excelOptions->formatStyle == 2; }},
        {"Microsoft Excel(.xlsx)", QVExcelSettings::kThousandSeparator, 3,
         [](const QVPDFOptions& o) { return o.excelOptions->thousandSeparator == 3; }},
        {"Microsoft Excel(.xlsx)", QVExcelSettings::kOverlapText, 1,
         [](const QVPDFOptions& o) { return o.excelOptions->overlapText == 1; }},
        {"Microsoft Excel(.xlsx)", QVExcelSettings::kEachPageSheet, 1,
         [](const QVPDFOptions& o) { return o.excelOptions->allInOneSheet; }},
        {"Microsoft Excel(.xlsx)", QVExcelSettings::kAllInOneSheetAddToRow, 1,
         [](const QVPDFOptions& o) { return !o.excelOptions->allInOneSheetAddToRow; }},
        {"Microsoft Word(.docx)", QVWordSettings::kMergeParagraph, 0,
         [](const QVPDFOptions& o) { return !o.wordOptions->isMergeParagraphs; }},
        {"Microsoft Word(.docx)", QVWordSettings::kTrimBlankSpace, 0,
         [](const QVPDFOptions& o) { return !o.wordOptions->isTrimmingBlankSpaceCharacters; }},
        {"Microsoft Word(.docx)", QVWordSettings::kEnableShapeToImage, 1,
         [](const QVPDFOptions& o) { return o.wordOptions->enableShapeToImage; }},
        {"Microsoft Word(.docx)", QVWordSettings::kEnableMergeIntersectImages, 0,
         [](const QVPDFOptions& o) { return !o.wordOptions->enableMergeIntersectImages; }},
        {"Image Files(JPEG, PNG, etc.)", QVImageSettings::kOutputFormat, 6,
         [](const QVPDFOptions& o) { return o.imageOptions->formatIndex == 6; }},
        {"Image Files(JPEG, PNG, etc.)", QVImageSettings::kImageDPI, 8,
         [](const QVPDFOptions& o) { return o.imageOptions->dpi == 600; }},
        {"Image Files(JPEG, PNG, etc.)", QVImageSettings::kImageQuality, 1,
         [](const QVPDFOptions& o) { return o.imageOptions->quality == 0.6f; }},
        {"Element Resources(Image, Shape, etc.)", QVElementSettings::kImageQuality, 2,
         [](const QVPDFOptions& o) { return o.elementOptions->quality == 0.83f; }},
        {"Web Source File(.html)", QVHTMLSettings::kLayoutMode, 1,
         [](const QVPDFOptions& o) { return o.wordOptions->htmlLayoutMode == 1; }},
        {"Web Source File(.html)", QVHTMLSettings::kNavigationBar, 0,
         [](const QVPDFOptions& o) { return o.wordOptions->htmlNavigationBar == 0; }},
        {"Web Source File(.html)", QVHTMLSettings::kMergeResource, 3,
         [](const QVPDFOptions& o) { return o.wordOptions->htmlMergeResource == 3; }},
        {"Web Source File(.html)", QVHTMLSettings::kTextFlowParagraph, 1,
         [](const QVPDFOptions& o) { return o.wordOptions->htmlTextFlowParagraph == 1; }},
        {nullptr, QVOCRTesseractSettings::kLanguageThird, 14, // Korean, after "None"
         [](const QVPDFOptions& o) { return std::string(o.ocrOptions->language) == "eng+kor"; }},
        {nullptr, QVOCRTesseractSettings::kImageDPI, 0,
         [](const QVPDFOptions& o) { return o.ocrOptions->dpi == 48; }},
        {nullptr, QVOCRTesseractSettings::kScanningPreprocessing, 1,
         [](const QVPDFOptions& o) { return o.ocrOptions->preprocessing == 1; }},
    };
    LoadedPane& p = showing();
    p.view.choose(Pane::kEnableOCR, 1);
    for (const Row& row : rows) {
        if (row.format != nullptr) {
            p.view.choose(Pane::kOutputFormat, formatIndex(row.format));
            p.view.press(Pane::kMoreSettings);
        } else {
            p.view.press(Pane::kMoreSettingsOCR);
        }
        // sheetPanel names the panel the press has just placed, so the row need not name it.
        settingstest::RecordingPanelView& panel = p.view.panelView(p.view.sheetPanel);
        // Counted after the panel is open and before Done, so that only the choice itself is
        // measured.
        const int before = p.delegate.updates;
        panel.choose(row.control, row.choice);
        EXPECT_TRUE(row.written(*item_->convertOpts())) << row.control;
        EXPECT_EQ(p.delegate.updates, before + 1) << row.control;
        // Closes the sheet before the next row opens one. Rows of the same format meet the same
        // panel again, with the earlier choices still in it.
        panel.press(QVPDFConversionSettings::kDoneButton);
    }
}

// Choosing one sheet per page disables add-to-row and clears all-in-one in the same step.
TEST_F(PaneTest, SheetRowZeroDisablesAddToRowAndClearsAllInOne)
{
    // Set before the item is shown, so the panel opens with row 1 selected and add-to-row enabled,
    // the state the choice below has to undo.
    item_->convertOpts()->excelOptions->allInOneSheet = true;
    LoadedPane& p = showing();
    // No format is chosen first: a new item's format already leads to the Excel panel.
    p.view.press(Pane::kMoreSettings);
    settingstest::RecordingPanelView& excel = p.view.panelView("QVExcelSettings");
    EXPECT_EQ(excel.at(QVExcelSettings::kEachPageSheet).selected, 1);
    EXPECT_TRUE(excel.at(QVExcelSettings::kAllInOneSheetAddToRow).enabled);

    excel.choose(QVExcelSettings::kEachPageSheet, 0);
    EXPECT_FALSE(excel.at(QVExcelSettings::kAllInOneSheetAddToRow).enabled);
    EXPECT_FALSE(item_->convertOpts()->excelOptions->allInOneSheet);
}

TEST_F(PaneTest, PathFieldReadsDownloadsWithoutAStoredFolder)
{
    // No item is shown, since the output folder belongs to the application's settings and not to a
    // file.
    EXPECT_EQ(loaded().view.text(Pane::kOutputPath), "/Downloads");
}

// Browse answered with a folder stores it and shows it; a restarted store still resolves it.
TEST_F(PaneTest, BrowseStoresTheChosenFolder)
{
    const std::string chosen = fixture_.folder.path() + "/out";
    ASSERT_TRUE(QVCUtilities::createFolderIfNeed(chosen));
    LoadedPane& p = loaded();
    p.view.press(Pane::kBrowse);
    // Stops the test here if no request came, because the next lines index into the list.
    ASSERT_EQ(p.view.folderRequests.size(), 1u);
    EXPECT_EQ(p.view.folderRequests[0].kind, QVFolderPanelRequest::Kind::chooseFolder);
    EXPECT_EQ(p.view.folderRequests[0].prompt, "Choose");
    // The answer is a file URL, while the field and the store hold the plain path.
    p.view.answerFolderPanel(true, "file://" + chosen);
    EXPECT_EQ(p.view.text(Pane::kOutputPath), chosen);

    QVSettingsStore::resetStandard();
    EXPECT_EQ(QVSandBoxUtilities::UserSelectedOutputURLBookmark(), chosen);
    // The next Browse starts in the stored folder; Cancel changes nothing.
    p.view.press(Pane::kBrowse);
    EXPECT_EQ(p.view.folderRequests[1].directory, chosen);
    // A folder comes along with Cancel on purpose: only the flag decides, and the path must be
    // ignored.
    p.view.answerFolderPanel(false, fixture_.folder.path());
    EXPECT_EQ(QVSandBoxUtilities::UserSelectedOutputURLBookmark(), chosen);
}

TEST_F(PaneTest, ChooserBeforeConversionReportsOnlyOnOK)
{
    LoadedPane& p = loaded();
    p.pane.browseOutputDirectryBeforeConversion();
    // Nothing is stored yet, so the chooser starts in the documents folder, which here is the
    // fixture's folder acting as home.
    EXPECT_EQ(p.view.folderRequests.back().directory, fixture_.folder.path());
    p.view.answerFolderPanel(false, std::string());
    EXPECT_EQ(p.delegate.firstFolders, 0);
    EXPECT_EQ(QVSandBoxUtilities::UserSelectedOutputURLBookmark(), "");

    // The cancelled run left nothing behind, so asking again opens a new panel, and its OK is the
    // first to be reported.
    p.pane.browseOutputDirectryBeforeConversion();
    // A plain path is accepted as well as a file URL.
    p.view.answerFolderPanel(true, fixture_.folder.path());
    EXPECT_EQ(p.delegate.firstFolders, 1);
    EXPECT_EQ(QVSandBoxUtilities::UserSelectedOutputURLBookmark(), fixture_.folder.path());
}

// "~/Documents" is the XDG documents folder when user-dirs.dirs names one.
TEST_F(PaneTest, ChoosersStartInTheDocumentsFolder)
{
    const std::string config = fixture_.folder.path() + "/config";
    ASSERT_TRUE(QVCUtilities::createFolderIfNeed(config));
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // it is read.
    std::ofstream(config + "/user-dirs.dirs") << "XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n";
    EXPECT_EQ(Pane::DocumentsFolder(), fixture_.folder.path() + "/Docs");
    // Opening the stream again replaces the first content. The new answer shows that the file is
    // read on each call and not remembered.
    std::ofstream(config + "/user-dirs.dirs") << "XDG_DOCUMENTS_DIR=\"$HOME\"\n";
    EXPECT_EQ(Pane::DocumentsFolder(), fixture_.folder.path());
}

// The folder named in the save panel is made, with its parents, before it is stored: a stored
// folder that does not exist would fail every conversion into it.
TEST_F(PaneTest, CreatingTheFirstFolderMakesItBeforeStoringIt)
{
    // Neither "new" nor the folder inside it exists yet, so two levels have to be made.
    const std::string wanted = fixture_.folder.path() + "/new/Gridmason";
    LoadedPane& p = loaded();
    p.pane.creatOutputDirectryAtFirst();
    // Refers into the request list, which is fine only as long as no further panel is requested.
    const QVFolderPanelRequest& request = p.view.folderRequests.back();
    EXPECT_EQ(request.kind, QVFolderPanelRequest::Kind::saveFolder);
    EXPECT_EQ(request.proposedName, "Gridmason");
    EXPECT_EQ(request.nameFieldLabel, "Output directory:");
    p.view.answerFolderPanel(true, "file://" + wanted);
    EXPECT_TRUE(isFolder(wanted));
    EXPECT_EQ(QVSandBoxUtilities::UserSelectedOutputURLBookmark(), wanted);
}

TEST_F(PaneTest, RevealAndPreviewReachTheLauncher)
{
    QVRecordingLauncher launcher;
    // The launcher is a local object registered by raw pointer, so it must be unregistered before
    // the test returns. The checks in between are EXPECT and not ASSERT, because an early return
    // would leave the pointer behind.
    QVLauncher::setCurrent(&launcher);
    LoadedPane& p = showing();
    p.view.press(Pane::kReveal); // "/Downloads" does not exist here
    EXPECT_TRUE(launcher.opened.empty());
    p.pane.browseOutputDirectry();
    p.view.answerFolderPanel(true, fixture_.folder.path());
    p.view.press(Pane::kReveal);
    // Pressing the preview opens the source file itself, which makes it the second entry after the
    // output folder.
    p.view.press(Pane::kPreviewIcon);
    QVLauncher::setCurrent(nullptr);
    EXPECT_EQ(launcher.opened,
              (std::vector<std::string>{fixture_.folder.path(), item_->sourcePath()}));
}

// A folder panel answered after the pane went does nothing.
TEST_F(PaneTest, LateFolderAnswerAfterThePaneIsGoneDoesNothing)
{
    // Declared outside the block so that it outlives the pane and keeps the unanswered completion.
    settingstest::RecordingPaneView view;
    {
        QVSettingsViewController pane;
        view.target = &pane;
        pane.loadView(&view);
        pane.browseOutputDirectry();
    }
    // Runs the completion after the pane's destruction, so it must notice that and touch nothing.
    // Only this call is allowed on the view now, since its target still points to the destroyed
    // pane.
    view.answerFolderPanel(true, fixture_.folder.path());
    EXPECT_EQ(QVSandBoxUtilities::UserSelectedOutputURLBookmark(), "");
}

} // namespace
