/*
 * Holds the table of OCR languages and turns saved codes and the interface language into the
 * language text. Saved values are read as optional strings; GetInitialPrimaryLanguage settles the
 * first one, and LanguageText joins it with the other two. A row's index doubles as its menu tag,
 * so RowForLanguageCode and LanguageCodeForRow undo each other and both depend on the order of the
 * rows.
 */
#include "app/tables/QVOCRTesseractSettings.h"

#include "platform/localizer/QVLocalizer.h"
#include "platform/settings/QVSettingsStore.h"

#include <utility>

namespace {

// A prefix of the interface language, then the OCR code it picks, in the order they are tried.
constexpr std::pair<std::string_view, std::string_view> kInterfaceLanguages[] = {
    {"zh-Hans", "chi_sim"}, {"zh-Hant", "chi_tra"}, {"en", "eng"}, {"fr", "fra"}, {"pt", "por"},
    {"ko", "kor"},          {"de", "deu"},          {"nl", "nld"}, {"ja", "jpn"}, {"it", "ita"},
    {"sv", "swe"},          {"es", "spa"},          {"pl", "pol"}, {"ru", "rus"}, {"tr", "tur"},
    {"ar", "ara"},          {"th", "tha"},          {"hi", "hin"}, {"vi", "vie"}, {"id", "ind"},
    {"uk", "ukr"},          {"cs", "ces"},
};

// The prefix must end at a subtag boundary: "ar" names Arabic in "ar-EG" but not in "arn".
bool beginsLanguage(std::string_view language, std::string_view prefix)
{
    // The order of the tests keeps the indexing in range: once the prefix matches and the sizes
    // differ, a character must follow it. For "zh-Hans-CN" and the prefix "zh-Hans" that is the
    // character at index 7, a hyphen, so it matches. The underscore admits forms such as "pt_BR".
    return language.starts_with(prefix) &&
           (language.size() == prefix.size() || language[prefix.size()] == '-' ||
            language[prefix.size()] == '_');
}

std::optional<std::string> savedString(const QVSettingsStore& store, const char* key)
{
    const std::optional<QVSettingsValue> value = store.valueForKey(key);
    if (!value) {
        return std::nullopt;
    }
    // A value stored under the key with another type counts as not saved, rather than being
    // converted or throwing.
    if (const std::string* text = std::get_if<std::string>(&*value)) {
        return *text;
    }
    return std::nullopt;
}

} // namespace

// The table is built on the first call and lives until the program ends, so the returned reference
// stays valid. Inserting or moving a row changes the tags of the rows after it. English is row 0,
// the item that a primary popup selects by default.
const std::vector<QVOCRLanguage>& QVOCRTesseractSettings::LanguageTable()
{
    static const std::vector<QVOCRLanguage> table = {
        {"English", "English", "eng", "eng.traineddata"},
        {"French", "Français", "fra", "fra.traineddata"},
        {"German", "Deutsch", "deu", "deu.traineddata"},
        {"Italian", "Italiano", "ita", "ita.traineddata"},
        {"Swedish", "Svenska", "swe", "swe.traineddata"},
        {"Spanish", "Español", "spa", "spa.traineddata"},
        {"Portuguese", "Português", "por", "por.traineddata"},
        {"Dutch", "Nederlands", "nld", "nld.traineddata"},
        {"Polish", "Polski", "pol", "pol.traineddata"},
        {"Russian", "Русский", "rus", "rus.traineddata"},
        {"Simplified Chinese", "简体中文", "chi_sim", "chi_sim.traineddata"},
        {"Traditional Chinese", "繁體中文", "chi_tra", "chi_tra.traineddata"},
        {"Japanese", "日本語", "jpn", "jpn.traineddata"},
        {"Korean", "한국어", "kor", "kor.traineddata"},
        {"Turkish", "Türkçe", "tur", "tur.traineddata"},
        {"Arabic", "العربية", "ara", "ara.traineddata"},
        {"Thai", "ภาษาไทย", "tha", "tha.traineddata"},
        {"Hindi", "हिन्दी", "hin", "hin.traineddata"},
        {"Vietnamese", "Tiếng Việt", "vie", "vie.traineddata"},
        {"Indonesian", "Bahasa Indonesia", "ind", "ind.traineddata"},
        {"Ukrainian", "Українська", "ukr", "ukr.traineddata"},
        {"Czech", "Čeština", "ces", "ces.traineddata"},
    };
    return table;
}

