/*
 * Builds the batch list's pane and links its widgets to the list controller. Button clicks and
 * selection changes go to the controller, which acts on the pane through the view methods; these
 * hand row changes to the model, and selection, message and button changes to the widgets. The
 * constructor's order matters, since the view methods use the model, table, message and buttons
 * without checking that they exist.
 */
#include "app/qt/list/QVSourceListWidget.h"

#include <QDialog>
#include <QEvent>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "app/qt/list/QVQtDelayedCalls.h"
#include "app/qt/list/QVSourceListDelegate.h"
#include "app/qt/list/QVSourceListModel.h"
#include "app/qt/list/QVSourceTableView.h"
#include "app/utilities/QVLocalized.h"

namespace {

QString localized(const char* text)
{
    // fromStdString decodes UTF-8, so translated text must be in that encoding for characters such
    // as the ellipsis to come through.
    return QString::fromStdString(qv_sharedLocalized(text));
}

} // namespace

QVSourceListWidget::QVSourceListWidget(QWidget* parent, QVDelayedCalls* delayedCalls)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("sourceFileListPane"));
    // The controller receives this service by reference, so whichever one is used has to outlive
    // the controller.
    if (!delayedCalls) {
        ownDelayedCalls_ = std::make_unique<QVQtDelayedCalls>();
        delayedCalls = ownDelayedCalls_.get();
    }
    model_ = new QVSourceListModel(this);
    delegate_ = new QVSourceListDelegate(this);
    table_ = new QVSourceTableView(this);
    table_->setModel(model_);
    table_->setItemDelegate(delegate_);

    // The message lies over the table's rows and lets clicks and drops through to them.
    emptyMessage_ =
        new QLabel(localized("Drop PDF files here, or click Add Files\u2026"), table_->viewport());
    emptyMessage_->setObjectName(QStringLiteral("emptyMessage"));
    emptyMessage_->setAlignment(Qt::AlignCenter);
    emptyMessage_->setWordWrap(true);
    emptyMessage_->setAttribute(Qt::WA_TransparentForMouseEvents);
    table_->viewport()->installEventFilter(this);

    btn_add_ = new QPushButton(localized("Add Files\u2026"), this);
    btn_remove_ = new QPushButton(localized("Remove"), this);
    btn_removeAll_ = new QPushButton(localized("Remove All"), this);
    btn_help_ = new QPushButton(QStringLiteral("?"), this);
    btn_add_->setObjectName(QStringLiteral("btn_add"));
    btn_remove_->setObjectName(QStringLiteral("btn_remove"));
    btn_removeAll_->setObjectName(QStringLiteral("btn_removeAll"));
    btn_help_->setObjectName(QStringLiteral("btn_help"));
    btn_help_->setToolTip(localized("Technical Support"));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btn_add_);
    buttons->addWidget(btn_remove_);
    buttons->addWidget(btn_removeAll_);
    buttons->addStretch(1);
    buttons->addWidget(btn_help_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 6);
    layout->addWidget(table_, 1);
    layout->addLayout(buttons);

    buildSheets();

    // The controller takes this widget as its view, so everything its calls may touch is built
    // above this line.
    controller_ = std::make_unique<QVSourceFileViewController>(*this, *delayedCalls);
    model_->setController(controller_.get());
    delegate_->setController(controller_.get());
    table_->setController(controller_.get());
    // Setting the controller signals nothing to the table; this first reload takes over the
    // controller's row count.
    model_->reload();

    QVSourceFileViewController* controller = controller_.get();
    connect(btn_add_, &QPushButton::clicked, this,
            [controller] { controller->sourceFileBrowse(); });
    connect(btn_remove_, &QPushButton::clicked, this,
            [controller] { controller->sourceFileRemoveItemFromQueue(); });
    connect(btn_removeAll_, &QPushButton::clicked, this,
            [controller] { controller->sourceFileRemoveAllFromQueue(); });
    connect(btn_help_, &QPushButton::clicked, this, [controller] { controller->showHelpAction(); });
    // The selection model was created by setModel above. Another setModel call would give the
    // table a new one, and this connection would stay with the old.
    connect(table_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [controller] { controller->tableViewSelectionDidChange(); });

    // The pane's layout holds the list when it has none of its own yet.
    if (parent && !parent->layout()) {
        auto* paneLayout = new QVBoxLayout(parent);
        paneLayout->setContentsMargins(0, 0, 0, 0);
        paneLayout->addWidget(this);
    }
}

