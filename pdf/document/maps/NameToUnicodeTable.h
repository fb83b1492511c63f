#pragma once
// The built-in glyph-name table: glyph names of the Adobe Glyph List that map to one Unicode
// value, plus the one-character names that stand for themselves. Generated; see
// gen_name_to_unicode.py.
#include "pdf/document/base/CharTypes.h"

struct NameToUnicodeTab {
    Unicode u;
    const char* name;
};

// Ended by a row whose name is null.
extern const NameToUnicodeTab nameToUnicodeTab[];
// Number of rows before the end row.
extern const int nameToUnicodeTabSize;
