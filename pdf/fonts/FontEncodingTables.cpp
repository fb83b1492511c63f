#include "pdf/fonts/FontEncodingTables.h"

const char* const MacRomanEncodingNames[256] = {
    nullptr,
    nullptr,
    nullptr,
    nullptr, // 0
    nullptr,
    nullptr,
    nullptr,
    nullptr, // 4
    nullptr,
    nullptr,
    nullptr,
    nullptr, // 8
    nullptr,
    nullptr,
    nullptr,
    nullptr, // 12
    nullptr,
    nullptr,
    nullptr,
    nullptr, // 16
    nullptr,
    nullptr,
    nullptr,
    nullptr, // 20
    nullptr,
    nullptr,
    nullptr,
    nullptr, // 24
    nullptr,
    nullptr,
    nullptr,
    nullptr, // 28
    "space",
    "exclam",
    "quotedbl",
    "numbersign", // 32
    "dollar",
    "percent",
    "ampersand",
    "quotesingle", // 36
    "parenleft",
    "parenright",
    "asterisk",
    "plus", // 40
    "comma",
    "hyphen",
    "period",
    "slash", // 44
    "zero",
    "one",
    "two",
    "three", // 48
    "four",
    "five",
    "six",
    "seven", // 52
    "eight",
    "nine",
    "colon",
    "semicolon", // 56
    "less",
    "equal",
    "greater",
    "question", // 60
    "at",
    "A",
    "B",
    "C", // 64
    "D",
    "E",
    "F",
    "G", // 68
    "H",
    "I",
    "J",
    "K", // 72
    "L",
    "M",
    "N",
    "O", // 76
    "P",
    "Q",
    "R",
    "S", // 80
    "T",
    "U",
    "V",
    "W", // 84
    "X",
    "Y",
    "Z",
    "bracketleft", // 88
    "backslash",
    "bracketright",
    "asciicircum",
    "underscore", // 92
    "grave",
    "a",
    "b",
    "c", // 96
    "d",
    "e",
    "f",
    "g", // 100
    "h",
    "i",
    "j",
    "k", // 104
    "l",
    "m",
    "n",
    "o", // 108
    "p",
    "q",
    "r",
    "s", // 112
    "t",
    "u",
    "v",
    "w", // 116
    "x",
    "y",
    "z",
    "braceleft", // 120
    "bar",
    "braceright",
    "asciitilde",
    nullptr, // 124
    "Adieresis",
    "Aring",
    "Ccedilla",
    "Eacute", // 128
    "Ntilde",
    "Odieresis",
    "Udieresis",
    "aacute", // 132
    "agrave",
    "acircumflex",
    "adieresis",
    "atilde", // 136
    "aring",
    "ccedilla",
    "eacute",
    "egrave", // 140
    "ecircumflex",
    "edieresis",
    "iacute",
    "igrave", // 144
    "icircumflex",
    "idieresis",
    "ntilde",
    "oacute", // 148
    "ograve",
    "ocircumflex",
    "odieresis",
    "otilde", // 152
    "uacute",
    "ugrave",
    "ucircumflex",
    "udieresis", // 156
    "dagger",
    "degree",
    "cent",
    "sterling", // 160
    "section",
    "bullet",
    "paragraph",
    "germandbls", // 164
    "registered",
    "copyright",
    "trademark",
    "acute", // 168
    "dieresis",
    "notequal",
    "AE",
    "Oslash", // 172
    "infinity",
    "plusminus",
    "lessequal",
    "greaterequal", // 176
    "yen",
    "mu",
    "partialdiff",
    "summation", // 180
    "product",
    "pi",
    "integral",
    "ordfeminine", // 184
    "ordmasculine",
    "Omega",
    "ae",
    "oslash", // 188
    "questiondown",
    "exclamdown",
    "logicalnot",
    "radical", // 192
    "florin",
    "approxequal",
    "Delta",
    "guillemotleft", // 196
    "guillemotright",
    "ellipsis",
    "space",
    "Agrave", // 200
    "Atilde",
    "Otilde",
    "OE",
    "oe", // 204
    "endash",
    "emdash",
    "quotedblleft",
    "quotedblright", // 208
    "quoteleft",
    "quoteright",
    "divide",
    "lozenge", // 212
    "ydieresis",
    "Ydieresis",
    "fraction",
    "currency", // 216
    "guilsinglleft",
    "guilsinglright",
    "fi",
    "fl", // 220
    "daggerdbl",
    "periodcentered",
    "quotesinglbase",
    "quotedblbase", // 224
    "perthousand",
    "Acircumflex",
    "Ecircumflex",
    "Aacute", // 228
    "Edieresis",
    "Egrave",
    "Iacute",
    "Icircumflex", // 232
    "Idieresis",
    "Igrave",
    "Oacute",
    "Ocircumflex", // 236
    "apple",
    "Ograve",
    "Uacute",
    "Ucircumflex", // 240
    "Ugrave",
    "dotlessi",
    "circumflex",
    "tilde", // 244
    "macron",
    "breve",
    "dotaccent",
    "ring", // 248
    "cedilla",
    "hungarumlaut",
    "ogonek",
    "caron", // 252
};
