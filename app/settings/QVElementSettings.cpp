/*
 * Ties one segmented control to the quality field of the elements options. Filling turns the
 * option's value into a segment, and writing or storing turns the segment back into a value
 * through the shared value tables.
 */
#include "app/settings/QVElementSettings.h"

#include "app/defaults/QVDefaultsKeys.h"
#include "app/items/QVSourceFileItem.h"
#include "app/settings/QVSettingsValueTables.h"
#include "converter/base/options/QVPDFOptions.h"
#include "platform/settings/QVSettingsStore.h"

void QVElementSettings::viewDidLoad()
{
    view()->setItems(kImageQuality, QVSettingsValueTables::imageQualityItems());
}

void QVElementSettings::fillWithValues(QVSourceFileItem* item)
{
    QVPDFConversionSettings::fillWithValues(item);
    if (item == nullptr || item->convertOpts() == nullptr) {
        return;
    }
    select(kImageQuality, QVSettingsValueTables::segmentForImageQuality(
                              item->convertOpts()->elementOptions->quality));
}

float QVElementSettings::selectedValue_ImageQuality() const
{
    return QVSettingsValueTables::imageQualityForSegment(selected(kImageQuality));
}

void QVElementSettings::writeValuesToOptions(QVPDFOptions& options) const
{
    options.elementOptions->quality = selectedValue_ImageQuality();
}

void QVElementSettings::storeValues(QVSettingsStore& store) const
{
    // QVImageSettings stores its quality under this same key, so whichever panel stores last
    // decides the value.
    store.setValue(kQVKeyImageQuality, selectedValue_ImageQuality());
}
