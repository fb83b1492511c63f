#pragma once
// The value records that describe the look of runs, paragraphs and sections of the
// word-processing page model: colours, borders, shading, run properties (QVDocx_RPr), paragraph
// properties (QVDocx_PPr), tab stops, page margins, columns and section properties
// (QVDocx_SectPr). Table records are in QVDocxTableRecords.h.
//
// Records are plain values, copied freely; only QVDocx_Tabs points at an array, which belongs to
// whoever built it (the paragraph), never to a copy.
// Lengths are floats in points unless said otherwise. Texts are fixed arrays holding
// NUL-terminated UTF-8; fill them with qv_utf8_copy (foundation/text/QVCharString.h) so that a
// long name is cut at a character boundary. Defaults come from QVDocxUtilities (utilities/QVDocxUtilities.h).
//
// Names the page analysis uses for run-property fields, and the fields they are here:
//   sz, szCs            -> fontSize (one size for both; written as w:sz and w:szCs)
//   scrpit              -> script
//   spacing             -> characterSpacing
//   w                   -> scale
//   strikethrough       -> strike (struck through when above 0)
//   caps                -> upperCase
//   fontName_Replace    -> replacementFontNames[0]
//   the four font-name slots (ascii, hAnsi, cs, eastAsia) -> fontName, fontNameHAnsi,
//                          fontNameCS, fontNameEastAsia; the general slot -> fontNameGeneral
#include <cstddef>
#include <cstdint>

// Sizes of the text fields, with the terminating NUL.
inline constexpr size_t kQVDocxLanguageSize = 16;
// Every run carries nine font-name fields: 96 bytes hold any family or PostScript name a font
// carries in practice, and a page of 100,000 runs stays some 30 MB smaller than at 128.
inline constexpr size_t kQVDocxFontNameSize = 96;
inline constexpr size_t kQVDocxShortTextSize = 16;
inline constexpr size_t kQVDocxGridTypeSize = 32;
// A table has at most this many grid columns and a section this many listed columns (the
// records have room for no more).
inline constexpr int32_t kQVDocxMaxGridColumns = 64;

// A colour of the model: components 0..255.
struct QVDocx_Color {
    int32_t red;
    int32_t green;
    int32_t blue;
    int32_t alpha;
};

// Border styles; names through TableBorderTypeString (properties/QVDocxNames.h).
typedef int32_t QVDocx_Border_Style;
enum : QVDocx_Border_Style {
    QVDocx_Border_Style_None = 0,
    QVDocx_Border_Style_Nil = 1,
    QVDocx_Border_Style_Single = 2,
    QVDocx_Border_Style_DashDotStroked = 3,
    QVDocx_Border_Style_Dashed = 4,
    QVDocx_Border_Style_DashSmallGap = 5,
    QVDocx_Border_Style_DotDash = 6,
    QVDocx_Border_Style_DotDotDash = 7,
    QVDocx_Border_Style_Dotted = 8,
    QVDocx_Border_Style_Inset = 9,
    QVDocx_Border_Style_Outset = 10,
    QVDocx_Border_Style_Thick = 11,
    QVDocx_Border_Style_ThreeDEmboss = 12,
    QVDocx_Border_Style_ThreeDEngrave = 13,
    QVDocx_Border_Style_Wave = 14,
    QVDocx_Border_Style_Double = 15,
    QVDocx_Border_Style_DoubleWave = 16,
    QVDocx_Border_Style_ThickThinLargeGap = 17,
    QVDocx_Border_Style_ThickThinMediumGap = 18,
    QVDocx_Border_Style_ThickThinSmallGap = 19,
    QVDocx_Border_Style_ThinThickLargeGap = 20,
    QVDocx_Border_Style_ThinThickMediumGap = 21,
    QVDocx_Border_Style_ThinThickSmallGap = 22,
    QVDocx_Border_Style_Triple = 23,
    QVDocx_Border_Style_ThinThickThinLargeGap = 24,
    QVDocx_Border_Style_ThinThickThinMediumGap = 25,
    QVDocx_Border_Style_ThinThickThinSmallGap = 26,
};

struct QVDocx_Border {
    QVDocx_Border_Style style;
    // Line width, points.
    float size;
    QVDocx_Color color;
    bool shadow;
    // Distance from the text or page edge, points.
    float space;
};

