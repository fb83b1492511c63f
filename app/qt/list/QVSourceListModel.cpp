/*
 * Serves the batch list to Qt's views from a cached row count, while each row's text is fetched
 * from the controller at the moment a view asks. Only the count can therefore differ from the
 * controller's list. Reloading and removing rows bring it back in line and signal the views as
 * they do so.
 */
#include "app/qt/list/QVSourceListModel.h"

#include "app/list/QVSourceFileViewController.h"

int QVSourceListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : rows_;
}

QVariant QVSourceListModel::data(const QModelIndex& index, int role) const
{
    if (!controller_ || !index.isValid() || index.row() >= rows_) {
        return QVariant();
    }
    const QVSourceTableCellContent content = controller_->rowContent(size_t(index.row()));
    switch (role) {
    case Qt::DisplayRole:
        return QString::fromStdString(content.title);
    case Qt::ToolTipRole:
        return QString::fromStdString(content.tooltip);
    case kConversionInfoRole:
        return QString::fromStdString(content.conversionInfo);
    default:
        return QVariant();
    }
}

Qt::ItemFlags QVSourceListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid()) {
        return Qt::ItemIsDropEnabled;
    }
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
}

void QVSourceListModel::reload()
{
    const int rows = controller_ ? int(controller_->numberOfRows()) : 0;
    // Rows refilled in place keep the view's selection by row number, as a table's reload
    // does; only a change of the count resets the view.
    if (rows == rows_ && rows > 0) {
        // The last index needs at least one row, so an unchanged count of zero takes the reset
        // below.
        emit dataChanged(index(0), index(rows - 1));
        return;
    }
    beginResetModel();
    rows_ = rows;
    endResetModel();
}

void QVSourceListModel::removeListedRows(const std::vector<size_t>& rows)
{
    // Goes from the last entry to the first, so rows must be ascending: for rows 1 and 3, row 3
    // goes first and 1 still names the same row. The other order would shift row 3 to 2.
    for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
        if (int(*row) < rows_) {
            beginRemoveRows(QModelIndex(), int(*row), int(*row));
            --rows_;
            endRemoveRows();
        }
    }
    // Whatever the announcements missed, the count follows the controller's list.
    if (controller_ && rows_ != int(controller_->numberOfRows())) {
        reload();
    }
}

void QVSourceListModel::refreshRow(size_t row)
{
    if (int(row) < rows_) {
        const QModelIndex changed = index(int(row));
        emit dataChanged(changed, changed);
    }
}
