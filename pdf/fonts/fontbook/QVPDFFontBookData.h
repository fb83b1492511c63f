#pragma once
// The compiled-in property lists, each generated beside its plain table by gen_fontbook.py.
// Static data: never freed or changed.
#include <cstddef>

extern const char QVResourceFontBookPlist[];
extern const size_t QVResourceFontBookPlistSize;
extern const char QVResourceFontBookReplacePlist[];
extern const size_t QVResourceFontBookReplacePlistSize;
