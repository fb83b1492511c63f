#pragma once
// Value types of the character-map code.

typedef unsigned int Unicode;  // a Unicode value (or a UTF-16 code unit where stated)
typedef unsigned int CharCode; // a character code of a font
typedef unsigned int CID;      // a character identifier of a character collection
