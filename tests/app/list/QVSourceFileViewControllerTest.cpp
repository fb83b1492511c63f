/*
 * Drives the source list controller through a recording view, delegate and launcher and a clock
 * moved by hand, so a test plays the user and reads back what the controller did. Files handed in
 * are checked; one that is locked, restricted or not a PDF opens a sheet, and the batch rests
 * until the test answers it. After an answer, and after the open panel, work goes on when the
 * clock has moved 0.6 s, so such tests advance it before they compare the listed names. Other
 * tests feed drags, removals, conversion progress and row buttons to the same controller.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/items/QVSourceFileItem.h"
#include "app/list/QVManualDelayedCalls.h"
#include "app/list/QVSourceFileListView.h"
#include "app/list/QVSourceFileViewController.h"
#include "converter/base/options/QVPDFOptions.h"
#include "platform/launcher/QVRecordingLauncher.h"
#include "tests/app/ScopedConfigHome.h"
#include "tests/support/TempFolder.h"

namespace {

// A view that records what the controller shows and keeps a selection like a table.
class RecordingListView : public QVSourceFileListView {
public:
    void reloadRows() override { ++reloads; }
    void removeRows(const std::vector<size_t>& rows) override { removed.push_back(rows); }
    void refreshRow(size_t row) override { refreshed.push_back(row); }
    // The selection works both ways: a test sets it as the user's choice, and the controller reads
    // and replaces it.
    std::vector<size_t> selectedRows() const override { return selection; }
    void selectRows(const std::vector<size_t>& rows) override { selection = rows; }
    std::optional<size_t> clickedRow() const override { return clicked; }
    void setEmptyMessageHidden(bool hidden) override { emptyMessageHidden = hidden; }
    void setRemoveButtonsEnabled(bool enabled) override { removeButtonsEnabled = enabled; }
    void setBadge(const std::string& text) override { badge = text; }
    void setRowRemoveButtonVisible(size_t row, bool visible) override
    {
        rowButtons.push_back({row, visible});
    }
    void showOpenPanel(const std::string& message, const std::string& prompt) override
    {
        panels.push_back(message + "|" + prompt);
    }
    void showUnsupportedSheet(const QVSourceSheetInfo& info) override
    {
        // The prefix keeps both kinds of sheet in one vector, so a test also sees their order.
        sheets.push_back("unsupported:" + info.title);
        sheetIcon = info.icon;
    }
    void showPasswordSheet(const QVSourceSheetInfo& info) override
    {
        sheets.push_back("password:" + info.title);
        sheetIcon = info.icon;
        // A new password sheet starts without the wrong-password notice, so a notice seen later
        // was asked for by the controller.
        noticeVisible = false;
    }
    void setPasswordNoticeVisible(bool visible) override { noticeVisible = visible; }
    void endSheet() override { ++sheetsEnded; }
    void showAlert(const QVSourceAlertInfo& alert) override { alerts.push_back(alert); }
    void bringWindowToFront() override { ++broughtToFront; }
    void activateProgram() override { ++activated; }

    int reloads = 0;
    std::vector<std::vector<size_t>> removed;
    std::vector<size_t> refreshed;
    std::vector<size_t> selection;
    std::optional<size_t> clicked;
    // These three start as the opposite of what an empty list shows, so the first test can tell
    // that the controller has set them.
    bool emptyMessageHidden = true;
    bool removeButtonsEnabled = true;
    std::string badge = "unset";
    std::vector<std::pair<size_t, bool>> rowButtons;
    std::vector<std::string> panels;
    std::vector<std::string> sheets;
    std::string sheetIcon;
    bool noticeVisible = false;
    int sheetsEnded = 0;
    std::vector<QVSourceAlertInfo> alerts;
    int broughtToFront = 0;
    int activated = 0;
};

class Delegate : public QVSourceFileViewControllerDelegate {
public:
    void QVSourceFileViewControllerDidUpdateSelection(QVSourceFileViewController&) override
    {
        ++selectionNotices;
    }
    bool isConverting() const override { return converting; }
    void support_TechnicalSupport() override { answers.push_back("support"); }
    void support_openInAppStore() override { answers.push_back("review"); }

    int selectionNotices = 0;
    bool converting = false;
    std::vector<std::string> answers;
};

std::string fixture(const std::string& name)
{
    return std::string(VC_FIXTURES_DIR) + "/items/" + name;
}

void copyFile(const std::string& from, const std::string& to)
{
    std::ifstream in(from, std::ios::binary);
    std::ofstream out(to, std::ios::binary);
    out << in.rdbuf();
}

// controller_ must stay the last member: it is built from view_ and clock_, and it goes first at
// the end, while the delegate it was given is still alive.
class ListTest : public ::testing::Test {
protected:
    ListTest() : config_(home_.path()), controller_(view_, clock_)
    {
        controller_.setDelegate(&delegate_);
        QVLauncher::setCurrent(&launcher_);
    }
    // The current launcher is shared beyond this fixture, so it is cleared before launcher_ is
    // destroyed; a later test could otherwise reach a dead object.
    ~ListTest() override { QVLauncher::setCurrent(nullptr); }

    // A copy of a fixture named name in the test's folder: "plain" (a PDF), "locked" (user
    // password "user"), "noprint" (forbids printing), "text" (not a PDF).
    std::string file(const std::string& name, const std::string& kind = "plain")
    {
        const std::map<std::string, std::string> sources = {{"plain", "plain.pdf"},
                                                            {"locked", "user-password.pdf"},
                                                            {"noprint", "owner-no-print.pdf"},
                                                            {"text", "text-named.pdf"}};
        const std::string path = folder_ / name;
        // at() throws for an unknown kind, so a mistyped one fails the test instead of copying
        // something else. A name used twice overwrites the earlier file.
        copyFile(fixture(sources.at(kind)), path);
        return path;
    }

    // The listed files' names, in order.
    std::vector<std::string> names() const
    {
        std::vector<std::string> listed;
        for (const auto& item : controller_.sourceItems()) {
            // Cuts after the last slash: "/t/a.pdf" gives "a.pdf". Without a slash npos + 1 wraps
            // to 0 and the whole path is kept.
            listed.push_back(item->sourcePath().substr(item->sourcePath().rfind('/') + 1));
        }
        return listed;
    }

    // Plain files pass the check without a sheet, so they are listed on return and the clock need
    // not move. That holds while no sheet is open; during one the batch waits.
    void listNow(const std::vector<std::string>& files)
    {
        std::vector<std::string> paths;
        for (const std::string& name : files) {
            paths.push_back(file(name));
        }
        controller_.addFilesToCheckQueue(paths);
    }

    testsupport::TempFolder home_{"list-home"};
    testsupport::TempFolder folder_{"list-files"};
    apptest::ScopedConfigHome config_;
    RecordingListView view_;
    QVManualDelayedCalls clock_;
    Delegate delegate_;
    QVRecordingLauncher launcher_;
    QVSourceFileViewController controller_;
};

using Names = std::vector<std::string>;

TEST_F(ListTest, StartsEmptyWithItsMessageAndNoBadge)
{
    EXPECT_EQ(controller_.numberOfRows(), 0u);
    EXPECT_FALSE(view_.emptyMessageHidden);
    EXPECT_FALSE(view_.removeButtonsEnabled);
    EXPECT_EQ(view_.badge, "");
}

TEST_F(ListTest, OpenPanelFilesAreListedAtTheEndAfterTheStep)
{
    listNow({"x.pdf"});
    controller_.sourceFileBrowse();
    ASSERT_EQ(view_.panels, Names{"Select PDF files for conversion:|Select"});
    // gone.pdf is never written. It has to drop out without holding up the files around it.
    controller_.openPanelDidEnd(
        1, {file("a.pdf"), folder_ / "gone.pdf", file("b.pdf"), file("c.pdf")});
    // Unlike a direct call of addFilesToCheckQueue, the panel's files wait for the clock, so x.pdf
    // is still alone.
    EXPECT_EQ(controller_.numberOfRows(), 1u);
    clock_.advance(0.6);
    EXPECT_EQ(names(), Names({"x.pdf", "a.pdf", "b.pdf", "c.pdf"}));
    EXPECT_TRUE(view_.emptyMessageHidden);
    EXPECT_TRUE(view_.removeButtonsEnabled);
    EXPECT_EQ(view_.badge, "4");

    // Any other answer of the panel adds nothing.
    controller_.openPanelDidEnd(0, {file("d.pdf")});
    EXPECT_EQ(controller_.numberOfRows(), 4u);
}

TEST_F(ListTest, DropBetweenRowsListsTheBatchAsOneBlockAskingForTheLastFileFirst)
{
    listNow({"x.pdf", "y.pdf"});
    QVSourceDragInfo drag;
    drag.hasFileNames = true;
    // Two locked files make the order of checking visible: the sheet for c.pdf comes before the
    // one for b.pdf, though the block is listed as a, b, c.
    drag.filePaths = {file("a.pdf"), file("b.pdf", "locked"), file("c.pdf", "locked")};
    EXPECT_EQ(controller_.validateDrop(drag, 1, false), QVSourceDragOperation::Copy);
    EXPECT_EQ(view_.activated, 1);
    EXPECT_TRUE(controller_.acceptDrop(drag, 1, false));
    EXPECT_EQ(view_.broughtToFront, 1);
    ASSERT_EQ(view_.sheets, Names{"password:c.pdf"});
    EXPECT_EQ(view_.sheetIcon, "icon_pdf_pw");
    controller_.finishInputPassword("user");
    EXPECT_EQ(view_.sheetsEnded, 1);
    EXPECT_EQ(names(), Names({"x.pdf", "y.pdf"})); // the next step waits 0.6 s
    // 0.5 s falls short of the wait and the further 0.1 s completes it, which pins the delay from
    // both sides.
    clock_.advance(0.5);
    EXPECT_EQ(view_.sheets.size(), 1u);
    clock_.advance(0.1);
    ASSERT_EQ(view_.sheets, Names({"password:c.pdf", "password:b.pdf"}));
    controller_.finishInputPassword("user");
    clock_.advance(0.6);
    EXPECT_EQ(names(), Names({"x.pdf", "a.pdf", "b.pdf", "c.pdf", "y.pdf"}));
    EXPECT_EQ(*controller_.sourceItems()[2]->sourcePassword(), "user");
}

TEST_F(ListTest, DamagedMiddleFileIsDiscardedAndTheOthersListedAsOneBlock)
{
    listNow({"x.pdf"});
    // b.pdf holds the text fixture, so the content and not the name has to decide.
    controller_.addFilesToCheckQueue({file("a.pdf"), file("b.pdf", "text"), file("c.pdf")});
    ASSERT_EQ(view_.sheets, Names{"unsupported:b.pdf"});
    EXPECT_EQ(view_.sheetIcon, "icon_unknown");
    controller_.openCheckSourceItem();
    EXPECT_EQ(launcher_.opened, Names{folder_ / "b.pdf"});
    controller_.discardUnsupportedFile();
    clock_.advance(0.6);
    EXPECT_EQ(names(), Names({"x.pdf", "a.pdf", "c.pdf"}));
}

// Files that are no PDFs or are damaged beyond opening end in the unsupported sheet, never in
// the list; a PDF with a damaged table still opens and is listed.
TEST_F(ListTest, FilesThatDoNotOpenAreNeverListed)
{
    const std::vector<std::pair<std::string, bool>> cases = {{"text-named.pdf", false},
                                                             {"truncated.pdf", false},
                                                             {"damaged-xref.pdf", true}};
    for (const auto& [name, listed] : cases) {
        SCOPED_TRACE(name);
        controller_.sourceFileRemoveAllFromQueue();
        view_.sheets.clear();
        const std::string path = folder_ / name;
        copyFile(fixture(name), path);
        controller_.addFilesToCheckQueue({path});
        if (!listed) {
            EXPECT_EQ(view_.sheets, Names{"unsupported:" + name});
            controller_.discardUnsupportedFile();
            clock_.advance(0.6);
        }
        EXPECT_EQ(controller_.numberOfRows(), listed ? 1u : 0u);
        // A check still open here would make the next case's file wait behind it.
        EXPECT_FALSE(controller_.isChecking());
    }
}

TEST_F(ListTest, FileAddedTwiceIsListedTwice)
{
    const std::string a = file("a.pdf");
    controller_.addFilesToCheckQueue({a});
    controller_.addFilesToCheckQueue({a});
    EXPECT_EQ(names(), Names({"a.pdf", "a.pdf"}));
    // The references are compared, not the paths: the two rows have separate items and so can hold
    // separate settings.
    EXPECT_NE(controller_.sourceItems()[0], controller_.sourceItems()[1]);
}

TEST_F(ListTest, FolderListsItsPdfsAndRaisesTheSheetForItsOtherFiles)
{
    const std::string sub = folder_ / "batch";
    ASSERT_EQ(mkdir(sub.c_str(), 0700), 0);
    copyFile(fixture("plain.pdf"), sub + "/p1.pdf");
    copyFile(fixture("plain.pdf"), sub + "/p2.pdf");
    std::ofstream(sub + "/notes.txt") << "notes";
    controller_.addFilesToCheckQueue({sub});
    // The folder stands for its contents: its PDFs pass, and notes.txt is questioned like a file
    // added by itself.
    ASSERT_EQ(view_.sheets, Names{"unsupported:notes.txt"});
    controller_.discardUnsupportedFile();
    clock_.advance(0.6);
    EXPECT_EQ(names(), Names({"p1.pdf", "p2.pdf"}));
}

TEST_F(ListTest, PrintRestrictedFileIsListedWithAnEmptyPassword)
{
    controller_.addFilesToCheckQueue({file("n.pdf", "noprint")});
    ASSERT_EQ(view_.sheets, Names{"password:n.pdf"});
    // This file accepts an empty password yet still raises the sheet; for a file locked by a user
    // password the same empty answer is refused.
    controller_.finishInputPassword("");
    clock_.advance(0.6);
    ASSERT_EQ(names(), Names{"n.pdf"});
    ASSERT_TRUE(controller_.sourceItems()[0]->sourcePassword().has_value());
    EXPECT_EQ(*controller_.sourceItems()[0]->sourcePassword(), "");
}

TEST_F(ListTest, LockedFileNeedsItsPasswordAndCancellingDropsIt)
{
    controller_.addFilesToCheckQueue({file("l.pdf", "locked")});
    // A refused answer shows the notice and keeps the sheet open. Typing hides the notice again,
    // so the second pass shows that it is raised anew.
    for (const char* wrong : {"", "wrong"}) {
        controller_.finishInputPassword(wrong);
        EXPECT_TRUE(view_.noticeVisible) << wrong;
        controller_.controlTextDidChange();
        EXPECT_FALSE(view_.noticeVisible);
    }
    EXPECT_EQ(view_.sheetsEnded, 0);
    controller_.finishInputPassword("user");
    clock_.advance(0.6);
    ASSERT_EQ(names(), Names{"l.pdf"});
    EXPECT_EQ(*controller_.sourceItems()[0]->sourcePassword(), "user");

    controller_.addFilesToCheckQueue({file("m.pdf", "locked")});
    controller_.cancelInputPassword();
    clock_.advance(0.6);
    EXPECT_EQ(names(), Names{"l.pdf"});
    EXPECT_FALSE(controller_.isChecking());
}

// dropRow counts in the list as it is before the move: the rows go in above it, and 4 is the end
// of a four-file list.
struct MoveCase {
    std::vector<size_t> dragged;
    size_t dropRow;
    Names expected;
};

TEST_F(ListTest, RowMovesReorderAsOneBlock)
{
    // Dragged rows above the drop row shift the target: for {0, 2} at 4, taking out a and c leaves
    // b and d, and the block goes in at 4 - 2 = 2, giving b, d, a, c. For {1, 3} at 1 no dragged
    // row lies above, so the block goes in at 1.
    const std::vector<MoveCase> table = {
        {{0}, 3, {"b.pdf", "c.pdf", "a.pdf", "d.pdf"}},
        {{3}, 0, {"d.pdf", "a.pdf", "b.pdf", "c.pdf"}},
        {{0, 2}, 4, {"b.pdf", "d.pdf", "a.pdf", "c.pdf"}},
        {{1, 3}, 1, {"a.pdf", "b.pdf", "d.pdf", "c.pdf"}},
        {{1}, 1, {"a.pdf", "b.pdf", "c.pdf", "d.pdf"}},
    };
    for (const MoveCase& c : table) {
        SCOPED_TRACE(c.dropRow);
        controller_.sourceFileRemoveAllFromQueue();
        listNow({"a.pdf", "b.pdf", "c.pdf", "d.pdf"});
        QVSourceDragInfo drag;
        drag.movedRows = controller_.writeRowsWithIndexes(c.dragged);
        EXPECT_EQ(controller_.validateDrop(drag, c.dropRow, false), QVSourceDragOperation::Move);
        EXPECT_EQ(controller_.validateDrop(drag, c.dropRow, true), QVSourceDragOperation::None);
        // A drop that leaves the order unchanged, as {1} at 1 does, is accepted too.
        EXPECT_TRUE(controller_.acceptDrop(drag, c.dropRow, false));
        EXPECT_EQ(names(), c.expected);
        // The payload is spent: dropping it again changes nothing.
        EXPECT_FALSE(controller_.acceptDrop(drag, 0, false));
        EXPECT_EQ(names(), c.expected);
    }
}

TEST_F(ListTest, ForeignOrStaleMovePayloadIsRefusedAndChangesNothing)
{
    listNow({"a.pdf", "b.pdf", "c.pdf"});
    const Names before = names();
    const std::string real = controller_.writeRowsWithIndexes({0});
    // Replaces what follows the last colon with 7, a row that a list of three files does not have.
    std::string forged = real.substr(0, real.rfind(':') + 1) + "7";
    std::string otherList = "1:0x1:0:1:0";
    for (const std::string& payload : {forged, otherList, std::string(), std::string("0")}) {
        SCOPED_TRACE(payload);
        QVSourceDragInfo drag;
        drag.movedRows = payload;
        // acceptDrop has to refuse by itself and not lean on an earlier validateDrop, so both are
        // asked.
        EXPECT_EQ(controller_.validateDrop(drag, 2, false), QVSourceDragOperation::None);
        EXPECT_FALSE(controller_.acceptDrop(drag, 2, false));
        EXPECT_EQ(names(), before);
    }
    // A drag started before the list changed no longer matches it.
    QVSourceDragInfo stale;
    stale.movedRows = real;
    // Row 0 is still a.pdf after this, but the payload was written for the list of three and is
    // refused all the same.
    listNow({"d.pdf"});
    EXPECT_FALSE(controller_.acceptDrop(stale, 3, false));
    EXPECT_EQ(names(), Names({"a.pdf", "b.pdf", "c.pdf", "d.pdf"}));
    // A drag carrying nothing the list takes.
    EXPECT_EQ(controller_.validateDrop(QVSourceDragInfo(), 0, false), QVSourceDragOperation::None);
    EXPECT_FALSE(controller_.acceptDrop(QVSourceDragInfo(), 0, false));
    // Rows the list does not hold make no payload.
    EXPECT_EQ(controller_.writeRowsWithIndexes({9}), "");
}

TEST_F(ListTest, FilesDroppedOntoARowAreRefused)
{
    listNow({"x.pdf", "y.pdf"});
    QVSourceDragInfo drag;
    drag.hasFileNames = true;
    drag.filePaths = {file("a.pdf")};
    EXPECT_EQ(controller_.validateDrop(drag, 1, true), QVSourceDragOperation::None);
    EXPECT_FALSE(controller_.acceptDrop(drag, 1, true));
    // Well past the 0.6 s step, so a batch queued in spite of the refusal would show up.
    clock_.advance(1);
    EXPECT_EQ(names(), Names({"x.pdf", "y.pdf"}));
}

TEST_F(ListTest, RemovalKeepsTheSelectedRowNumber)
{
    listNow({"a.pdf", "b.pdf", "c.pdf"});
    view_.selection = {2};
    controller_.sourceFileRemoveItemFromQueue();
    EXPECT_EQ(names(), Names({"a.pdf", "b.pdf"}));
    // Row 2 no longer exists in a list of two, so the selection falls back to the last row, 1.
    EXPECT_EQ(view_.selection, std::vector<size_t>{1});
    EXPECT_EQ(view_.removed.back(), std::vector<size_t>{2});
    EXPECT_EQ(controller_.selectedItem(), controller_.sourceItems()[1]);

    view_.selection = {0};
    controller_.QVSourceTableCellViewDidPressRemove(0);
    EXPECT_EQ(names(), Names{"b.pdf"});
    // The number stays 0 and now means b.pdf, which has moved up.
    EXPECT_EQ(view_.selection, std::vector<size_t>{0});

    // Removing what is not listed does nothing.
    const size_t removals = view_.removed.size();
    // This item is made straight from a path and was never added; the unchanged count shows that
    // the view is not even asked to remove an empty set.
    controller_.removeItemsFromTable(
        {std::shared_ptr<QVSourceFileItem>(QVSourceFileItem::initWithPath(file("z.pdf")))});
    EXPECT_EQ(view_.removed.size(), removals);

    controller_.sourceFileRemoveAllFromQueue();
    EXPECT_EQ(controller_.numberOfRows(), 0u);
    EXPECT_TRUE(view_.selection.empty());
    EXPECT_FALSE(view_.emptyMessageHidden);
    EXPECT_FALSE(view_.removeButtonsEnabled);
    EXPECT_EQ(view_.badge, "");
}

// A batch arriving while a sheet of an earlier batch is open waits behind it: the earlier
// batch is listed whole and in place, then the later one.
TEST_F(ListTest, BatchDuringASheetWaitsBehindTheEarlierBatch)
{
    listNow({"x.pdf", "y.pdf"});
    controller_.addFilesToCheckQueue({file("a.pdf"), file("l.pdf", "locked")});
    ASSERT_EQ(view_.sheets, Names{"password:l.pdf"});
    controller_.addFilesToCheckQueue({file("b.pdf")});
    QVSourceDragInfo drag;
    drag.hasFileNames = true;
    drag.filePaths = {file("d.pdf")};
    EXPECT_TRUE(controller_.acceptDrop(drag, 1, false)); // between x and y
    controller_.openPanelDidEnd(1, {file("e.pdf")});
    // Time alone frees nothing: five seconds cover several steps, but the queue waits for the
    // answer to the sheet.
    clock_.advance(5);
    EXPECT_EQ(names(), Names({"x.pdf", "y.pdf"}));
    EXPECT_EQ(view_.sheets.size(), 1u);
    controller_.finishInputPassword("user");
    clock_.advance(0.6);
    // a and l go to the end, then b; d goes in at row 1 between x and y; e comes last. One step
    // serves the four batches, as the later three raise no sheet.
    EXPECT_EQ(names(), Names({"x.pdf", "d.pdf", "y.pdf", "a.pdf", "l.pdf", "b.pdf", "e.pdf"}));
    EXPECT_FALSE(controller_.isChecking());
}

TEST_F(ListTest, RowsFollowTheirItemsAndSelectionNoticesReachTheDelegate)
{
    listNow({"a.pdf", "b.pdf"});
    const QVSourceTableCellContent row = controller_.rowContent(1);
    EXPECT_EQ(row.title, "b.pdf");
    EXPECT_EQ(row.sourceIcon, "icon_pdf");
    EXPECT_EQ(row.conversionInfo, "All Pages, XLSX, Ready!");
    EXPECT_EQ(row.statusImage, kQVStatusPendingImage);
    EXPECT_EQ(controller_.rowContent(5).title, "");

    controller_.applyFormatToAllData("Microsoft Word(.docx)");
    EXPECT_EQ(controller_.rowContent(0).conversionInfo, "All Pages, DOCX, Ready!");
    EXPECT_EQ(controller_.sourceItems()[1]->settings_outputFormat(), "Microsoft Word(.docx)");

    controller_.selectTableRowWithItem(controller_.sourceItems()[1]);
    EXPECT_EQ(view_.selection, std::vector<size_t>{1});
    // The recording view does not report its own selection changes, so the test sends the notice a
    // table would send.
    controller_.tableViewSelectionDidChange();
    EXPECT_EQ(delegate_.selectionNotices, 1);

    controller_.rowHoverDidChange(1, true);
    EXPECT_TRUE(controller_.rowRemoveButtonVisible(1));
    EXPECT_EQ(controller_.hoverItem(), controller_.sourceItems()[1]);
    // The pointer reaches row 0 without a notice that it left row 1; the controller hides the old
    // button before it shows the new one.
    controller_.rowHoverDidChange(0, true);
    EXPECT_FALSE(controller_.rowRemoveButtonVisible(1));
    EXPECT_EQ(view_.rowButtons,
              (std::vector<std::pair<size_t, bool>>{{1, true}, {1, false}, {0, true}}));
}

TEST_F(ListTest, OptionsAppliedToAllAreCopiesOfTheGivenItemListedAmongThem)
{
    listNow({"a.pdf", "b.pdf", "c.pdf"});
    // The source is itself in the list, so it is both origin and target, and its own values have
    // to survive.
    const auto source = controller_.sourceItems()[1];
    source->convertOpts()->imageDPI = 144;
    source->convertOpts()->excelOptions->allInOneSheet = true;
    controller_.applyConvertOptsToAllData(source);
    std::vector<const QVPDFOptions*> records;
    for (const auto& item : controller_.sourceItems()) {
        EXPECT_EQ(item->convertOpts()->imageDPI, 144);
        EXPECT_TRUE(item->convertOpts()->excelOptions->allInOneSheet);
        records.push_back(item->convertOpts());
    }
    // The records and their nested Excel options must be distinct objects; with a shared one, a
    // later change to one file would alter the others.
    EXPECT_NE(records[0], records[1]);
    EXPECT_NE(records[1], records[2]);
    EXPECT_NE(records[0]->excelOptions, records[1]->excelOptions);
}

TEST_F(ListTest, RowsShowProgressOnlyWhileTheManagerConverts)
{
    listNow({"a.pdf", "b.pdf"});
    const auto a = controller_.sourceItems()[0];
    // The delegate reports no running conversion, so this progress is ignored.
    controller_.updateConversion(a, 40);
    EXPECT_FALSE(controller_.rowProgress(0).busy);

    delegate_.converting = true;
    controller_.updateConversion(a, 40);
    EXPECT_TRUE(controller_.rowProgress(0).busy);
    EXPECT_EQ(controller_.rowProgress(0).progress, 40);
    EXPECT_FALSE(controller_.rowProgress(1).busy);

    // Above 99 the row is refilled from its item: the output now exists.
    const std::string output = folder_ / "a.xlsx";
    std::ofstream(output) << "x";
    // Setting the path on the item does not touch the row, whose content was filled earlier; it
    // changes when updateConversion passes 99, so 99 itself still shows pending.
    a->setOutputPath(output);
    EXPECT_EQ(controller_.rowContent(0).statusImage, kQVStatusPendingImage);
    controller_.updateConversion(a, 99);
    EXPECT_EQ(controller_.rowContent(0).statusImage, kQVStatusPendingImage);
    controller_.updateConversion(a, 100);
    EXPECT_EQ(controller_.rowContent(0).statusImage, kQVStatusSuccessImage);
    EXPECT_TRUE(controller_.rowContent(0).outputEnabled);

    // No item means no row is being converted, even while the delegate still reports a conversion.
    controller_.updateConversion(nullptr, 0);
    EXPECT_FALSE(controller_.rowProgress(0).busy);

    controller_.resetBeforeConversion();
    EXPECT_FALSE(a->outputPath().has_value());
    EXPECT_EQ(controller_.rowContent(0).statusImage, kQVStatusPendingImage);
}

// The manager holds its own references: a file removed while it converts lives on, a file added
// meanwhile is listed, and no row shows the removed file's progress.
TEST_F(ListTest, AddingAndRemovingDuringAConversion)
{
    listNow({"a.pdf", "b.pdf"});
    std::vector<QVSourceItemRef> snapshot = controller_.sourceItems();
    delegate_.converting = true;
    controller_.updateConversion(snapshot[0], 10);
    controller_.removeItemsFromTable({snapshot[0]});
    listNow({"c.pdf"});
    controller_.updateConversion(snapshot[0], 60);
    for (size_t row = 0; row < controller_.numberOfRows(); ++row) {
        EXPECT_FALSE(controller_.rowProgress(row).busy);
    }
    snapshot[0]->setOutputPath(folder_ / "a.xlsx");
    controller_.updateConversion(snapshot[0], 100);
    EXPECT_EQ(names(), Names({"b.pdf", "c.pdf"}));
    // What is left is the snapshot's own reference: the controller has let go of the item, also
    // where it tracks progress.
    EXPECT_EQ(snapshot[0].use_count(), 1);
}

TEST_F(ListTest, RevealOpensTheFileFolderAndOutputOnlyWhenItExists)
{
    listNow({"a.pdf"});
    controller_.sourceFileRevealInFinder(); // nothing selected
    EXPECT_TRUE(launcher_.opened.empty());
    view_.selection = {0};
    controller_.sourceFileRevealInFinder();
    // out-a.xlsx is never created, so the reveal below adds nothing and the single entry comes
    // from the source file.
    controller_.sourceItems()[0]->setOutputPath(folder_ / "out-a.xlsx");
    controller_.outputFileRevealInFinder();
    EXPECT_EQ(launcher_.opened, Names{folder_.path()});
    view_.clicked = 0;
    controller_.sourceItems()[0]->setOutputPath(folder_ / "a.pdf");
    controller_.outputFileClickedRevealInFinder_Clicked();
    EXPECT_EQ(launcher_.opened, Names({folder_.path(), folder_.path()}));
}

TEST_F(ListTest, RowButtonsOpenAndRevealWhatExists)
{
    listNow({"a.pdf"});
    const auto a = controller_.sourceItems()[0];
    controller_.btn_openOutputPressed(0); // no output yet
    a->setOutputPath(folder_ / "gone.xlsx");
    controller_.btn_openOutputPressed(0);
    controller_.btn_showOutputPressed(0);
    controller_.btn_openSourcePressed(7);
    EXPECT_TRUE(launcher_.opened.empty());
    a->setOutputPath(folder_ / "a.pdf");
    controller_.btn_openSourcePressed(0);
    controller_.btn_showSourcePressed(0);
    controller_.btn_openOutputPressed(0);
    controller_.btn_showOutputPressed(0);
    // Opening hands over the file itself, showing hands over its folder.
    EXPECT_EQ(launcher_.opened,
              Names({folder_ / "a.pdf", folder_.path(), folder_ / "a.pdf", folder_.path()}));
}

TEST_F(ListTest, FeedbackAlertHasThreeButtonsAndPassesTheAnswers)
{
    controller_.showHelpAction();
    ASSERT_EQ(view_.alerts.size(), 1u);
    EXPECT_EQ(view_.alerts[0].message, "Technical Support");
    EXPECT_EQ(view_.alerts[0].buttons,
              Names({"\u2709\uFE0F Contact Us", "\u2764\uFE0F Write a Review", "Cancel"}));
    EXPECT_NE(view_.alerts[0].informativeText.find("\n\n If you enjoy"), std::string::npos);
    // The codes follow the order of the buttons: 1000 is support, 1001 the review, and 1002,
    // Cancel, sends nothing.
    for (int response : {1000, 1001, 1002}) {
        controller_.feedbackAlertDidEnd(response);
    }
    EXPECT_EQ(delegate_.answers, Names({"support", "review"}));
}

// A step scheduled before the controller went does nothing afterwards.
TEST(QVSourceFileViewControllerLifetime, PendingStepAfterTheControllerIsGone)
{
    testsupport::TempFolder home("list-home");
    apptest::ScopedConfigHome config(home.path());
    RecordingListView view;
    QVManualDelayedCalls clock;
    {
        // The inner block ends the controller while the view and clock live on, as the pending
        // step must meet it already gone.
        QVSourceFileViewController controller(view, clock);
        controller.openPanelDidEnd(1, {std::string(VC_FIXTURES_DIR) + "/items/plain.pdf"});
    }
    // The step is still held by the clock and not withdrawn with the controller, so it has to find
    // out by itself that its owner is gone.
    EXPECT_EQ(clock.pendingCount(), 1u);
    clock.advance(1);
    EXPECT_EQ(clock.pendingCount(), 0u);
}

} // namespace
