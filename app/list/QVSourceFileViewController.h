#pragma once
// The batch list: the ordered files the user wants to convert, with the checks every new file
// passes (is it a PDF, is it locked or print-restricted, which password opens it), adding from
// the open panel, a drop or the program's arguments, reordering by dragging rows, removal,
// selection, revealing, and each row's conversion display. Toolkit-free: it drives a passive
// QVSourceFileListView and is answered by it. Main thread only.
//
// Items are shared: the list, the rows and the conversion manager's snapshot may each hold one,
// so a file removed while it converts lives until its conversion ends.
//
// Checking runs one batch at a time. A batch that arrives while an earlier one is being checked
// (a sheet open, or a step pending) waits behind it and starts when the earlier one has been
// listed; nothing of the earlier batch is dropped or moved.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/list/QVSourceTableCellContent.h"

class QVDelayedCalls;
class QVSourceFileItem;
class QVSourceFileListView;
class QVSourceFileViewController;

using QVSourceItemRef = std::shared_ptr<QVSourceFileItem>;

class QVSourceFileViewControllerDelegate {
public:
    virtual ~QVSourceFileViewControllerDelegate() = default;
    virtual void QVSourceFileViewControllerDidUpdateSelection(QVSourceFileViewController&) { }
    // Whether the conversion manager is converting now (rows show progress only then).
    virtual bool isConverting() const { return false; }
    // The two help answers of the feedback alert.
    virtual void support_TechnicalSupport() { }
    virtual void support_openInAppStore() { }
};

// What a drag over the list carries.
struct QVSourceDragInfo {
    std::vector<std::string> filePaths; // file names of the drag, in drag order
    bool hasFileNames = false;
    std::optional<std::string> movedRows; // the private row-move payload, when present
};

enum class QVSourceDragOperation { None, Copy, Move };

class QVSourceFileViewController {
public:
    // The private type of a row move and the delay of the check's steps.
    static constexpr const char* kMovedRowsType = "application/x-gridmason-moved-rows";
    static constexpr double kCheckDelaySeconds = 0.6;

    // view and delayedCalls are kept, not owned, and must outlive the controller; setup runs.
    QVSourceFileViewController(QVSourceFileListView& view, QVDelayedCalls& delayedCalls);
    ~QVSourceFileViewController();
    QVSourceFileViewController(const QVSourceFileViewController&) = delete;
    QVSourceFileViewController& operator=(const QVSourceFileViewController&) = delete;

    // Not owned; may be null.
    void setDelegate(QVSourceFileViewControllerDelegate* delegate) { delegate_ = delegate; }

    // An empty list, an empty check, the empty message shown and the remove buttons off.
    void setup();

    // --- Adding and checking
    // Shows the open panel; its answer comes through openPanelDidEnd.
    void sourceFileBrowse();
    // The panel's answer: response 1 with the chosen files adds them at the end.
    void openPanelDidEnd(int response, const std::vector<std::string>& paths);
    // Files handed to the program (a folder gives its files): checked now, listed at the end.
    void addFilesToCheckQueue(const std::vector<std::string>& paths);
    // Checks the next file of the batch, or lists the batch's checked files.
    void continueCheckPDFPassword();
    // The sheets' answers.
    void discardUnsupportedFile();
    void openCheckSourceItem();
    void finishInputPassword(const std::string& password);
    void cancelInputPassword();
    void controlTextDidChange();
    // The insertion primitive: each item in turn inserted at row (clamped to the count), so the
    // last one given comes first; the checked files of a batch arrive last first for this.
    void addSourceItemsToTable(const std::vector<QVSourceItemRef>& items, size_t row);
    // Without checks: the items of a path at a row; the items of paths at the end.
    void addFileToQueue(const std::string& path, size_t row);
    void addFilesToQueue(const std::vector<std::string>& paths);

    // --- Drops and row moves
    // The payload of a drag of these rows: only this list accepts it, and only while the list
    // is as it was when the drag started.
    std::string writeRowsWithIndexes(const std::vector<size_t>& rows);
    // A drop onto a row is refused; files are copied, this list's rows moved, else nothing.
    QVSourceDragOperation validateDrop(const QVSourceDragInfo& drag, size_t row, bool onRow);
    // Files are checked and listed at the row; a row move reorders. NO for anything else,
    // a drop onto a row, or a move payload that is foreign, stale or names rows not listed.
    bool acceptDrop(const QVSourceDragInfo& drag, size_t row, bool onRow);

