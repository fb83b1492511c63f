/*
 * Fills the HTML panel from a file's word-processing options and writes or stores the selections
 * back. Popup and matrix indexes are used as the option values themselves, while the navigation
 * check box is reduced to 0 or 1. The paragraph matrix is enabled only in text flow, and the check
 * box's title changes with its state; both are refreshed after a fill through
 * updateDependentControls.
 */
#include "app/settings/QVHTMLSettings.h"

#include "app/defaults/QVDefaultsKeys.h"
#include "app/items/QVSourceFileItem.h"
#include "app/settings/QVSettingsValueTables.h"
#include "app/utilities/QVLocalized.h"
#include "converter/base/options/QVPDFOptions.h"
#include "platform/settings/QVSettingsStore.h"

using QVSettingsValueTables::localizedItems;

void QVHTMLSettings::viewDidLoad()
{
    view()->setItems(kLayoutMode,
                     localizedItems({"Exact page layout (default)", "Text Flow Layout"}));
    view()->setItems(
        kMergeResource,
        localizedItems({"Do not merge (default)", "Merge CSS and JS files",
                        "Merge CSS, JS, and Small Image files", "Merge CSS, JS, and All Images"}));
    view()->setItems(kTextFlowParagraph,
                     localizedItems({"Insert Line breaks (default)", "First Line indentation"}));
    // Gives the check box a title before an item has been filled in.
    updateNavigationBarTitle();
}

void QVHTMLSettings::fillWithValues(QVSourceFileItem* item)
{
    QVPDFConversionSettings::fillWithValues(item);
    if (item == nullptr || item->convertOpts() == nullptr) {
        return;
    }
    const QVPDF2WordOptions& word = *item->convertOpts()->wordOptions;
    select(kLayoutMode, word.htmlLayoutMode);
    // Any nonzero option turns the box on, so a value of 2 would be written back as 1.
    select(kNavigationBar, word.htmlNavigationBar != 0 ? 1 : 0);
    select(kMergeResource, word.htmlMergeResource);
    select(kTextFlowParagraph, word.htmlTextFlowParagraph);
    updateDependentControls();
}

void QVHTMLSettings::updateDependentControls()
{
    if (view() != nullptr) {
        // Disabling affects the control alone: writing and storing still read its selection in
        // exact page layout.
        view()->setControlEnabled(kTextFlowParagraph, selected(kLayoutMode) == 1);
        updateNavigationBarTitle();
    }
}

// Needs a bound view: viewDidLoad already relies on one, and updateDependentControls checks for it
// first. Only 1 counts as on, so a box that reads -1 gets the "No navigation bar" title.
void QVHTMLSettings::updateNavigationBarTitle()
{
    // The box's title says what its state does.
    view()->setText(kNavigationBar,
                    qv_sharedLocalized(selected(kNavigationBar) == 1
                                           ? "Add a navigation bar for viewing (default)"
                                           : "No navigation bar"));
}

void QVHTMLSettings::writeValuesToOptions(QVPDFOptions& options) const
{
    QVPDF2WordOptions& word = *options.wordOptions;
    word.htmlLayoutMode = selected(kLayoutMode);
    word.htmlNavigationBar = selected(kNavigationBar) == 1 ? 1 : 0;
    word.htmlMergeResource = selected(kMergeResource);
    word.htmlTextFlowParagraph = selected(kTextFlowParagraph);
}

void QVHTMLSettings::storeValues(QVSettingsStore& store) const
{
    store.setValue(kQVKeyHTMLLayoutMode, int32_t(selected(kLayoutMode)));
    store.setValue(kQVKeyHTMLNavigationBar, int32_t(selected(kNavigationBar) == 1 ? 1 : 0));
    store.setValue(kQVKeyHTMLMergeResource, int32_t(selected(kMergeResource)));
    store.setValue(kQVKeyHTMLTextflowParagraph, int32_t(selected(kTextFlowParagraph)));
}
