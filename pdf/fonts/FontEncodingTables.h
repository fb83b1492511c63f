#pragma once
// Glyph-name tables of the standard PDF encodings, indexed by character code; null for a code
// without a name.

// MacRomanEncoding (ISO 32000-1 Annex D), with the Mac OS Roman symbols at 173-240 that the
// font programs name as well: 223 named codes, "space" at both 32 and 202.
extern const char* const MacRomanEncodingNames[256];
