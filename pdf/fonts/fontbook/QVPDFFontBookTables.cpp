#include "pdf/fonts/fontbook/QVPDFFontBookTables.h"

#include <algorithm>
#include <cstring>

#include "foundation/core/QVLog.h"

namespace {

std::string asciiLower(const char* s)
{
    std::string out(s);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return out;
}

// "_", "-", ",", "+" and "@" as blanks in the ASCII-lower-cased name.
std::string preparedName(const char* s)
{
    std::string out = asciiLower(s);
    for (char& c : out) {
        if (c == '_' || c == '-' || c == ',' || c == '+' || c == '@') {
            c = ' ';
        }
    }
    return out;
}

// Whether a listed name answers for `name` (lower: its ASCII lower case).
bool listedNameMatches(const char* listed, const char* prepared, const char* name,
                       const std::string& lower)
{
    // An empty listed name would be contained in every name.
    return std::strcmp(listed, name) == 0 ||
           (*prepared && lower.find(prepared) != std::string::npos) ||
           std::strstr(prepared, lower.c_str()) != nullptr;
}

const std::string* stringValue(const Plist::dictionary_type& dict, const char* key)
{
    auto found = dict.find(key);
    return found == dict.end() ? nullptr : found->second.get<std::string>();
}

} // namespace

Plist::dictionary_type QVPDFFontBookTables::Parse(const char* bytes, long long size)
{
    try {
        Plist::Object root;
        PlistReader::readPlist(bytes, size, root);
        if (const auto* dict = root.get<Plist::dictionary_type>()) {
            return *dict;
        }
    } catch (const std::exception& e) {
        QV_LOG("Error, font table: %s", e.what());
    }
    return {};
}

const Plist::dictionary_type& QVPDFFontBookTables::FontBook()
{
    // Function-local statics are built once even when threads race for them.
    static const Plist::dictionary_type* book = [] {
        QV_LOG("Init static _qv_fontBook_");
        return new Plist::dictionary_type(
            Parse(QVResourceFontBookPlist, static_cast<long long>(QVResourceFontBookPlistSize)));
    }();
    return *book;
}

const Plist::dictionary_type& QVPDFFontBookTables::Replacement()
{
    static const Plist::dictionary_type* table = [] {
        QV_LOG("Init static _qv_fontBook_replace");
        return new Plist::dictionary_type(
            Parse(QVResourceFontBookReplacePlist,
                  static_cast<long long>(QVResourceFontBookReplacePlistSize)));
    }();
    return *table;
}

bool QVPDFFontBookTables::FindStandardName(const Plist::dictionary_type& book, const char* name,
                                           std::string* fullName)
{
    if (!name) {
        return false;
    }
    for (const auto& family : book) {
        const auto* faces = family.second.get<Plist::dictionary_type>();
        if (!faces) {
            continue;
        }
        for (const auto& entry : *faces) {
            const auto* face = entry.second.get<Plist::dictionary_type>();
            if (!face) {
                continue;
            }
            const std::string* full = stringValue(*face, "Full name");
            if (!full) {
                continue;
            }
            const char* how = nullptr;
            if (*full == name) {
                how = "1.通过Full Name找到最匹配的Font Name[%s]=%s";
            } else if (const std::string* word = stringValue(*face, "Word name");
                       word && *word == name) {
                how = "1.通过通过Word Name找到最匹配的Font Name[%s]=%s";
            } else if (const std::string* ps = stringValue(*face, "PostScript name");
                       ps && *ps == name) {
                how = "1.通过PostScript Name找到最匹配的Font Name[%s]=%s";
            }
            if (!how) {
                continue;
            }
            QV_LOG(how, name, full->c_str());
            if (fullName) {
                *fullName = *full;
            }
            return true;
        }
    }
    return false;
}

bool QVPDFFontBookTables::FindReplaceName(const Plist::dictionary_type& table, const char* name,
                                          std::string* family)
{
    if (!name || !*name) {
        return false;
    }
    const std::string lower = asciiLower(name);
    for (const auto& entry : table) {
        const auto* names = entry.second.get<Plist::array_type>();
        if (!names) {
            continue;
        }
        for (const auto& listed : *names) {
            const std::string* bookName = listed.get<std::string>();
            if (!bookName ||
                !listedNameMatches(bookName->c_str(), preparedName(bookName->c_str()).c_str(), name,
                                   lower)) {
                continue;
            }
            if (family) {
                *family = entry.first;
            }
            return true;
        }
    }
    return false;
}

bool QVPDFFontBookTables::FindReplaceName(const ReplacementList& table, const char* name,
                                          std::string* family)
{
    if (!name || !*name) {
        return false;
    }
    const std::string lower = asciiLower(name);
    for (size_t f = 0; f < table.count; ++f) {
        const QVFontBookReplaceFamily& entry = table.families[f];
        for (size_t i = 0; i < entry.count; ++i) {
            const QVFontBookReplaceName& listed = entry.names[i];
            if (!listedNameMatches(listed.name, listed.prepared, name, lower)) {
                continue;
            }
            QV_LOG("bookFontNameA[%s]", listed.name);
            if (family) {
                *family = entry.family;
            }
            return true;
        }
    }
    return false;
}

namespace {

const QVFontBookName* findBookName(const QVPDFFontBookTables::StandardNameIndex& index,
                                   const char* name)
{
    if (!name) {
        return nullptr;
    }
    const QVFontBookName* end = index.names + index.count;
    const QVFontBookName* found =
        std::lower_bound(index.names, end, name, [](const QVFontBookName& entry, const char* key) {
            return std::strcmp(entry.name, key) < 0;
        });
    return found == end || std::strcmp(found->name, name) != 0 ? nullptr : found;
}

} // namespace

bool QVPDFFontBookTables::FindStandardName(const StandardNameIndex& index, const char* name,
                                           std::string* fullName)
{
    const QVFontBookName* found = findBookName(index, name);
    if (found && fullName) {
        *fullName = found->fullName;
    }
    return found != nullptr;
}

bool QVPDFFontBookTables::FindFamily(const StandardNameIndex& index, const char* name,
                                     std::string* family)
{
    const QVFontBookName* found = findBookName(index, name);
    if (found && family) {
        *family = found->family;
    }
    return found != nullptr;
}

QVPDFFontBookTables::StandardNameIndex QVPDFFontBookTables::FontBookIndex()
{
    return StandardNameIndex{kQVFontBookNames, kQVFontBookNameCount};
}

QVPDFFontBookTables::ReplacementList QVPDFFontBookTables::ReplacementFamilies()
{
    return ReplacementList{kQVFontBookReplaceFamilies, kQVFontBookReplaceFamilyCount};
}