struct QVDocx_Borders {
    QVDocx_Border top;
    QVDocx_Border left;
    QVDocx_Border bottom;
    QVDocx_Border right;
    QVDocx_Border insideH;
    QVDocx_Border insideV;
    // Diagonal from the top left, and from the top right.
    QVDocx_Border tl2br;
    QVDocx_Border tr2bl;
};

// Shading patterns; 0 means no shading. Names through TableShadingTypeString.
typedef int32_t QVDocx_Shading_Style;
enum : QVDocx_Shading_Style {
    QVDocx_Shading_Style_Nil = 0,
    QVDocx_Shading_Style_Clear = 1,
    QVDocx_Shading_Style_Pct10 = 2,
    QVDocx_Shading_Style_Pct12 = 3,
    QVDocx_Shading_Style_Pct15 = 4,
    QVDocx_Shading_Style_DiagCross = 5,
    QVDocx_Shading_Style_DiagStripe = 6,
    QVDocx_Shading_Style_HorzCross = 7,
    QVDocx_Shading_Style_HorzStripe = 8,
    QVDocx_Shading_Style_ThinDiagCross = 9,
    QVDocx_Shading_Style_Solid = 10,
};

struct QVDocx_Shading {
    // Opacity 0..255 (255 by default); never written, never compared.
    int32_t value;
    QVDocx_Color fill;
    // The pattern's foreground colour.
    QVDocx_Color color;
    QVDocx_Shading_Style style;
};

// Underline: 0 none, 1 "single", 2 "double", 4 "dotted", 6 "dash"; 3, 5 and codes outside 0..6
// have no word of their own and are written as "single".
typedef int32_t QVDocx_RPr_UnderlineStyle;
enum : QVDocx_RPr_UnderlineStyle {
    QVDocx_RPr_Underline_None = 0,
    QVDocx_RPr_Underline_Single = 1,
    QVDocx_RPr_Underline_Double = 2,
    QVDocx_RPr_Underline_Normal = 3,
    QVDocx_RPr_Underline_Dotted = 4,
    QVDocx_RPr_Underline_Normal2 = 5,
    QVDocx_RPr_Underline_Dash = 6,
};

// Vertical alignment of a run: 0 baseline, 1 superscript, 2 subscript.
typedef int32_t QVDocx_RPr_Script;
enum : QVDocx_RPr_Script {
    QVDocx_RPr_Script_Baseline = 0,
    QVDocx_RPr_Script_Superscript = 1,
    QVDocx_RPr_Script_Subscript = 2,
};

// Run properties, written as w:rPr. Fields marked "kept" travel with the run and are not
// written by the WordprocessingML writers.
struct QVDocx_RPr {
    // Kept: "en-US" by default.
    char language[kQVDocxLanguageSize];
    // Written in all four w:rFonts slots; "Times New Roman" by default.
    char fontName[kQVDocxFontNameSize];
    // Kept: the three further slots, "Times New Roman" by default.
    char fontNameHAnsi[kQVDocxFontNameSize];
    char fontNameCS[kQVDocxFontNameSize];
    char fontNameEastAsia[kQVDocxFontNameSize];
    // Installed fonts to use in place of the four names above when fontName is not installed;
    // empty by default. The text-path style uses the first.
    char replacementFontNames[4][kQVDocxFontNameSize];
    // Kept: the PDF font's name as scanned, which font replacement leaves unchanged
    // ("Times New Roman" by default); IsEqualRPr_InParagraph compares it.
    char fontNameGeneral[kQVDocxFontNameSize];
    bool bold;
    bool italic;
    // Kept: the font is a serif font.
    bool serif;
    // The text is shown in capitals (read by the text-path writer).
    bool upperCase;
    // Points; 12 by default.
    float fontSize;
    // Kept: 8 by default.
    float reservedSize;
    // Text colour, also the underline colour.
    QVDocx_Color color;
    // The run has a background colour.
    bool highlighted;
    QVDocx_Color highlightColor;
    // Points; 0 by default.
    float characterSpacing;
    // Horizontal scale in percent; 100 by default.
    float scale;
    QVDocx_RPr_UnderlineStyle underline;
    // Struck through when above 0.
    int32_t strike;
    // Kept: 15 by default.
    int32_t reservedNumber;
    QVDocx_RPr_Script script;
    // Kept: true by default.
    bool reservedFlag;
    // The run's text is right-to-left (w:rtl); false by default.
    bool rightToLeft;
};

