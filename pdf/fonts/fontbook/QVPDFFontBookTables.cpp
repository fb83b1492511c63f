#include "pdf/fonts/fontbook/QVPDFFontBookTables.h"

#include <cstring>
#include <new>

#include "foundation/core/QVLog.h"
#include "pdf/fonts/fontbook/QVPDFFontBookData.h"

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

QVPDFFontBookTables::ReplacementList QVPDFFontBookTables::PrepareReplacement(
    const Plist::dictionary_type& table)
{
    ReplacementList prepared;
    for (const auto& entry : table) {
        const auto* names = entry.second.get<Plist::array_type>();
        if (!names) {
            continue;
        }
        ReplacementFamily family;
        family.family = entry.first;
        for (const auto& listed : *names) {
            const std::string* bookName = listed.get<std::string>();
            if (!bookName) {
                continue;
            }
            std::string book = asciiLower(bookName->c_str());
            for (char& c : book) {
                if (c == '_' || c == '-' || c == ',' || c == '+' || c == '@') {
                    c = ' ';
                }
            }
            family.names.emplace_back(*bookName, std::move(book));
        }
        prepared.push_back(std::move(family));
    }
    return prepared;
}

bool QVPDFFontBookTables::FindReplaceName(const Plist::dictionary_type& table, const char* name,
                                          std::string* family)
{
    return FindReplaceName(PrepareReplacement(table), name, family);
}

bool QVPDFFontBookTables::FindReplaceName(const ReplacementList& table, const char* name,
                                          std::string* family)
{
    if (!name || !*name) {
        return false;
    }
    const std::string lower = asciiLower(name);
    for (const ReplacementFamily& entry : table) {
        for (const auto& listed : entry.names) {
            const std::string& book = listed.second;
            // An empty listed name would be contained in every name.
            const bool matched = listed.first == name ||
                                 (!book.empty() && lower.find(book) != std::string::npos) ||
                                 book.find(lower) != std::string::npos;
            if (!matched) {
                continue;
            }
            QV_LOG("bookFontNameA[%s]", listed.first.c_str());
            if (family) {
                *family = entry.family;
            }
            return true;
        }
    }
    return false;
}

QVPDFFontBookTables::StandardNameIndex QVPDFFontBookTables::IndexStandardNames(
    const Plist::dictionary_type& book)
{
    StandardNameIndex index;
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
            // The first face in walk order that carries a name answers for it.
            index.emplace(*full, *full);
            if (const std::string* word = stringValue(*face, "Word name")) {
                index.emplace(*word, *full);
            }
            if (const std::string* ps = stringValue(*face, "PostScript name")) {
                index.emplace(*ps, *full);
            }
        }
    }
    return index;
}

bool QVPDFFontBookTables::FindStandardName(const StandardNameIndex& index, const char* name,
                                           std::string* fullName)
{
    if (!name) {
        return false;
    }
    auto found = index.find(name);
    if (found == index.end()) {
        return false;
    }
    if (fullName) {
        *fullName = found->second;
    }
    return true;
}

const QVPDFFontBookTables::StandardNameIndex& QVPDFFontBookTables::FontBookIndex()
{
    static const StandardNameIndex* index = new StandardNameIndex(IndexStandardNames(FontBook()));
    return *index;
}

const QVPDFFontBookTables::ReplacementList& QVPDFFontBookTables::ReplacementFamilies()
{
    static const ReplacementList* list = new ReplacementList(PrepareReplacement(Replacement()));
    return *list;
}