std::optional<int> QVOCRTesseractSettings::RowForLanguageCode(std::optional<std::string_view> code)
{
    if (!code || code->empty()) {
        return std::nullopt;
    }
    const std::vector<QVOCRLanguage>& table = LanguageTable();
    for (size_t row = 0; row < table.size(); ++row) {
        // Compares characters, not pointers, and exactly: "chi_sim" gives row 10, while "FRA"
        // gives nothing.
        if (*code == table[row].code) {
            return static_cast<int>(row);
        }
    }
    return std::nullopt;
}

std::optional<std::string> QVOCRTesseractSettings::LanguageCodeForRow(int row)
{
    const std::vector<QVOCRLanguage>& table = LanguageTable();
    // The tag -1 of the "None" item ends here, so it yields no code.
    if (row < 0 || static_cast<size_t>(row) >= table.size()) {
        return std::nullopt;
    }
    return std::string(table[static_cast<size_t>(row)].code);
}

// A saved code that isn't in the table is treated like a missing one. With "xyz" saved and "fr-CA"
// as the interface language the result is "fra"; "zh-HK" matches neither Chinese prefix and ends
// at "eng".
std::string QVOCRTesseractSettings::GetInitialPrimaryLanguage(
    const std::optional<std::string>& savedPrimary,
    const std::optional<std::string>& interfaceLanguage)
{
    if (savedPrimary && RowForLanguageCode(*savedPrimary)) {
        return *savedPrimary;
    }
    if (!interfaceLanguage || interfaceLanguage->empty()) {
        return "eng";
    }
    for (const auto& [prefix, code] : kInterfaceLanguages) {
        if (beginsLanguage(*interfaceLanguage, prefix)) {
            // Keeps the promise that the result is in LanguageTable, even if a prefix is later
            // mapped to a code that has no row.
            return RowForLanguageCode(code) ? std::string(code) : std::string("eng");
        }
    }
    return "eng";
}

// Codes are not checked against the table. The first occurrence decides the position: "fra",
// "eng", "fra" gives "fra+eng".
std::string QVOCRTesseractSettings::LanguageText(const std::optional<std::string>& primary,
                                                 const std::optional<std::string>& second,
                                                 const std::optional<std::string>& third)
{
    std::vector<std::string> taken;
    // Loops over pointers so the strings aren't copied: *code is the optional and **code the text
    // in it.
    for (const std::optional<std::string>* code : {&primary, &second, &third}) {
        if (!*code || (*code)->empty()) {
            continue;
        }
        bool repeated = false;
        for (const std::string& earlier : taken) {
            repeated = repeated || earlier == **code;
        }
        if (!repeated) {
            taken.push_back(**code);
        }
    }
    if (taken.empty()) {
        return "eng";
    }
    // Starting with the first code and putting "+" before each later one leaves no separator at
    // either end.
    std::string text = taken.front();
    for (size_t i = 1; i < taken.size(); ++i) {
        text += "+" + taken[i];
    }
    return text;
}

std::string QVOCRTesseractSettings::ReadSavedLanguage(const QVSettingsStore& store)
{
    const std::vector<std::string> languages = qv_preferred_languages();
    // Only the first preferred language counts. An empty list passes nothing on, and the primary
    // language then falls back to "eng" unless a known one is saved.
    const std::optional<std::string> interfaceLanguage =
        languages.empty() ? std::nullopt : std::optional<std::string>(languages.front());
    return ReadSavedLanguage(store, interfaceLanguage);
}

std::string QVOCRTesseractSettings::ReadSavedLanguage(
    const QVSettingsStore& store, const std::optional<std::string>& interfaceLanguage)
{
    // The primary language is never empty here, so the text begins with it. With nothing saved as
    // primary, "de-AT" as the interface language and "eng" saved as second, the result is
    // "deu+eng".
    const std::string primary =
        GetInitialPrimaryLanguage(savedString(store, kPrimaryKey), interfaceLanguage);
    return LanguageText(primary, savedString(store, kSecondaryKey), savedString(store, kThirdKey));
}
