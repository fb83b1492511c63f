/*
 * Keeps a few conversion settings in memory, shows them in a bound view and saves a changed one at
 * once. The constructor reads the settings, so the getters work without a view; loadView then
 * fills the controls from the members. User actions arrive by name in controlAction, which picks
 * the handler that reads the control, updates the member and synchronizes the store. The window's
 * visibility is tracked in a flag, and choosing the toolbar item resizes the window before its
 * page appears.
 */
#include "app/settings/QVPreferencesWindowController.h"

#include "app/defaults/QVDefaultsKeys.h"
#include "app/settings/QVSettingsValueTables.h"
#include "app/utilities/QVCUtilities.h"
#include "app/utilities/QVLocalized.h"
#include "platform/settings/QVSettingsStore.h"

#include <algorithm>

QVPreferencesWindowController& QVPreferencesWindowController::sharedInstance()
{
    static QVPreferencesWindowController instance;
    return instance;
}

QVPreferencesWindowController::QVPreferencesWindowController()
{
    openFileAfterConversion_ = QVCUtilities::boolValueForKey(kQVKeyOpenFileAfterConversion,
                                                             kQVDefaultOpenFileAfterConversion);
    parserPDFAnnots_ =
        QVCUtilities::boolValueForKey(kQVKeyParserPDFAnnots, kQVDefaultParserPDFAnnots);
    // The reader clamps it: conversions read the value without the window ever having been
    // opened.
    imageDPI_ =
        QVCUtilities::integerValueForKey(kQVKeyConversionImageDPI, kQVDefaultConversionImageDPI);
}

void QVPreferencesWindowController::loadView(QVPreferencesWindowView* view)
{
    // Set before windowDidLoad, which uses view_ without a null check.
    view_ = view;
    if (view_ != nullptr) {
        windowDidLoad();
    }
}

void QVPreferencesWindowController::windowDidLoad()
{
    view_->setSelectedIndex(kToolbar, 0);
    loadUpdateSettings();
    view_->setText(kGeneralItem, qv_sharedLocalized("General"));
    view_->setWindowTitle(qv_sharedLocalized("Preferences"));
    view_->setText(kOpenFileAfterConversion, qv_sharedLocalized("Open file after conversion"));
    view_->setText(kParserPDFAnnots, qv_sharedLocalized("Convert PDF Markups too"));
    view_->setText(kImageDPILabel,
                   qv_sharedLocalized("The DPI of images When export PDF elements"));
    // Replacing the items leaves nothing selected, so the segment that loadUpdateSettings chose
    // has to be selected again below. That call has also clamped imageDPI_ already.
    view_->setItems(kImageDPI, QVSettingsValueTables::imageDPIItems());
    view_->setSelectedIndex(kImageDPI, QVSettingsValueTables::segmentForImageDPI(imageDPI_));
    if (!view_->isPageInContent()) {
        view_->addPageToContent();
    }
}

void QVPreferencesWindowController::loadUpdateSettings()
{
    if (view_ == nullptr) {
        return;
    }
    view_->setSelectedIndex(kOpenFileAfterConversion, openFileAfterConversion_ ? 1 : 0);
    view_->setSelectedIndex(kParserPDFAnnots, parserPDFAnnots_ ? 1 : 0);
    // The field keeps the clamped value; the settings file is rewritten only by a choice.
    imageDPI_ = std::clamp(imageDPI_, kMinimumImageDPI, kMaximumImageDPI);
    view_->setSelectedIndex(kImageDPI, QVSettingsValueTables::segmentForImageDPI(imageDPI_));
}

void QVPreferencesWindowController::showWindow()
{
    if (view_ == nullptr) {
        return;
    }
    // The flag, not the view, decides which way to toggle. A window closed by other means has to
    // reach windowWillClose, or the next call would close it again instead of showing it.
    if (visible_) {
        view_->closeWindow();
        visible_ = false;
    } else {
        view_->showWindow();
        visible_ = true;
    }
}

void QVPreferencesWindowController::openFileAfterConversionAction()
{
    openFileAfterConversion_ =
        view_ != nullptr && view_->selectedIndex(kOpenFileAfterConversion) == 1;
    QVSettingsStore& store = QVSettingsStore::standard();
    store.setValue(kQVKeyOpenFileAfterConversion, openFileAfterConversion_);
    store.synchronize();
}

void QVPreferencesWindowController::parserPDFAnnotsAction()
{
    parserPDFAnnots_ = view_ != nullptr && view_->selectedIndex(kParserPDFAnnots) == 1;
    QVSettingsStore& store = QVSettingsStore::standard();
    store.setValue(kQVKeyParserPDFAnnots, parserPDFAnnots_);
    store.synchronize();
}

void QVPreferencesWindowController::imageDPIAction()
{
    if (view_ == nullptr) {
        return;
    }
    imageDPI_ = QVSettingsValueTables::imageDPIForSegment(view_->selectedIndex(kImageDPI));
    QVSettingsStore& store = QVSettingsStore::standard();
    store.setValue(kQVKeyConversionImageDPI, imageDPI_);
    store.synchronize();
}

void QVPreferencesWindowController::toolbarItemGeneralAction()
{
    if (view_ == nullptr) {
        return;
    }
    if (!view_->isPageInContent()) {
        view_->addPageToContent();
    }
    showView();
}

void QVPreferencesWindowController::showView()
{
    if (view_ == nullptr) {
        return;
    }
    // The page stays hidden while the window is resized and is shown when the animation ends.
    view_->hideAllPages();
    view_->placePageAtOrigin();
    const QVWindowRect rect =
        ContentRectForPage(view_->contentRect(), view_->pageWidth(), view_->pageHeight());
    // The callback captures this copy rather than the controller, so it shows the page of the view
    // that was animated even if loadView has bound another by then. That view has to live until
    // the callback runs.
    QVPreferencesWindowView* view = view_;
    view_->animateContentRect(rect, kResizeSeconds, [view] { view->setPageVisible(true); });
}

QVWindowRect QVPreferencesWindowController::ContentRectForPage(const QVWindowRect& current,
                                                               double pageWidth, double pageHeight)
{
    // Half the difference in width moves the left edge: content at x 100, y 50, 600 wide, with a
    // page of 400 by 300, gives x 200, y 50, 400 by 300. A page 700 wide gives x 50.
    return {current.x + (current.width - pageWidth) / 2, current.y, pageWidth, pageHeight};
}

// Names not listed here, such as the toolbar's or the label's, are ignored.
void QVPreferencesWindowController::controlAction(std::string_view control)
{
    if (control == kOpenFileAfterConversion) {
        openFileAfterConversionAction();
    } else if (control == kParserPDFAnnots) {
        parserPDFAnnotsAction();
    } else if (control == kImageDPI) {
        imageDPIAction();
    } else if (control == kGeneralItem) {
        toolbarItemGeneralAction();
    }
}
