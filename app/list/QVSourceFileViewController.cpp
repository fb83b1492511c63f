/*
 * Keeps the rows of a batch list and drives a passive view from them. Batches of files are checked
 * one at a time from the front of a queue: an invalid or locked file opens a sheet and stops the
 * loop, and the sheet's answer schedules the next step. When the queue is empty, the accepted
 * files are listed together and the next waiting batch starts. items_, contents_ and progress_ run
 * parallel by row, so each insertion or removal changes all three and calls listChanged before the
 * view is told. Nothing is locked; the calls belong on one thread.
 */
#include "app/list/QVSourceFileViewController.h"

#include <sys/stat.h>

#include <algorithm>

#include "app/items/QVCPDFUtilities.h"
#include "app/items/QVSourceFileItem.h"
#include "app/list/QVDelayedCalls.h"
#include "app/list/QVSourceFileListView.h"
#include "app/utilities/QVLocalized.h"
#include "converter/base/options/QVPDFOptions.h"
#include "platform/launcher/QVLauncher.h"

namespace {

// "/a/b.pdf" gives "b.pdf"; a path without a slash comes back whole, and one ending in a slash
// gives an empty string.
std::string lastComponent(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// "/a/b.pdf" gives "/a", and "/b.pdf" gives "/", where cutting at the slash would leave nothing. A
// bare "b.pdf" gives an empty string, which revealPath takes as no folder to open.
std::string folderOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        return std::string();
    }
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// stat follows symbolic links, so a link whose target is gone counts as missing. A folder counts
// as existing.
bool existsAt(const std::string& path)
{
    struct stat st;
    return !path.empty() && stat(path.c_str(), &st) == 0;
}

} // namespace

QVSourceFileViewController::QVSourceFileViewController(QVSourceFileListView& view,
                                                       QVDelayedCalls& delayedCalls)
    : view_(view), delayedCalls_(delayedCalls), alive_(std::make_shared<bool>(true))
{
    // Calls the view from inside the constructor, so the view must already accept calls. It and
    // delayedCalls are abstract and held by reference, so both must outlive the controller.
    setup();
}

// Pending delayed steps hold only a weak reference to alive_, so they do nothing once the
// controller is gone.
QVSourceFileViewController::~QVSourceFileViewController() = default;

void QVSourceFileViewController::setup()
{
    items_.clear();
    contents_.clear();
    progress_.clear();
    readyToAddItems_.clear();
    checkedItems_.clear();
    listChanged();
    view_.reloadRows();
    showOrHiddenEmptyMsg(false);
}

// ---------------------------------------------------------------------------------------------
// Adding and checking

void QVSourceFileViewController::sourceFileBrowse()
{
    // The check of an earlier batch is left alone: the panel's files wait behind it.
    view_.showOpenPanel(qv_sharedLocalized("Select PDF files for conversion:"),
                        qv_sharedLocalized("Select"));
}

void QVSourceFileViewController::openPanelDidEnd(int response,
                                                 const std::vector<std::string>& paths)
{
    // Only 1 means that files were chosen; with other answers the paths are ignored.
    if (response != 1) {
        return;
    }
    Batch batch;
    for (const std::string& path : paths) {
        // A path that yields no item is dropped. Even a batch left empty goes on to startBatch,
        // where it ends without listing anything.
        if (auto item = QVSourceFileItem::initWithPath(path)) {
            batch.items.push_back(std::move(item));
        }
    }
    startBatch(std::move(batch), true);
}

// One path may yield several items here. Unless another batch is under way, the check runs before
// this returns, so a sheet can open inside the call.
void QVSourceFileViewController::addFilesToCheckQueue(const std::vector<std::string>& paths)
{
    Batch batch;
    for (const std::string& path : paths) {
        for (auto& item : QVSourceFileItem::CreateSourceItemsOfFileOrDirectoryAtPath(path)) {
            batch.items.push_back(std::move(item));
        }
    }
    startBatch(std::move(batch), false);
}

