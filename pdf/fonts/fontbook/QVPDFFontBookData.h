#pragma once
// The compiled-in font tables, each generated beside its plain table by gen_fontbook.py.
// Static data: never freed or changed.
#include <cstddef>

// The property lists: the tables as the font-name services describe them.
extern const char QVResourceFontBookPlist[];
extern const size_t QVResourceFontBookPlistSize;
extern const char QVResourceFontBookReplacePlist[];
extern const size_t QVResourceFontBookReplacePlistSize;

// The same tables ready to search, so that no run parses a list.

// A name of the font book (full, word or PostScript name), and the full name and the family of
// the first face, families and faces in key order, that carries it.
struct QVFontBookName {
    const char* name;
    const char* fullName;
    const char* family;
};
// Sorted by name, byte by byte (strcmp); each name once.
extern const QVFontBookName kQVFontBookNames[];
extern const size_t kQVFontBookNameCount;

// A listed name of a replacement family beside its ASCII-lower-cased form with "_", "-", ",",
// "+" and "@" as blanks.
struct QVFontBookReplaceName {
    const char* name;
    const char* prepared;
};
struct QVFontBookReplaceFamily {
    const char* family;
    const QVFontBookReplaceName* names;
    size_t count;
};
// In key order, each family's names in the order listed.
extern const QVFontBookReplaceFamily kQVFontBookReplaceFamilies[];
extern const size_t kQVFontBookReplaceFamilyCount;
