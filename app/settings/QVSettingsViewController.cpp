/*
 * Moves settings between the selected batch item, the pane's controls and the settings store.
 * Binding a view fills the menus and titles and shows the empty state; setSourceFileItem then
 * copies an item into the controls. User actions arrive through controlAction, and most of them
 * end in doSyncSettingsToAllFilesIfNeed, which copies the controls back into the item, refreshes
 * the enabled states and reports to the delegate. Edits in an option panel take the same route
 * after the panel has written its values into the item's options. The OCR switch and the primary
 * language are also saved in the store.
 */
#include "app/settings/QVSettingsViewController.h"

#include "app/defaults/QVDefaultsKeys.h"
#include "app/defaults/QVSandBoxUtilities.h"
#include "app/items/QVSourceFileItem.h"
#include "app/settings/QVElementSettings.h"
#include "app/settings/QVExcelSettings.h"
#include "app/settings/QVHTMLSettings.h"
#include "app/settings/QVImageSettings.h"
#include "app/settings/QVWordSettings.h"
#include "app/utilities/QVCUtilities.h"
#include "app/utilities/QVLocalized.h"
#include "converter/base/options/QVPDFOptions.h"
#include "platform/launcher/QVLauncher.h"
#include "platform/localizer/QVLocalizer.h"
#include "platform/settings/QVSettingsStore.h"

#include <algorithm>
#include <cstdio>

