#include "platform/localizer/QVLocalizer.h"

#include "platform/paths/QVPlatformPaths.h"

#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>

namespace {

// A translation table is small; a larger file is not read.
constexpr std::streamsize kMaxTableSize = 4 * 1024 * 1024;

using Table = std::map<std::string, std::string>;

std::optional<std::string> unescape(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        if (++i == text.size()) {
            return std::nullopt;
        }
        const char c = text[i];
        if (c == 't') {
            out += '\t';
        } else if (c == 'n') {
            out += '\n';
        } else if (c == '\\') {
            out += '\\';
        } else {
            return std::nullopt;
        }
    }
    return out;
}

// A malformed line is skipped: one bad translation must not hide the others.
Table readTable(const std::string& path)
{
    Table table;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return table;
    }
    in.seekg(0, std::ios::end);
    if (in.tellg() > kMaxTableSize) {
        return table;
    }
    in.seekg(0);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        const size_t tab = line.find('\t');
        if (tab == std::string::npos) {
            continue;
        }
        std::optional<std::string> key = unescape(line.substr(0, tab));
        std::optional<std::string> text = unescape(line.substr(tab + 1));
        if (key && text) {
            table.emplace(std::move(*key), std::move(*text));
        }
    }
    return table;
}

const Table& cachedTable(const std::string& path)
{
    static std::mutex mutex;
    static std::map<std::string, Table> tables;
    std::lock_guard<std::mutex> lock(mutex);
    auto found = tables.find(path);
    if (found == tables.end()) {
        found = tables.emplace(path, readTable(path)).first;
    }
    return found->second; // map nodes never move, and entries are never erased
}

bool isSafeName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

} // namespace

std::string qv_language_from_locale(const std::string& value)
{
    std::string name = value.substr(0, value.find_first_of(".@"));
    if (name.empty() || name == "C" || name == "POSIX") {
        return std::string();
    }
    const size_t underscore = name.find('_');
    const std::string language = name.substr(0, underscore);
    const std::string region =
        underscore == std::string::npos ? std::string() : name.substr(underscore + 1);
    if (language == "zh") {
        return (region == "TW" || region == "HK" || region == "MO") ? "zh-Hant" : "zh-Hans";
    }
    return region.empty() ? language : language + "-" + region;
}

std::vector<std::string> qv_preferred_languages()
{
    std::vector<std::string> languages;
    if (const char* list = std::getenv("LANGUAGE")) {
        std::stringstream entries(list);
        std::string entry;
        while (std::getline(entries, entry, ':')) {
            const std::string language = qv_language_from_locale(entry);
            if (!language.empty()) {
                languages.push_back(language);
            }
        }
    }
    if (languages.empty()) {
        for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
            const char* value = std::getenv(variable);
            if (value && *value) {
                // The first one set decides, as for the C library; "C" means no language.
                const std::string language = qv_language_from_locale(value);
                if (!language.empty()) {
                    languages.push_back(language);
                }
                break;
            }
        }
    }
    if (languages.empty()) {
        languages.push_back("en");
    }
    return languages;
}

std::string qv_localization_folder()
{
    const std::string program = qv_platform_executable_path();
    const size_t slash = program.rfind('/');
    if (slash == std::string::npos) {
        return std::string();
    }
    return program.substr(0, slash) + "/localization";
}

std::string qv_localized_string_in(const std::string& folder,
                                   const std::vector<std::string>& languages,
                                   const std::string& table, const std::string& key)
{
    if (folder.empty() || !isSafeName(table)) {
        return key;
    }
    for (const std::string& language : languages) {
        std::vector<std::string> tried{language};
        const size_t dash = language.find('-');
        if (dash != std::string::npos) {
            tried.push_back(language.substr(0, dash));
        }
        for (const std::string& name : tried) {
            if (!isSafeName(name)) {
                continue;
            }
            const Table& entries = cachedTable(folder + "/" + name + "/" + table + ".strings");
            const auto found = entries.find(key);
            if (found != entries.end()) {
                return found->second;
            }
        }
    }
    return key;
}

std::string qv_localized_string(const std::string& key, const std::string& table)
{
    return qv_localized_string_in(qv_localization_folder(), qv_preferred_languages(), table, key);
}
