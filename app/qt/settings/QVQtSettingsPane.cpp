/*
 * Builds the pane for conversion options and connects it to a controller that it creates and owns.
 * The option panels appear in one window-modal dialog, the sheet: placePanelInSheet puts a panel's
 * view into it, beginSheet opens it and endSheet closes it again. Views are made at first use and
 * kept in a map by interface name, so later openings reuse them. Folder choice runs in a separate
 * dialog that reports through a callback. Neither dialog blocks its caller; the event loop has to
 * run for an answer to arrive.
 */
#include "app/qt/settings/QVQtSettingsPane.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFileDialog>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QToolButton>

#include "app/qt/QVQtImageUtilities.h"
#include "app/qt/settings/QVQtOptionPanel.h"
#include "app/utilities/QVLocalized.h"

namespace {

using Pane = QVSettingsViewController;

// The preview's box, the size the file item's preview is made for.
constexpr int kPreviewWidth = 400;
constexpr int kPreviewHeight = 220;

QString localized(const char* text)
{
    return QString::fromStdString(qv_sharedLocalized(text));
}

} // namespace

// The view base is constructed before the controller_ member, so it starts with a null target and
// gets the real one in the body.
QVQtSettingsPane::QVQtSettingsPane(QWidget* parent)
    : QWidget(parent), QVQtControlsViewOf<QVSettingsViewControllerView>(nullptr),
      controller_(std::make_unique<QVSettingsViewController>())
{
    setObjectName(QStringLiteral("QVSettingsViewController"));
    buildLayout();
    sheet_ = new QDialog(this);
    sheet_->setObjectName(QStringLiteral("panel_moreSettings"));
    sheet_->setWindowModality(Qt::WindowModal);
    // placePanelInSheet and endSheet use this layout without a null check, so the sheet must have
    // it from the start.
    new QVBoxLayout(sheet_);
    // Binding comes last, when every control is registered and the sheet exists; the controller
    // may use both as soon as loadView runs.
    controls().setTarget(controller_.get());
    controller_->loadView(this);
}

// The target is cut before the widgets go, so late signals are dropped. The sheet is a child of
// the pane and would be deleted by QWidget anyway, but only after controller_ had been destroyed;
// the option views call their panels in their destructors, so the sheet is deleted by hand first.
QVQtSettingsPane::~QVQtSettingsPane()
{
    controls().setTarget(nullptr);
    controller_->loadView(nullptr);
    // The panels' views go while their panels still exist.
    delete sheet_;
}

QVQtSettingsPane* QVQtSettingsPane::installIn(QWidget* host)
{
    // A host that already has a layout keeps it and the pane is appended; otherwise a layout
    // without margins lets the pane fill the host. The host owns the pane, and the returned
    // pointer is only for use.
    QLayout* layout = host->layout();
    if (layout == nullptr) {
        layout = new QVBoxLayout(host);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    auto* pane = new QVQtSettingsPane(host);
    layout->addWidget(pane);
    return pane;
}

void QVQtSettingsPane::buildLayout()
{
    QVQtControlSet& set = controls();
    auto* column = new QVBoxLayout(this);

    preview_ = new QToolButton;
    preview_->setAutoRaise(true);
    preview_->setIconSize(QSize(kPreviewWidth, kPreviewHeight));
    // The button can shrink to half the icon box, 200 by 110, before the layout stops it.
    preview_->setMinimumSize(kPreviewWidth / 2, kPreviewHeight / 2);
    column->addWidget(preview_, 0, Qt::AlignHCenter);
    set.addButton(Pane::kPreviewIcon, preview_);
    auto* title = new QLabel;
    title->setAlignment(Qt::AlignHCenter);
    column->addWidget(title);
    set.addLabel(Pane::kPreviewTitle, title);
    auto* info = new QLabel;
    info->setAlignment(Qt::AlignHCenter);
    column->addWidget(info);
    set.addLabel(Pane::kPreviewInfo, info);

    auto* options = new QGroupBox(localized("Options"));
    auto* optionsColumn = new QVBoxLayout(options);
    // Widgets made without text here, such as this one, get their titles through setText; those
    // with fixed titles are localized on the spot.
    auto* applyToAll = new QCheckBox;
    applyToAll->setObjectName(QStringLiteral("btn_outputApplyToAll"));
    optionsColumn->addWidget(applyToAll);
    set.addCheckBox(Pane::kApplyToAll, applyToAll);
    auto* formatRow = new QHBoxLayout;
    auto* format = new QComboBox;
    format->setObjectName(QStringLiteral("pub_outputFormat"));
    formatRow->addWidget(format, 1);
    set.addComboBox(Pane::kOutputFormat, format);
    auto* more = new QPushButton(localized("More Settings..."));
    formatRow->addWidget(more);
    set.addButton(Pane::kMoreSettings, more);
    optionsColumn->addLayout(formatRow);

    auto* rangeTitle = new QLabel;
    optionsColumn->addWidget(rangeTitle);
    set.addLabel(Pane::kPageRangeTitle, rangeTitle);
    // An empty layout holds the place of the radio buttons: setItems adds them here later, and
    // they still come above the range field.
    auto* rangeRows = new QVBoxLayout;
    optionsColumn->addLayout(rangeRows);
    set.addRadioMatrix(Pane::kPageRangeMatrix, rangeRows, this);
    auto* range = new QLineEdit;
    optionsColumn->addWidget(range);
    set.addLineEdit(Pane::kPageRangeField, range);
    auto* example = new QLabel;
    optionsColumn->addWidget(example);
    set.addLabel(Pane::kExampleTitle, example);

    auto* ocrRow = new QHBoxLayout;
    auto* ocr = new QCheckBox(localized("OCR"));
    ocrRow->addWidget(ocr);
    set.addCheckBox(Pane::kEnableOCR, ocr);
    auto* language = new QComboBox;
    ocrRow->addWidget(language, 1);
    set.addComboBox(Pane::kLanguagePrimary, language);
    auto* ocrMore = new QPushButton(localized("OCR Settings..."));
    ocrRow->addWidget(ocrMore);
    set.addButton(Pane::kMoreSettingsOCR, ocrMore);
    optionsColumn->addLayout(ocrRow);
    column->addWidget(options);

    auto* folderTitle = new QLabel;
    column->addWidget(folderTitle);
    set.addLabel(Pane::kOutputDirTitle, folderTitle);
    auto* path = new QLineEdit;
    // The user cannot type a path; it changes through setText, which sends no action back to the
    // controller.
    path->setReadOnly(true);
    column->addWidget(path);
    set.addLineEdit(Pane::kOutputPath, path);
    auto* folderRow = new QHBoxLayout;
    folderRow->addStretch(1);
    auto* browse = new QPushButton;
    folderRow->addWidget(browse);
    set.addButton(Pane::kBrowse, browse);
    auto* reveal = new QPushButton;
    folderRow->addWidget(reveal);
    set.addButton(Pane::kReveal, reveal);
    column->addLayout(folderRow);
    column->addStretch(1);
}

// Null until placePanelInSheet has made the view for that name.
QVQtOptionPanel* QVQtSettingsPane::panelView(const std::string& interfaceName) const
{
    const auto found = panels_.find(interfaceName);
    return found == panels_.end() ? nullptr : found->second;
}

void QVQtSettingsPane::setPreviewPicture(const QVRGBAPicture& picture)
{
    const QImage image = QVQtImageUtilities::imageWithPicture(picture);
    // A null image clears the icon instead of leaving the previous file's preview in place.
    preview_->setIcon(image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image)));
}

