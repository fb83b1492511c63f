#pragma once
// Draws one row of the batch list, 52 points high: the hover wash, the selection and the
// separator line, the file's icon, name, page-and-size line and status line, the status icon
// (or, while the file converts, a spinner and a progress bar), the output format's icon and,
// on the hovered row only, the row's remove button.
#include <QRect>
#include <QStyledItemDelegate>

class QVSourceFileViewController;

class QVSourceListDelegate : public QStyledItemDelegate {
public:
    explicit QVSourceListDelegate(QObject* parent = nullptr) : QStyledItemDelegate(parent) { }
    // Not owned.
    void setController(const QVSourceFileViewController* controller) { controller_ = controller; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // Where the parts of a row lie, for drawing and for hit tests.
    static QRect removeButtonRect(const QRect& row);
    static QRect sourceIconRect(const QRect& row);
    static QRect outputIconRect(const QRect& row);
    // Dark when the palette's window colour lies below mid-grey.
    static bool isDark(const QPalette& palette);

private:
    const QVSourceFileViewController* controller_ = nullptr;
};