// The queue, the checked items, the target row and the sheet state exist once, so a batch that
// arrives during a check has to wait. A waiting batch without a row takes the end of the list as
// it stands when its turn comes, not when it was handed in.
void QVSourceFileViewController::startBatch(Batch batch, bool afterStep)
{
    if (checking_) {
        waitingBatches_.push_back(std::move(batch));
        return;
    }
    checking_ = true;
    readyToAddIndex_ = batch.row ? int64_t(*batch.row) : int64_t(items_.size());
    // The queue holds the batch last file first, so that inserting each checked file at the
    // same row lists the batch in its own order.
    readyToAddItems_.assign(batch.items.rbegin(), batch.items.rend());
    checkedItems_.clear();
    // With afterStep the first check, and so the first sheet it may open, comes a delay later
    // instead of inside the panel's answer.
    if (afterStep) {
        scheduleContinue();
    } else {
        continueCheckPDFPassword();
    }
}

void QVSourceFileViewController::beginNextBatch()
{
    // The view calls made while a batch is being listed may already have started another one,
    // hence the test of checking_. Otherwise each finished batch starts the next through
    // startBatch and continueCheckPDFPassword, until none waits or a sheet opens.
    if (checking_ || waitingBatches_.empty()) {
        return;
    }
    Batch next = std::move(waitingBatches_.front());
    waitingBatches_.pop_front();
    startBatch(std::move(next), false);
}

// Works from the front of the queue until a file needs an answer. That file stays at the front
// while its sheet is open, and the answer takes it off. With a sheet open or no batch in progress
// this returns at once, so a delayed step that comes late does nothing.
void QVSourceFileViewController::continueCheckPDFPassword()
{
    if (sheetOpen_ || !checking_) {
        return;
    }
    while (!readyToAddItems_.empty()) {
        const QVSourceItemRef item = readyToAddItems_.front();
        if (!QVCPDFUtilities::isPDFDocumentValidAtPath(item->sourcePath())) {
            showSheetFileUnsupported(item);
            return;
        }
        // Asked only after the validity test, so a file that fails both gets the unsupported sheet
        // and not a password request.
        if (QVCPDFUtilities::isPDFDocumentLockPritingAtPath(item->sourcePath())) {
            showSheetInputPassword(item);
            return;
        }
        checkedItems_.push_back(item);
        readyToAddItems_.erase(readyToAddItems_.begin());
    }
    // Cleared before the files are listed, so that a batch handed in from one of the view calls
    // below starts at once. Such a batch uses checkedItems_ itself, which is why the finished
    // items first move to a local vector and the member is emptied.
    checking_ = false;
    if (!checkedItems_.empty()) {
        // The list may have shrunk while a sheet was open: row 5, noted when five files were
        // listed, becomes row 3 if two have been removed since.
        if (int64_t(items_.size()) < readyToAddIndex_) {
            readyToAddIndex_ = int64_t(items_.size());
        }
        const std::vector<QVSourceItemRef> checked = std::move(checkedItems_);
        checkedItems_.clear();
        addSourceItemsToTable(checked, size_t(std::max<int64_t>(readyToAddIndex_, 0)));
    }
    beginNextBatch();
}

void QVSourceFileViewController::scheduleContinue()
{
    // The callback tests this pointer before it touches the controller, whose address may no
    // longer be valid by then. Capturing a shared pointer instead would keep the flag alive and
    // make the test pass every time.
    std::weak_ptr<bool> alive = alive_;
    delayedCalls_.callAfter(kCheckDelaySeconds, [this, alive] {
        if (alive.lock()) {
            continueCheckPDFPassword();
        }
    });
}

void QVSourceFileViewController::endSheetAndContinue()
{
    // Lowered first: the scheduled step returns at once while this is set, and a second answer to
    // the same sheet is ignored once it is not. The next check is scheduled and not called, so a
    // following sheet does not open inside this answer.
    sheetOpen_ = false;
    view_.endSheet();
    scheduleContinue();
}

void QVSourceFileViewController::showSheetFileUnsupported(const QVSourceItemRef& item)
{
    // The three members are set before the view is called, so that a view answering from inside
    // showUnsupportedSheet finds its answer accepted. passwordSheet_ decides which of the sheet
    // actions count. showSheetInputPassword keeps the same order.
    readyToCheckItem_ = item;
    sheetOpen_ = true;
    passwordSheet_ = false;
    view_.showUnsupportedSheet(
        {"icon_unknown", lastComponent(item->sourcePath()), item->fileSizeString()});
}

