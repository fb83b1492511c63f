/*
 * Checks the real main window, offscreen, against what the delegate and the settings store ask of
 * it: button looks, hiding and showing the settings pane, the stored frame and its limits, and the
 * tooltip of a failed row. Most tests first create a settings fixture, so that frames saved by one
 * do not reach another. Sizes are read after the window is shown and its layout has run, because
 * widgets have no settled geometry before that.
 */
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QScreen>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>

#include "app/defaults/QVWindowFrameSetting.h"
#include "app/items/QVSourceFileItem.h"
#include "app/manager/QVAppDelegate.h"
#include "app/qt/QVMainWindow.h"
#include "app/qt/list/QVListImages.h"
#include "app/qt/list/QVQtImageButton.h"
#include "app/qt/list/QVSourceListWidget.h"
#include "app/qt/list/QVSourceTableView.h"
#include "app/qt/settings/QVQtSettingsPane.h"
#include "tests/app/qt/QtTestApplication.h"
#include "tests/app/settings/SettingsTestSupport.h"

namespace {

TEST(QVMainWindowViewTest, ButtonShowsTheImagesAndTitleOfEachState)
{
    // Set before the window is built, so that the button can find its pictures by name.
    QVListImages::setFolder(QStringLiteral(VC_BIN_DIR "/gridmason-images"));
    QVMainWindow window;
    const struct {
        QVConvertButtonLook look;
        const char* image;
        const char* title;
    } cases[] = {{QVAppDelegate::CancelLook(), "btn-cancel", "Cancel"},
                 {QVAppDelegate::ConvertLook(), "btn-convert", "Convert"}};
    // The same window goes through both looks, so the second pass also shows that the first one is
    // fully replaced.
    for (const auto& c : cases) {
        window.setConvertButton(c.look);
        EXPECT_EQ(window.convertButton()->currentImage().toStdString(), c.image);
        EXPECT_EQ(window.convertButton()->accessibleName().toStdString(), c.title);
    }
}

TEST(QVMainWindowViewTest, ToggledPaneHidesAndShowsWithTheComputedWidths)
{
    settingstest::SettingsFixture fixture("qt-window-panes");
    QVMainWindow window;
    window.resize(1000, 600);
    window.show();
    // The toggled widths are worked out from the present ones, so the layout must have given the
    // pane a real width first.
    qttest::spinUntil([&] { return window.settingsPane()->width() > 0; });

    const QVWindowPanes hidden = QVAppDelegate::Toggled(window.windowPanes());
    window.applyWindowPanes(hidden, true);
    EXPECT_TRUE(window.settingsPane()->isHidden());
    // The pane width is not an integer type, and the window takes whole pixels, hence the cast.
    EXPECT_EQ(window.width(), static_cast<int>(hidden.windowWidth));
    EXPECT_TRUE(window.windowPanes().rightHidden);

    // Asks the window again instead of reusing the earlier value, so the way back relies on what
    // the window itself reports while the pane is hidden.
    const QVWindowPanes shown = QVAppDelegate::Toggled(window.windowPanes());
    window.applyWindowPanes(shown, true);
    EXPECT_FALSE(window.settingsPane()->isHidden());
    EXPECT_EQ(window.width(), static_cast<int>(shown.windowWidth));
    window.close();
}

TEST(QVMainWindowViewTest, FrameIsKeptForTheNextWindow)
{
    settingstest::SettingsFixture fixture("qt-window-frame");
    {
        // The inner scope destroys the first window before the second exists, so the size can
        // travel only through the settings.
        QVMainWindow first;
        EXPECT_FALSE(first.restoreFrame()); // a fresh start keeps the default frame
        first.resize(780, 640);             // within the offscreen screen's 800 x 800
        first.saveFrame();
    }
    QVMainWindow next;
    EXPECT_TRUE(next.restoreFrame());
    EXPECT_EQ(next.size(), QSize(780, 640));
}

// A frame of a billion pixels each way opens and is saved within the screen, not as a window
// of the toolkit's largest size.
TEST(QVMainWindowViewTest, HugeStoredFrameIsKeptWithinTheScreen)
{
    settingstest::SettingsFixture fixture("qt-window-huge");
    const std::filesystem::path path = QVSettingsStore::standardFilePath();
    std::filesystem::create_directories(path.parent_path());
    std::filesystem::copy_file(std::string(VC_FIXTURES_DIR) + "/settings/window-1e9.settings", path,
                               std::filesystem::copy_options::overwrite_existing);
    // Drops the store already in memory, so that the next use reads the copied file.
    QVSettingsStore::resetStandard();
    ASSERT_NE(QApplication::primaryScreen(), nullptr);
    // Covers the whole virtual desktop, not just one monitor, less the space reserved for panels.
    const QRect screen = QApplication::primaryScreen()->availableVirtualGeometry();
    QVMainWindow window;
    // An oversized frame still counts as a stored frame: it is cut down, not rejected.
    EXPECT_TRUE(window.restoreFrame());
    // The minimum size wins over the screen: on a screen 800 wide, a window with a minimum of 900
    // would be 900 wide.
    EXPECT_EQ(window.width(), std::max(screen.width(), window.minimumWidth()));
    EXPECT_EQ(window.height(), std::max(screen.height(), window.minimumHeight()));
    window.saveFrame();
    const std::optional<QVSettingsValue> saved = settingstest::storedValue(QVMainWindow::kFrameKey);
    // Checked before the value is dereferenced; the std::get below would throw if the store held
    // something other than text.
    ASSERT_TRUE(saved.has_value());
    const std::optional<QVWindowFrame> frame =
        QVWindowFrameSetting::parse(std::get<std::string>(*saved));
    ASSERT_TRUE(frame.has_value()) << std::get<std::string>(*saved);
    EXPECT_GE(frame->x, screen.x());
    EXPECT_GE(frame->y, screen.y());
    EXPECT_LE(frame->width, std::max(screen.width(), window.minimumWidth()));
    EXPECT_LE(frame->height, std::max(screen.height(), window.minimumHeight()));
}

TEST(QVMainWindowViewTest, PanesAreNeverSqueezedBelowWhatTheyNeed)
{
    settingstest::SettingsFixture fixture("qt-window-minimum");
    QVMainWindow window;
    // The real contents are installed because empty panes would ask for hardly any height. Each
    // pane is the parent and so owns what is put in it.
    new QVSourceListWidget(window.listPane());
    QVQtSettingsPane::installIn(window.settingsPane());
    // Nothing is stored, so the window is judged at its default size.
    EXPECT_FALSE(window.restoreFrame());
    window.show();
    ASSERT_TRUE(qttest::spinUntil([&] { return window.settingsPane()->height() > 0; }));
    EXPECT_GE(window.settingsPane()->height(), window.settingsPane()->minimumSizeHint().height());
    // Not even by hand.
    window.resize(720, 300);
    // Lets the pending resize and layout events run, as the heights would otherwise be read too
    // early.
    QApplication::processEvents();
    EXPECT_GE(window.settingsPane()->height(), window.settingsPane()->minimumSizeHint().height());
    window.close();
}

TEST(QVMainWindowViewTest, FailedRowTooltipGivesTheFailure)
{
    settingstest::SettingsFixture fixture("qt-window-failed-row");
    QVSourceListWidget list;
    list.controller().addFilesToQueue({std::string(VC_FIXTURES_DIR) + "/items/plain.pdf"});
    ASSERT_EQ(list.controller().sourceItems().size(), 1u);
    const QVSourceItemRef item = list.controller().sourceItems()[0];
    // The row has an output path and an error together, so the tooltip has to favour the error.
    item->setOutputPath(fixture.folder.path() + "/plain.xlsx"); // never written
    item->setConversionError("The PDF document cannot be opened.");
    // The item was changed behind the table's back, so the rows are reloaded before the model is
    // asked.
    list.controller().reloadTableView();
    const QAbstractItemModel* model = list.tableView()->model();
    EXPECT_EQ(model->data(model->index(0, 0), Qt::ToolTipRole).toString().toStdString(),
              "The PDF document cannot be opened.");
}

} // namespace
