// Drops on the batch list: files to check and list at the drop row, and moves of the list's own
// rows. A move payload names the rows of one drag of this very list; any other payload, or one
// made before the list last changed, is refused and changes nothing.
#include "app/list/QVSourceFileViewController.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "app/items/QVSourceFileItem.h"
#include "app/list/QVSourceFileListView.h"

namespace {

// Reads "a,b,c" as row numbers; false on anything else.
bool parseRows(const std::string& text, std::vector<size_t>& rows)
{
    // Clearing first means the caller's vector holds only this text's rows; after a false return
    // it may hold the rows read up to that point.
    rows.clear();
    size_t value = 0;
    bool digit = false;
    // The loop runs one step past the last character, so the end of the text closes the last
    // number just as a comma does.
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == ',') {
            // A number needs at least one digit, so an empty text, "1,,2" and "1," are all
            // refused.
            if (!digit) {
                return false;
            }
            rows.push_back(value);
            value = 0;
            digit = false;
        } else if (text[i] >= '0' && text[i] <= '9' && value < (size_t(1) << 48)) {
            // The bound of 2^48 on the value so far keeps this step far from overflowing a 64-bit
            // size_t, however many digits the text has.
            value = value * 10 + size_t(text[i] - '0');
            digit = true;
        } else {
            return false;
        }
    }
    return true;
}

} // namespace

std::string QVSourceFileViewController::writeRowsWithIndexes(const std::vector<size_t>& rows)
{
    std::vector<size_t> listed;
    for (size_t row : rows) {
        // Rows past the end of the list are dropped here, so the payload names listed rows only.
        if (row < items_.size()) {
            listed.push_back(row);
        }
    }
    // takeMove accepts strictly rising rows only, so the selection is sorted and freed of
    // duplicates: rows 4, 2, 2 become "2,4".
    std::sort(listed.begin(), listed.end());
    listed.erase(std::unique(listed.begin(), listed.end()), listed.end());
    if (listed.empty()) {
        // With nothing to drag, the payload of an earlier drag must not stay acceptable either.
        activeDragPayload_.clear();
        return std::string();
    }
    // The process, this controller, the list's state and the drag make the payload unique.
    char head[96];
    std::snprintf(head, sizeof head, "%ld:%p:%llu:%llu:", long(getpid()),
                  static_cast<const void*>(this), static_cast<unsigned long long>(listGeneration_),
                  static_cast<unsigned long long>(++dragSerial_));
    std::string payload = head;
    for (size_t i = 0; i < listed.size(); ++i) {
        payload += (i ? "," : "") + std::to_string(listed[i]);
    }
    // validateDrop and takeMove compare against this copy, so only the latest drag can be dropped.
    activeDragPayload_ = payload;
    return payload;
}

QVSourceDragOperation QVSourceFileViewController::validateDrop(const QVSourceDragInfo& drag,
                                                               size_t row, bool onRow)
{
    // A row equal to the count is allowed: it is the gap below the last row.
    if (onRow || row > items_.size()) {
        return QVSourceDragOperation::None;
    }
    // File names are looked at first, here and in acceptDrop, so a drag carrying both files and a
    // row payload counts as files.
    if (drag.hasFileNames) {
        view_.activateProgram();
        return QVSourceDragOperation::Copy;
    }
    if (drag.movedRows && !activeDragPayload_.empty() && *drag.movedRows == activeDragPayload_) {
        return QVSourceDragOperation::Move;
    }
    return QVSourceDragOperation::None;
}

bool QVSourceFileViewController::acceptDrop(const QVSourceDragInfo& drag, size_t row, bool onRow)
{
    if (onRow) {
        return false;
    }
    if (drag.hasFileNames) {
        Batch batch;
        // A folder gives an item for itself, which the check then refuses.
        for (const std::string& path : drag.filePaths) {
            // A path that gives no item is left out, and the rest of the drag goes on.
            if (auto item = QVSourceFileItem::initWithPath(path)) {
                batch.items.push_back(std::move(item));
            }
        }
        // A file drag that yields no item starts no check, yet the drop still counts as accepted.
        if (!batch.items.empty()) {
            batch.row = std::min(row, items_.size());
            startBatch(std::move(batch), false);
        }
        view_.bringWindowToFront();
        return true;
    }
    if (drag.movedRows) {
        return takeMove(*drag.movedRows, row);
    }
    return false;
}

bool QVSourceFileViewController::takeMove(const std::string& payload, size_t row)
{
    if (activeDragPayload_.empty() || payload != activeDragPayload_) {
        return false;
    }
    // The head ends with a colon and the row list holds none, so the last colon separates them:
    // "70:0x5a:3:1:0,2" gives "0,2".
    const size_t rowsStart = payload.find_last_of(':');
    std::vector<size_t> rows;
    if (rowsStart == std::string::npos || !parseRows(payload.substr(rowsStart + 1), rows)) {
        return false;
    }
    // The rows are all checked before anything is changed, so a refused move leaves the list as it
    // was. The rising order is also what the removal below depends on.
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i] >= items_.size() || (i > 0 && rows[i] <= rows[i - 1])) {
            return false;
        }
    }
    row = std::min(row, items_.size());
    std::vector<QVSourceItemRef> moved;
    std::vector<QVSourceTableCellContent> movedContents;
    std::vector<QVSourceRowProgress> movedProgress;
    size_t above = 0;
    for (size_t index : rows) {
        moved.push_back(items_[index]);
        movedContents.push_back(contents_[index]);
        movedProgress.push_back(progress_[index]);
        if (index < row) {
            // Counts the moved rows that lie above the drop row; taking them out shifts the drop
            // row up by that many.
            ++above;
        }
    }
    // Removing from the last row to the first keeps the smaller indexes valid. Items, contents and
    // progress are parallel vectors, so each step must be done on all three.
    for (auto index = rows.rbegin(); index != rows.rend(); ++index) {
        items_.erase(items_.begin() + ptrdiff_t(*index));
        contents_.erase(contents_.begin() + ptrdiff_t(*index));
        progress_.erase(progress_.begin() + ptrdiff_t(*index));
    }
    // For A B C D E with rows 1 and 3 dropped at row 4, two rows lie above, A C E remain, and B D
    // go in at row 2: A C B D E.
    row = std::min(row - above, items_.size());
    items_.insert(items_.begin() + ptrdiff_t(row), moved.begin(), moved.end());
    contents_.insert(contents_.begin() + ptrdiff_t(row), movedContents.begin(),
                     movedContents.end());
    progress_.insert(progress_.begin() + ptrdiff_t(row), movedProgress.begin(),
                     movedProgress.end());
    // Called once the three vectors agree again, and before the view asks for its rows anew.
    listChanged();
    view_.reloadRows();
    return true;
}