void QVSourceFileViewController::showSheetInputPassword(const QVSourceItemRef& item)
{
    readyToCheckItem_ = item;
    sheetOpen_ = true;
    passwordSheet_ = true;
    view_.showPasswordSheet(
        {item->sourceFileIcon(), lastComponent(item->sourcePath()), item->fileSizeString()});
}

void QVSourceFileViewController::discardUnsupportedFile()
{
    // While the unsupported sheet is open its file is at the front of the queue. Without this test
    // a stray call would drop a file not yet checked, or erase from an empty vector.
    if (!sheetOpen_ || passwordSheet_) {
        return;
    }
    readyToAddItems_.erase(readyToAddItems_.begin());
    endSheetAndContinue();
}

// readyToCheckItem_ is not cleared when a sheet closes, so this opens the file of the latest
// sheet, and does nothing before the first one.
void QVSourceFileViewController::openCheckSourceItem()
{
    if (readyToCheckItem_) {
        QVLauncher::current().open(readyToCheckItem_->sourcePath());
    }
}

void QVSourceFileViewController::finishInputPassword(const std::string& password)
{
    if (!sheetOpen_ || !passwordSheet_) {
        return;
    }
    const QVSourceItemRef item = readyToAddItems_.front();
    // A password that fails leaves the sheet and the queue as they are, so another can be tried.
    // Only one that unlocks the file is stored on the item.
    if (!QVCPDFUtilities::isUnlockPDFDcoumentAtPath(item->sourcePath(), password)) {
        view_.setPasswordNoticeVisible(true);
        return;
    }
    item->setSourcePassword(password);
    checkedItems_.push_back(item);
    readyToAddItems_.erase(readyToAddItems_.begin());
    endSheetAndContinue();
}

void QVSourceFileViewController::cancelInputPassword()
{
    if (!sheetOpen_ || !passwordSheet_) {
        return;
    }
    // Skips this file alone: those already accepted stay in checkedItems_ and are listed when the
    // batch ends.
    readyToAddItems_.erase(readyToAddItems_.begin());
    endSheetAndContinue();
}

void QVSourceFileViewController::controlTextDidChange()
{
    view_.setPasswordNoticeVisible(false);
}

void QVSourceFileViewController::addSourceItemsToTable(const std::vector<QVSourceItemRef>& items,
                                                       size_t row)
{
    // A row past the end means the end. Null items are skipped and not counted, because added must
    // match the rows really inserted for the shift of the waiting batches below.
    row = std::min(row, items_.size());
    size_t added = 0;
    for (const QVSourceItemRef& item : items) {
        if (!item) {
            continue;
        }
        // Each insertion at the same row pushes the earlier ones down, so the items end up
        // reversed: C, B, A given for row 2 read A, B, C in rows 2 to 4. All three vectors take
        // their entry at the same index, or later rows would show another file's content.
        items_.insert(items_.begin() + ptrdiff_t(row), item);
        contents_.insert(contents_.begin() + ptrdiff_t(row),
                         QVSourceTableCellContent::forItem(*item));
        progress_.insert(progress_.begin() + ptrdiff_t(row), QVSourceRowProgress());
        ++added;
    }
    // A batch waiting to be listed between rows at or below this block keeps its neighbours.
    for (Batch& waiting : waitingBatches_) {
        // Two files added at row 3 move a batch waiting for row 5 to row 7, while one waiting for
        // row 2 stays. A batch without a row needs no shift.
        if (waiting.row && *waiting.row >= row) {
            *waiting.row += added;
        }
    }
    // Read before the reload. Of several selected rows only the last is selected again: rows 1 and
    // 4 come back as row 4 alone.
    const std::vector<size_t> selected = view_.selectedRows();
    listChanged();
    view_.reloadRows();
    // The selection keeps its row number, not its item.
    if (!selected.empty() && selected.back() < items_.size()) {
        view_.selectRows({selected.back()});
    }
    showOrHiddenEmptyMsg(!items_.empty());
}

// Lists the files directly, without the validity and password checks that a batch goes through.
void QVSourceFileViewController::addFileToQueue(const std::string& path, size_t row)
{
    std::vector<QVSourceItemRef> items;
    for (auto& item : QVSourceFileItem::CreateSourceItemsOfFileOrDirectoryAtPath(path)) {
        items.push_back(std::move(item));
    }
    // Given last first, so that the block reads in the folder's order.
    std::reverse(items.begin(), items.end());
    addSourceItemsToTable(items, row);
}

