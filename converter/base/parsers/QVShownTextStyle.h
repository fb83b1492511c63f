#pragma once
// The style a shown string gives the run an office format makes of it: the font names, the
// displayed size, bold, italic, all capitals and the fill colour with its alpha. The
// word-processing, presentation and spreadsheet page parsers read it alike, each into its own
// run record; where the formats part, the rules (QVShownTextStyleRules) say which way a parser
// goes.
//
// Names: the chosen name is the font's own, else its replacement (the installed font the
// reader picked for it), else the default; the replacement name is the replacement, else the
// chosen one. The family is the one a document names so that its reader finds the face or one
// of its class (QVPDFFontFamilyOf of the chosen name, the replacement standing in for a name
// that is none). A name that is not bold or italic by its words may still be so by the font's
// flags (ForceBold, Italic), by a rendering mode that also strokes the glyphs (fill and stroke,
// 2, and the same adding to the clip, 6: a stroked outline thickens them), or, for italic, by a
// slanted display matrix.
//
// Colour: the fill colour's components as bytes. Text whose alpha byte is kQVShownTextFaintAlpha
// or less is faint: a run shows it opaque light grey (kQVShownTextFaintGrey) rather than
// losing it.
//
// Use: a parser keeps one QVShownTextStyler with its rules and asks it for the style of each
// string; the styler remembers what the names of the last font gave (a page shows long
// stretches of one font, and the lookups by name are not free). One styler serves one parser
// on one thread.
#include <cstdint>
#include <string>

#include "foundation/graphics/QVTransform.h"
#include "pdf/fonts/fontbook/QVPDFFontFamily.h"

class QVString;
struct QVShownText;

// The smallest size a run gets (points): smaller text could not be read in any of the office
// documents; the text itself is kept, at this size.
constexpr float kQVShownTextMinFontSize = 3.0f;
// Text with an alpha byte up to this (about 11% opaque) is practically invisible; it is shown
// in this grey, opaque, so that it stays in the document without standing out.
constexpr int kQVShownTextFaintAlpha = 29;
constexpr int kQVShownTextFaintGrey = 230;
// The name a run gets when the font gives none: a face every office program has.
constexpr const char* kQVShownTextDefaultFontName = "Arial";

// How the italic look is read off the display matrix.
enum class QVShownTextItalicRule {
    // The glyphs' shear (QVPDFTransformGetShear against the run's rotation) outside 88..92
    // degrees: upright glyphs stand at a right angle to their baseline.
    ShearBand,
    // The ratio of the matrix's across and down sums, (a + c) / (b + d), outside 0.9..1.1 (any
    // across with no down at all): an upright square em keeps them equal.
    AcrossDownRatio,
};

// How the displayed size becomes the run's.
enum class QVShownTextSizeRule {
    // Below kQVShownTextMinFontSize or not a number: the minimum; an infinite size is kept (the
    // word-processing filters drop such text before its run is made).
    AtLeastMinimum,
    // Below the minimum or not finite: the minimum.
    FiniteAtLeastMinimum,
    // As FiniteAtLeastMinimum, rounded to 1/100 point first: the precision a slide writes. The
    // glyph box of one font differs in its last bits from one place on the page to the next,
    // and text of one size must join one run.
    FiniteAtLeastMinimumHundredths,
};

struct QVShownTextStyleRules {
    QVShownTextItalicRule italic = QVShownTextItalicRule::ShearBand;
    QVShownTextSizeRule size = QVShownTextSizeRule::AtLeastMinimum;
    // Whether bold and italic are read off the chosen name (true) or off the font's own name
    // alone (false: a font known only by its replacement is not bold by name).
    bool namesLookOfChosenName = true;
    // Names that are not UTF-8 (read to their first NUL) count as missing, as a format that
    // holds names as text strings (QVStringFromGString) sees them.
    bool utf8NamesOnly = false;
    // Whether the face name is checked against the installed fonts (see QVShownTextStyle).
    bool checksInstalledFace = false;
    // The name of a font that gives none.
    const char* defaultFontName = kQVShownTextDefaultFontName;
    // Whether the face a run names is the family (true) rather than an installed face: for a
    // document read on other machines than the one that wrote it.
    bool facesAreFamilies = false;
};

struct QVShownTextStyle {
    // The chosen and replacement names (see above), and the face a run names: the chosen name
    // when it is installed, else the replacement name (the chosen name when the rules do not
    // check). Borrowed from the styler: valid until it is asked about another font or deleted;
    // retain one to keep it. Never null.
    QVString* fontName = nullptr;
    QVString* replacementName = nullptr;
    QVString* faceName = nullptr;
    // The family of the chosen name, with its class, pitch and standard face.
    QVPDFFontFamily family;
    // The displayed size in points, by the rules' size rule.
    float fontSize = kQVShownTextMinFontSize;
    bool bold = false;
    bool italic = false;
    // The font's all-capitals mark (kFontFlagAllCap).
    bool allCaps = false;
    // The fill colour, bytes 0..255, and its alpha byte: light grey and 255 when faint.
    int red = 0;
    int green = 0;
    int blue = 0;
    int alpha = 255;
    bool faint = false;
};

// 0..255 of a 16.16 colour component (65536 full), rounded; components outside 0..1 are
// clamped.
int QVShownTextColorByte(int component);
// The alpha byte of an opacity: opacity x 255 truncated, the opacity brought into 0..1 first
// (a value that is not a number counts as 0).
int QVShownTextAlphaByte(double opacity);

class QVShownTextStyler {
public:
    explicit QVShownTextStyler(const QVShownTextStyleRules& rules) : rules_(rules) { }
    ~QVShownTextStyler();
    QVShownTextStyler(const QVShownTextStyler&) = delete;
    QVShownTextStyler& operator=(const QVShownTextStyler&) = delete;

    // The style of `text` shown through displayTransform (text space to display space at the
    // string's start); rotation (degrees) is the run's, read by the shear rule only. The text
    // need not have a font: the names are then the default. The answer is the styler's, valid
    // until the next call.
    const QVShownTextStyle& styleOf(const QVShownText& text, QVTransform displayTransform,
                                    float rotation = 0.0f);

private:
    // Sets the names and what they tell when the font's names differ from the last ones.
    void learnNames(const QVShownText& text);

    QVShownTextStyleRules rules_;
    QVShownTextStyle style_;
    // The names the cached answers were made of (as the string held them), and the catalog of
    // installed fonts the face was checked against.
    bool knowsNames_ = false;
    std::string knownName_;
    std::string knownReplacement_;
    unsigned int knownFlags_ = 0;
    uint64_t knownCatalog_ = 0;
    bool namedBold_ = false;
    bool namedItalic_ = false;
};
