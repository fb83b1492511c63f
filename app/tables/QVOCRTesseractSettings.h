#pragma once
// The OCR languages the program offers and the language text ("fra+eng") that goes into the
// OCR options: the saved primary language, or one that follows the interface language, then
// the saved second and third ones.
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

class QVOCRTesseractSettings {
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
};
