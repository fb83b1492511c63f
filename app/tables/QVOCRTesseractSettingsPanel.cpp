// The option-panel half of QVOCRTesseractSettings: its popups, resolution and Done.
#include "app/tables/QVOCRTesseractSettings.h"

#include "app/defaults/QVDefaultsKeys.h"
#include "app/settings/QVSettingsValueTables.h"
#include "app/utilities/QVCUtilities.h"
#include "app/utilities/QVLocalized.h"
#include "converter/base/options/QVPDFOptions.h"
#include "platform/localizer/QVLocalizer.h"
#include "platform/settings/QVSettingsStore.h"

#include <cstdio>

namespace {

constexpr const char* kLanguageImage = "globe";

// Reads the standard store, and a value that isn't text counts as absent. The text pointer refers
// into value, so the string is copied out before value goes out of scope.
std::optional<std::string> savedCode(const char* key)
{
    const std::optional<QVSettingsValue> value = QVSettingsStore::standard().valueForKey(key);
    const std::string* text = value ? std::get_if<std::string>(&*value) : nullptr;
    return text ? std::optional<std::string>(*text) : std::nullopt;
}

// No code removes the key instead of storing an empty text. Choosing "None" and pressing Done thus
// forgets the earlier language, and the popup shows "None" when the panel is next loaded.
void storeCode(QVSettingsStore& store, const char* key, const std::optional<std::string>& code)
{
    if (code) {
        store.setValue(key, *code);
    } else {
        store.removeValue(key);
    }
}

} // namespace

std::vector<QVMenuItemInfo> QVOCRTesseractSettings::LanguageMenuItems()
{
    std::vector<QVMenuItemInfo> items;
    const std::vector<QVOCRLanguage>& table = LanguageTable();
    for (size_t row = 0; row < table.size(); ++row) {
        // Only the English name is looked up; the native name is shown as it stands in the table.
        // The tag, not the title, leads back to the row.
        items.push_back(
            {qv_sharedLocalized(table[row].englishName) + " (" + table[row].nativeName + ")",
             static_cast<int>(row), kLanguageImage});
    }
    return items;
}

// "None" shifts the rows by one: English has index 1 but tag 0. Code that turns a selection into a
// language must therefore go through the tag and not use the index as a row.
std::vector<QVMenuItemInfo> QVOCRTesseractSettings::OptionalLanguageMenuItems()
{
    std::vector<QVMenuItemInfo> items = {{qv_sharedLocalized("None"), -1, kLanguageImage}};
    for (QVMenuItemInfo& item : LanguageMenuItems()) {
        items.push_back(std::move(item));
    }
    return items;
}

// The items go in before the selection, since index 0 has to refer to the new list.
void QVOCRTesseractSettings::SetupLanguageMenu(QVControlsView& view, std::string_view popup)
{
    view.setItems(popup, LanguageMenuItems());
    view.setSelectedIndex(popup, 0);
}

void QVOCRTesseractSettings::SetupOptionalLanguageMenu(QVControlsView& view, std::string_view popup)
{
    view.setItems(popup, OptionalLanguageMenuItems());
    view.setSelectedIndex(popup, 0);
}

// Works in two steps, from the index to the item's tag and from the tag to the code. The same
// method therefore serves both kinds of menu, and "None" with its tag -1 comes out as no code.
std::optional<std::string> QVOCRTesseractSettings::GetLanguageCodeFromPopUp(
    const std::vector<QVMenuItemInfo>& items, int selectedIndex)
{
    if (selectedIndex < 0 || static_cast<size_t>(selectedIndex) >= items.size()) {
        return std::nullopt;
    }
    return LanguageCodeForRow(items[static_cast<size_t>(selectedIndex)].tag);
}

int QVOCRTesseractSettings::UpdatePopUpButton(const std::vector<QVMenuItemInfo>& items,
                                              const std::optional<std::string>& withLanguageCode,
                                              int defaultIndex)
{
    // Starts as the tag of "None". In an optional menu no code therefore selects index 0, while
    // "fra" has row 1 and is found at index 2. A primary menu has no item tagged -1, so no code
    // gives defaultIndex.
    int wanted = -1;
    if (withLanguageCode) {
        wanted = RowForLanguageCode(*withLanguageCode).value_or(defaultIndex);
    }
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i].tag == wanted) {
            return static_cast<int>(i);
        }
    }
    return defaultIndex;
}

int QVOCRTesseractSettings::selectedSegmentFor_ImageDPI(int64_t dpi)
{
    return QVSettingsValueTables::segmentForOCRImageDPI(dpi);
}

