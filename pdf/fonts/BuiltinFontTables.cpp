#include "pdf/fonts/BuiltinFontTables.h"

// The width tables are filled in with the fonts; until then there is nothing to build and the
// look-ups find no built-in font.

void initBuiltinFontTables()
{ }

void freeBuiltinFontTables()
{ }