// The controller goes first: it may still call the view while it is destroyed.
QVSourceListWidget::~QVSourceListWidget()
{
    // In the destructor's body the overrides, members and child widgets still exist, so calls made
    // by the controller on its way out reach live objects. The child widgets are deleted later, by
    // the QWidget base.
    controller_.reset();
}

void QVSourceListWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    emptyMessage_->setGeometry(table_->viewport()->rect());
}

bool QVSourceListWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == table_->viewport() && event->type() == QEvent::Resize) {
        emptyMessage_->setGeometry(table_->viewport()->rect());
    }
    // The base filter returns false, so the viewport still handles the resize itself.
    return QWidget::eventFilter(watched, event);
}

void QVSourceListWidget::reloadRows()
{
    model_->reload();
    emptyMessage_->setGeometry(table_->viewport()->rect());
}

void QVSourceListWidget::removeRows(const std::vector<size_t>& rows)
{
    // The model removes from the back of this list, so the rows must come in ascending order.
    model_->removeListedRows(rows);
}

void QVSourceListWidget::refreshRow(size_t row)
{
    model_->refreshRow(row);
}

std::vector<size_t> QVSourceListWidget::selectedRows() const
{
    std::vector<size_t> rows;
    for (const QModelIndex& index : table_->selectionModel()->selectedRows()) {
        rows.push_back(size_t(index.row()));
    }
    // Qt gives the selected rows in no promised order. Sorting makes the result independent of how
    // the user picked them: rows clicked as 4, then 1, come back as 1, 4.
    std::sort(rows.begin(), rows.end());
    return rows;
}

void QVSourceListWidget::selectRows(const std::vector<size_t>& rows)
{
    QItemSelection selection;
    for (size_t row : rows) {
        const QModelIndex index = model_->index(int(row));
        // The model gives an invalid index for a row outside its count, so such rows are left out
        // of the selection.
        if (index.isValid()) {
            selection.select(index, index);
        }
    }
    // One call replaces the whole selection, so the controller hears of a single change rather
    // than one for each row. An empty list clears the selection.
    table_->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect |
                                                    QItemSelectionModel::Rows);
    if (!rows.empty()) {
        const QModelIndex last = model_->index(int(rows.back()));
        if (last.isValid()) {
            // NoUpdate moves the current row, from which keyboard steps start, without touching
            // the selection just made.
            table_->selectionModel()->setCurrentIndex(last, QItemSelectionModel::NoUpdate);
            table_->scrollTo(last);
        }
    }
}

std::optional<size_t> QVSourceListWidget::clickedRow() const
{
    return table_->clickedRow();
}

void QVSourceListWidget::setEmptyMessageHidden(bool hidden)
{
    emptyMessage_->setVisible(!hidden);
    if (!hidden) {
        emptyMessage_->raise();
    }
}

void QVSourceListWidget::setRemoveButtonsEnabled(bool enabled)
{
    btn_remove_->setEnabled(enabled);
    btn_removeAll_->setEnabled(enabled);
}

void QVSourceListWidget::setBadge(const std::string& text)
{
    badge_ = text;
}

// The flag is not kept here; the row is only repainted. The table asks the controller for the
// button's state when it needs it. A row outside the model's count is passed over.
void QVSourceListWidget::setRowRemoveButtonVisible(size_t row, bool)
{
    const QModelIndex index = model_->index(int(row));
    if (index.isValid()) {
        table_->viewport()->update(table_->visualRect(index));
    }
}

void QVSourceListWidget::bringWindowToFront()
{
    // The list sits inside a pane, so window() is used to reach the top-level window. Raising
    // changes the stacking order, activating asks for keyboard focus.
    window()->raise();
    window()->activateWindow();
}

void QVSourceListWidget::activateProgram()
{
    window()->activateWindow();
}