// The lists are filled first, because filling a popup also resets its selection to the first item;
// the saved languages are selected after that. The resolution only gets its items here, and its
// segment is selected in fillWithValues.
void QVOCRTesseractSettings::viewDidLoad()
{
    QVControlsView& panel = *view();
    panel.setItems(kImageDPI, QVSettingsValueTables::ocrImageDPIItems());
    SetupLanguageMenu(panel, kLanguagePrimary);
    SetupOptionalLanguageMenu(panel, kLanguageSecondary);
    SetupOptionalLanguageMenu(panel, kLanguageThird);

    const std::vector<std::string> languages = qv_preferred_languages();
    // Uses the same rule as ReadSavedLanguage, so the popup shows the primary language that would
    // be used if the panel were never opened.
    const std::string primary = GetInitialPrimaryLanguage(
        savedCode(kPrimaryKey),
        languages.empty() ? std::nullopt : std::optional<std::string>(languages.front()));
    select(kLanguagePrimary, UpdatePopUpButton(LanguageMenuItems(), primary, 0));
    select(kLanguageSecondary,
           UpdatePopUpButton(OptionalLanguageMenuItems(), savedCode(kSecondaryKey), 0));
    select(kLanguageThird, UpdatePopUpButton(OptionalLanguageMenuItems(), savedCode(kThirdKey), 0));

    // Read without storing a default: nothing saved shows the box off.
    const bool preprocessing = QVSettingsStore::standard().hasKey(kQVKeyOCRPreprocessing) &&
                               QVCUtilities::boolValueForKey(kQVKeyOCRPreprocessing, false);
    select(kScanningPreprocessing, preprocessing ? 1 : 0);
    panel.setText(kScanningPreprocessing, qv_sharedLocalized("Preprocess scanned pages"));
}

void QVOCRTesseractSettings::fillWithValues(QVSourceFileItem* item)
{
    QVPDFConversionSettings::fillWithValues(item);
    // The item plays no part here: the resolution comes from the settings, with
    // kQVDefaultOCRImageDPI as the default, and is then mapped to its segment.
    select(kImageDPI, selectedSegmentFor_ImageDPI(
                          QVCUtilities::intValueForKey(kQVKeyOCRImageDPI, kQVDefaultOCRImageDPI)));
}

// The menus are built anew rather than read from the view, so they must list the same items in the
// same order as viewDidLoad put there. With index 1 selected in both the primary and the second
// popup, and "None" in the third, the tags are 1 and 0 and the text is "fra+eng".
std::string QVOCRTesseractSettings::selectedValue_Language() const
{
    return LanguageText(
        GetLanguageCodeFromPopUp(LanguageMenuItems(), selected(kLanguagePrimary)),
        GetLanguageCodeFromPopUp(OptionalLanguageMenuItems(), selected(kLanguageSecondary)),
        GetLanguageCodeFromPopUp(OptionalLanguageMenuItems(), selected(kLanguageThird)));
}

int32_t QVOCRTesseractSettings::selectedValue_ImageDPI() const
{
    return QVSettingsValueTables::ocrImageDPIForSegment(selected(kImageDPI));
}

void QVOCRTesseractSettings::writeValuesToOptions(QVPDFOptions& options) const
{
    // The options must already hold an OCR part, as it is dereferenced at once.
    QVPDFOCROptions& ocr = *options.ocrOptions;
    // At most 127 bytes and the NUL, whatever the popups give.
    std::snprintf(ocr.language, sizeof ocr.language, "%s", selectedValue_Language().c_str());
    ocr.dpi = selectedValue_ImageDPI();
    ocr.preprocessing = selected(kScanningPreprocessing) != 0 ? 1 : 0;
}

// Stores the three codes one by one, not the joined text, so each popup can be restored. A
// language chosen twice is stored twice, and LanguageText drops the repeat when the settings are
// read.
void QVOCRTesseractSettings::storeValues(QVSettingsStore& store) const
{
    storeCode(store, kPrimaryKey,
              GetLanguageCodeFromPopUp(LanguageMenuItems(), selected(kLanguagePrimary)));
    storeCode(store, kSecondaryKey,
              GetLanguageCodeFromPopUp(OptionalLanguageMenuItems(), selected(kLanguageSecondary)));
    storeCode(store, kThirdKey,
              GetLanguageCodeFromPopUp(OptionalLanguageMenuItems(), selected(kLanguageThird)));
    // The resolution itself is saved, not the segment's index, so a saved value doesn't depend on
    // the order of the segments.
    store.setValue(kQVKeyOCRImageDPI, selectedValue_ImageDPI());
    store.setValue(kQVKeyOCRPreprocessing, selected(kScanningPreprocessing) == 1);
}
