/*
 * Builds the widgets for one settings panel and registers them under the panel's own control
 * names. The constructor picks a layout by the panel's interfaceName, adds the Done button below
 * it and only then hands itself to the panel through loadView. From then on user actions go
 * straight to the panel, which is also the action target, and the panel reads and fills the
 * widgets through the inherited view operations. The destructor undoes the binding in the opposite
 * direction while the widgets still exist.
 */
#include "app/qt/settings/QVQtOptionPanel.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include <cstring>

#include "app/settings/QVElementSettings.h"
#include "app/settings/QVExcelSettings.h"
#include "app/settings/QVHTMLSettings.h"
#include "app/settings/QVImageSettings.h"
#include "app/settings/QVWordSettings.h"
#include "app/tables/QVOCRTesseractSettings.h"
#include "app/utilities/QVLocalized.h"

namespace {

QString localized(const char* text)
{
    return QString::fromStdString(qv_sharedLocalized(text));
}

// A titled box whose buttons the control set makes; vertical for a matrix of one column.
QBoxLayout* addChoiceBox(QVBoxLayout* page, const char* title, Qt::Orientation orientation)
{
    auto* box = new QGroupBox(localized(title));
    // The two layout classes are siblings, so one arm is cast to QBoxLayout to give the
    // conditional a common type.
    QBoxLayout* layout =
        orientation == Qt::Vertical ? static_cast<QBoxLayout*>(new QVBoxLayout) : new QHBoxLayout;
    // The layout stays empty here: setItems puts the radio buttons into it later, so the box keeps
    // its place on the page whatever the number of choices.
    box->setLayout(layout);
    page->addWidget(box);
    return layout;
}

// A row of segments under a label.
QBoxLayout* addSegmentRow(QVBoxLayout* page, const char* title)
{
    page->addWidget(new QLabel(localized(title)));
    auto* row = new QHBoxLayout;
    // No gap between the buttons, so that they read as one segmented control.
    row->setSpacing(0);
    page->addLayout(row);
    return row;
}

// Each popup gets a form layout of its own with a single row, so labels of different popups are
// not aligned with each other.
QComboBox* addPopup(QVBoxLayout* page, const char* title)
{
    auto* form = new QFormLayout;
    auto* box = new QComboBox;
    form->addRow(localized(title), box);
    page->addLayout(form);
    return box;
}

} // namespace

// The panel is passed to the view base as the action target and kept as a reference for the
// binding calls, so both uses depend on the same lifetime.
QVQtOptionPanel::QVQtOptionPanel(QVPDFConversionSettings& panel, QWidget* parent)
    : QWidget(parent), QVQtControlsViewOf<QVControlsView>(&panel), panel_(panel)
{
    const char* name = panel.interfaceName();
    setObjectName(QString::fromLatin1(name));
    auto* page = new QVBoxLayout(this);
    QVQtControlSet& set = controls();

    // The names are compared by content, as interfaceName gives a C string. A name that matches no
    // branch leaves a page with just the Done button.
    if (std::strcmp(name, "QVExcelSettings") == 0) {
        set.addRadioMatrix(QVExcelSettings::kDataStruct,
                           addChoiceBox(page, "Data structure", Qt::Vertical), this);
        set.addComboBox(QVExcelSettings::kThousandSeparator, addPopup(page, "Thousand separator:"));
        set.addComboBox(QVExcelSettings::kOverlapText, addPopup(page, "Overlapping text:"));
        set.addRadioMatrix(QVExcelSettings::kEachPageSheet,
                           addChoiceBox(page, "Sheets", Qt::Vertical), this);
        set.addRadioMatrix(QVExcelSettings::kAllInOneSheetAddToRow,
                           addChoiceBox(page, "All pages in one sheet", Qt::Horizontal), this);
    } else if (std::strcmp(name, "QVWordSettings") == 0) {
        // The check boxes are made without a title; text reaches them through setText under the
        // registered name.
        for (std::string_view box :
             {QVWordSettings::kTrimBlankSpace, QVWordSettings::kMergeParagraph,
              QVWordSettings::kEnableShapeToImage, QVWordSettings::kEnableMergeIntersectImages}) {
            auto* check = new QCheckBox;
            page->addWidget(check);
            set.addCheckBox(box, check);
        }
    } else if (std::strcmp(name, "QVHTMLSettings") == 0) {
        set.addRadioMatrix(QVHTMLSettings::kLayoutMode, addChoiceBox(page, "Layout", Qt::Vertical),
                           this);
        auto* bar = new QCheckBox;
        page->addWidget(bar);
        set.addCheckBox(QVHTMLSettings::kNavigationBar, bar);
        set.addComboBox(QVHTMLSettings::kMergeResource, addPopup(page, "Resources:"));
        set.addRadioMatrix(QVHTMLSettings::kTextFlowParagraph,
                           addChoiceBox(page, "Text flow paragraphs", Qt::Horizontal), this);
    } else if (std::strcmp(name, "QVImageSettings") == 0) {
        set.addComboBox(QVImageSettings::kOutputFormat, addPopup(page, "Image format:"));
        set.addSegments(QVImageSettings::kImageDPI, addSegmentRow(page, "Resolution (DPI):"), this);
        set.addSegments(QVImageSettings::kImageQuality, addSegmentRow(page, "Quality:"), this);
    } else if (std::strcmp(name, "QVElementSettings") == 0) {
        set.addSegments(QVElementSettings::kImageQuality, addSegmentRow(page, "Image quality:"),
                        this);
    } else if (std::strcmp(name, "QVOCRTesseractSettings") == 0) {
        set.addComboBox(QVOCRTesseractSettings::kLanguagePrimary,
                        addPopup(page, "Primary language:"));
        set.addComboBox(QVOCRTesseractSettings::kLanguageSecondary,
                        addPopup(page, "Second language:"));
        set.addComboBox(QVOCRTesseractSettings::kLanguageThird, addPopup(page, "Third language:"));
        set.addSegments(QVOCRTesseractSettings::kImageDPI,
                        addSegmentRow(page, "OCR resolution (DPI):"), this);
        auto* preprocessing = new QCheckBox;
        page->addWidget(preprocessing);
        set.addCheckBox(QVOCRTesseractSettings::kScanningPreprocessing, preprocessing);
    }

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* done = new QPushButton(localized("Done"));
    // As the default button of the dialog around it, Done also answers the Return key.
    done->setDefault(true);
    buttons->addWidget(done);
    page->addLayout(buttons);
    // Done is sent to the panel like any other control; nothing here closes the sheet.
    set.addButton(QVPDFConversionSettings::kDoneButton, done);

    // This must stay last: an operation on a control not yet registered is silently ignored, so an
    // earlier call could leave widgets unfilled.
    panel_.loadView(this);
}

QVQtOptionPanel::~QVQtOptionPanel()
{
    // The target goes first, so that a field or button signalling during the teardown no longer
    // reaches the panel.
    controls().setTarget(nullptr);
    panel_.loadView(nullptr);
}
