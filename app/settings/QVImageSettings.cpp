/*
 * Translates between a file's page-image options and the panel's controls. The format popup works
 * by index, while resolution and quality are kept as real values in the options and pass through
 * the value tables to become segments. The selectedValue methods make the way back, and both
 * writeValuesToOptions and storeValues use them, so the file's options and the stored defaults
 * receive the same values.
 */
#include "app/settings/QVImageSettings.h"

#include "app/defaults/QVDefaultsKeys.h"
#include "app/items/QVSourceFileItem.h"
#include "app/settings/QVSettingsValueTables.h"
#include "converter/base/options/QVPDFOptions.h"
#include "platform/settings/QVSettingsStore.h"

namespace {

// The format popup's titles (not translated, as the output-format titles).
constexpr const char* kFormatTitles[] = {
    "JPEG Image File(.jpeg)",    "PNG Image File(.png)",   "BMP Image File(.bmp)",
    "GIF Image File(.gif)",      "TIFF Image File(.tiff)", "TGA Image File(.tga)",
    "JPEG2000 Image File(.jp2)",
};

// The popup's index is taken as the format index up to this one; past it the engine writes
// JPEG anyway, so the panel says so.
constexpr int kLastFormatIndex = 9;

} // namespace

void QVImageSettings::viewDidLoad()
{
    std::vector<QVMenuItemInfo> formats;
    int tag = 0;
    for (const char* title : kFormatTitles) {
        // Tags count up from 0 with the titles, so the seven entries get 0 to 6, equal to their
        // indexes.
        formats.push_back({title, tag++, {}});
    }
    view()->setItems(kOutputFormat, formats);

    view()->setItems(kImageDPI, QVSettingsValueTables::imageDPIItems());
    view()->setItems(kImageQuality, QVSettingsValueTables::imageQualityItems());
}

void QVImageSettings::fillWithValues(QVSourceFileItem* item)
{
    QVPDFConversionSettings::fillWithValues(item);
    if (item == nullptr || item->convertOpts() == nullptr) {
        return;
    }
    const QVPDF2ImageOptions& image = *item->convertOpts()->imageOptions;
    select(kOutputFormat, image.formatIndex);
    // The option holds a resolution, not a segment number, so it has to be looked up in the table.
    select(kImageDPI, QVSettingsValueTables::segmentForImageDPI(image.dpi));
    select(kImageQuality, QVSettingsValueTables::segmentForImageQuality(image.quality));
}

int32_t QVImageSettings::selectedValue_ImageFormat() const
{
    const int index = selected(kOutputFormat);
    // An index of 4 comes back as 4, while -1 (nothing selected) or 10 comes back as 0, the JPEG
    // entry, so no negative index reaches the options or the store.
    return index >= 0 && index <= kLastFormatIndex ? index : 0;
}

int32_t QVImageSettings::selectedValue_ImageDPI() const
{
    return QVSettingsValueTables::imageDPIForSegment(selected(kImageDPI));
}

float QVImageSettings::selectedValue_ImageQuality() const
{
    return QVSettingsValueTables::imageQualityForSegment(selected(kImageQuality));
}

void QVImageSettings::writeValuesToOptions(QVPDFOptions& options) const
{
    QVPDF2ImageOptions& image = *options.imageOptions;
    image.formatIndex = selectedValue_ImageFormat();
    image.dpi = selectedValue_ImageDPI();
    image.quality = selectedValue_ImageQuality();
}

void QVImageSettings::storeValues(QVSettingsStore& store) const
{
    store.setValue(kQVKeyImageFormat, selectedValue_ImageFormat());
    store.setValue(kQVKeyImageDPI, selectedValue_ImageDPI());
    store.setValue(kQVKeyImageQuality, selectedValue_ImageQuality());
}
