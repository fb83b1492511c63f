/*
 * Drives the whole source list, from widget through controller to model, the way a user would:
 * dropping files, hovering, clicking, typing into sheets and choosing in the open panel. Each test
 * starts with an empty, visible list and copies the PDFs it needs into a temporary folder. Results
 * are read back from the controller's items, the table's model or the painted pixels. Some effects
 * are there as soon as a call returns; others arrive through the event loop, and for those the
 * tests wait with spinUntil before they check.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include <QDialog>
#include <QDropEvent>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QUrl>

#include "app/items/QVSourceFileItem.h"
#include "app/list/QVManualDelayedCalls.h"
#include "app/qt/list/QVListImages.h"
#include "app/qt/list/QVSourceListDelegate.h"
#include "app/qt/list/QVSourceListModel.h"
#include "app/qt/list/QVSourceListWidget.h"
#include "app/qt/list/QVSourceTableView.h"
#include "tests/app/ScopedConfigHome.h"
#include "tests/app/qt/QtTestApplication.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempFolder.h"

namespace {

// Builds a shown list of a fixed size for each test. Native dialogs are turned off so that sheets
// and panels are Qt widgets, which a test can find, type into and click.
class ListWidgetTest : public ::testing::Test {
protected:
    ListWidgetTest() : config_(home_.path())
    {
        QVListImages::setFolder(QStringLiteral(VC_BIN_DIR "/gridmason-images"));
        list_.setUseNativeDialogs(false);
        list_.resize(520, 300);
        list_.show();
    }

    // Copies a fixture under a name of the test's choice, so a file's name and its content can
    // disagree. The output stream is a temporary that closes at the end of its statement, so the
    // file is complete when the path is returned.
    std::string pdf(const std::string& name, const std::string& source = "plain.pdf")
    {
        std::ifstream in(std::string(VC_FIXTURES_DIR) + "/items/" + source, std::ios::binary);
        const std::string path = folder_ / name;
        std::ofstream(path, std::ios::binary) << in.rdbuf();
        return path;
    }

    // File names in list order, taken from after the last slash. For a path without a slash, rfind
    // gives npos, and npos + 1 wraps to 0, which keeps the whole string.
    std::vector<std::string> names()
    {
        std::vector<std::string> listed;
        for (const auto& item : list_.controller().sourceItems()) {
            listed.push_back(item->sourcePath().substr(item->sourcePath().rfind('/') + 1));
        }
        return listed;
    }

    QWidget* viewport() const { return list_.tableView()->viewport(); }

    // A point of the viewport inside row (a fraction of its height from its top).
    QPoint pointIn(int row, double fraction) const
    {
        // visualRect answers in viewport coordinates, the same ones the mouse and drag events here
        // use. Fractions near 0 or 1 aim at the gap above or below the row, 0.5 at the row itself.
        const QRect rect = list_.tableView()->visualRect(list_.tableView()->model()->index(row, 0));
        return QPoint(rect.center().x(), rect.top() + int(rect.height() * fraction));
    }

    // Drags data over the point and drops it there, as Qt delivers a drag; answers whether the
    // drop was taken.
    bool dropAt(const QMimeData& data, const QPoint& point, Qt::DropActions actions)
    {
        // The enter event has to come first, because a view takes moves and drops only as part of
        // a drag that has entered it.
        QDragEnterEvent enter(point, actions, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport(), &enter);
        QDragMoveEvent move(point, actions, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport(), &move);
        // The answer to the move decides. After a refusal Qt sends a leave and no drop, so sending
        // the drop anyway would test something that can't happen.
        if (!move.isAccepted()) {
            QDragLeaveEvent leave;
            QApplication::sendEvent(viewport(), &leave);
            return false;
        }
        QDropEvent drop(QPointF(point), actions, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport(), &drop);
        return drop.isAccepted();
    }

    // Members are built in this order and destroyed in reverse: config_ needs the path of home_,
    // and list_ comes last so that it is created after config_ and gone before it.
    testsupport::TempFolder home_{"listqt-home"};
    testsupport::TempFolder folder_{"listqt-files"};
    apptest::ScopedConfigHome config_;
    QVSourceListWidget list_;
};

using Names = std::vector<std::string>;

TEST_F(ListWidgetTest, DroppedPdfsLandInOrderAtTheDropRow)
{
    list_.controller().addFilesToCheckQueue({pdf("x.pdf"), pdf("y.pdf")});
    ASSERT_EQ(names(), Names({"x.pdf", "y.pdf"}));
    EXPECT_FALSE(list_.emptyMessage()->isVisible());
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(pdf("a.pdf"))),
                  QUrl::fromLocalFile(QString::fromStdString(pdf("b.pdf"))),
                  QUrl::fromLocalFile(QString::fromStdString(pdf("c.pdf")))});
    // The middle of a row is the row itself: files are not dropped onto a row.
    EXPECT_FALSE(dropAt(data, pointIn(1, 0.5), Qt::CopyAction));
    // The gap above row 1 is insertion index 1. The three files take rows 1 to 3 in the order of
    // their URLs, and y.pdf moves from row 1 to row 4.
    EXPECT_TRUE(dropAt(data, pointIn(1, 0.1), Qt::CopyAction)); // between x and y
    EXPECT_EQ(names(), Names({"x.pdf", "a.pdf", "b.pdf", "c.pdf", "y.pdf"}));
    EXPECT_EQ(list_.tableView()->model()->rowCount(), 5);
    EXPECT_EQ(list_.badge(), "5");
}

TEST_F(ListWidgetTest, InternalMoveReordersAndForeignPayloadChangesNothing)
{
    list_.controller().addFilesToCheckQueue({pdf("a.pdf"), pdf("b.pdf"), pdf("c.pdf")});
    // A real payload for row 0, made by the table as it would be for a drag of its own. It is kept
    // so that it can be dropped a second time below.
    std::unique_ptr<QMimeData> own(list_.tableView()->mimeDataForRows({0}));
    // The gap after row 2 is index 3, counted while a.pdf is still in the list. Once a.pdf has
    // left row 0 it ends up at row 2, behind b and c.
    EXPECT_TRUE(dropAt(*own, pointIn(2, 0.9), Qt::MoveAction)); // after c
    EXPECT_EQ(names(), Names({"b.pdf", "c.pdf", "a.pdf"}));

    QMimeData foreign;
    // The type is the one the list uses for its own moves, so only the content can give this
    // payload away as not coming from the current drag.
    foreign.setData(QString::fromLatin1(QVSourceFileViewController::kMovedRowsType),
                    QByteArray("1:0x1:0:1:2"));
    EXPECT_FALSE(dropAt(foreign, pointIn(0, 0.1), Qt::MoveAction));
    // The payload of a spent drag is stale too.
    EXPECT_FALSE(dropAt(*own, pointIn(0, 0.1), Qt::MoveAction));
    QMimeData text;
    text.setText(QStringLiteral("a.pdf"));
    EXPECT_FALSE(dropAt(text, pointIn(0, 0.1), Qt::CopyAction));
    EXPECT_EQ(names(), Names({"b.pdf", "c.pdf", "a.pdf"}));

    // A refill of the rows (a format applied to all) keeps the selected row.
    list_.selectRows({1});
    // Changes the text of each row but not the order, so the selection must still be on row 1 and
    // that row's status must name the new format.
    list_.controller().applyFormatToAllData("Microsoft Word(.docx)");
    EXPECT_EQ(list_.selectedRows(), std::vector<size_t>{1});
    EXPECT_EQ(list_.tableView()->model()->index(1, 0).data(QVSourceListModel::kConversionInfoRole),
              "All Pages, DOCX, Ready!");
}

// The list as the user sees it, read back by tesseract: the three names and each row's status.
TEST_F(ListWidgetTest, GrabReadByOcrShowsNamesAndStatus)
{
    list_.controller().addFilesToCheckQueue(
        {pdf("invoice.pdf"), pdf("report.pdf"), pdf("summary.pdf")});
    QApplication::processEvents();
    const QImage grab = viewport()->grab().toImage();
    ASSERT_FALSE(grab.isNull());
    const QString png = QString::fromStdString(folder_ / "list.png");
    // Enlarged three times with smoothing, because text at screen size is too small for reliable
    // recognition.
    ASSERT_TRUE(
        grab.scaled(grab.size() * 3, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).save(png));
    // Page mode 6 makes tesseract treat the picture as one even block of text, which suits rows of
    // a list. The program has to be on the path.
    const testsupport::RunResult ocr =
        testsupport::runProgram({"tesseract", png.toStdString(), "stdout", "--psm", "6"});
    ASSERT_EQ(ocr.status, 0) << ocr.err;
    for (const char* expected : {"invoice.pdf", "report.pdf", "summary.pdf"}) {
        EXPECT_NE(ocr.out.find(expected), std::string::npos) << expected << "\n" << ocr.out;
    }
    size_t statusLines = 0;
    // Each search starts one character after the last hit, so the loop counts separate occurrences
    // and ends at npos. One status for each of the three rows is expected.
    for (size_t at = ocr.out.find("All Pages, XLSX, Ready!"); at != std::string::npos;
         at = ocr.out.find("All Pages, XLSX, Ready!", at + 1)) {
        ++statusLines;
    }
    EXPECT_EQ(statusLines, 3u) << ocr.out;
}

TEST_F(ListWidgetTest, HoveredRowShowsItsFillAndRemoveButton)
{
    list_.controller().addFilesToCheckQueue({pdf("a.pdf"), pdf("b.pdf")});
    QApplication::processEvents();
    const QPoint inRow1 = pointIn(1, 0.5);
    QTest::mouseMove(viewport(), inRow1);
    // The hover reaches the controller through events, so the test waits for it before grabbing;
    // an earlier picture could show the row without its wash.
    ASSERT_TRUE(qttest::spinUntil([&] { return list_.controller().rowRemoveButtonVisible(1); }));
    EXPECT_FALSE(list_.controller().rowRemoveButtonVisible(0));
    QApplication::processEvents();
    const QImage grab = viewport()->grab().toImage();
    const qreal scale = grab.devicePixelRatio();
    // Widget positions are in logical pixels, the grab is in device pixels. At a ratio of 2, the
    // point (10, 5) is found at (20, 10).
    auto pixel = [&](const QPoint& p) {
        return grab.pixelColor(int(p.x() * scale), int(p.y() * scale));
    };
    // A blank spot of each row (left of the texts' ends, right of the icon): row 1 is washed blue.
    const int blankX =
        list_.tableView()->visualRect(list_.tableView()->model()->index(0, 0)).right() - 130;
    // Close to the row's bottom edge, where no text or icon gets in the way. The same spot in both
    // rows makes the wash the only difference.
    const QColor plain = pixel(QPoint(blankX, pointIn(0, 0.95).y() - 3));
    const QColor washed = pixel(QPoint(blankX, pointIn(1, 0.95).y() - 3));
    EXPECT_EQ(plain, QColor(Qt::white));
    EXPECT_NE(washed, plain);
    // More blue than red tells the light list's blue wash from a neutral grey one.
    EXPECT_GT(washed.blue(), washed.red());
    // The remove button's grey disc shows only on the hovered row.
    const QRect removeRect = QVSourceListDelegate::removeButtonRect(
        list_.tableView()->visualRect(list_.tableView()->model()->index(1, 0)));
    const QColor disc = pixel(removeRect.topLeft() + QPoint(5, 5));
    EXPECT_LT(disc.lightness(), 200);
    const QRect removeRect0 = QVSourceListDelegate::removeButtonRect(
        list_.tableView()->visualRect(list_.tableView()->model()->index(0, 0)));
    // The same spot in row 0 is plain white, so the button is really not painted there and not
    // just reported as hidden.
    EXPECT_EQ(pixel(removeRect0.topLeft() + QPoint(5, 5)), QColor(Qt::white));

    // Clicking it removes that row's file.
    QTest::mouseClick(viewport(), Qt::LeftButton, Qt::NoModifier, removeRect.center());
    // The click hit row 1, so b.pdf goes and a.pdf stays.
    EXPECT_EQ(names(), Names{"a.pdf"});
}

// Dark is told by the palette's window colour: below mid-grey. A dark list washes its hovered
// row with a trace of white instead of blue.
TEST_F(ListWidgetTest, DarkPaletteGivesTheDarkHoverWash)
{
    QPalette dark = list_.palette();
    dark.setColor(QPalette::Window, QColor(40, 40, 40));
    dark.setColor(QPalette::Base, QColor(30, 30, 30));
    dark.setColor(QPalette::Text, QColor(230, 230, 230));
    EXPECT_TRUE(QVSourceListDelegate::isDark(dark));
    // A palette built from a single colour derives its window colour from it, so a light grey must
    // not count as dark.
    EXPECT_FALSE(QVSourceListDelegate::isDark(QPalette(QColor(200, 200, 200))));
    // The palette is set on the table itself, whose rows are painted with it.
    list_.tableView()->setPalette(dark);
    list_.controller().addFilesToCheckQueue({pdf("a.pdf"), pdf("b.pdf")});
    QApplication::processEvents();
    QTest::mouseMove(viewport(), pointIn(0, 0.5));
    ASSERT_TRUE(qttest::spinUntil([&] { return list_.controller().rowRemoveButtonVisible(0); }));
    const QImage grab = viewport()->grab().toImage();
    const qreal scale = grab.devicePixelRatio();
    const int x =
        int((list_.tableView()->visualRect(list_.tableView()->model()->index(0, 0)).right() - 130) *
            scale);
    const QColor washed = grab.pixelColor(x, int((pointIn(0, 0.95).y() - 3) * scale));
    const QColor plain = grab.pixelColor(x, int((pointIn(1, 0.95).y() - 3) * scale));
    // Row 1 is not hovered and shows the bare base colour, which makes it the reference for the
    // washed row 0.
    EXPECT_EQ(plain, QColor(30, 30, 30));
    EXPECT_GT(washed.lightness(), plain.lightness());
    // White raises the three channels by the same amount, so red and blue may differ only by
    // rounding. A blue wash would pull them apart.
    EXPECT_LE(std::abs(washed.blue() - washed.red()), 2);
}

// The password sheet hides what is typed; a wrong password shows the notice, typing hides it,
// the right one lists the file; the field is emptied when the sheet ends.
TEST_F(ListWidgetTest, PasswordSheetHidesTheTextAndListsWithTheRightPassword)
{
    list_.controller().addFilesToCheckQueue({pdf("locked.pdf", "user-password.pdf")});
    // The sheet opens from the event loop, not within addFilesToCheckQueue, so the pointer is read
    // only after the wait.
    ASSERT_TRUE(qttest::spinUntil([&] { return list_.openSheet() != nullptr; }));
    QDialog* sheet = list_.openSheet();
    EXPECT_EQ(sheet->objectName(), "passwordSheet");
    // Window modal blocks the list's own window and leaves other windows usable.
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    QLineEdit* field = list_.passwordField();
    EXPECT_EQ(field->echoMode(), QLineEdit::Password);
    QTest::keyClicks(field, QStringLiteral("wrong"));
    sheet->findChild<QPushButton*>(QStringLiteral("okButton"))->click();
    EXPECT_TRUE(list_.passwordNotice()->isVisible());
    // The same sheet stays open after a wrong password; it is not closed and replaced, so the
    // sheet pointer above remains good for the next click.
    EXPECT_EQ(list_.openSheet(), sheet);
    // Without clearing, the keys would be added to the old text and give "wronguser".
    field->clear();
    QTest::keyClicks(field, QStringLiteral("user"));
    EXPECT_FALSE(list_.passwordNotice()->isVisible());
    sheet->findChild<QPushButton*>(QStringLiteral("okButton"))->click();
    EXPECT_EQ(list_.openSheet(), nullptr);
    EXPECT_TRUE(field->text().isEmpty());
    // The sheet is gone at once, but the file is listed later, after the event loop has turned.
    ASSERT_TRUE(qttest::spinUntil([&] { return !names().empty(); }));
    EXPECT_EQ(names(), Names{"locked.pdf"});
}

TEST_F(ListWidgetTest, EscapeOnTheUnsupportedSheetDiscardsTheFile)
{
    // The second file has a .pdf name over a fixture with other content, which brings up the
    // sheet. The good file beside it must still be listed.
    list_.controller().addFilesToCheckQueue({pdf("a.pdf"), pdf("notes.pdf", "text-named.pdf")});
    ASSERT_TRUE(qttest::spinUntil([&] { return list_.openSheet() != nullptr; }));
    EXPECT_EQ(list_.openSheet()->objectName(), "unsupportedSheet");
    // Escape rejects a QDialog, so this takes the same path as declining the sheet with the
    // keyboard.
    QTest::keyClick(list_.openSheet(), Qt::Key_Escape);
    ASSERT_TRUE(qttest::spinUntil([&] { return !names().empty(); }));
    EXPECT_EQ(names(), Names{"a.pdf"});
}

TEST_F(ListWidgetTest, OpenPanelAddsTheChosenFilesAndButtonsFollowTheList)
{
    EXPECT_TRUE(list_.emptyMessage()->isVisible());
    EXPECT_FALSE(list_.removeButton()->isEnabled());
    const std::string a = pdf("a.pdf");
    // Returns while the panel is still open, which lets the test fill in the panel and accept it
    // from the outside.
    list_.controller().sourceFileBrowse();
    QFileDialog* panel = list_.openPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->fileMode(), QFileDialog::ExistingFiles);
    EXPECT_TRUE(panel->testOption(QFileDialog::DontUseNativeDialog));
    panel->selectFile(QString::fromStdString(a));
    // accept() is protected in QFileDialog but public in QDialog. The cast makes the call legal,
    // and being virtual it still runs QFileDialog's version.
    static_cast<QDialog*>(panel)->accept();
    ASSERT_TRUE(qttest::spinUntil([&] { return !names().empty(); }));
    EXPECT_EQ(names(), Names{"a.pdf"});
    EXPECT_FALSE(list_.emptyMessage()->isVisible());
    EXPECT_TRUE(list_.removeButton()->isEnabled());
    // Removing everything takes effect within the click, so the list and the message are checked
    // without waiting.
    list_.removeAllButton()->click();
    EXPECT_TRUE(names().empty());
    EXPECT_TRUE(list_.emptyMessage()->isVisible());
    EXPECT_EQ(list_.badge(), "");
}

TEST_F(ListWidgetTest, EmptyMessageCoversTheWholeListAfterEveryResize)
{
    // The second size is narrower and taller than the first, the third wider and lower, so the
    // message has to both grow and shrink in each direction.
    for (const QSize size : {QSize(520, 300), QSize(340, 480), QSize(700, 260)}) {
        list_.resize(size);
        ASSERT_TRUE(qttest::spinUntil([&] {
            return list_.emptyMessage()->geometry() == viewport()->rect();
        })) << size.width()
            << " x " << size.height();
        // With equal rectangles this can fail only at a height of 0, where 0 > 0 is false; it
        // rules out a match of two empty areas.
        EXPECT_GT(list_.emptyMessage()->height(), viewport()->height() / 2);
    }
}

TEST_F(ListWidgetTest, FeedbackAlertOffersThreeButtons)
{
    // The alert does not block either: the call returns with the box open, and the test can
    // inspect it.
    list_.controller().showHelpAction();
    QMessageBox* alert = list_.alert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->buttons().size(), 3);
    EXPECT_EQ(alert->text(), "Technical Support");
    alert->reject();
    // The list lets go of the alert only after events have run, so the pointer may still be set
    // right after reject().
    EXPECT_TRUE(qttest::spinUntil([&] { return list_.alert() == nullptr; }));
}

} // namespace
