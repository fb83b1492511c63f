#pragma once
// The built-in Unicode output maps' data: four range tables and the UTF-8 and UCS-2 functions.
#include "pdf/document/maps/UnicodeMap.h"

extern UnicodeMapRange latin1UnicodeMapRanges[];
extern const int latin1UnicodeMapRangesLen;
extern UnicodeMapRange ascii7UnicodeMapRanges[];
extern const int ascii7UnicodeMapRangesLen;
extern UnicodeMapRange symbolUnicodeMapRanges[];
extern const int symbolUnicodeMapRangesLen;
extern UnicodeMapRange zapfDingbatsUnicodeMapRanges[];
extern const int zapfDingbatsUnicodeMapRangesLen;

// Standard UTF-8 (surrogate values encoded like any other); 0 from U+110000 on or when the
// bytes do not fit.
int mapUTF8(Unicode u, char* buf, int bufSize);
// Two bytes, most significant first, up to U+FFFF; 0 otherwise.
int mapUCS2(Unicode u, char* buf, int bufSize);
