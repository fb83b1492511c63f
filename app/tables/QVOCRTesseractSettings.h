#pragma once
// The OCR languages the program offers and the language text ("fra+eng") that goes into the
// OCR options: the saved primary language, or one that follows the interface language, then
// the saved second and third ones.
//
// An instance is the OCR option panel: up to three languages, the OCR resolution and whether
// scans are preprocessed. Unlike the format panels it shows the saved settings, not a file's.
#include "app/tables/QVPDFConversionSettings.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QVSettingsStore;

// One row; the texts are static UTF-8 owned by the table.
struct QVOCRLanguage {
    const char* englishName;
    const char* nativeName;
    const char* code;
    const char* dataFile;
};

class QVOCRTesseractSettings : public QVPDFConversionSettings {
public:
    static constexpr const char* kPrimaryKey = "Setting_Key_Halvern_OCR_Language_Primary";
    static constexpr const char* kSecondaryKey = "Setting_Key_Halvern_OCR_Language_Secondary";
    static constexpr const char* kThirdKey = "Setting_Key_Halvern_OCR_Language_Third";

    // The 22 languages; a row's index is the tag of its menu items.
    static const std::vector<QVOCRLanguage>& LanguageTable();
    // The row of a code, nothing when absent or not in the table.
    static std::optional<int> RowForLanguageCode(std::optional<std::string_view> code);
    // The code of a row, nothing outside 0 to 21.
    static std::optional<std::string> LanguageCodeForRow(int row);

    // The saved primary code when it is in the table; else the code the interface language
    // (a localization such as "fr-CA", "zh-Hant") maps to; else "eng".
    static std::string GetInitialPrimaryLanguage(
        const std::optional<std::string>& savedPrimary,
        const std::optional<std::string>& interfaceLanguage);
    // The codes in order, absent, empty and repeated ones left out, joined by "+"; "eng" when
    // none remains.
    static std::string LanguageText(const std::optional<std::string>& primary,
                                    const std::optional<std::string>& second,
                                    const std::optional<std::string>& third);
    // The language text of the saved settings: the initial primary language (the user's first
    // preferred language deciding when none is saved), then the saved second and third codes
    // as stored. Reads nothing else and writes nothing.
    static std::string ReadSavedLanguage(const QVSettingsStore& store);
    // The same with the interface language given.
    static std::string ReadSavedLanguage(const QVSettingsStore& store,
                                         const std::optional<std::string>& interfaceLanguage);

    // The panel's controls: seven resolution segments, the three language popups (the second
    // and third begin with "None"), the preprocessing check box.
    static constexpr std::string_view kImageDPI = "seg_image_dpi";
    static constexpr std::string_view kLanguagePrimary = "pub_Language_Primary";
    static constexpr std::string_view kLanguageSecondary = "pub_Language_Secondary";
    static constexpr std::string_view kLanguageThird = "pub_Language_Third";
    static constexpr std::string_view kScanningPreprocessing = "btn_Scanning_Preprocessing";

    // The items of a primary popup: one per row, titled "French (Français)" (the English name
    // looked up), tagged with the row, with the image "globe".
    static std::vector<QVMenuItemInfo> LanguageMenuItems();
    // "None" (looked up, tag -1, the same image), then the rows.
    static std::vector<QVMenuItemInfo> OptionalLanguageMenuItems();
    // Fills a popup with those items and selects the first.
    static void SetupLanguageMenu(QVControlsView& view, std::string_view popup);
    static void SetupOptionalLanguageMenu(QVControlsView& view, std::string_view popup);
    // The code of the row the tag of the selected item names; nothing for "None", no selection
    // or a tag outside the table.
    static std::optional<std::string> GetLanguageCodeFromPopUp(
        const std::vector<QVMenuItemInfo>& items, int selectedIndex);
    // The index to select for a code: the first item tagged with its row (defaultIndex for a
    // code not in the table, -1 for none); defaultIndex when no item has that tag.
    static int UpdatePopUpButton(const std::vector<QVMenuItemInfo>& items,
                                 const std::optional<std::string>& withLanguageCode,
                                 int defaultIndex);
    // The segment showing an OCR resolution: clamped to 48..600, the equal one, else 5 (300).
    static int selectedSegmentFor_ImageDPI(int64_t dpi);

    QVOCRTesseractSettings() = default;
    const char* interfaceName() const override { return "QVOCRTesseractSettings"; }
    bool isViewLoadedOnce() const { return isViewLoaded(); }

    // Shows the saved OCR resolution; the languages and the check box keep their state.
    void fillWithValues(QVSourceFileItem* item) override;
    void writeValuesToOptions(QVPDFOptions& options) const override;

    // The language text of the three popups (LanguageText's rules).
    std::string selectedValue_Language() const;
    // The selected segment's resolution; 300 outside the table.
    int32_t selectedValue_ImageDPI() const;
    // The primary popup's selected index, and selecting one (the settings pane mirrors it).
    int primaryLanguageIndex() const { return selected(kLanguagePrimary); }
    void setPrimaryLanguageIndex(int index) { select(kLanguagePrimary, index); }

protected:
    void viewDidLoad() override;
    void storeValues(QVSettingsStore& store) const override;
};
