#pragma once
// The batch list as a Qt model: one row per listed file, read from the list controller. The
// model keeps its own row count so that removals are announced before and after they happen,
// as Qt's views require, although the controller has already changed its list.
#include <QAbstractListModel>

#include <vector>

class QVSourceFileViewController;

class QVSourceListModel : public QAbstractListModel {
public:
    // The file's name and status line, for accessibility and tests.
    static constexpr int kConversionInfoRole = Qt::UserRole + 1;

    explicit QVSourceListModel(QObject* parent = nullptr) : QAbstractListModel(parent) { }
    // Not owned; set once before the first reload.
    void setController(const QVSourceFileViewController* controller) { controller_ = controller; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Every row read again; the count follows the controller's list.
    void reload();
    void removeListedRows(const std::vector<size_t>& rows);
    void refreshRow(size_t row);

private:
    const QVSourceFileViewController* controller_ = nullptr;
    int rows_ = 0;
};
