#pragma once
// The two compiled-in tables of the font-name services, parsed once from the property lists
// that the build carries as bytes (QVPDFFontBookData.h), and the lookups over them.
//
// The font book maps a family to its faces (PostScript name to a dictionary holding "Full
// name", "PostScript name", "Word name" and "face"); the replacement table maps a replacement
// family to the names it stands in for. Both are walked in key (byte) order. A table whose
// bytes do not parse stays empty; lookups then find nothing.
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/files/Plist.h"

class QVPDFFontBookTables {
public:
    // The parsed tables, built by the first call (thread-safe) and never changed or freed.
    static const Plist::dictionary_type& FontBook();
    static const Plist::dictionary_type& Replacement();

    // Each name of the font book (full, word and PostScript names) to the full name that
    // FindStandardName answers for it: the walk done once, so a lookup is one hash probe.
    typedef std::unordered_map<std::string, std::string> StandardNameIndex;
    // A replacement family with its listed names, each beside its ASCII-lower-cased form with
    // "_", "-", ",", "+" and "@" as blanks.
    struct ReplacementFamily {
        std::string family;
        std::vector<std::pair<std::string, std::string>> names;
    };
    typedef std::vector<ReplacementFamily> ReplacementList;

    // The font book's index and the prepared replacement table, built by the first call
    // (thread-safe) and never changed or freed.
    static const StandardNameIndex& FontBookIndex();
    static const ReplacementList& ReplacementFamilies();

    static StandardNameIndex IndexStandardNames(const Plist::dictionary_type& book);
    static ReplacementList PrepareReplacement(const Plist::dictionary_type& table);
    static bool FindStandardName(const StandardNameIndex& index, const char* name,
                                 std::string* fullName);
    static bool FindReplaceName(const ReplacementList& table, const char* name,
                                std::string* family);

    // The dictionary a property list holds; empty when the bytes are not a property list or
    // not a dictionary.
    static Plist::dictionary_type Parse(const char* bytes, long long size);

    // The "Full name" of the first face (families and faces in key order) whose full, word or
    // PostScript name equals `name` byte for byte; false when none does.
    static bool FindStandardName(const Plist::dictionary_type& book, const char* name,
                                 std::string* fullName);
    // The first family (in key order) listing a name equal to `name`, or whose listed name in
    // its prepared form the lower-cased name contains or is contained in; false when none
    // does. The dictionary form prepares the table on every call.
    static bool FindReplaceName(const Plist::dictionary_type& table, const char* name,
                                std::string* family);
};