void QVSourceFileViewController::addFilesToQueue(const std::vector<std::string>& paths)
{
    std::vector<QVSourceItemRef> items;
    for (const std::string& path : paths) {
        for (auto& item : QVSourceFileItem::CreateSourceItemsOfFileOrDirectoryAtPath(path)) {
            items.push_back(std::move(item));
        }
    }
    // Reversed across all the paths together, so the files of the first path also come first in
    // the list.
    std::reverse(items.begin(), items.end());
    addSourceItemsToTable(items, items_.size());
}

// ---------------------------------------------------------------------------------------------
// Removing

void QVSourceFileViewController::removeItemsFromTable(const std::vector<QVSourceItemRef>& items)
{
    // Rows are matched by the item reference, not by its path, and gathered in ascending order, as
    // the view's removeRows expects.
    std::vector<size_t> rows;
    for (size_t row = 0; row < items_.size(); ++row) {
        if (std::find(items.begin(), items.end(), items_[row]) != items.end()) {
            rows.push_back(row);
        }
    }
    if (rows.empty()) {
        return;
    }
    // Taken before anything is erased, and kept as a number: with A, B, C, D listed and C
    // selected, removing B selects D. A number past the end becomes the last row: of five rows
    // with row 4 selected, removing rows 3 and 4 selects row 2.
    std::optional<size_t> selected = rowOfItem(selectedItem());
    // From the bottom up, so that the row numbers still to be erased stay right.
    for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
        items_.erase(items_.begin() + ptrdiff_t(*row));
        contents_.erase(contents_.begin() + ptrdiff_t(*row));
        progress_.erase(progress_.begin() + ptrdiff_t(*row));
    }
    if (selected && !items_.empty() && *selected >= items_.size()) {
        selected = items_.size() - 1;
    }
    // The vectors are already settled here, so a view that reads rows back during removeRows gets
    // the new list.
    listChanged();
    view_.removeRows(rows);
    if (selected && !items_.empty()) {
        view_.selectRows({*selected});
    } else {
        view_.selectRows({});
    }
    showOrHiddenEmptyMsg(!items_.empty());
}

void QVSourceFileViewController::sourceFileRemoveItemFromQueue()
{
    removeItemsFromTable(selectedItems());
}

void QVSourceFileViewController::sourceFileRemoveItemFromQueue_Clicked()
{
    if (QVSourceItemRef item = clickedItem()) {
        removeItemsFromTable({item});
    }
}

void QVSourceFileViewController::sourceFileRemoveAllFromQueue()
{
    const std::vector<QVSourceItemRef> all = items_;
    removeItemsFromTable(all);
}

void QVSourceFileViewController::QVSourceTableCellViewDidPressRemove(size_t row)
{
    if (row < items_.size()) {
        removeItemsFromTable({items_[row]});
    }
}

// ---------------------------------------------------------------------------------------------
// Selection, queries and settings

std::vector<QVSourceItemRef> QVSourceFileViewController::selectedItems() const
{
    std::vector<QVSourceItemRef> selected;
    for (size_t row : view_.selectedRows()) {
        // The view's row numbers are not taken on trust: one past the end of the list is skipped.
        if (row < items_.size()) {
            selected.push_back(items_[row]);
        }
    }
    return selected;
}

QVSourceItemRef QVSourceFileViewController::selectedItem() const
{
    const std::vector<QVSourceItemRef> selected = selectedItems();
    // Rows come in ascending order, so with several selected the one furthest down the list
    // counts.
    return selected.empty() ? nullptr : selected.back();
}

QVSourceItemRef QVSourceFileViewController::clickedItem() const
{
    const std::optional<size_t> row = view_.clickedRow();
    return row && *row < items_.size() ? items_[*row] : nullptr;
}

QVSourceItemRef QVSourceFileViewController::hoverItem() const
{
    return hoverRow_ && *hoverRow_ < items_.size() ? items_[*hoverRow_] : nullptr;
}

std::optional<size_t> QVSourceFileViewController::rowOfItem(const QVSourceItemRef& item) const
{
    // Null gives no row, so rowOfItem(selectedItem()) also works when nothing is selected.
    if (!item) {
        return std::nullopt;
    }
    const auto found = std::find(items_.begin(), items_.end(), item);
    if (found == items_.end()) {
        return std::nullopt;
    }
    return size_t(found - items_.begin());
}