    // --- Removing
    void removeItemsFromTable(const std::vector<QVSourceItemRef>& items);
    void sourceFileRemoveItemFromQueue();
    void sourceFileRemoveItemFromQueue_Clicked();
    void sourceFileRemoveAllFromQueue();
    void QVSourceTableCellViewDidPressRemove(size_t row);

    // --- Selection, queries and settings
    const std::vector<QVSourceItemRef>& sourceItems() const { return items_; }
    std::vector<QVSourceItemRef> selectedItems() const;
    QVSourceItemRef selectedItem() const;
    QVSourceItemRef clickedItem() const;
    QVSourceItemRef hoverItem() const;
    void selectTableRowWithItem(const QVSourceItemRef& item);
    void reloadTableView();
    void tableViewSelectionDidChange();
    void applyFormatToAllData(const std::string& outputFormatTitle);
    // Every listed item gets its own copy of the given item's options (the item may be listed).
    void applyConvertOptsToAllData(const QVSourceItemRef& item);

    // --- Rows
    size_t numberOfRows() const { return items_.size(); }
    static constexpr double kRowHeight = 52;
    // The row's content and conversion display; defaults for a row out of range.
    QVSourceTableCellContent rowContent(size_t row) const;
    QVSourceRowProgress rowProgress(size_t row) const;
    bool rowRemoveButtonVisible(size_t row) const;
    // The row's mouse-inside state changed (the row's remove button follows it).
    void rowHoverDidChange(size_t row, bool inside);
    // The row's buttons: open the source or the output with its default program, or reveal
    // it; nothing for a row out of range or a path where nothing exists.
    void btn_openSourcePressed(size_t row);
    void btn_showSourcePressed(size_t row);
    void btn_openOutputPressed(size_t row);
    void btn_showOutputPressed(size_t row);

    // --- Conversion display
    void resetBeforeConversion();
    // Every row idle; then the row of item, while the delegate converts, busy at progress;
    // above 99 the row is refilled from its item.
    void updateConversion(const QVSourceItemRef& item, double progress);

    // --- Revealing and help
    void sourceFileRevealInFinder();
    void sourceFileRevealInFinder_Clicked();
    void outputFileRevealInFinder();
    void outputFileClickedRevealInFinder_Clicked();
    void showHelpAction();
    void feedbackAlertDidEnd(int response);

    // --- State of the check, for the view and tests
    const QVSourceItemRef& readyToCheckItem() const { return readyToCheckItem_; }
    bool isChecking() const { return checking_; }

private:
    struct Batch {
        std::vector<QVSourceItemRef> items; // in the order given
        std::optional<size_t> row;          // none: the end of the list when it starts
    };

    // afterStep: the first check runs one step later (the open panel's files).
    void startBatch(Batch batch, bool afterStep);
    void beginNextBatch();
    void endSheetAndContinue();
    void scheduleContinue();
    void showSheetFileUnsupported(const QVSourceItemRef& item);
    void showSheetInputPassword(const QVSourceItemRef& item);
    void showOrHiddenEmptyMsg(bool hidden);
    void listChanged();
    void updateHoverSelection();
    void revealPath(const std::string& path) const;
    std::optional<size_t> rowOfItem(const QVSourceItemRef& item) const;
    bool takeMove(const std::string& payload, size_t row);

    QVSourceFileListView& view_;
    QVDelayedCalls& delayedCalls_;
    QVSourceFileViewControllerDelegate* delegate_ = nullptr;
    std::shared_ptr<bool> alive_;

    std::vector<QVSourceItemRef> items_;
    std::vector<QVSourceTableCellContent> contents_;
    std::vector<QVSourceRowProgress> progress_;
    std::optional<size_t> hoverRow_;

    // The batch being checked: its queue holds the files last first.
    bool checking_ = false;
    int64_t readyToAddIndex_ = 0;
    std::vector<QVSourceItemRef> readyToAddItems_;
    std::vector<QVSourceItemRef> checkedItems_;
    QVSourceItemRef readyToCheckItem_;
    bool sheetOpen_ = false;
    bool passwordSheet_ = false;
    std::deque<Batch> waitingBatches_;

    // Row moves: every change of the list makes earlier drag payloads stale.
    uint64_t listGeneration_ = 0;
    uint64_t dragSerial_ = 0;
    std::string activeDragPayload_;
};
