#pragma once
// The batch list as Qt widgets, for the main window's left pane: the table of files, the
// message shown over it while it is empty, the pane's buttons (add, remove, remove all, help),
// the open panel, the two window-modal sheets (unsupported file, password) and the feedback
// alert. It is the passive view of its QVSourceFileViewController, which it owns.
#include <QWidget>

#include <memory>

#include "app/list/QVSourceFileListView.h"
#include "app/list/QVSourceFileViewController.h"

class QDialog;
class QFileDialog;
class QLabel;
class QLineEdit;
class QMessageBox;
class QPushButton;
class QVQtDelayedCalls;
class QVSourceListDelegate;
class QVSourceListModel;
class QVSourceTableView;

class QVSourceListWidget : public QWidget, public QVSourceFileListView {
public:
    // delayedCalls: the service of the check's steps, kept and not owned; null uses Qt timers
    // owned by the widget.
    explicit QVSourceListWidget(QWidget* parent = nullptr, QVDelayedCalls* delayedCalls = nullptr);
    ~QVSourceListWidget() override;

    // Owned by the widget.
    QVSourceFileViewController& controller() { return *controller_; }
    QVSourceTableView* tableView() const { return table_; }
    // Native file dialogs are used unless turned off (tests use Qt's own).
    void setUseNativeDialogs(bool use) { nativeDialogs_ = use; }

    // The open sheet, panel or alert, if any (owned by the widget), for tests and automation.
    QDialog* openSheet() const;
    QLineEdit* passwordField() const { return passwordField_; }
    QLabel* passwordNotice() const { return passwordNotice_; }
    QFileDialog* openPanel() const { return openPanel_; }
    QMessageBox* alert() const { return alert_; }
    QLabel* emptyMessage() const { return emptyMessage_; }
    QPushButton* removeButton() const { return btn_remove_; }
    QPushButton* removeAllButton() const { return btn_removeAll_; }
    // The badge the program would show; Qt 6.4 has no portable one, so it is only kept.
    const std::string& badge() const { return badge_; }

    // QVSourceFileListView
    void reloadRows() override;
    void removeRows(const std::vector<size_t>& rows) override;
    void refreshRow(size_t row) override;
    std::vector<size_t> selectedRows() const override;
    void selectRows(const std::vector<size_t>& rows) override;
    std::optional<size_t> clickedRow() const override;
    void setEmptyMessageHidden(bool hidden) override;
    void setRemoveButtonsEnabled(bool enabled) override;
    void setBadge(const std::string& text) override;
    void setRowRemoveButtonVisible(size_t row, bool visible) override;
    void showOpenPanel(const std::string& message, const std::string& prompt) override;
    void showUnsupportedSheet(const QVSourceSheetInfo& info) override;
    void showPasswordSheet(const QVSourceSheetInfo& info) override;
    void setPasswordNoticeVisible(bool visible) override;
    void endSheet() override;
    void showAlert(const QVSourceAlertInfo& alert) override;
    void bringWindowToFront() override;
    void activateProgram() override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    // Keeps the empty message over the whole viewport: the viewport gets its size after this
    // widget's own resize, when the layout places it.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildSheets();
    QDialog* makeSheet(QLabel** icon, QLabel** title, QLabel** info);

    std::unique_ptr<QVQtDelayedCalls> ownDelayedCalls_;
    QVSourceListModel* model_ = nullptr;
    QVSourceListDelegate* delegate_ = nullptr;
    QVSourceTableView* table_ = nullptr;
    QLabel* emptyMessage_ = nullptr;
    QPushButton* btn_add_ = nullptr;
    QPushButton* btn_remove_ = nullptr;
    QPushButton* btn_removeAll_ = nullptr;
    QPushButton* btn_help_ = nullptr;

    QDialog* win_unsupported_ = nullptr;
    QLabel* unsupportedIcon_ = nullptr;
    QLabel* unsupportedTitle_ = nullptr;
    QLabel* unsupportedInfo_ = nullptr;
    QDialog* win_inputPassword_ = nullptr;
    QLabel* passwordIcon_ = nullptr;
    QLabel* passwordTitle_ = nullptr;
    QLabel* passwordInfo_ = nullptr;
    QLineEdit* passwordField_ = nullptr;
    QLabel* passwordNotice_ = nullptr;
    QFileDialog* openPanel_ = nullptr;
    QMessageBox* alert_ = nullptr;

    bool nativeDialogs_ = true;
    bool endingSheet_ = false;
    std::string badge_;
    std::unique_ptr<QVSourceFileViewController> controller_;
};
