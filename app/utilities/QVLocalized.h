#pragma once
// The lookups every user-visible text of the program goes through. Texts are written in
// English in the code; a text that no table translates is shown as it is.
#include <string>

// The text in the table "QVLocalizable" for the user's languages; key itself when none has it.
std::string qv_sharedLocalized(const std::string& key);
// The same in the default table "Localizable".
std::string qv_localized(const std::string& key);
// The same in the named table.
std::string qv_localized(const std::string& key, const std::string& table);
