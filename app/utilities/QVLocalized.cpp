/*
 * Forwards each lookup to qv_localized_string; the functions differ only in the table they pass,
 * and hold no state.
 */
#include "app/utilities/QVLocalized.h"

#include "platform/localizer/QVLocalizer.h"

std::string qv_sharedLocalized(const std::string& key)
{
    return qv_localized_string(key, kQVLocalizableTable);
}

std::string qv_localized(const std::string& key)
{
    return qv_localized_string(key, "Localizable");
}

std::string qv_localized(const std::string& key, const std::string& table)
{
    return qv_localized_string(key, table);
}
