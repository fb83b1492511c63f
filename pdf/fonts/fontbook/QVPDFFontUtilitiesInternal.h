#pragma once
// Shared between the sources of QVPDFFontUtilities; not for other callers.
#include <cstddef>

class QVFontCatalog;

// The catalog the installed-font services read now (never null).
QVFontCatalog* _QVPDFFontUtilities_Catalog();
// Drops the four localized dictionaries so that the next call builds them again.
void _QVPDFFontUtilities_ForgetLocalizedDictionaries();

// True when s (UTF-8, null allowed) holds at least `count` characters, counted as
// QVString::length() counts them.
bool _qv_font_name_has_characters(const char* s, int count);
