#pragma once
// Localized texts of the desktop program and the user's interface language. A table is a file
// "<resources>/<language>/<table>.strings" of lines "key<TAB>text" (a backslash escapes a tab,
// a line end or itself); the program ships no translation, so a text that no table holds is its
// key. Tables are read once per process and kept.
#include <string>
#include <vector>

// The table every user-visible text of the program goes through.
inline constexpr const char* kQVLocalizableTable = "QVLocalizable";

// The language named by a locale value: "fr_CA.UTF-8" → "fr-CA", "de" → "de", "zh_CN" and
// "zh_SG" → "zh-Hans", "zh_TW", "zh_HK" and "zh_MO" → "zh-Hant"; the encoding and an
// "@modifier" are dropped. Empty for "", "C" and "POSIX" (no language chosen).
std::string qv_language_from_locale(const std::string& value);

// The user's languages, most preferred first: the colon-separated list of LANGUAGE, else the
// first of LC_ALL, LC_MESSAGES and LANG that names a language; {"en"} when none does.
std::vector<std::string> qv_preferred_languages();

// The folder holding the program's tables: "localization" beside the running program.
std::string qv_localization_folder();

// The text for key in table, looked up in folder for each language in turn, and for a language
// with a region ("fr-CA") also without it ("fr"); key itself when no table holds it.
std::string qv_localized_string_in(const std::string& folder,
                                   const std::vector<std::string>& languages,
                                   const std::string& table, const std::string& key);
// The same in the program's folder for the user's languages.
std::string qv_localized_string(const std::string& key,
                                const std::string& table = kQVLocalizableTable);