void QVSourceFileViewController::selectTableRowWithItem(const QVSourceItemRef& item)
{
    if (const std::optional<size_t> row = rowOfItem(item)) {
        view_.selectRows({*row});
    }
}

void QVSourceFileViewController::reloadTableView()
{
    // Found before the reload and selected again after it; a multiple selection shrinks to its
    // last row. progress_ is not touched, so a running conversion keeps its display.
    const std::optional<size_t> selected = rowOfItem(selectedItem());
    for (size_t row = 0; row < items_.size(); ++row) {
        contents_[row] = QVSourceTableCellContent::forItem(*items_[row]);
    }
    view_.reloadRows();
    view_.selectRows(selected ? std::vector<size_t>{*selected} : std::vector<size_t>{});
}

void QVSourceFileViewController::tableViewSelectionDidChange()
{
    if (delegate_) {
        delegate_->QVSourceFileViewControllerDidUpdateSelection(*this);
    }
}

void QVSourceFileViewController::applyFormatToAllData(const std::string& outputFormatTitle)
{
    for (size_t row = 0; row < items_.size(); ++row) {
        // Set before the content is rebuilt, because forItem builds the row's content from the
        // item.
        items_[row]->setSettings_outputFormat(outputFormatTitle);
        contents_[row] = QVSourceTableCellContent::forItem(*items_[row]);
    }
    view_.reloadRows();
}

// Each listed item gets its own copy of the options, so later changes to one do not reach the
// others. The given item need not be in the list.
void QVSourceFileViewController::applyConvertOptsToAllData(const QVSourceItemRef& item)
{
    if (!item) {
        return;
    }
    for (const QVSourceItemRef& listed : items_) {
        // Copied before the listed record goes, so the given item itself is handled safely.
        listed->setConvertOpts(std::make_unique<QVPDFOptions>(item->convertOpts()));
    }
}

// ---------------------------------------------------------------------------------------------
// Rows

QVSourceTableCellContent QVSourceFileViewController::rowContent(size_t row) const
{
    return row < contents_.size() ? contents_[row] : QVSourceTableCellContent();
}

QVSourceRowProgress QVSourceFileViewController::rowProgress(size_t row) const
{
    return row < progress_.size() ? progress_[row] : QVSourceRowProgress();
}

bool QVSourceFileViewController::rowRemoveButtonVisible(size_t row) const
{
    return hoverRow_ && *hoverRow_ == row;
}

void QVSourceFileViewController::rowHoverDidChange(size_t row, bool inside)
{
    const std::optional<size_t> before = hoverRow_;
    // The pointer may enter a new row before the old one reports its exit. After entering row 3, a
    // late exit from row 2 matches neither branch and row 3 keeps its button.
    if (inside && row < items_.size()) {
        hoverRow_ = row;
    } else if (hoverRow_ == row) {
        hoverRow_.reset();
    }
    if (before == hoverRow_) {
        return;
    }
    if (before && *before < items_.size()) {
        view_.setRowRemoveButtonVisible(*before, false);
    }
    if (hoverRow_) {
        view_.setRowRemoveButtonVisible(*hoverRow_, true);
    }
}

void QVSourceFileViewController::btn_openSourcePressed(size_t row)
{
    if (row < items_.size() && existsAt(items_[row]->sourcePath())) {
        QVLauncher::current().open(items_[row]->sourcePath());
    }
}

void QVSourceFileViewController::btn_showSourcePressed(size_t row)
{
    if (row < items_.size() && existsAt(items_[row]->sourcePath())) {
        revealPath(items_[row]->sourcePath());
    }
}

void QVSourceFileViewController::btn_openOutputPressed(size_t row)
{
    // The order matters: the row must be in range before the item is read, and the output path
    // must be set before it is dereferenced.
    if (row < items_.size() && items_[row]->outputPath() && existsAt(*items_[row]->outputPath())) {
        QVLauncher::current().open(*items_[row]->outputPath());
    }
}

void QVSourceFileViewController::btn_showOutputPressed(size_t row)
{
    if (row < items_.size() && items_[row]->outputPath() && existsAt(*items_[row]->outputPath())) {
        revealPath(*items_[row]->outputPath());
    }
}

