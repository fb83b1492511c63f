/*
 * Moves spreadsheet options between a file's options, the panel's controls and the settings store.
 * viewDidLoad supplies the items, fillWithValues selects from the item's options, and
 * writeValuesToOptions and storeValues read the selections back. Popup and matrix indexes serve
 * directly as option codes or flags, so the order of the items carries meaning. The add-to-row
 * matrix depends on the sheet matrix and is enabled or disabled to match.
 */
#include "app/settings/QVExcelSettings.h"

#include "app/defaults/QVDefaultsKeys.h"
#include "app/items/QVSourceFileItem.h"
#include "app/settings/QVSettingsValueTables.h"
#include "app/utilities/QVLocalized.h"
#include "converter/base/options/QVPDFOptions.h"
#include "platform/settings/QVSettingsStore.h"

using QVSettingsValueTables::localizedItems;

void QVExcelSettings::viewDidLoad()
{
    view()->setItems(kDataStruct, localizedItems({"Keep the page's formatting",
                                                  "Standard fonts and cell sizes", "Plain text"}));
    // An item's position must equal its tag and the separator code: choosing "." gives index 2,
    // and 2 is what gets written. Reordering the list would change the meaning of values already
    // stored.
    view()->setItems(kThousandSeparator, {{qv_sharedLocalized("None"), 0, {}},
                                          {",", 1, {}},
                                          {".", 2, {}},
                                          {qv_sharedLocalized("Space"), 3, {}},
                                          {"'", 4, {}}});
    view()->setItems(kOverlapText,
                     localizedItems({"Overlapping text: default", "Overlapping text: mode 1",
                                     "Overlapping text: mode 2"}));
    view()->setItems(kEachPageSheet,
                     localizedItems({"One sheet per page", "All pages in one sheet"}));
    view()->setItems(kAllInOneSheetAddToRow,
                     localizedItems({"Continue in the next rows", "Start each page anew"}));
}

void QVExcelSettings::fillWithValues(QVSourceFileItem* item)
{
    QVPDFConversionSettings::fillWithValues(item);
    if (item == nullptr || item->convertOpts() == nullptr) {
        return;
    }
    const QVPDF2ExcelOptions& excel = *item->convertOpts()->excelOptions;
    select(kDataStruct, excel.formatStyle);
    select(kThousandSeparator, excel.thousandSeparator);
    select(kOverlapText, excel.overlapText);
    select(kEachPageSheet, excel.allInOneSheet ? 1 : 0);
    // Column 0 stands for true, the reverse of the matrix above, where row 1 does; writing and
    // storing test for 0 accordingly.
    select(kAllInOneSheetAddToRow, excel.allInOneSheetAddToRow ? 0 : 1);
    // Selecting from code is no user action, so the dependent matrix has to be brought into line
    // here.
    updateDependentControls();
}

void QVExcelSettings::updateDependentControls()
{
    if (view() != nullptr) {
        view()->setControlEnabled(kAllInOneSheetAddToRow, selected(kEachPageSheet) == 1);
    }
}

void QVExcelSettings::writeValuesToOptions(QVPDFOptions& options) const
{
    QVPDF2ExcelOptions& excel = *options.excelOptions;
    excel.formatStyle = selected(kDataStruct);
    excel.thousandSeparator = selected(kThousandSeparator);
    excel.overlapText = selected(kOverlapText);
    excel.allInOneSheet = selected(kEachPageSheet) != 0;
    excel.allInOneSheetAddToRow = selected(kAllInOneSheetAddToRow) == 0;
}

void QVExcelSettings::storeValues(QVSettingsStore& store) const
{
    store.setValue(kQVKeyExcelFormatStyle, int32_t(selected(kDataStruct)));
    store.setValue(kQVKeyExcelThousandSeparator, int32_t(selected(kThousandSeparator)));
    store.setValue(kQVKeyExcelOverlapText, int32_t(selected(kOverlapText)));
    // True means all pages in one sheet, as in allInOneSheet, whatever the key's name suggests.
    store.setValue(kQVKeyExcelIsEachPageSheet, selected(kEachPageSheet) != 0);
    store.setValue(kQVKeyExcelAllInOneSheetAddToRow, selected(kAllInOneSheetAddToRow) == 0);
}
