// The batch list's window-modal sheets, open panel and feedback alert. Each answers the list
// controller; closing a sheet by its window (Escape) counts as its cancel button. The password
// field hides what is typed, and its text is cleared as soon as the sheet ends.
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/qt/list/QVListImages.h"
#include "app/qt/list/QVSourceListWidget.h"
#include "app/utilities/QVLocalized.h"

namespace {

QString localized(const char* text)
{
    return QString::fromStdString(qv_sharedLocalized(text));
}

// Fills the header labels that makeSheet() handed out. The sheets are reused from file to file, so
// a missing icon must set an empty pixmap, or the previous file's icon would stay.
void fillSheet(QLabel* icon, QLabel* title, QLabel* info, const QVSourceSheetInfo& sheet)
{
    const QPixmap image = QVListImages::image(QString::fromStdString(sheet.icon));
    // Scaled to fit with its proportions kept: 96 by 64 becomes 48 by 32.
    icon->setPixmap(image.isNull()
                        ? QPixmap()
                        : image.scaled(48, 48, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    title->setText(QString::fromStdString(sheet.title));
    info->setText(QString::fromStdString(sheet.info));
}

} // namespace

// Builds the part both sheets share and returns its labels through the three pointers, which must
// not be null. The header takes grid rows 0 and 1, so callers add their own widgets from row 2 on.
// The sheet is a child of this widget, which deletes it.
QDialog* QVSourceListWidget::makeSheet(QLabel** icon, QLabel** title, QLabel** info)
{
    auto* sheet = new QDialog(this);
    sheet->setWindowModality(Qt::WindowModal);
    *icon = new QLabel(sheet);
    (*icon)->setFixedSize(48, 48);
    *title = new QLabel(sheet);
    QFont bold = (*title)->font();
    bold.setBold(true);
    (*title)->setFont(bold);
    *info = new QLabel(sheet);
    // Giving the sheet as parent also installs the grid as its layout, which buildSheets() fetches
    // again.
    auto* grid = new QGridLayout(sheet);
    grid->addWidget(*icon, 0, 0, 2, 1);
    grid->addWidget(*title, 0, 1);
    grid->addWidget(*info, 1, 1);
    return sheet;
}

// Creates both sheets hidden and connects them to the controller. It must run before openSheet(),
// endSheet() and the show functions, which use the sheets without a null check. The buttons only
// call the controller and do not close their dialog; endSheet() does that.
void QVSourceListWidget::buildSheets()
{
    win_unsupported_ = makeSheet(&unsupportedIcon_, &unsupportedTitle_, &unsupportedInfo_);
    win_unsupported_->setObjectName(QStringLiteral("unsupportedSheet"));
    win_unsupported_->setWindowTitle(localized("Unsupported File"));
    // The cast holds because makeSheet() gives every sheet a QGridLayout.
    auto* unsupportedGrid = static_cast<QGridLayout*>(win_unsupported_->layout());
    unsupportedGrid->addWidget(
        new QLabel(localized("This file is not a PDF document, or it is damaged."),
                   win_unsupported_),
        2, 0, 1, 2);
    auto* unsupportedButtons = new QDialogButtonBox(win_unsupported_);
    QPushButton* open =
        unsupportedButtons->addButton(localized("Open"), QDialogButtonBox::ActionRole);
    QPushButton* discard =
        unsupportedButtons->addButton(localized("Discard"), QDialogButtonBox::AcceptRole);
    open->setObjectName(QStringLiteral("openButton"));
    discard->setObjectName(QStringLiteral("discardButton"));
    unsupportedGrid->addWidget(unsupportedButtons, 3, 0, 1, 2);
    // controller_ is read at the click, not now, so it has to be set by then.
    connect(open, &QPushButton::clicked, this, [this] { controller_->openCheckSourceItem(); });
    connect(discard, &QPushButton::clicked, this,
            [this] { controller_->discardUnsupportedFile(); });
    // Escape and the window's close button reject the dialog without a button click, so they are
    // passed on here. While endSheet() is at work the flag holds this back, so that closing in
    // code is not taken for the user's choice.
    connect(win_unsupported_, &QDialog::rejected, this, [this] {
        if (!endingSheet_) {
            controller_->discardUnsupportedFile();
        }
    });

    win_inputPassword_ = makeSheet(&passwordIcon_, &passwordTitle_, &passwordInfo_);
    win_inputPassword_->setObjectName(QStringLiteral("passwordSheet"));
    win_inputPassword_->setWindowTitle(localized("Password"));
    auto* passwordGrid = static_cast<QGridLayout*>(win_inputPassword_->layout());
    passwordGrid->addWidget(new QLabel(localized("This PDF file is protected. Enter its password:"),
                                       win_inputPassword_),
                            2, 0, 1, 2);
    passwordField_ = new QLineEdit(win_inputPassword_);
    passwordField_->setObjectName(QStringLiteral("passwordField"));
    passwordField_->setEchoMode(QLineEdit::Password);
    passwordGrid->addWidget(passwordField_, 3, 0, 1, 2);
    passwordNotice_ =
        new QLabel(localized("Wrong password, please try again."), win_inputPassword_);
    passwordNotice_->setObjectName(QStringLiteral("passwordNotice"));
    passwordNotice_->setStyleSheet(QStringLiteral("color: #c0392b;"));
    passwordNotice_->hide();
    passwordGrid->addWidget(passwordNotice_, 4, 0, 1, 2);
    auto* passwordButtons = new QDialogButtonBox(win_inputPassword_);
    QPushButton* cancel =
        passwordButtons->addButton(localized("Cancel"), QDialogButtonBox::RejectRole);
    QPushButton* ok = passwordButtons->addButton(localized("OK"), QDialogButtonBox::AcceptRole);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    ok->setObjectName(QStringLiteral("okButton"));
    ok->setDefault(true);
    passwordGrid->addWidget(passwordButtons, 5, 0, 1, 2);
    // The field keeps its text here, so the sheet can stay open for another try with the notice
    // shown.
    connect(ok, &QPushButton::clicked, this,
            [this] { controller_->finishInputPassword(passwordField_->text().toStdString()); });
    connect(cancel, &QPushButton::clicked, this, [this] { controller_->cancelInputPassword(); });
    connect(passwordField_, &QLineEdit::returnPressed, ok, &QPushButton::click);
    // textEdited reports the user's typing but not clear(), so emptying the field in code does not
    // reach the controller.
    connect(passwordField_, &QLineEdit::textEdited, this,
            [this] { controller_->controlTextDidChange(); });
    connect(win_inputPassword_, &QDialog::rejected, this, [this] {
        if (!endingSheet_) {
            controller_->cancelInputPassword();
        }
    });
}

// The sheet now visible, or null when neither is.
QDialog* QVSourceListWidget::openSheet() const
{
    if (win_unsupported_->isVisible()) {
        return win_unsupported_;
    }
    if (win_inputPassword_->isVisible()) {
        return win_inputPassword_;
    }
    return nullptr;
}

void QVSourceListWidget::showUnsupportedSheet(const QVSourceSheetInfo& info)
{
    fillSheet(unsupportedIcon_, unsupportedTitle_, unsupportedInfo_, info);
    win_unsupported_->open();
}

// Clears the text and notice left from an earlier file before the sheet appears.
void QVSourceListWidget::showPasswordSheet(const QVSourceSheetInfo& info)
{
    fillSheet(passwordIcon_, passwordTitle_, passwordInfo_, info);
    passwordField_->clear();
    passwordNotice_->hide();
    // open() returns at once; the answer arrives later through the connections made in
    // buildSheets().
    win_inputPassword_->open();
    passwordField_->setFocus();
}

void QVSourceListWidget::setPasswordNoticeVisible(bool visible)
{
    passwordNotice_->setVisible(visible);
}

// Hides whichever sheet is open and does nothing visible when none is. The password text is
// cleared in either case.
void QVSourceListWidget::endSheet()
{
    // Set across both hides, so that a rejection they might cause is not reported as a cancel.
    endingSheet_ = true;
    win_unsupported_->hide();
    win_inputPassword_->hide();
    passwordField_->clear();
    endingSheet_ = false;
}

// One panel at a time: a second request raises the open one and ignores the new message and
// prompt.
void QVSourceListWidget::showOpenPanel(const std::string& message, const std::string& prompt)
{
    if (openPanel_) {
        openPanel_->raise();
        return;
    }
    openPanel_ = new QFileDialog(this, QString::fromStdString(message));
    openPanel_->setObjectName(QStringLiteral("openPanel"));
    openPanel_->setFileMode(QFileDialog::ExistingFiles);
    openPanel_->setLabelText(QFileDialog::Accept, QString::fromStdString(prompt));
    openPanel_->setOption(QFileDialog::DontUseNativeDialog, !nativeDialogs_);
    openPanel_->setWindowModality(Qt::WindowModal);
    connect(openPanel_, &QFileDialog::finished, this, [this](int result) {
        QFileDialog* panel = openPanel_;
        // Reset before the controller is called, so that it can ask for a new panel from within
        // its answer.
        openPanel_ = nullptr;
        std::vector<std::string> paths;
        // Paths are collected even after a cancel; the 1 or 0 passed along tells the controller
        // whether they were accepted.
        for (const QString& path : panel->selectedFiles()) {
            paths.push_back(path.toStdString());
        }
        // The panel is still sending its signal, so it must not be deleted on the spot.
        panel->deleteLater();
        controller_->openPanelDidEnd(result == QDialog::Accepted ? 1 : 0, paths);
    });
    openPanel_->open();
}

// A request made while an alert is open is dropped, not queued.
void QVSourceListWidget::showAlert(const QVSourceAlertInfo& info)
{
    if (alert_) {
        return;
    }
    alert_ = new QMessageBox(this);
    alert_->setObjectName(QStringLiteral("feedbackAlert"));
    alert_->setText(QString::fromStdString(info.message));
    alert_->setInformativeText(QString::fromStdString(info.informativeText));
    alert_->setWindowModality(Qt::WindowModal);
    std::vector<QAbstractButton*> buttons;
    for (size_t i = 0; i < info.buttons.size(); ++i) {
        // The last button is the only one with the reject role, which makes Escape count as
        // pressing it.
        const bool last = i + 1 == info.buttons.size();
        buttons.push_back(
            alert_->addButton(QString::fromStdString(info.buttons[i]),
                              last ? QMessageBox::RejectRole : QMessageBox::ActionRole));
    }
    // The buttons are captured by copy because the local vector is gone by the time the alert
    // ends.
    connect(alert_, &QMessageBox::finished, this, [this, buttons](int) {
        QMessageBox* alert = alert_;
        alert_ = nullptr;
        const auto found = std::find(buttons.begin(), buttons.end(), alert->clickedButton());
        // The answer is 1000 plus the button's position. With three buttons the first gives 1000
        // and the last 1002, and a close that matches no button also gives 1002.
        const int response = found == buttons.end() ? 1000 + int(buttons.size()) - 1
                                                    : 1000 + int(found - buttons.begin());
        alert->deleteLater();
        // Called after alert_ is reset, so the controller may show another alert from here.
        controller_->feedbackAlertDidEnd(response);
    });
    alert_->open();
}
