#pragma once
// The batch list's table: a list view of 52-point rows that reports the hovered row to the list
// controller, starts drags of its own rows with the private row-move type, takes drops of files
// (copied) between rows, and answers a click on a row's remove button. What a drop does is
// decided by the controller; this view only turns Qt's events into its questions.
#include <QListView>

#include <optional>

#include "app/list/QVSourceFileViewController.h"

class QMimeData;

class QVSourceTableView : public QListView {
public:
    explicit QVSourceTableView(QWidget* parent = nullptr);
    // Not owned.
    void setController(QVSourceFileViewController* controller) { controller_ = controller; }

    // The drag payload of these rows, as a drag of this view carries it; owned by the caller.
    QMimeData* mimeDataForRows(const std::vector<size_t>& rows);
    // Where a drop at a point of the viewport lands: the row before which it goes, and whether
    // it lies on a row rather than between two.
    struct DropPlace {
        size_t row = 0;
        bool onRow = false;
    };
    DropPlace dropPlaceAt(const QPoint& viewportPoint) const;
    // What a drag carries, as the controller reads it.
    static QVSourceDragInfo dragInfoOf(const QMimeData* data);

    std::optional<size_t> clickedRow() const { return clickedRow_; }

protected:
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void updateHover(const QPoint& viewportPoint);
    bool answerDrag(QDropEvent* event);

    QVSourceFileViewController* controller_ = nullptr;
    std::optional<size_t> hoverRow_;
    std::optional<size_t> clickedRow_;
};
