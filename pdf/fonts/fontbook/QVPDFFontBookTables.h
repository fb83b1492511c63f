#pragma once
// The two compiled-in tables of the font-name services (QVPDFFontBookData.h): as property
// lists, and compiled into sorted static arrays that the lookups search.
//
// The font book maps a family to its faces (PostScript name to a dictionary holding "Full
// name", "PostScript name", "Word name" and "face"); the replacement table maps a replacement
// family to the names it stands in for. Both are walked in key (byte) order. A table whose
// bytes do not parse stays empty; lookups then find nothing.
#include <string>

#include "foundation/files/Plist.h"
#include "pdf/fonts/fontbook/QVPDFFontBookData.h"

class QVPDFFontBookTables {
public:
    // The tables parsed from their property lists, built by the first call (thread-safe) and
    // never changed or freed. Parsing costs milliseconds: lookups use the compiled forms below,
    // which hold the same answers.
    static const Plist::dictionary_type& FontBook();
    static const Plist::dictionary_type& Replacement();

    // The compiled font book: each of its names (full, word and PostScript names) beside the
    // full name that FindStandardName answers for it, sorted by name, so a lookup is a binary
    // search over static data.
    struct StandardNameIndex {
        const QVFontBookName* names = nullptr;
        size_t count = 0;
        bool empty() const { return count == 0; }
    };
    // The compiled replacement table: families in key order, each with its listed names beside
    // their ASCII-lower-cased forms with "_", "-", ",", "+" and "@" as blanks.
    struct ReplacementList {
        const QVFontBookReplaceFamily* families = nullptr;
        size_t count = 0;
        bool empty() const { return count == 0; }
    };

    // The compiled tables: static data, ready without any work at start.
    static StandardNameIndex FontBookIndex();
    static ReplacementList ReplacementFamilies();

    static bool FindStandardName(const StandardNameIndex& index, const char* name,
                                 std::string* fullName);
    static bool FindReplaceName(const ReplacementList& table, const char* name,
                                std::string* family);
    // The family of the face FindStandardName answers for `name`; false when none does.
    static bool FindFamily(const StandardNameIndex& index, const char* name, std::string* family);

    // The dictionary a property list holds; empty when the bytes are not a property list or
    // not a dictionary.
    static Plist::dictionary_type Parse(const char* bytes, long long size);

    // The "Full name" of the first face (families and faces in key order) whose full, word or
    // PostScript name equals `name` byte for byte; false when none does.
    static bool FindStandardName(const Plist::dictionary_type& book, const char* name,
                                 std::string* fullName);
    // The first family (in key order) listing a name equal to `name`, or whose listed name in
    // its prepared form the lower-cased name contains or is contained in; false when none
    // does.
    static bool FindReplaceName(const Plist::dictionary_type& table, const char* name,
                                std::string* family);
};