void QVQtSettingsPane::setPreviewImageNamed(const std::string& name)
{
    preview_->setIcon(QIcon::fromTheme(QString::fromStdString(name)));
}

void QVQtSettingsPane::placePanelInSheet(QVPDFConversionSettings& panel)
{
    // A reference into the map, so the new view is stored by the assignment below. A view found
    // here is reused without comparing panels, so one interface name must stand for the same panel
    // object throughout.
    QVQtOptionPanel*& view = panels_[panel.interfaceName()];
    if (view == nullptr) {
        view = new QVQtOptionPanel(panel, sheet_);
    }
    // A panel may still be in place if another one follows without endSheet between them; it
    // leaves the layout but stays a child of the sheet for later use.
    if (shown_ != nullptr && shown_ != view) {
        sheet_->layout()->removeWidget(shown_);
        shown_->hide();
    }
    shown_ = view;
    // Placing the same panel twice in a row must not add its view to the layout a second time.
    if (sheet_->layout()->indexOf(view) < 0) {
        sheet_->layout()->addWidget(view);
    }
    view->show();
    // The sheet takes the panel's size at once.
    sheet_->resize(sheet_->sizeHint());
}

// Expects placePanelInSheet to have run, which fills and sizes the sheet. open() returns at once.
void QVQtSettingsPane::beginSheet()
{
    window()->raise();
    window()->activateWindow();
    sheet_->open();
}

void QVQtSettingsPane::endSheet(QVPDFConversionSettings& panel)
{
    sheet_->done(0);
    if (QVQtOptionPanel* view = panelView(panel.interfaceName())) {
        // removeWidget leaves the view's parent unchanged, so the view and its binding to the
        // panel survive until the next opening.
        sheet_->layout()->removeWidget(view);
        view->hide();
        if (shown_ == view) {
            shown_ = nullptr;
        }
    }
}

void QVQtSettingsPane::runFolderPanel(
    const QVFolderPanelRequest& request,
    std::function<void(bool ok, const std::string& url)> completion)
{
    auto* dialog = new QFileDialog(window(), QString::fromStdString(request.message),
                                   QString::fromStdString(request.directory));
    // The dialog deletes itself after closing, so no member has to keep track of it.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    if (!nativeDialogs_) {
        dialog->setOption(QFileDialog::DontUseNativeDialog);
    }
    if (request.kind == QVFolderPanelRequest::Kind::chooseFolder) {
        dialog->setAcceptMode(QFileDialog::AcceptOpen);
        dialog->setFileMode(QFileDialog::Directory);
        dialog->setOption(QFileDialog::ShowDirsOnly);
    } else {
        // Saving with AnyFile accepts a name that does not exist yet, which selectFile proposes to
        // the user.
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        dialog->setFileMode(QFileDialog::AnyFile);
        dialog->setLabelText(QFileDialog::FileName, QString::fromStdString(request.nameFieldLabel));
        dialog->selectFile(QString::fromStdString(request.proposedName));
    }
    dialog->setLabelText(QFileDialog::Accept, QString::fromStdString(request.prompt));
    // finished comes for both acceptance and cancelling, so completion hears of either. The dialog
    // is also the context object: if it is destroyed without finishing, completion is not called.
    QObject::connect(dialog, &QDialog::finished, dialog,
                     [dialog, completion = std::move(completion)](int result) {
                         const bool ok = result == QDialog::Accepted;
                         const QStringList chosen = dialog->selectedFiles();
                         // The string is a plain local path, not a URL with a scheme.
                         // selectedFiles can name something even after a cancel, so the path is
                         // passed on only when ok is true and is empty otherwise.
                         completion(ok, ok && !chosen.isEmpty() ? chosen.front().toStdString()
                                                                : std::string());
                     });
    dialog->open();
}
