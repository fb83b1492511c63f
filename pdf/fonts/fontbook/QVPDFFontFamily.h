#pragma once
// The family a document names for a PDF font, so that a reader finds the face or one like it.
//
// A PDF names its fonts by PostScript name ("ABCDEF+NimbusRomNo9L-Regu", "ArialMT",
// "TeXGyreTermes-Regular"), a name no word processor lists. The family is, in this order:
//   1. the font book's family of a face it knows under the name ("Times-Roman" is "Times",
//      "Arial-BoldMT" is "Arial");
//   2. the family of a known face, free fonts and the clones of the standard faces among them
//      ("NimbusRomNo9L-Regu" is "Nimbus Roman No9 L", "CMR10" is "Latin Modern Roman", the
//      face TeX's Computer Modern grew into and TeX installs);
//   3. else the name itself without subset prefix and style words, its words spaced
//      ("NotoSerif-Italic" is "Noto Serif", "LiberationSans Bold" is "Liberation Sans").
// The style (bold, italic) is the run's business, not the family's.
//
// With the family come what a font table tells a reader that lacks it: the class (serif,
// sans serif, fixed width, script, pictures), the pitch, whether the font holds symbols rather
// than letters, and for a clone the standard face it stands in for (Times New Roman, Arial,
// Courier New, Symbol), so the reader substitutes within the class.
//
// Pure functions of their arguments over constant tables: any thread, any time.
#include <string>

enum class QVPDFFontClass { Roman, Swiss, Modern, Script, Decorative };

struct QVPDFFontFamily {
    std::string name;
    QVPDFFontClass fontClass = QVPDFFontClass::Swiss;
    bool fixedPitch = false;
    // The font's codes are symbols, not text (Symbol, Wingdings, Dingbats).
    bool symbol = false;
    // The standard face this one is a clone of; empty for none.
    std::string altName;
};

// The family for the font `name` (a PDF font name, raw or cleaned as the page scanner cleans
// it: hyphens as blanks). `fontFlags` are the PDF font descriptor's flags (fixed pitch bit 0,
// serif bit 1), read when neither table knows the face. A name that is no family at all
// (empty, or a resource tag such as "F1" or "T3") takes the family of `fallback` (the font's
// replacement), and with no usable fallback either the standard face of its class ("Times New
// Roman", "Arial", "Courier New"). Never empty.
QVPDFFontFamily QVPDFFontFamilyOf(const char* name, const char* fallback = nullptr,
                                  unsigned int fontFlags = 0);

// The class as WordprocessingML's font table names it: "roman", "swiss", "modern", "script",
// "decorative".
const char* QVPDFFontClassName(QVPDFFontClass fontClass);
