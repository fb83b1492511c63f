#pragma once
// The 14 standard fonts: the names seen in files that stand for them, their metrics, and their
// glyph-width tables, built once by the engine configuration. All tables are static; the width
// tables are owned by this module (initBuiltinFontTables / freeBuiltinFontTables).

#include "pdf/fonts/builtin/BuiltinFontWidths.h"

// Builds the width tables. Safe to call more than once (each call is paired with a
// freeBuiltinFontTables call); only the first call builds.
void initBuiltinFontTables();
// Releases what the matching initBuiltinFontTables built; the last call deletes the tables.
void freeBuiltinFontTables();

// A name seen in files (`altName`) and the standard font it stands for.
struct Base14FontMapEntry {
    const char* altName;
    const char* base14Name;
};

// Rows sorted by `altName` in byte order.
enum { nBase14FontMapEntries = 65 };
extern const Base14FontMapEntry base14FontMap[nBase14FontMapEntries];

struct BuiltinFont {
    const char* name;
    const char* const* defaultBaseEnc; // 256 glyph names
    short ascent;                      // glyph units
    short descent;
    short bbox[4];
    BuiltinFontWidths* widths; // null until initBuiltinFontTables; owned by this module
};

enum { nBuiltinFonts = 14, nBuiltinFontSubsts = 12 };
// Sorted by name; the fields other than `widths` never change.
extern BuiltinFont builtinFonts[nBuiltinFonts];
// The substitutes for a font that matches no standard font, indexed by 0 (fixed width), 4
// (sans serif) or 8 (serif), plus 2 for bold and 1 for italic.
extern BuiltinFont* const builtinFontSubst[nBuiltinFontSubsts];

// The row whose `altName` equals name exactly, or null. The row is static.
const Base14FontMapEntry* findBase14FontMapEntry(const char* name);
// The standard font of this exact name, or null. The row is static.
BuiltinFont* findBuiltinFont(const char* base14Name);
// The glyph widths of a standard font (null for a null font): the table the configuration
// built, else one built on first use that lives as long as the process, so that fonts read
// without a configuration still get their advances. Owned by this module.
const BuiltinFontWidths* builtinFontWidths(const BuiltinFont* font);