namespace {

// The tag is the position in OfferedFormatTitles. selectFormatTitle and selectedFormatTitle
// convert through the same list, so the popup must keep its order.
std::vector<QVMenuItemInfo> formatItems()
{
    std::vector<QVMenuItemInfo> items;
    int tag = 0;
    for (const std::string& title : QVPDFConversionSettings::OfferedFormatTitles()) {
        items.push_back({title, tag++, {}});
    }
    return items;
}

// "/a/b.pdf" gives "b.pdf"; a path without a slash comes back whole, and one ending in a slash
// gives an empty string.
std::string lastPathComponent(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::optional<std::string> savedPrimaryLanguage()
{
    const std::optional<QVSettingsValue> value =
        QVSettingsStore::standard().valueForKey(QVOCRTesseractSettings::kPrimaryKey);
    // A stored value of another type counts as no saved language. The pointer refers into value,
    // so the text is copied out before returning.
    const std::string* text = value ? std::get_if<std::string>(&*value) : nullptr;
    return text ? std::optional<std::string>(*text) : std::nullopt;
}

} // namespace

QVSettingsViewController::QVSettingsViewController()
    : excel_(std::make_unique<QVExcelSettings>()), word_(std::make_unique<QVWordSettings>()),
      image_(std::make_unique<QVImageSettings>()), element_(std::make_unique<QVElementSettings>()),
      html_(std::make_unique<QVHTMLSettings>()), ocr_(std::make_unique<QVOCRTesseractSettings>())
{
    // The casts give the braced list one element type, which the loop needs because the panels are
    // of different classes.
    for (QVPDFConversionSettings* panel : {static_cast<QVPDFConversionSettings*>(excel_.get()),
                                           static_cast<QVPDFConversionSettings*>(word_.get()),
                                           static_cast<QVPDFConversionSettings*>(image_.get()),
                                           static_cast<QVPDFConversionSettings*>(element_.get()),
                                           static_cast<QVPDFConversionSettings*>(html_.get()),
                                           static_cast<QVPDFConversionSettings*>(ocr_.get())}) {
        panel->setDelegate(this);
    }
}

QVSettingsViewController::~QVSettingsViewController()
{
    *alive_ = false;
    // Pairs with the start call in viewDidLoad. It runs even if no folder was stored or no view
    // was ever bound.
    QVSandBoxUtilities::stopAccessingUserSelectedOutputURLBookmarkForKey(kQVKeyExportDirectory);
}

// The pointer is set first because viewDidLoad uses it unchecked. Each non-null binding repeats
// the whole setup, including the switch to the empty state, so an item set earlier must be shown
// again afterwards.
void QVSettingsViewController::loadView(QVSettingsViewControllerView* view)
{
    view_ = view;
    if (view_ != nullptr) {
        viewDidLoad();
    }
}

void QVSettingsViewController::viewDidLoad()
{
    view_->setControlEnabled(kPageRangeField, false);

    const std::string folder =
        QVSandBoxUtilities::UserSelectedOutputURLBookmarkForKey(kQVKeyExportDirectory);
    if (!folder.empty()) {
        QVSandBoxUtilities::startAccessingUserSelectedOutputURLBookmarkForKey(
            kQVKeyExportDirectory);
        view_->setText(kOutputPath, folder);
    } else {
        view_->setText(kOutputPath, kNoFolderText);
    }

    // The items go in before the selection, which is an index into them.
    view_->setItems(kOutputFormat, formatItems());
    selectSavedFormatTitle();

    // Clears the item and, through showNoItem, disables the item's controls and stores OCR as off.
    setSourceFileItem(nullptr);

    view_->setText(kExampleTitle, qv_sharedLocalized("E.g. 1,5,3-12"));
    view_->setText(kPageRangeTitle, qv_sharedLocalized("Page Range:"));
    view_->setText(kOutputDirTitle, qv_sharedLocalized("Output Directory:"));
    view_->setText(kBrowse, qv_sharedLocalized("Browse..."));
    view_->setText(kReveal, qv_sharedLocalized("Reveal"));
    view_->setText(kApplyToAll, qv_sharedLocalized("Apply to All"));
    // The row numbers serve as the item's page range type: setSourceFileItem selects the row by it
    // and doSyncSettingsToAllFilesIfNeed writes the row back. Row 0 is also what updateUI takes as
    // "no custom range".
    view_->setItems(kPageRangeMatrix, {{qv_sharedLocalized("All Pages"), 0, {}},
                                       {qv_sharedLocalized("Custom"), 1, {}}});
    view_->setText(kPageRangeField, qv_sharedLocalized("All Pages"));

    QVOCRTesseractSettings::SetupLanguageMenu(*view_, kLanguagePrimary);
    const std::vector<std::string> languages = qv_preferred_languages();
    // The system's first preferred language is passed along with the saved one. The list may be
    // empty, and calling front() on it then would be undefined.
    const std::string primary = QVOCRTesseractSettings::GetInitialPrimaryLanguage(
        savedPrimaryLanguage(),
        languages.empty() ? std::nullopt : std::optional<std::string>(languages.front()));
    view_->setSelectedIndex(kLanguagePrimary,
                            QVOCRTesseractSettings::UpdatePopUpButton(
                                QVOCRTesseractSettings::LanguageMenuItems(), primary, 0));
}

// Without a view only the pointer is kept. With one, the item's values are copied into the
// controls and nothing is written to the item or the store, except that null goes through
// showNoItem, which does store a value.
void QVSettingsViewController::setSourceFileItem(QVSourceFileItem* item)
{
    item_ = item;
    if (view_ == nullptr) {
        return;
    }
    if (item_ == nullptr) {
        showNoItem();
        return;
    }
    view_->setControlEnabled(kMoreSettings, true);

    view_->setPreviewPicture(item_->sourceFilePreviewIcon(resourceFolder_));
    const std::string name = lastPathComponent(item_->sourcePath());
    view_->setText(kPreviewTitle, name);
    view_->setToolTip(kPreviewTitle, name);
    view_->setToolTip(kPreviewIcon, name);
    const std::string info = item_->sourceInfo();
    view_->setText(kPreviewInfo, info);
    view_->setToolTip(kPreviewInfo, info);

    // Every newly shown file starts with "Apply to All" on.
    view_->setControlEnabled(kApplyToAll, true);
    view_->setSelectedIndex(kApplyToAll, 1);

    view_->setControlEnabled(kOutputFormat, true);
    // A title the popup lacks leaves it without a selection; a later sync then keeps the item's
    // format as it is.
    selectFormatTitle(item_->settings_outputFormat());

    view_->setControlEnabled(kPageRangeMatrix, true);
    view_->setSelectedIndex(kPageRangeMatrix, static_cast<int>(item_->settings_pageRangeType()));
    view_->setControlEnabled(kPageRangeField, true);
    view_->setText(kPageRangeField, item_->settings_customPageRange());

    // An item without options is shown with OCR off.
    const bool ocrOn = item_->convertOpts() != nullptr && item_->convertOpts()->ocrEnabled;
    view_->setControlEnabled(kEnableOCR, true);
    view_->setSelectedIndex(kEnableOCR, ocrOn ? 1 : 0);
    view_->setControlEnabled(kMoreSettingsOCR, ocrOn);
    view_->setControlEnabled(kLanguagePrimary, ocrOn);

    // Must come last, as it reads the selections made above. It disables the range field again for
    // row 0, and the format's settings button if that format has no panel.
    updateUI();
}

// Needs a bound view; setSourceFileItem checks for one before calling.
void QVSettingsViewController::showNoItem()
{
    view_->setControlEnabled(kMoreSettings, false);
    view_->setPreviewImageNamed("default-eye");
    const std::string title = qv_sharedLocalized("No File Selected");
    view_->setText(kPreviewTitle, title);
    view_->setToolTip(kPreviewTitle, title);
    view_->setToolTip(kPreviewIcon, title);
    view_->setText(kPreviewInfo, std::string());
    view_->setToolTip(kPreviewInfo, std::string());
    for (std::string_view control :
         {kApplyToAll, kOutputFormat, kPageRangeMatrix, kPageRangeField, kMoreSettings, kEnableOCR,
          kMoreSettingsOCR, kLanguagePrimary}) {
        view_->setControlEnabled(control, false);
    }
    view_->setSelectedIndex(kEnableOCR, 0);
    // The stored switch follows the one shown. Selecting an item later does not store its OCR
    // state; only buttonAction_ocrEnableOCR does.
    QVSettingsStore& store = QVSettingsStore::standard();
    store.setValue(kQVKeyOCREnabled, false);
    store.synchronize();
}

bool QVSettingsViewController::btn_outputApplyToAll() const
{
    return view_ != nullptr && view_->selectedIndex(kApplyToAll) == 1;
}

void QVSettingsViewController::setBtn_outputApplyToAll(bool on)
{
    if (view_ != nullptr) {
        view_->setSelectedIndex(kApplyToAll, on ? 1 : 0);
    }
}

// Index -1 clears the selection when the title is not offered. Needs a bound view.
void QVSettingsViewController::selectFormatTitle(const std::string& title)
{
    const std::vector<std::string> titles = QVPDFConversionSettings::OfferedFormatTitles();
    const auto found = std::find(titles.begin(), titles.end(), title);
    view_->setSelectedIndex(kOutputFormat,
                            found == titles.end() ? -1 : static_cast<int>(found - titles.begin()));
}

// The reverse of selectFormatTitle. An empty string means no view or no valid selection, which
// doSyncSettingsToAllFilesIfNeed takes as "leave the format alone".
std::string QVSettingsViewController::selectedFormatTitle() const
{
    const std::vector<std::string> titles = QVPDFConversionSettings::OfferedFormatTitles();
    const int index = view_ != nullptr ? view_->selectedIndex(kOutputFormat) : -1;
    if (index < 0 || static_cast<size_t>(index) >= titles.size()) {
        return std::string();
    }
    return titles[static_cast<size_t>(index)];
}

void QVSettingsViewController::selectSavedFormatTitle()
{
    const std::optional<std::string> saved =
        QVCUtilities::stringValueForKey(kQVKeyOutputFormat, std::string(kQVDefaultOutputFormat));
    const std::vector<std::string> titles = QVPDFConversionSettings::OfferedFormatTitles();
    if (saved && std::find(titles.begin(), titles.end(), *saved) != titles.end()) {
        selectFormatTitle(*saved);
        return;
    }
    // Reached when nothing usable is saved. Writing the default back means the next call finds a
    // title the popup has, provided the default is itself offered.
    selectFormatTitle(kQVDefaultOutputFormat);
    QVSettingsStore& store = QVSettingsStore::standard();
    store.setValue(kQVKeyOutputFormat, std::string(kQVDefaultOutputFormat));
    store.synchronize();
}

// Without an item only the saved format is selected again. With one, it sets the controls whose
// enabled state depends on another choice; the language popup is not among them and is switched by
// buttonAction_ocrEnableOCR and setSourceFileItem.
void QVSettingsViewController::updateUI()
{
    if (view_ == nullptr) {
        return;
    }
    if (item_ == nullptr) {
        selectSavedFormatTitle();
        return;
    }
    view_->setControlEnabled(kMoreSettingsOCR, view_->selectedIndex(kEnableOCR) != 0);
    view_->setControlEnabled(kPageRangeField, view_->selectedIndex(kPageRangeMatrix) != 0);
    // Goes by the item's format, not the popup's, so a new choice must be in the item before this
    // runs.
    view_->setControlEnabled(kMoreSettings,
                             panelForFormatTitle(item_->settings_outputFormat()) != nullptr);
}

// The order matters: the item is written first, updateUI then reads its new format, and the
// delegate is told last, when item and controls agree.
void QVSettingsViewController::doSyncSettingsToAllFilesIfNeed()
{
    if (item_ == nullptr || view_ == nullptr) {
        return;
    }
    const std::string title = selectedFormatTitle();
    if (!title.empty()) {
        item_->setSettings_outputFormat(title);
    }
    const int row = view_->selectedIndex(kPageRangeMatrix);
    // A negative row means nothing is selected, so the item keeps its type.
    if (row >= 0) {
        item_->setSettings_pageRangeType(row);
    }
    // The text is stored whichever row is selected, so a range such as "1,5,3-12" outlasts a
    // switch to all pages and back.
    item_->setSettings_customPageRange(view_->text(kPageRangeField));
    updateUI();
    if (delegate_ != nullptr) {
        delegate_->QVSettingsViewControllerDidUpdateSettings(*this);
    }
}

void QVSettingsViewController::menuItemuAction_selectOutputFormats()
{
    doSyncSettingsToAllFilesIfNeed();
}

// Stores the text in the selected item only, without refreshing the controls or telling the
// delegate; that happens at the next doSyncSettingsToAllFilesIfNeed.
void QVSettingsViewController::controlTextDidChange()
{
    if (item_ != nullptr && view_ != nullptr) {
        item_->setSettings_customPageRange(view_->text(kPageRangeField));
    }
}

// Editing may end whatever the text is; the range is not checked here.
bool QVSettingsViewController::textShouldEndEditing()
{
    controlTextDidChange();
    return true;
}

// The switch is stored even with no item selected. The item's options are changed before the final
// sync, so the delegate finds the new state in them.
void QVSettingsViewController::buttonAction_ocrEnableOCR()
{
    if (view_ == nullptr) {
        return;
    }
    const bool on = view_->selectedIndex(kEnableOCR) != 0;
    view_->setControlEnabled(kMoreSettingsOCR, on);
    view_->setControlEnabled(kLanguagePrimary, on);
    if (item_ != nullptr && item_->convertOpts() != nullptr) {
        item_->convertOpts()->ocrEnabled = on;
    }
    QVSettingsStore& store = QVSettingsStore::standard();
    store.setValue(kQVKeyOCREnabled, on);
    store.synchronize();
    doSyncSettingsToAllFilesIfNeed();
}

void QVSettingsViewController::menuItemuAction_selectOCRLanguage()
{
    if (view_ == nullptr) {
        return;
    }
    const int index = view_->selectedIndex(kLanguagePrimary);
    const std::optional<std::string> code = QVOCRTesseractSettings::GetLanguageCodeFromPopUp(
        QVOCRTesseractSettings::LanguageMenuItems(), index);
    // The store is updated before the item because ReadSavedLanguage below builds the item's
    // language from it. With no code for the selected entry the key is removed, so
    // savedPrimaryLanguage finds nothing and the next viewDidLoad works out the initial language
    // without it.
    QVSettingsStore& store = QVSettingsStore::standard();
    if (code) {
        store.setValue(QVOCRTesseractSettings::kPrimaryKey, *code);
    } else {
        store.removeValue(QVOCRTesseractSettings::kPrimaryKey);
    }
    store.synchronize();

    // The OCR panel has its own primary language selection, which exists to be set only once its
    // view has been loaded. QVPDFConversionSettingsButtonDoneAction carries the choice the other
    // way.
    if (ocr_->isViewLoadedOnce()) {
        ocr_->setPrimaryLanguageIndex(index);
    }
    if (item_ != nullptr && item_->convertOpts() != nullptr) {
        // The options must already hold an OCR part, as it is dereferenced unchecked.
        QVPDFOCROptions& ocr = *item_->convertOpts()->ocrOptions;
        // At most 127 bytes and the NUL, whatever the saved codes hold.
        std::snprintf(ocr.language, sizeof ocr.language, "%s",
                      QVOCRTesseractSettings::ReadSavedLanguage(store).c_str());
    }
    doSyncSettingsToAllFilesIfNeed();
}

// Titles are compared in full, so they must match the offered ones character for character; a
// changed title would lose its panel. Excel and CSV share one panel. Null makes updateUI disable
// the settings button and moreSettingsButtonAction do nothing.
QVPDFConversionSettings* QVSettingsViewController::panelForFormatTitle(
    const std::string& title) const
{
    if (title == "Microsoft Excel(.xlsx)" || title == "Comma-Separated Values(.csv)") {
        return excel_.get();
    }
    if (title == "Microsoft Word(.docx)") {
        return word_.get();
    }
    if (title == "Image Files(JPEG, PNG, etc.)") {
        return image_.get();
    }
    if (title == "Element Resources(Image, Shape, etc.)") {
        return element_.get();
    }
    if (title == "Web Source File(.html)") {
        return html_.get();
    }
    return nullptr;
}

// Placing comes first because it creates and binds the panel's view the first time, giving
// fillWithValues controls to fill. The sheet opens last, already showing the item's values.
// Callers make sure there is a view.
void QVSettingsViewController::showSheet(QVPDFConversionSettings& panel)
{
    view_->placePanelInSheet(panel);
    panel.fillWithValues(item_);
    view_->beginSheet();
}

void QVSettingsViewController::moreSettingsButtonAction()
{
    if (item_ == nullptr || view_ == nullptr) {
        return;
    }
    // Uses the item's format, as updateUI does, so the button's state and the panel it opens
    // agree.
    if (QVPDFConversionSettings* panel = panelForFormatTitle(item_->settings_outputFormat())) {
        showSheet(*panel);
    }
}

void QVSettingsViewController::moreSettingsButtonActionOCR()
{
    if (item_ == nullptr || view_ == nullptr) {
        return;
    }
    // The OCR panel is the same for every output format, so no title is looked up.
    showSheet(*ocr_);
}

void QVSettingsViewController::QVPDFConversionSettingsValueUpdated(QVPDFConversionSettings& panel)
{
    if (item_ == nullptr || item_->convertOpts() == nullptr) {
        return;
    }
    // The panel's values must be in the options before the sync, since the delegate copies the
    // options from the item.
    panel.writeValuesToOptions(*item_->convertOpts());
    doSyncSettingsToAllFilesIfNeed();
}

void QVSettingsViewController::QVPDFConversionSettingsButtonDoneAction(
    QVPDFConversionSettings& panel)
{
    if (view_ == nullptr) {
        return;
    }
    view_->endSheet(panel);
    // Runs whichever panel was closed, so that the pane's popup takes over a language chosen in
    // the OCR sheet. Before that panel was first loaded it has no selection worth reading, and the
    // popup stays as it is.
    if (ocr_->isViewLoadedOnce()) {
        view_->setSelectedIndex(kLanguagePrimary, ocr_->primaryLanguageIndex());
    }
}

void QVSettingsViewController::previewButtonPressed()
{
    if (item_ != nullptr) {
        // Opens the source file itself, not the converted output.
        QVLauncher::current().open(item_->sourcePath());
    }
}

// Names without a branch are ignored. "Apply to All" is one of them: clicking it changes nothing
// at once, and its state is read through btn_outputApplyToAll when needed.
void QVSettingsViewController::controlAction(std::string_view control)
{
    if (control == kOutputFormat) {
        menuItemuAction_selectOutputFormats();
    } else if (control == kPageRangeMatrix) {
        doSyncSettingsToAllFilesIfNeed();
    } else if (control == kEnableOCR) {
        buttonAction_ocrEnableOCR();
    } else if (control == kLanguagePrimary) {
        menuItemuAction_selectOCRLanguage();
    } else if (control == kPageRangeField) {
        controlTextDidChange();
    } else if (control == kMoreSettings) {
        moreSettingsButtonAction();
    } else if (control == kMoreSettingsOCR) {
        moreSettingsButtonActionOCR();
    } else if (control == kBrowse) {
        browseOutputDirectry();
    } else if (control == kReveal) {
        revealOutputDirectry();
    } else if (control == kPreviewIcon) {
        previewButtonPressed();
    }
}

void QVSettingsViewController::controlEditingEnded(std::string_view control)
{
    if (control == kPageRangeField) {
        // Stores the final text once more; the returned permission to end editing is not used,
        // since editing is already over.
        textShouldEndEditing();
    }
}
