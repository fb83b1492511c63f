/*
 * Turns mouse, drag and menu events on the batch list into calls to the list controller. A drag
 * over the table is reduced to two things, what it carries and where it would land, and the
 * controller judges both, first on each move and again at the drop. Pointer movement keeps one
 * hovered row up to date, and presses and context menus record the clicked row before any call to
 * the controller. Most handlers do nothing for the controller's part while none is set.
 */
#include "app/qt/list/QVSourceTableView.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDrag>
#include <QMenu>
#include <QMimeData>
#include <QUrl>

#include "app/qt/list/QVSourceListDelegate.h"
#include "app/utilities/QVLocalized.h"

namespace {

QString localized(const char* text)
{
    return QString::fromStdString(qv_sharedLocalized(text));
}

} // namespace

QVSourceTableView::QVSourceTableView(QWidget* parent) : QListView(parent)
{
    setObjectName(QStringLiteral("sourceFileList"));
    // Without tracking, move events arrive only while a button is held, and the hovered row would
    // not follow the pointer.
    setMouseTracking(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setDragEnabled(true);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    // The view then measures one row and uses its size for the rest, so rows must all have the
    // same height.
    setUniformItemSizes(true);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
}

QMimeData* QVSourceTableView::mimeDataForRows(const std::vector<size_t>& rows)
{
    // The result is an object even without a controller or with an empty payload; it then lacks
    // the row-move format, and dragInfoOf finds no moved rows in it.
    auto* data = new QMimeData;
    if (controller_) {
        const std::string payload = controller_->writeRowsWithIndexes(rows);
        if (!payload.empty()) {
            data->setData(QString::fromLatin1(QVSourceFileViewController::kMovedRowsType),
                          QByteArray::fromStdString(payload));
        }
    }
    return data;
}

// Replaces the base version, which removes the dragged rows from the model after a move. Here the
// result of the drag is not used, and the rows' new order is left to the controller's handling of
// the drop.
void QVSourceTableView::startDrag(Qt::DropActions)
{
    std::vector<size_t> rows;
    for (const QModelIndex& index : selectionModel()->selectedRows()) {
        rows.push_back(size_t(index.row()));
    }
    if (rows.empty()) {
        return;
    }
    auto* drag = new QDrag(this);
    // The drag takes ownership of the data.
    drag->setMimeData(mimeDataForRows(rows));
    // Files leave the program as copies; rows only move inside this list.
    drag->exec(Qt::MoveAction);
}

QVSourceTableView::DropPlace QVSourceTableView::dropPlaceAt(const QPoint& point) const
{
    const int count = model() ? model()->rowCount() : 0;
    const QModelIndex index = indexAt(point);
    if (!index.isValid()) {
        // Below the last row a drop goes to the end of the list: with 3 rows, to place 3.
        return {size_t(count), false};
    }
    // The outer quarters of a row are the gaps before and after it; its middle is the row.
    const QRect rect = visualRect(index);
    // For a row 52 high with its top at 0, a quarter is 13 and bottom() is 51: y 0 to 12 is the
    // gap before, 13 to 38 the row, 39 to 51 the gap after. On row 3, y 40 thus gives place 4. The
    // minimum of 1 keeps both gaps on very low rows.
    const int quarter = std::max(rect.height() / 4, 1);
    if (point.y() < rect.top() + quarter) {
        return {size_t(index.row()), false};
    }
    if (point.y() > rect.bottom() - quarter) {
        return {size_t(index.row()) + 1, false};
    }
    return {size_t(index.row()), true};
}

QVSourceDragInfo QVSourceTableView::dragInfoOf(const QMimeData* data)
{
    QVSourceDragInfo info;
    if (!data) {
        return info;
    }
    if (data->hasUrls()) {
        for (const QUrl& url : data->urls()) {
            // Links that are not local files are skipped, so a drag of web addresses alone does
            // not count as carrying files.
            if (url.isLocalFile()) {
                info.filePaths.push_back(url.toLocalFile().toStdString());
            }
        }
        info.hasFileNames = !info.filePaths.empty();
    }
    const QString moved = QString::fromLatin1(QVSourceFileViewController::kMovedRowsType);
    if (data->hasFormat(moved)) {
        // Read independently of the files, so one drag may report both. The enter and drop
        // handlers then choose their action by the files.
        info.movedRows = data->data(moved).toStdString();
    }
    return info;
}

// Asks the controller about the pointer's current place and passes the verdict to Qt, whose drop
// action also sets the cursor shown. Returns whether a drop is allowed there.
bool QVSourceTableView::answerDrag(QDropEvent* event)
{
    if (!controller_) {
        event->ignore();
        return false;
    }
    const DropPlace place = dropPlaceAt(event->position().toPoint());
    const QVSourceDragOperation op =
        controller_->validateDrop(dragInfoOf(event->mimeData()), place.row, place.onRow);
    if (op == QVSourceDragOperation::None) {
        event->ignore();
        return false;
    }
    event->setDropAction(op == QVSourceDragOperation::Move ? Qt::MoveAction : Qt::CopyAction);
    event->accept();
    return true;
}

void QVSourceTableView::dragEnterEvent(QDragEnterEvent* event)
{
    // Entering anywhere is allowed so that move events follow; each position is judged there.
    const QVSourceDragInfo info = dragInfoOf(event->mimeData());
    if (info.hasFileNames || info.movedRows) {
        event->setDropAction(info.hasFileNames ? Qt::CopyAction : Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void QVSourceTableView::dragMoveEvent(QDragMoveEvent* event)
{
    // A refusal holds for this position only; the next move is judged anew.
    answerDrag(event);
    viewport()->update();
}

void QVSourceTableView::dragLeaveEvent(QDragLeaveEvent* event)
{
    event->accept();
    viewport()->update();
}

void QVSourceTableView::dropEvent(QDropEvent* event)
{
    if (!controller_) {
        event->ignore();
        return;
    }
    // The place is worked out again from the drop's own point, not kept from the last move.
    const DropPlace place = dropPlaceAt(event->position().toPoint());
    const QVSourceDragInfo info = dragInfoOf(event->mimeData());
    if (controller_->acceptDrop(info, place.row, place.onRow)) {
        // The controller moved the rows itself: the source must not remove anything.
        event->setDropAction(info.hasFileNames ? Qt::CopyAction : Qt::IgnoreAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void QVSourceTableView::updateHover(const QPoint& point)
{
    if (!controller_) {
        return;
    }
    const QModelIndex index = indexAt(point);
    const std::optional<size_t> row =
        index.isValid() ? std::optional<size_t>(size_t(index.row())) : std::nullopt;
    // The same row is reported again if its remove button is no longer shown. With the pointer
    // still on row 2 but its button gone, the next move sends row 2 as left and then as entered.
    if (row == hoverRow_ && (!row || controller_->rowRemoveButtonVisible(*row))) {
        return;
    }
    // The old row is reported as left before the new one is entered, so the two do not overlap.
    if (hoverRow_) {
        controller_->rowHoverDidChange(*hoverRow_, false);
    }
    hoverRow_ = row;
    if (row) {
        controller_->rowHoverDidChange(*row, true);
    }
}

void QVSourceTableView::mouseMoveEvent(QMouseEvent* event)
{
    updateHover(event->position().toPoint());
    QListView::mouseMoveEvent(event);
}

void QVSourceTableView::leaveEvent(QEvent* event)
{
    if (controller_ && hoverRow_) {
        controller_->rowHoverDidChange(*hoverRow_, false);
    }
    hoverRow_.reset();
    QListView::leaveEvent(event);
}

void QVSourceTableView::mousePressEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    const QModelIndex index = indexAt(point);
    // Recorded before any controller call, since the controller can ask for the clicked row
    // through the view. A press on empty space clears it.
    clickedRow_ = index.isValid() ? std::optional<size_t>(size_t(index.row())) : std::nullopt;
    if (controller_ && index.isValid() && event->button() == Qt::LeftButton &&
        controller_->rowRemoveButtonVisible(size_t(index.row())) &&
        QVSourceListDelegate::removeButtonRect(visualRect(index)).contains(point)) {
        // Forgotten before the removal, because afterwards the same number may name another row.
        // The next mouse move reports the hover afresh. Returning without the base handler keeps
        // this press from changing the selection or starting a drag.
        hoverRow_.reset();
        controller_->QVSourceTableCellViewDidPressRemove(size_t(index.row()));
        event->accept();
        return;
    }
    // The row's icons are its open buttons: the source's, and the output's once it exists.
    if (controller_ && index.isValid() && event->button() == Qt::LeftButton) {
        const QRect row = visualRect(index);
        if (QVSourceListDelegate::sourceIconRect(row).contains(point)) {
            controller_->btn_openSourcePressed(size_t(index.row()));
        } else if (QVSourceListDelegate::outputIconRect(row).contains(point)) {
            controller_->btn_openOutputPressed(size_t(index.row()));
        }
    }
    // A press on an icon also arrives here, so it selects the row as well as opening the file.
    QListView::mousePressEvent(event);
}

void QVSourceTableView::contextMenuEvent(QContextMenuEvent* event)
{
    const QModelIndex index = indexAt(event->pos());
    // A menu opened from the keyboard has no mouse press before it, so the clicked row is recorded
    // here too.
    clickedRow_ = index.isValid() ? std::optional<size_t>(size_t(index.row())) : std::nullopt;
    if (!controller_ || !clickedRow_) {
        return;
    }
    QMenu menu(this);
    QVSourceFileViewController* controller = controller_;
    // The open actions carry this copy of the row. The show and remove actions pass none, which is
    // why the clicked row is set before the menu opens.
    const size_t row = *clickedRow_;
    menu.addAction(localized("Open Source File"),
                   [controller, row] { controller->btn_openSourcePressed(row); });
    menu.addAction(localized("Open Output File"),
                   [controller, row] { controller->btn_openOutputPressed(row); });
    menu.addAction(localized("Show Source File in Folder"),
                   [controller] { controller->sourceFileRevealInFinder_Clicked(); });
    menu.addAction(localized("Show Output File in Folder"),
                   [controller] { controller->outputFileClickedRevealInFinder_Clicked(); });
    menu.addSeparator();
    menu.addAction(localized("Remove"),
                   [controller] { controller->sourceFileRemoveItemFromQueue_Clicked(); });
    menu.addAction(localized("Remove All"),
                   [controller] { controller->sourceFileRemoveAllFromQueue(); });
    // Returns only when the menu has closed, so the local menu outlives the choice made in it.
    menu.exec(event->globalPos());
}
