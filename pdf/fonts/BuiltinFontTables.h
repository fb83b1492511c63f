#pragma once
// The glyph-width tables of the 14 standard fonts, built once by the engine configuration.

// Builds the width tables. Safe to call more than once (each call is paired with a
// freeBuiltinFontTables call).
void initBuiltinFontTables();
// Releases what the matching initBuiltinFontTables built.
void freeBuiltinFontTables();