// Paragraph alignment: 0 "left", 1 "right", 2 "center", 3 "both", 4 "distribute".
typedef int32_t QVDocx_PPr_JC;
enum : QVDocx_PPr_JC {
    QVDocx_PPr_JC_Left = 0,
    QVDocx_PPr_JC_Right = 1,
    QVDocx_PPr_JC_Center = 2,
    QVDocx_PPr_JC_Both = 3,
    QVDocx_PPr_JC_Distribute = 4,
};

// Paragraph properties, written as w:pPr.
struct QVDocx_PPr {
    // Kept: "null" by default.
    char styleName[kQVDocxShortTextSize];
    // The paragraph mark's run properties (the HTML writers compare runs with it).
    QVDocx_RPr markRProperty;
    float spaceBefore;
    float spaceAfter;
    // Points; 12 by default.
    float lineSpacing;
    // "exact" by default; exactly "auto" selects proportional spacing.
    char lineRule[kQVDocxShortTextSize];
    // The single-line height proportional spacing is measured against, points.
    float lineReference;
    float firstLine;
    float leftIndent;
    float rightIndent;
    QVDocx_PPr_JC justification;
    // Written when above 0.
    int32_t outlineLevel;
    int32_t numberingLevel;
    // Numbering written when above 0.
    int32_t numberingId;
    // Kept: "none" and "left" by default.
    char reservedTexts[2][kQVDocxShortTextSize];
    // The paragraph reads right to left (w:bidi); false by default.
    bool rightToLeft;
};

// One tab stop.
struct QVDocx_Tab {
    // Kept, not written.
    char name[kQVDocxShortTextSize];
    // Written as w:val: "left", "right" ...
    char kind[kQVDocxShortTextSize];
    // Points from the column's left edge.
    float position;
};

// The tab stops of a paragraph: `count` entries at `tabs` (owned by whoever filled it).
struct QVDocx_Tabs {
    int64_t count;
    QVDocx_Tab* tabs;
};

struct QVDocx_PgMar {
    float top;
    float right;
    float bottom;
    float left;
    float header;
    float footer;
    float gutter;
};

// One column of a section: its width and the space after it, points.
struct QVDocx_Col {
    float width;
    float spacing;
};

// Columns of a section.
struct QVDocx_Cols {
    // Number of columns; 1 by default.
    int64_t count;
    // A line between the columns.
    bool separator;
    // Space between equal columns, points.
    float spacing;
    // Above 0 for equal columns.
    float equalWidth;
    // How many entries of `columns` hold a width of their own (0: none, the columns are
    // written by number only).
    int32_t listedCount;
    // The listed columns, held by value so every copy of the record carries its own.
    QVDocx_Col columns[kQVDocxMaxGridColumns];
};

// Section type: 1 "continuous", 2 "evenPage", 3 "nextColumn", 4 "nextPage", 5 "oddPage";
// other values (0, and 6 for sections inside text boxes and table cells) write no w:type.
typedef int32_t QVDocx_PPr_SectType;
enum : QVDocx_PPr_SectType {
    QVDocx_PPr_SectType_Continuous = 1,
    QVDocx_PPr_SectType_EvenPage = 2,
    QVDocx_PPr_SectType_NextColumn = 3,
    QVDocx_PPr_SectType_NextPage = 4,
    QVDocx_PPr_SectType_OddPage = 5,
};

// Section properties, written as w:sectPr.
struct QVDocx_SectPr {
    // The section is written (inside a paragraph mark) when the first byte of this is 1.
    int32_t present;
    QVDocx_PPr_SectType type;
    float pageWidth;
    float pageHeight;
    QVDocx_PgMar margins;
    QVDocx_Cols columns;
    // w:docGrid's type; no grid when empty.
    char docGridType[kQVDocxGridTypeSize];
    float linePitch;
    // Page borders are written when above 0.
    int32_t pageBorderType;
    // Of these, top, left, bottom and right are written.
    QVDocx_Borders pageBorders;
    // 0 top, 1 center, 2 bottom; read by the page model, not written.
    int32_t verticalAlignment;
};

// The first byte of `present`, as the writers test it.
inline bool QVDocxSectPrIsPresent(const QVDocx_SectPr& sectPr)
{
    return static_cast<unsigned char>(sectPr.present & 0xFF) == 1;
}