// One flag serves both calls: true stands for a list with files, which hides the message and
// enables the remove buttons.
void QVSourceFileViewController::showOrHiddenEmptyMsg(bool hidden)
{
    view_.setEmptyMessageHidden(hidden);
    view_.setRemoveButtonsEnabled(hidden);
}

// Must follow each change to the rows. The hover row is dropped because its number may now belong
// to another item, and the drag payload is dropped with it. An empty list gives an empty badge,
// not "0".
void QVSourceFileViewController::listChanged()
{
    ++listGeneration_;
    activeDragPayload_.clear();
    hoverRow_.reset();
    view_.setBadge(items_.empty() ? std::string() : std::to_string(items_.size()));
}

// ---------------------------------------------------------------------------------------------
// Conversion display

void QVSourceFileViewController::resetBeforeConversion()
{
    for (size_t row = 0; row < items_.size(); ++row) {
        contents_[row] = QVSourceTableCellContent::resetBeforeConversion(*items_[row]);
        progress_[row] = QVSourceRowProgress();
    }
    view_.reloadRows();
}

// Shows progress on the given item's row and sets the others back to the default. A null item, no
// delegate or a delegate that is not converting therefore clears the progress of the whole list.
void QVSourceFileViewController::updateConversion(const QVSourceItemRef& item, double progress)
{
    const bool converting = item && delegate_ && delegate_->isConverting();
    for (size_t row = 0; row < items_.size(); ++row) {
        const QVSourceRowProgress before = progress_[row];
        progress_[row] = QVSourceRowProgress();
        bool refill = false;
        if (converting && items_[row] == item) {
            progress_[row] = {true, progress};
            // Near the end the content is built again from the item: 99.5 does this, 99 does not.
            // Each further call above 99 repeats it.
            refill = progress > 99;
        }
        if (refill) {
            contents_[row] = QVSourceTableCellContent::forItem(*items_[row]);
        }
        // Only rows that changed are redrawn, so a progress step normally refreshes one row and
        // not the whole list.
        if (refill || before.busy != progress_[row].busy ||
            before.progress != progress_[row].progress) {
            view_.refreshRow(row);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Revealing and help

void QVSourceFileViewController::revealPath(const std::string& path) const
{
    // The file's folder is opened: the desktop's openers have no common way to select a file.
    const std::string folder = folderOf(path);
    // A path without a slash has no folder part, and then nothing is opened.
    if (!folder.empty()) {
        QVLauncher::current().open(folder);
    }
}

void QVSourceFileViewController::sourceFileRevealInFinder()
{
    if (QVSourceItemRef item = selectedItem()) {
        revealPath(item->sourcePath());
    }
}

void QVSourceFileViewController::sourceFileRevealInFinder_Clicked()
{
    if (QVSourceItemRef item = clickedItem()) {
        revealPath(item->sourcePath());
    }
}

void QVSourceFileViewController::outputFileRevealInFinder()
{
    QVSourceItemRef item = selectedItem();
    if (item && item->outputPath() && existsAt(*item->outputPath())) {
        revealPath(*item->outputPath());
    }
}

void QVSourceFileViewController::outputFileClickedRevealInFinder_Clicked()
{
    QVSourceItemRef item = clickedItem();
    if (item && item->outputPath() && existsAt(*item->outputPath())) {
        revealPath(*item->outputPath());
    }
}

void QVSourceFileViewController::showHelpAction()
{
    QVSourceAlertInfo alert;
    alert.message = qv_sharedLocalized("Technical Support");
    alert.informativeText = qv_sharedLocalized(
        "We'd love to hear your feedback! If you have ideas or feature requests for future "
        "versions of the app, feel free to let us know. You can contact us using the in-app Help "
        "button on top menu bar.\n\n If you enjoy the app, please write us a review and help "
        "spread the word! Thanks!");
    alert.buttons = {"\u2709\uFE0F " + qv_sharedLocalized("Contact Us"),
                     "\u2764\uFE0F " + qv_sharedLocalized("Write a Review"),
                     qv_sharedLocalized("Cancel")};
    view_.showAlert(alert);
}

void QVSourceFileViewController::feedbackAlertDidEnd(int response)
{
    if (!delegate_) {
        return;
    }
    // Other answers, among them 1002 for Cancel, do nothing.
    if (response == 1000) {
        delegate_->support_TechnicalSupport();
    } else if (response == 1001) {
        delegate_->support_openInAppStore();
    }
}
