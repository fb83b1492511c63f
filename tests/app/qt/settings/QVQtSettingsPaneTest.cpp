/*
 * Runs the settings pane inside a real main window and follows a choice from the widget to the
 * source file item, the settings store and the delegate. The fixture installs the pane, and its
 * helpers play the user: they find a control by its name, click or pick, and wait for folder
 * dialogs that come and go with the event loop. Tests call QVSettingsStore::resetStandard() before
 * reading back, so that they see what was saved.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>

#include <string>

#include "app/defaults/QVDefaultsKeys.h"
#include "app/defaults/QVSandBoxUtilities.h"
#include "app/qt/QVMainWindow.h"
#include "app/qt/settings/QVQtOptionPanel.h"
#include "app/qt/settings/QVQtSettingsPane.h"
#include "app/settings/QVImageSettings.h"
#include "app/utilities/QVCUtilities.h"
#include "converter/base/options/QVPDFOptions.h"
#include "platform/launcher/QVRecordingLauncher.h"
#include "tests/app/qt/QtTestApplication.h"
#include "tests/app/settings/SettingsTestSupport.h"

namespace {

using Pane = QVSettingsViewController;
using settingstest::storedValue;

// The main window with the pane installed, Qt's own file dialogs, and a counting delegate.
class QtPaneTest : public ::testing::Test {
protected:
    QtPaneTest() : fixture_("qt-settings-pane")
    {
        // Qt's own dialogs are needed because runningDialog() looks for QFileDialog widgets under
        // the window and the tests then operate them; a native dialog could not be driven that
        // way.
        pane_ = QVQtSettingsPane::installIn(window_.settingsPane());
        pane_->setUseNativeDialogs(false);
        pane_->controller().setDelegate(&delegate_);
        window_.show();
    }
    // Runs before the members are destroyed, so the controller no longer points at delegate_ while
    // the window and the delegate go away.
    ~QtPaneTest() override { pane_->controller().setDelegate(nullptr); }

    QComboBox* combo(std::string_view control)
    {
        return qobject_cast<QComboBox*>(pane_->controls().widget(control));
    }
    void click(std::string_view control)
    {
        // The cast is not checked, so the name must belong to a button. A disabled button ignores
        // click(), and then nothing happens.
        qobject_cast<QAbstractButton*>(pane_->controls().widget(control))->click();
    }
    // The user picks an item of a popup.
    static void pick(QComboBox* box, int index)
    {
        // Setting the index from code does not send activated(), which Qt keeps for a choice by
        // the user, so the signal is emitted by hand.
        box->setCurrentIndex(index);
        emit box->activated(index);
    }
    // The folder dialog that is up now; null when none comes.
    QFileDialog* runningDialog()
    {
        QFileDialog* found = nullptr;
        // The children are searched again on each turn, since the dialog may appear only after
        // events have run.
        qttest::spinUntil([&] {
            for (QFileDialog* dialog : window_.findChildren<QFileDialog*>()) {
                if (dialog->isVisible()) {
                    found = dialog;
                }
            }
            return found != nullptr;
        });
        return found;
    }
    // Waits until no folder dialog is up any more.
    void dialogsGone()
    {
        // A hidden dialog counts as gone even if the object still exists. Wait here before opening
        // another one, or runningDialog() could return the old dialog.
        qttest::spinUntil([&] {
            for (QFileDialog* dialog : window_.findChildren<QFileDialog*>()) {
                if (dialog->isVisible()) {
                    return false;
                }
            }
            return true;
        });
    }

    // Members are built in this order and destroyed in reverse, so the fixture and the delegate
    // exist before the window and outlive it.
    settingstest::SettingsFixture fixture_;
    settingstest::CountingPaneDelegate delegate_;
    QVMainWindow window_;
    QVQtSettingsPane* pane_ = nullptr;
};

TEST_F(QtPaneTest, FormatPopupOffersTheFifteenTitlesAndThePathReadsDownloads)
{
    QComboBox* formats = combo(Pane::kOutputFormat);
    ASSERT_NE(formats, nullptr);
    EXPECT_TRUE(window_.settingsPane()->isAncestorOf(formats));
    const std::vector<std::string> titles = QVPDFConversionSettings::OfferedFormatTitles();
    ASSERT_EQ(formats->count(), 15);
    for (int i = 0; i < formats->count(); ++i) {
        EXPECT_EQ(formats->itemText(i).toStdString(), titles[size_t(i)]);
        EXPECT_EQ(formats->itemData(i).toInt(), i);
    }
    EXPECT_EQ(formats->currentText().toStdString(), "Microsoft Excel(.xlsx)");
    // No source file item has been set in this test, and the popup is disabled; the next test sets
    // an item before it picks a format.
    EXPECT_FALSE(formats->isEnabled());
    auto* path = qobject_cast<QLineEdit*>(pane_->controls().widget(Pane::kOutputPath));
    EXPECT_EQ(path->text().toStdString(), "/Downloads");
    EXPECT_TRUE(path->isReadOnly());
}

// The round trip through the settings file: a panel choice reaches the item at once, Done
// stores it, and after a restart a new item takes it.
TEST_F(QtPaneTest, ImagePanelChoiceReachesTheItemAndTheNextStart)
{
    std::unique_ptr<QVSourceFileItem> item = fixture_.newItem();
    // The controller gets a plain pointer and the test keeps the ownership, so the pointer is
    // taken back at the end, before the item is destroyed.
    pane_->controller().setSourceFileItem(item.get());
    QComboBox* formats = combo(Pane::kOutputFormat);
    pick(formats, formats->findText(QStringLiteral("Image Files(JPEG, PNG, etc.)")));
    EXPECT_EQ(item->settings_outputFormat(), "Image Files(JPEG, PNG, etc.)");
    click(Pane::kMoreSettings);

    ASSERT_TRUE(pane_->sheet()->isVisible());
    EXPECT_EQ(pane_->sheet()->windowModality(), Qt::WindowModal);
    QVQtOptionPanel* image = pane_->panelView("QVImageSettings");
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(image->isVisible());
    QButtonGroup* dpi = image->controls().buttonGroup(QVImageSettings::kImageDPI);
    ASSERT_EQ(dpi->buttons().size(), 10);
    EXPECT_EQ(dpi->button(7)->text().toStdString(), "300");
    // A different value is put in first, so the 300 checked below can only come from the click on
    // button 7.
    item->convertOpts()->imageOptions->dpi = 72;
    dpi->button(7)->click();
    EXPECT_EQ(item->convertOpts()->imageOptions->dpi, 300);
    // Counted since the fixture was built; this test has made two changes so far, the format pick
    // and the DPI click.
    EXPECT_EQ(delegate_.updates, 2);

    qobject_cast<QAbstractButton*>(image->controls().widget(QVPDFConversionSettings::kDoneButton))
        ->click();
    EXPECT_FALSE(pane_->sheet()->isVisible());
    EXPECT_EQ(storedValue(kQVKeyImageDPI), QVSettingsValue(int32_t(300)));

    QVSettingsStore::resetStandard();
    // The first item still holds 300 in memory, so a second one is made to show that the values
    // come from the store.
    std::unique_ptr<QVSourceFileItem> later = fixture_.newItem();
    EXPECT_EQ(later->convertOpts()->imageOptions->dpi, 300);
    EXPECT_EQ(later->settings_outputFormat(), "Image Files(JPEG, PNG, etc.)");
    pane_->controller().setSourceFileItem(nullptr);
}

TEST_F(QtPaneTest, BrowseStoresAndShowsTheFolderAndRevealOpensIt)
{
    const std::string chosen = fixture_.folder.path() + "/results";
    // The dialog is in directory mode and accepts only a folder that exists.
    ASSERT_TRUE(QVCUtilities::createFolderIfNeed(chosen));
    click(Pane::kBrowse);
    QFileDialog* dialog = runningDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
    EXPECT_EQ(dialog->fileMode(), QFileDialog::Directory);
    dialog->selectFile(QString::fromStdString(chosen));
    // accept() is protected in QFileDialog, so it is called by name through the meta-object
    // system.
    QMetaObject::invokeMethod(dialog, "accept");
    dialogsGone();

    auto* path = qobject_cast<QLineEdit*>(pane_->controls().widget(Pane::kOutputPath));
    EXPECT_EQ(path->text().toStdString(), chosen);
    QVSettingsStore::resetStandard();
    EXPECT_EQ(QVSandBoxUtilities::UserSelectedOutputURLBookmark(), chosen);

    QVRecordingLauncher launcher;
    // The launcher is a local object: it is current only during the click, records the folder to
    // open, and is unset before it goes out of scope.
    QVLauncher::setCurrent(&launcher);
    click(Pane::kReveal);
    QVLauncher::setCurrent(nullptr);
    EXPECT_EQ(launcher.opened, std::vector<std::string>{chosen});
}

TEST_F(QtPaneTest, ChooserBeforeConversionReportsOnlyOnOK)
{
    pane_->controller().browseOutputDirectryBeforeConversion();
    QFileDialog* dialog = runningDialog();
    ASSERT_NE(dialog, nullptr);
    // Cancelling comes first, while the count is 0 and no folder is stored, so any effect of it
    // would show. The same request is then accepted and must add exactly one report.
    dialog->reject();
    dialogsGone();
    EXPECT_EQ(delegate_.firstFolders, 0);
    EXPECT_EQ(QVSandBoxUtilities::UserSelectedOutputURLBookmark(), "");

    pane_->controller().browseOutputDirectryBeforeConversion();
    dialog = runningDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->selectFile(QString::fromStdString(fixture_.folder.path()));
    QMetaObject::invokeMethod(dialog, "accept");
    dialogsGone();
    EXPECT_EQ(delegate_.firstFolders, 1);
    EXPECT_EQ(QVSandBoxUtilities::UserSelectedOutputURLBookmark(), fixture_.folder.path());
}

} // namespace
